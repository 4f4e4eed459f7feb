// The angle and radial direction buttons of the gradient page, their data
// exchange, and the import of a picture into a texture folder.
#include "ui/dialogs/gradient_buttons.h"

#include "context/frame_context.h"
#include "platform/cstring_qt.h"
#include "platform/dc.h"
#include "platform/ddx.h"
#include "platform/file_dialog.h"
#include "platform/messages.h"
#include "platform/resources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Each button keeps a gradient renderer whose context is created in OnCreate and destroyed in
// OnDestroy; painting renders the scene and copies the finished picture to the window. A press
// starts tracking and captures the mouse, moves change the angle or centre and repaint at once,
// and the release sends the parent a registered message. That message carries no value, so the
// parent reads the button's members, for which the DDX functions serve. The angle lives in the
// button alone, while the radial centre is also held in the renderer and has to be changed through
// SetCenter. The import runs from the file dialog through CopyPictureIntoFolder, which checks the
// name with BareTextureName before it touches the folder.
constexpr UINT kIdsBitmapFilter = 60125;
constexpr UINT kIdsJpegFilter = 54;
constexpr UINT kIdsPngFilter = 60107;
constexpr UINT kIdsGifFilter = 60124;
constexpr UINT kIdsAllFilter = 60121;
constexpr UINT kIdsBitmapExtension = 571;

// Shows a window context's picture on `dc`.
void ShowPicture(CDC& dc, const CGLContext& context)
{
    const QImage* picture = context.GetWindowImage();
    if (!picture || picture->isNull())
        return;
    // QImage shares its pixels until one side writes, so this copy is cheap and gives AttachImage
    // an image that is not const.
    QImage copy = *picture;
    CDC source;
    source.AttachImage(&copy);
    dc.BitBlt(0, 0, copy.width(), copy.height(), &source, 0, 0, SRCCOPY);
    source.DetachImage();
}

// SendMessage returns after the parent has handled the message, so the button's state must be
// final before this is called.
void TellParent(CWnd& button, UINT message)
{
    if (CWnd* parent = button.GetParent())
        parent->SendMessage(message, 0, 0);
}

} // namespace

UINT GradAngleChangeMessage()
{
    // The number is known only at run time, so a parent has to compare against this function and
    // cannot use it as a case label. The static registers the name once.
    static const UINT message = RegisterWindowMessage("GradDirButtonAngleChange");
    return message;
}

UINT GradRadialChangeMessage()
{
    static const UINT message = RegisterWindowMessage("GradDirButtonRadialChange");
    return message;
}

int GradDragAngle(CPoint centre, CPoint point)
{
    // Screen y grows downward, so positive angles turn clockwise. A point 10 right and 3 below the
    // centre gives 16.69 degrees and so 16; 3 above gives -16. A point on the centre itself gives
    // 0.
    return int(std::atan2(double(point.y - centre.y), double(point.x - centre.x)) * 180.0
        / std::numbers::pi);
}

// ---- CGradAngleButton ----

CGradAngleButton::CGradAngleButton(const COLORREF* color1, const COLORREF* color2,
    const int* colorType, const int* shadingStyle, const int* variantType, const int* darkness,
    const int* colorPreset)
    : m_renderer(color1, color2, colorType, shadingStyle, variantType, darkness, colorPreset,
        &m_nAngle, RECT {}, TRUE)
{
}

BOOL CGradAngleButton::Create(const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(nullptr, "",
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, rect, parent, id);
}

int CGradAngleButton::OnCreate(LPCREATESTRUCT cs)
{
    // Returning -1 makes the window's creation fail, so a button without a rendering context does
    // not come into being.
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    CRect client;
    GetClientRect(&client);
    if (!m_renderer.CreateForWindow(client.Width(), client.Height()))
        return -1;
    // Called by hand because it sets the hot rectangle along with the renderer's size, and both
    // are wanted before the first paint or press.
    OnSize(0, client.Width(), client.Height());
    m_renderer.InitScene();
    return 0;
}

void CGradAngleButton::OnDestroy()
{
    m_renderer.DestroyContext();
    CWnd::OnDestroy();
}

void CGradAngleButton::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    m_renderer.Resize(cx, cy);
    // Integer division rounds the margins down: a client area of 64 by 64 has margins of 12 and a
    // hot rectangle from 12 to 52.
    m_rcHot = CRect(cx / 5, cy / 5, cx - cx / 5, cy - cy / 5);
}

BOOL CGradAngleButton::OnEraseBkgnd(CDC*)
{
    // TRUE tells the system the background is dealt with. The picture is copied over the window
    // anyway, and erasing first would flicker during a drag.
    return TRUE;
}

void CGradAngleButton::OnPaint()
{
    CPaintDC dc(this);
    m_renderer.InitScene();
    m_renderer.Render();
    ShowPicture(dc, m_renderer);
    // Drawn after the picture, which would otherwise cover it.
    if (CWnd::GetFocus() == this)
        dc.DrawFocusRect(&m_rcHot);
}

