// The document's spatial index: the top-level entities' extents in world
// units in an R-tree, so that a pick, a window select or a snap looks only
// at the entities whose screen rectangles can meet its rectangle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CEntity;
class CGroup;
class CKrdDoc;
class CRect;
class CViewPort;

class CSpatialIndex {
public:
    CSpatialIndex();
    ~CSpatialIndex();
    CSpatialIndex(const CSpatialIndex&) = delete;
    CSpatialIndex& operator=(const CSpatialIndex&) = delete;

    // The entity's extents or what widens its screen rectangle may have
    // changed, or the id entered or left the map: looked at again before
    // the next question. False when the index has not been built yet (it
    // then looks at everything when it is).
    bool NoteChanged(int id);

    // The root members not erased whose screen rectangles in `view` may
    // meet `device` (in the units GetScreenRect gives),
    // in the order of the root's member list. False when the index cannot
    // tell (a view that is not a plain 2-D one, no view, a list that names
    // an id twice): the caller then looks at every entity. With `outlines`
    // the rectangles are the outline ones a repaint tests (GetScreenRect
    // without extents), which for closed and curved entities can reach past
    // the image of the extents.
    bool Candidates(CKrdDoc& document, CViewPort* view, const CRect& device, std::vector<int>& ids,
        bool outlines = false);

    // The root members not erased whose extents may come within `tolerance`
    // of the world point (x, y), in the root's order; false when the index cannot
    // tell.
    bool CandidatesNear(
        CKrdDoc& document, double x, double y, double tolerance, std::vector<int>& ids);

    // Puts the ids in the order of the root's member list; false when one
    // of them is not in the list or the index cannot tell (a list that
    // names an id twice). `reordered`, when given, tells whether the order
    // changed.
    bool OrderInRoot(CKrdDoc& document, std::vector<int>& ids, bool* reordered = nullptr);

    // The root members that are candidates of every question (groups among
    // them), in no order; false when the index cannot tell.
    bool OfferedAlways(CKrdDoc& document, std::vector<int>& ids);

    // Everything the index holds is looked at again at the next question.
    void Reset();

    // How the indexes pack their trees again once many boxes changed: the
    // runner is given the packing's work, to do on any thread, at once or
    // later; until it is done the trees answer as they are, and the first
    // question after takes the new tree. Empty (the program's way): each
    // packing on a thread of its own.
    static void SetPackingRunner(std::function<void(std::function<void()>)> runner);

private:
    struct Impl;
    // The root's positions and the changed entities' boxes brought up to
    // date; SyncPositions only the positions.
    void Sync(CKrdDoc& document, const CGroup& root);
    void SyncPositions(CKrdDoc& document, const CGroup& root);
    // With `atOrigin` the outline question reaches the device origin.
    bool Query(CKrdDoc& document, double lowX, double lowY, double highX, double highY,
        std::vector<int>& ids, bool outlines, bool atOrigin);
    std::unique_ptr<Impl> m_impl;
};
