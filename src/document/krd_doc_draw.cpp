// CKrdDoc's drawing pass and redraw, handed on through the draw hooks.
#include "document/draw_hooks.h"
#include "document/krd_doc.h"

#include "context/view_port.h"

namespace {

// Constant-initialised, so a hook set from another file's static
// initialiser is never overwritten.
constinit DocumentDrawHooks g_hooks;

} // namespace

void SetDocumentDrawHooks(const DocumentDrawHooks& hooks)
{
    g_hooks = hooks;
}

const DocumentDrawHooks& GetDocumentDrawHooks()
{
    return g_hooks;
}

void CKrdDoc::DrawEntities(
    CDC* dc, CViewPort* view, const double* clip, int flags, int selectedOnly, int selectionMarks)
{
    if (g_hooks.drawEntities)
        g_hooks.drawEntities(*this, dc, view, clip, flags, selectedOnly, selectionMarks);
}

void CKrdDoc::RedrawVisibleEntities(int mode, const BYTE* filter, int filterSize)
{
    if (!g_hooks.redrawEntities)
        return;
    ++m_redrawBatch;
    g_hooks.redrawEntities(*this, mode, filter, filterSize);
    if (--m_redrawBatch > 0)
        return;
    // One paint of each view draws the areas of every entity of the pass.
    const int updating = m_updatingViews;
    m_updatingViews = 1;
    for (CViewPort* view : GetViews())
        ViewPortOf(view).UpdateWindow();
    m_updatingViews = updating;
}