void CGradAngleButton::Repaint()
{
    Invalidate(FALSE);
    // Paints now instead of when the message queue is empty, so the gradient keeps up with the
    // mouse.
    UpdateWindow();
}

void CGradAngleButton::OnLButtonDown(UINT, CPoint point)
{
    // A press in the outer margin is ignored, and so is one during a drag. The press itself leaves
    // the angle as it is; the first move sets it.
    if (m_bTracking || !m_rcHot.PtInRect(point))
        return;
    Repaint();
    // With the capture, moves and the release arrive here even when the pointer has left the
    // button.
    SetCapture();
    m_bTracking = TRUE;
}

void CGradAngleButton::OnMouseMove(UINT, CPoint point)
{
    if (!m_bTracking)
        return;
    // The angle comes from the pointer's place alone, not from where the drag began, so the arrow
    // turns to the pointer at the first move. The renderer was given this member's address, so
    // nothing has to be passed on.
    m_nAngle = GradDragAngle(m_rcHot.CenterPoint(), point);
    Repaint();
}

void CGradAngleButton::OnLButtonUp(UINT, CPoint)
{
    if (!m_bTracking)
        return;
    m_bTracking = FALSE;
    ReleaseCapture();
    // Sent last, when tracking and capture are over. A click without a move sends it too, with the
    // angle unchanged.
    TellParent(*this, GradAngleChangeMessage());
}

// ---- CGradRadialButton ----

CGradRadialButton::CGradRadialButton(const COLORREF* color1, const COLORREF* color2,
    const int* colorType, const int* shadingStyle, const int* variantType, const int* darkness,
    const int* colorPreset, const int* reverse)
    : m_renderer(color1, color2, colorType, shadingStyle, variantType, darkness, colorPreset,
        &m_fCenterX, &m_fCenterY, reverse, RECT {})
{
}

BOOL CGradRadialButton::Create(const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(nullptr, "",
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, rect, parent, id);
}

int CGradRadialButton::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    CRect client;
    GetClientRect(&client);
    if (!m_renderer.CreateForWindow(client.Width(), client.Height()))
        return -1;
    // There is no hot rectangle here, so the renderer is resized directly; a drag may start
    // anywhere in the button.
    m_renderer.Resize(client.Width(), client.Height());
    m_renderer.InitScene();
    return 0;
}

void CGradRadialButton::OnDestroy()
{
    m_renderer.DestroyContext();
    CWnd::OnDestroy();
}

void CGradRadialButton::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    m_renderer.Resize(cx, cy);
}

BOOL CGradRadialButton::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CGradRadialButton::OnPaint()
{
    CPaintDC dc(this);
    m_renderer.InitScene();
    m_renderer.Render();
    ShowPicture(dc, m_renderer);
}

void CGradRadialButton::Repaint()
{
    Invalidate(FALSE);
    UpdateWindow();
}

void CGradRadialButton::SetCenter(float x, float y)
{
    // The centre may lie outside the button by up to its own size. On a button 100 pixels wide, a
    // drag to x 150 gives 1.5 and stays; x 250 gives 2.5 and becomes 2.
    m_fCenterX = std::clamp(x, -1.0f, 2.0f);
    m_fCenterY = std::clamp(y, -1.0f, 2.0f);
    // The renderer holds the centre by value, so both copies are set together; with the button's
    // alone, the picture would keep the old centre.
    m_renderer.m_fCenterX = m_fCenterX;
    m_renderer.m_fCenterY = m_fCenterY;
}

void CGradRadialButton::OnLButtonDown(UINT, CPoint)
{
    if (m_bTracking)
        return;
    SetCapture();
    Repaint();
    m_bTracking = TRUE;
}

void CGradRadialButton::OnMouseMove(UINT, CPoint point)
{
    if (!m_bTracking)
        return;
    CRect client;
    GetClientRect(&client);
    // An empty client area would mean dividing by zero below.
    if (client.Width() <= 0 || client.Height() <= 0)
        return;
    SetCenter(float(point.x - client.left) / float(client.Width()),
        float(point.y - client.top) / float(client.Height()));
    Repaint();
}

void CGradRadialButton::OnLButtonUp(UINT, CPoint)
{
    if (!m_bTracking)
        return;
    ReleaseCapture();
    m_bTracking = FALSE;
    TellParent(*this, GradRadialChangeMessage());
}

// ---- Data exchange ----

void DDX_GradAngleButton(CDataExchange* dx, int id, int& angle)
{
    // A missing control or one of another class gives null, and then neither the button nor the
    // caller's value changes.
    auto* button = dynamic_cast<CGradAngleButton*>(dx->PrepareCtrl(id));
    if (!button)
        return;
    if (dx->m_bSaveAndValidate)
        angle = button->m_nAngle;
    else
        button->m_nAngle = angle;
}

