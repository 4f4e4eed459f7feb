// Repaints that one user action asks for entity by entity, gathered into one
// repaint of each view.
#pragma once

class CKrdDoc;
class CViewPort;

// While a batch is open for a document, the immediate repaints its entities
// ask for (after invalidating their rectangles) wait, and each view that
// asked is repainted once when the batch ends. The rectangles are the same;
// only the intermediate paints, which nobody sees before the event loop
// shows the window, are left out. Batches nest; one for another document
// leaves this one's repaints immediate.
class CViewUpdateBatch {
public:
    explicit CViewUpdateBatch(CKrdDoc* document);
    ~CViewUpdateBatch();
    CViewUpdateBatch(const CViewUpdateBatch&) = delete;
    CViewUpdateBatch& operator=(const CViewUpdateBatch&) = delete;

    // Repaints the view's invalid area now, or at the end of the open batch
    // for `document`.
    static void UpdateView(CKrdDoc* document, CViewPort* view);

private:
    CKrdDoc* m_document;
    bool m_owner;
};
