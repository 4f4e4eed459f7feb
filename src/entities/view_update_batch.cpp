#include "entities/view_update_batch.h"

#include "context/view_port.h"
#include "document/krd_doc.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The document a batch or gathering is open for, and how deep they nest.
struct Nesting {
    CKrdDoc* document = nullptr;
    int depth = 0;

    // Opens one level for `doc`; false, opening nothing, without a document
    // or while one is open for another.
    bool Open(CKrdDoc* doc)
    {
        if (!doc || (depth > 0 && document != doc))
            return false;
        document = doc;
        ++depth;
        return true;
    }
    // Closes one level; true when it was the outermost.
    bool Close()
    {
        if (--depth > 0)
            return false;
        document = nullptr;
        return true;
    }
    bool IsOpenFor(const CKrdDoc* doc) const { return depth > 0 && document == doc; }
};

struct OpenBatch : Nesting {
    std::vector<CViewPort*> waiting;
};

OpenBatch& TheBatch()
{
    static thread_local OpenBatch batch;
    return batch;
}

struct OpenGathering : Nesting {
    // Each view's rectangles in the order they came.
    std::vector<std::pair<CViewPort*, std::vector<CRect>>> waiting;
    // How many times waiting rectangles were given before the end.
    std::size_t given = 0;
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
    m_owner = TheBatch().Open(document);
}

CViewUpdateBatch::~CViewUpdateBatch()
{
    OpenBatch& batch = TheBatch();
    if (!m_owner || !batch.Close())
        return;
    std::vector<CViewPort*> waiting;
    waiting.swap(batch.waiting);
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
    if (batch.IsOpenFor(document)) {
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
    m_owner = TheGathering().Open(document);
}

CDrawingRectGathering::~CDrawingRectGathering()
{
    OpenGathering& gathering = TheGathering();
    if (!m_owner || !gathering.Close())
        return;
    auto waiting = std::move(gathering.waiting);
    gathering.waiting.clear();
    ++gathering.given;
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
    if (!gathering.IsOpenFor(document)) {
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

CDrawingRectGathering::Count CDrawingRectGathering::Waiting(CKrdDoc* document)
{
    Count count;
    OpenGathering& gathering = TheGathering();
    if (!gathering.IsOpenFor(document) || gathering.waiting.size() > kCountedViews)
        return count;
    count.open = true;
    count.given = gathering.given;
    count.views = gathering.waiting.size();
    for (std::size_t i = 0; i < count.views; ++i)
        count.waiting[i] = gathering.waiting[i].second.size();
    return count;
}

bool CDrawingRectGathering::Holds(CKrdDoc* document, CViewPort* view, const CRect& rect)
{
    OpenGathering& gathering = TheGathering();
    if (!gathering.IsOpenFor(document))
        return false;
    for (const auto& [gathered, rects] : gathering.waiting)
        if (gathered == view)
            return std::any_of(rects.begin(), rects.end(), [&](const CRect& r) {
                return r.left <= rect.left && r.top <= rect.top && rect.right <= r.right
                    && rect.bottom <= r.bottom;
            });
    return false;
}

bool CDrawingRectGathering::GatherAgain(CKrdDoc* document, const Count& from, const Count& to)
{
    OpenGathering& gathering = TheGathering();
    if (!from.open || !to.open || !gathering.IsOpenFor(document) || from.given != gathering.given
        || to.given != gathering.given || from.views > to.views
        || to.views > gathering.waiting.size())
        return false;
    const auto begin = [&](std::size_t i) { return i < from.views ? from.waiting[i] : 0; };
    for (std::size_t i = 0; i < to.views; ++i)
        if (begin(i) > to.waiting[i] || gathering.waiting[i].second.size() < to.waiting[i])
            return false;
    for (std::size_t i = 0; i < to.views; ++i) {
        std::vector<CRect>& rects = gathering.waiting[i].second;
        for (std::size_t k = begin(i); k < to.waiting[i]; ++k) {
            // A copy first: the list may move as it grows.
            const CRect again = rects[k];
            rects.push_back(again);
        }
    }
    return true;
}

void CDrawingRectGathering::Deliver(CViewPort* view)
{
    OpenGathering& gathering = TheGathering();
    for (auto& [gathered, rects] : gathering.waiting)
        if (gathered == view && !rects.empty()) {
            std::vector<CRect> given;
            given.swap(rects);
            ++gathering.given;
            ViewPortOf(view).InvalidateDrawingRects(given.data(), int(given.size()));
        }
}
