// The application automation object's members.
#include "scripting/automation/kd2app.h"

#include "app/krd_app.h"
#include "app/window_placement.h"
#include "document/krd_doc.h"
#include "platform/frame.h"
#include "platform/messages.h"
#include "platform/wnd.h"

#include <QCoreApplication>
#include <QWidget>

namespace {

// Carries out what a client asks of the program's top object, mostly by acting on the main window.
// Each window action first fetches the window and does nothing to it when there is none, though
// the put value is still stored. Closing and creating a drawing are posted as messages, so those
// calls return before the work is done, while opening a file calls the application directly.
constexpr WORD kFileNewCommand = 57600;

} // namespace

CKd2APP::CKd2APP(CKrdApp& app)
    : m_app(app)
{
    CWnd* main = MainWindow();
    Visible = main && main->GetSafeHwnd() && main->IsWindowVisible();
    SetFullName(CString(QCoreApplication::applicationFilePath().toUtf8().constData()));
}

void CKd2APP::SetFullName(const CString& fullName)
{
    std::string value = fullName.str();
    // A leading quote is taken to mean a closing one, so the last character goes too; a lone quote
    // leaves an empty name.
    if (!value.empty() && value.front() == '"') {
        value.erase(0, 1);
        if (!value.empty())
            value.pop_back();
    }
    FullName = CString(value.c_str());
    // "/opt/krd/app" gives the Path "/opt/krd" and the Name "app". Without a slash both hold the
    // whole name.
    const std::size_t slash = value.rfind('/');
    if (slash == std::string::npos) {
        Name = FullName;
        Path = FullName;
    } else {
        Path = CString(value.substr(0, slash).c_str());
        Name = CString(value.substr(slash + 1).c_str());
    }
}

CWnd* CKd2APP::MainWindow() const
{
    CWnd* main = m_app.m_pMainWnd;
    return main && main->GetSafeHwnd() ? main : nullptr;
}

void CKd2APP::PutVisible(BOOL visible)
{
    Visible = visible;
    if (CWnd* main = MainWindow())
        main->ShowWindow(visible ? SW_SHOW : SW_HIDE);
}

void CKd2APP::MoveMain(const int* left, const int* top, const int* width, const int* height)
{
    CWnd* main = MainWindow();
    if (!main)
        return;
    CRect r;
    main->GetWindowRect(&r);
    // A null argument keeps that part of the current rectangle, so a put of the width alone leaves
    // position and height as they are.
    main->MoveWindow(left ? *left : r.left, top ? *top : r.top, width ? *width : r.Width(),
        height ? *height : r.Height(), TRUE);
}

void CKd2APP::PutTop(short top)
{
    Top = top;
    const int value = top;
    MoveMain(nullptr, &value, nullptr, nullptr);
}

void CKd2APP::PutLeft(short left)
{
    Left = left;
    const int x = left;
    const int y = Top;
    MoveMain(&x, &y, nullptr, nullptr);
}

void CKd2APP::PutWidth(short width)
{
    Width = width;
    const int value = width;
    MoveMain(nullptr, nullptr, &value, nullptr);
}

void CKd2APP::PutHeight(short height)
{
    Height = height;
    const int value = height;
    MoveMain(nullptr, nullptr, nullptr, &value);
}

CKrdDoc* CKd2APP::GetActiveDocument() const
{
    return m_app.GetCurrentDocument();
}

void CKd2APP::BringToTop()
{
    CWnd* main = MainWindow();
    if (!main)
        return;
    QWidget* widget = main->GetWidget();
    // Raising a minimized window would not bring its contents back, so it is restored first.
    if (widget->isMinimized())
        main->ShowWindow(SW_RESTORE);
    widget->raise();
    widget->activateWindow();
}

void CKd2APP::Quit()
{
    m_locks = 0;
    if (CWnd* main = MainWindow())
        main->PostMessage(WM_CLOSE);
}

void CKd2APP::ShowWindow(short show)
{
    const BOOL requested = show != 0;
    // Asking again for the current state changes nothing, so repeated shows take only one lock.
    if (requested == Visible)
        return;
    Visible = requested;
    if (requested)
        ++m_locks;
    else if (m_locks > 0)
        --m_locks;
    if (CWnd* main = MainWindow())
        main->ShowWindow(requested ? SW_SHOWNORMAL : SW_HIDE);
}

void CKd2APP::Open(const CString& path)
{
    m_app.OpenDrawingFile(path.GetString(), path.IsEmpty());
}

void CKd2APP::New()
{
    if (CWnd* main = MainWindow())
        main->PostMessage(WM_COMMAND, kFileNewCommand, 0);
}

BOOL CKd2APP::InitializeKrd(const CString& ignored)
{
    (void)ignored;
    auto* main = dynamic_cast<CFrameWnd*>(MainWindow());
    // A missing main window, or one that is not a frame, also counts as success; only the
    // placement is skipped.
    if (!main)
        return TRUE;
    const WINDOWPLACEMENT place = SavedWindowPlacement(m_app);
    main->SetWindowPlacement(&place);
    return TRUE;
}
