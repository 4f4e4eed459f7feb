// Repaints that one user action asks for entity by entity, gathered into one
// repaint of each view.
#pragma once

#include <array>
#include <cstddef>

class CKrdDoc;
class CRect;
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

// While a gathering is open for a document, the drawing rectangles its
// entities invalidate wait, and each view is given its own in one call when
// the gathering ends, in the order they came (CViewPort::
// InvalidateDrawingRects): the view reads its scroll position and client area
// once for all of them instead of once each. A repaint asked of a view
// meanwhile (CViewUpdateBatch::UpdateView) first gives it what waits. Nothing
// else may paint a view while one is open. Gatherings nest; one for another
// document leaves this one's rectangles immediate.
class CDrawingRectGathering {
public:
    explicit CDrawingRectGathering(CKrdDoc* document);
    ~CDrawingRectGathering();
    CDrawingRectGathering(const CDrawingRectGathering&) = delete;
    CDrawingRectGathering& operator=(const CDrawingRectGathering&) = delete;

    // Invalidates the client rectangle in the view now, or at the end of the
    // open gathering for `document`.
    static void InvalidateDrawingRect(CKrdDoc* document, CViewPort* view, const CRect& rect);
    // Gives the view what waits for it now.
    static void Deliver(CViewPort* view);
    // How many rectangles wait for each view of the open gathering for a
    // document, in the order the views first gave one, and how many times
    // the gathering has given some meanwhile. Not counted (as if none were
    // open) past a few views.
    static constexpr std::size_t kCountedViews = 4;
    struct Count {
        bool open = false;
        std::size_t given = 0;
        std::size_t views = 0;
        std::array<std::size_t, kCountedViews> waiting {};
    };
    static Count Waiting(CKrdDoc* document);
    // Whether a rectangle waiting for the view in the open gathering for
    // `document` holds `rect` whole.
    static bool Holds(CKrdDoc* document, CViewPort* view, const CRect& rect);
    // Gathers again, unchanged, the rectangles that came between two counts:
    // an entity whose rectangles cannot have changed gives them again
    // without taking them anew. False, with nothing gathered, when the
    // gathering is not open for `document` or gave what waited in between.
    static bool GatherAgain(CKrdDoc* document, const Count& from, const Count& to);

private:
    CKrdDoc* m_document;
    bool m_owner;
};
