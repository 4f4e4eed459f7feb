// The frame's own commands: the cancel request, the paper boundary, help,
// and the point-count pane.
#include "document/krd_doc.h"
#include "frame/main_frame.h"

namespace {

constexpr UINT kCancelRequest = 10401;
constexpr UINT kPaperBoundary = 10970;
constexpr UINT kHelp = 57670;
constexpr UINT kContextHelp = 57669;
constexpr UINT kPointPane = 26;

} // namespace

const CommandMap* CMainFrame::GetCommandMap() const
{
    using E = CommandEntries<CMainFrame>;
    static const CommandMap map(CMDIFrameWnd::GetCommandMap(),
        {
            E::Command(kCancelRequest, &CMainFrame::OnCancelRequest),
            E::Command(kPaperBoundary, &CMainFrame::OnPaperBoundary),
            E::Update(kPaperBoundary, &CMainFrame::OnUpdatePaperBoundary),
            E::Command(kHelp, &CMainFrame::OnCommandHelp),
            E::Command(kContextHelp, &CMainFrame::OnContextHelp),
            E::Update(kPointPane, &CMainFrame::OnUpdatePointPane),
        });
    return &map;
}

void CMainFrame::OnCancelRequest()
{
    m_cancelRequest = TRUE;
}

void CMainFrame::OnPaperBoundary()
{
    m_noPaperBoundary = !m_noPaperBoundary;
}

void CMainFrame::OnUpdatePaperBoundary(CCmdUI* ui)
{
    ui->SetCheck(m_noPaperBoundary ? 0 : 1);
}

void CMainFrame::OnUpdatePointPane(CCmdUI* ui)
{
    const CKrdDoc* doc = GetCurrentDocument();
    if (!doc)
        return;
    ui->Enable(TRUE);
    CString count;
    count.Format("%d", doc->GetInputPointCount());
    ui->SetText(count);
}