void DDX_GradRadialButton(CDataExchange* dx, int id, float& x, float& y)
{
    auto* button = dynamic_cast<CGradRadialButton*>(dx->PrepareCtrl(id));
    if (!button)
        return;
    if (dx->m_bSaveAndValidate) {
        x = button->m_fCenterX;
        y = button->m_fCenterY;
    } else {
        // Goes through SetCenter so that the renderer's copy changes too. The value is clamped
        // there, so a later save may return a different one than was loaded.
        button->SetCenter(x, y);
    }
}

// ---- Texture import ----

CString BareTextureName(const CString& name)
{
    const std::string& text = name.str();
    // Two dots are refused anywhere in the name, so "my..wood.bmp" gives an empty string as well,
    // while "wood.bmp" comes back unchanged.
    if (text.empty() || text == "." || text == ".."
        || text.find_first_of("/\\:") != std::string::npos || text.find("..") != std::string::npos)
        return {};
    return name;
}

CString TextureImportFilter(BOOL allFormats)
{
    CString filter = LoadStringOr(kIdsBitmapFilter, "Windows Bitmap (*.bmp)|*.bmp|");
    if (allFormats) {
        filter += LoadStringOr(kIdsJpegFilter, "JPEG files (*.jpg)|*.jpg|");
        filter += LoadStringOr(kIdsPngFilter, "Portable Network Graphics(*.png)|*.png|");
        filter += LoadStringOr(kIdsGifFilter, "CompServe GIF (*.gif)|*.gif|");
    }
    filter += LoadStringOr(kIdsAllFilter, "All File (*.*)|*.*|");
    // Each entry is a label and a pattern, both closed by a bar; the extra bar ends the list. With
    // bitmaps alone the texts here give "Windows Bitmap (*.bmp)|*.bmp|All File (*.*)|*.*||".
    filter += "|";
    return filter;
}

int CopyPictureIntoFolder(const CString& source, const CString& destination)
{
    const QFileInfo info(ToQString(source));
    const CString bare = BareTextureName(FromQString(info.fileName()));
    // A folder or a missing file ends here with 0 and no message.
    if (bare.IsEmpty() || !info.isFile())
        return 0;
    const QString target = ToQString(destination);
    // mkpath also makes the missing folders above the target.
    if (!QDir(target).exists() && !QDir().mkpath(target))
        return 0;
    const QString to = QDir(target).filePath(ToQString(bare));
    // The picture is there already.
    if (QFileInfo(to).absoluteFilePath() == info.absoluteFilePath())
        return 1;
    if (QFileInfo::exists(to)) {
        const CString question
            = CString("The texture folder already holds ") + bare + ".\nDo you want to replace it?";
        if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return 0;
        // The new copy is made beside the old one and takes its place only
        // when it is whole.
        const QString part = to + ".part";
        // QFile::copy does not overwrite, so a part file left from before would make the copy
        // fail.
        QFile::remove(part);
        if (!QFile::copy(info.absoluteFilePath(), part)) {
            QFile::remove(part);
            AfxMessageBox(CString("The picture could not be copied into the texture folder."));
            return 0;
        }
        // QFile::rename does not overwrite either, so the old picture has to go before the new one
        // can take its name.
        QFile::remove(to);
        if (!QFile::rename(part, to)) {
            QFile::remove(part);
            AfxMessageBox(CString("The picture could not be copied into the texture folder."));
            return 0;
        }
        return 1;
    }
    if (!QFile::copy(info.absoluteFilePath(), to)) {
        AfxMessageBox(CString("The picture could not be copied into the texture folder."));
        return 0;
    }
    return 1;
}

BOOL ImportPictureToTextureFolder(
    CString& folder, const CString& destination, BOOL allFormats, const char* title)
{
    const CString filter = TextureImportFilter(allFormats);
    const CString extension = LoadStringOr(kIdsBitmapExtension, "*.BMP");
    CFileDialog dialog(TRUE, extension, nullptr,
        OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY, filter, nullptr);
    dialog.m_ofn.lpstrInitialDir = folder;
    if (title)
        dialog.m_ofn.lpstrTitle = title;
    CFrameContext& frame = GetFrameContext();
    // The earlier state is kept and put back after the dialog, before the result is looked at, so
    // Cancel restores it too and an outer modal dialog stays marked as active.
    const BOOL wasModal = frame.SetModalActive(TRUE);
    const int result = dialog.DoModal();
    frame.SetModalActive(wasModal);
    if (result != IDOK)
        return FALSE;
    const QString chosen = ToQString(dialog.GetPathName());
    folder = FromQString(QFileInfo(chosen).absolutePath());
    // The copy's result is not passed on: TRUE tells the caller that a file was chosen, not that
    // it is in the folder.
    CopyPictureIntoFolder(dialog.GetPathName(), destination);
    return TRUE;
}
