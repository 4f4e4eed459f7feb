// The typed-command box: placement over the main tool bar, the history of
// command lines, and command 10159 that runs the line typed.
#include "ui/dialogs/command_box_dlg.h"

#include "scripting/kd_cmd.h"
#include "context/frame_context.h"
#include "platform/ddx.h"
#include "platform/dialog_controls.h"
#include "platform/resources.h"
#include "platform/win_app.h"

#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <memory>
#include <strings.h>

namespace {

// The main frame's Standard tool bar, which the box lies over.
constexpr int kStandardBarId = 4266;

} // namespace

CCommandBoxDlg::CCommandBoxDlg(CWnd* parent)
    : CDialog(IDD, parent)
{
}

std::vector<CString>* CCommandBoxDlg::History()
{
    return GetFrameContext().GetCommandHistoryLines();
}

// Keeps at most twenty lines with no two equal apart from case. Dropping the old copy before
// appending leaves the count unchanged, so only a new line needs the trim. The trim keeps the
// newest nineteen: with 20 held one goes, and a list of 23 would lose four.
void CCommandBoxDlg::EnterLine(std::vector<CString>& history, const CString& line)
{
    const auto same = std::find_if(history.begin(), history.end(),
        [&](const CString& held) { return strcasecmp(held.GetString(), line.GetString()) == 0; });
    // With "zoom", "grid" held, entering "ZOOM" leaves "grid", "ZOOM".
    if (same != history.end())
        history.erase(same);
    else if (int(history.size()) >= kHistoryLines)
        history.erase(history.begin(), history.end() - (kHistoryLines - 1));
    history.push_back(line);
}

void CCommandBoxDlg::AddToHistory()
{
    if (std::vector<CString>* history = History())
        EnterLine(*history, m_text);
}

// Without a history, or with an empty one, m_text is left empty and the box opens blank.
void CCommandBoxDlg::FillHistory()
{
    auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_COMMAND));
    m_text.Empty();
    if (const std::vector<CString>* history = History(); history && !history->empty()) {
        // The vector runs oldest to newest, so it is walked backwards to put the newest line at
        // the top.
        if (combo)
            for (auto line = history->rbegin(); line != history->rend(); ++line)
                combo->AddString(line->GetString());
        m_text = history->back();
    }
    if (combo) {
        combo->SetWindowText(m_text.GetString());
        if (auto* box = qobject_cast<QComboBox*>(combo->GetControlWidget()))
            if (QLineEdit* edit = box->lineEdit())
                edit->selectAll();
    }
}

void CCommandBoxDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_CBString(dx, IDC_COMMAND, m_text);
    // The check must directly follow the exchange of the combo, since a failed check returns the
    // user to the control last exchanged.
    DDV_MaxChars(dx, m_text, kMostChars);
}

// Lays the box along the top of the frame's client area at its full width, then stretches the
// combo to match. Without a frame window the box stays where the template put it.
void CCommandBoxDlg::PlaceOverToolBar()
{
    CWnd* frame = AfxGetMainWnd();
    if (!frame || !frame->GetSafeHwnd())
        return;
    CRect client;
    frame->GetClientRect(&client);
    frame->ClientToScreen(&client);
    CRect own;
    GetWindowRect(&own);
    int height = own.Height();
    // A visible bar 900 wide and 28 high makes the box 28 high; one 28 wide and 600 high does not.
    if (CWnd* bar = frame->GetDlgItem(kStandardBarId); bar && bar->IsWindowVisible()) {
        CRect barClient;
        bar->GetClientRect(&barClient);
        // A bar docked upright leaves the box its own height.
        if (barClient.Width() >= barClient.Height())
            height = barClient.Height();
    }
    // Shown by the modal run, which must find it hidden to make it modal.
    MoveWindow(client.left, client.top, client.Width(), height);

    if (CWnd* combo = GetDlgItem(IDC_COMMAND)) {
        CRect inside;
        GetClientRect(&inside);
        CRect place;
        combo->GetWindowRect(&place);
        ScreenToClient(&place);
        // Leaves 4 pixels at the right: a box 800 wide with the combo at 60 gives it 736. A box
        // too narrow leaves the combo as it was.
        const int width = inside.Width() - place.left - 4;
        if (width > 0)
            combo->MoveWindow(place.left, place.top, width, place.Height());
    }
}

// The history goes in before the base call, so that its data exchange finds m_text already holding
// the newest line.
BOOL CCommandBoxDlg::OnInitDialog()
{
    PlaceOverToolBar();
    FillHistory();
    const CString shown = m_text;
    CDialog::OnInitDialog();
    // The exchange wrote the same line; its whole text stays selected.
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_COMMAND)))
        if (auto* box = qobject_cast<QComboBox*>(combo->GetControlWidget())) {
            if (box->currentText() != QString::fromUtf8(shown.GetString()))
                box->setEditText(QString::fromUtf8(shown.GetString()));
            if (QLineEdit* edit = box->lineEdit())
                edit->selectAll();
        }
    return TRUE;
}

void CCommandBoxDlg::OnOK()
{
    // A line over the limit fails the exchange: the box stays open and nothing enters the history.
    if (!UpdateData(TRUE))
        return;
    if (m_text.IsEmpty()) {
        EndDialog(IDCANCEL);
        return;
    }
    AddToHistory();
    EndDialog(IDOK);
}

int RunCommandBoxCommand(CKrdDoc& document)
{
    CCommandBoxDlg box;
    CFrameContext& frame = GetFrameContext();
    const BOOL wasModal = frame.SetModalActive(TRUE);
    const int result = box.DoModal();
    // The earlier modal state is put back before the line runs, so the command doesn't run under
    // the box's own mark.
    frame.SetModalActive(wasModal);
    if (result == IDOK && !box.m_text.IsEmpty()) {
        auto interpreter = std::make_unique<CKdCmd>(&document);
        CString line = box.m_text;
        // A name no command has runs nothing: a beep says so.
        if (!interpreter->Execute(line.GetString()))
            MessageBeep(0);
    }
    return result;
}
