// CFBoundingBox, the hint that repaints one box of a drawing, and CKrdChain,
// which welds entities whose end points meet into one line.
#pragma once

#include "entities/draw_entity.h"
#include "geometry/point3d.h"
#include "platform/object.h"

#include <span>
#include <vector>

class CKrdDoc;
class CViewPort;

// A 3-D world box and the device margin by which the view widens its
// repainted rectangle. Stored only as its class.
class CFBoundingBox : public CObject {
    DECLARE_SERIAL(CFBoundingBox)

public:
    // Both corners at the origin, margin 1.
    CFBoundingBox() = default;
    CFBoundingBox(const CPoint3D& minimum, const CPoint3D& maximum, int margin);

    CPoint3D GetMin() const { return m_min; }
    CPoint3D GetMax() const { return m_max; }
    int GetMargin() const { return m_margin; }

private:
    CPoint3D m_min;
    CPoint3D m_max;
    int m_margin = 1;
};

// 1 when P lies in the box of the running command's first two points and P
// and Q lie within 10 device units of each other in x and in y in the view;
// 0 otherwise, also while the command has fewer than two points.
int AreChainPointsConnected(
    const CKrdDoc& document, const CPoint3D& p, const CPoint3D& q, CViewPort* view);

// Weld flags.
inline constexpr int kWeldSelection = 8;
inline constexpr int kWeldKeepMembers = 0x10;

class CKrdChain : public CObject {
    DECLARE_DYNCREATE(CKrdChain)

public:
    // Dynamic creation: no document; every weld then does nothing.
    CKrdChain();
    explicit CKrdChain(CKrdDoc* document);
    ~CKrdChain() override;
    CKrdChain(const CKrdChain&) = delete;
    CKrdChain& operator=(const CKrdChain&) = delete;

    // Welds the entities of the ids, or those picked at the points in the
    // active view (0 when a point picks nothing), or with kWeldSelection the
    // selected top-level lines and curves, telling the user when none meet.
    // Without kWeldKeepMembers the chained entities are deleted afterwards
    // where the journal allows. `redraw` is the mask of the flag bits of
    // the members to redraw. 1, or 0 when there was nothing to weld.
    int Weld(std::span<const int> ids, int flags, int redraw);
    int Weld(std::span<const CPoint3D> points, int flags, int redraw);
    // Orders the candidates into groups whose ends meet (at most 200 each)
    // and welds every group of two or more.
    void ChainGroups(std::span<const int> ids, int flags, int redraw);
    // Welds one group, ids in chain order, into a new line that takes the
    // colour, layer, flag byte and group key of the last member examined;
    // the members are marked 0x81 and erased in the journal. The result of
    // creating the line, or 0.
    int ChainEntities(std::span<const int> ids, int flags, int redraw);

protected:
    // The dialog that says the objects have no matching end points.
    virtual void ShowNoMatchDialog();

private:
    int WeldCandidates(std::vector<int> candidates, int flags, int redraw);
    // The entity's outline into m_entityPoints; its point count.
    int TessellateMember(int id, bool expandSketch);

    CKrdDoc* m_pDocument = nullptr;
    std::vector<CPoint3D> m_entityPoints;
    std::vector<CPoint3D> m_chainPoints;
    std::vector<int> m_groupIds;
    std::vector<int> m_candidateIds;
    CDrawEntity m_workingEntity;
};
