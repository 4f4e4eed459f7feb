#include "entities/view_update_batch.h"

#include "context/view_port.h"
#include "document/krd_doc.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

struct OpenBatch {
    CKrdDoc* document = nullptr;
    int depth = 0;
    std::vector<CViewPort*> waiting;
};

OpenBatch& TheBatch()
{
    static thread_local OpenBatch batch;
    return batch;
}

struct OpenGathering {
    CKrdDoc* document = nullptr;
    int depth = 0;
    // Each view's rectangles in the order they came.
    std::vector<std::pair<CViewPort*, std::vector<CRect>>> waiting;
};

OpenGathering& TheGathering()
{
    static thread_local OpenGathering gathering;
    return gathering;
}

} // namespace

CViewUpdateBatch::CViewUpdateBatch(CKrdDoc* document)
    : m_document(document)
{
    OpenBatch& batch = TheBatch();
    m_owner = document && (batch.depth == 0 || batch.document == document);
    if (!m_owner)
        return;
    batch.document = document;
    ++batch.depth;
}

CViewUpdateBatch::~CViewUpdateBatch()
{
    OpenBatch& batch = TheBatch();
    if (!m_owner || --batch.depth > 0)
        return;
    std::vector<CViewPort*> waiting;
    waiting.swap(batch.waiting);
    batch.document = nullptr;
    // Only views the document still has: one may have closed meanwhile. The
    // paint draws the invalid rectangles alone, as for an entity's own update.
    const int updating = m_document->GetUpdatingViews();
    m_document->SetUpdatingViews(1);
    for (CViewPort* view : m_document->GetViews())
        if (std::find(waiting.begin(), waiting.end(), view) != waiting.end()) {
            CDrawingRectGathering::Deliver(view);
            ViewPortOf(view).UpdateWindow();
        }
    m_document->SetUpdatingViews(updating);
}

void CViewUpdateBatch::UpdateView(CKrdDoc* document, CViewPort* view)
{
    OpenBatch& batch = TheBatch();
    if (batch.depth > 0 && batch.document == document) {
        if (std::find(batch.waiting.begin(), batch.waiting.end(), view) == batch.waiting.end())
            batch.waiting.push_back(view);
        return;
    }
    CDrawingRectGathering::Deliver(view);
    ViewPortOf(view).UpdateWindow();
}

CDrawingRectGathering::CDrawingRectGathering(CKrdDoc* document)
    : m_document(document)
{
    OpenGathering& gathering = TheGathering();
    m_owner = document && (gathering.depth == 0 || gathering.document == document);
    if (!m_owner)
        return;
    gathering.document = document;
    ++gathering.depth;
}

CDrawingRectGathering::~CDrawingRectGathering()
{
    OpenGathering& gathering = TheGathering();
    if (!m_owner || --gathering.depth > 0)
        return;
    auto waiting = std::move(gathering.waiting);
    gathering.waiting.clear();
    gathering.document = nullptr;
    // Only views the document still has: one may have closed meanwhile. The
    // rectangles are given as the entities gave them, while the views update.
    const int updating = m_document->GetUpdatingViews();
    m_document->SetUpdatingViews(1);
    for (CViewPort* view : m_document->GetViews())
        for (const auto& [gathered, rects] : waiting)
            if (gathered == view)
                ViewPortOf(view).InvalidateDrawingRects(rects.data(), int(rects.size()));
    m_document->SetUpdatingViews(updating);
}

void CDrawingRectGathering::InvalidateDrawingRect(
    CKrdDoc* document, CViewPort* view, const CRect& rect)
{
    OpenGathering& gathering = TheGathering();
    if (gathering.depth == 0 || gathering.document != document) {
        ViewPortOf(view).InvalidateDrawingRect(rect);
        return;
    }
    for (auto& [gathered, rects] : gathering.waiting)
        if (gathered == view) {
            rects.push_back(rect);
            return;
        }
    gathering.waiting.emplace_back(view, std::vector<CRect> { rect });
}

void CDrawingRectGathering::Deliver(CViewPort* view)
{
    OpenGathering& gathering = TheGathering();
    for (auto& [gathered, rects] : gathering.waiting)
        if (gathered == view && !rects.empty()) {
            std::vector<CRect> given;
            given.swap(rects);
            ViewPortOf(view).InvalidateDrawingRects(given.data(), int(given.size()));
        }
}
