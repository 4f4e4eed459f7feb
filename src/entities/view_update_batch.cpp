#include "entities/view_update_batch.h"

#include "context/view_port.h"
#include "document/krd_doc.h"

#include <algorithm>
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
        if (std::find(waiting.begin(), waiting.end(), view) != waiting.end())
            ViewPortOf(view).UpdateWindow();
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
    ViewPortOf(view).UpdateWindow();
}
