// CKrdHatch: the seven hatch patterns a user can choose, filling a closed
// outline with one of them, a hatch turned into a plain outline (explode and
// export), and the hatch entities of Hatch and Hatch Line.
#pragma once

#include "geometry/point3d.h"
#include "platform/cstring.h"
#include "platform/object.h"

#include <vector>

class CDC;
class CKrdDoc;
class CViewPort;
struct LOGBRUSH;

// The patterns in their list order; a pattern's position is its built-in code.
inline constexpr int kHatchPatternCount = 7;
// The number of a hatch name is this plus its built-in code.
inline constexpr int kHatchNumberBase = 1000;
// A hatch entity holds at most this many points, its angle point included.
inline constexpr int kMostHatchPoints = 4998;
// The byte that starts a hatch name's ring suffix.
inline constexpr char kRingSuffixMark = '\x01';

// The rings of an outline: how many points each holds, in order. A name
// without a suffix, or with one that does not fit the points (no ring, a
// ring under 3 points, more points in the rings than in the outline), is one
// ring of all the points.
std::vector<int> HatchRingCounts(const char* suffix, int pointCount);

class CKrdHatch : public CObject {
    DECLARE_DYNCREATE(CKrdHatch)

public:
    CKrdHatch() = default;
    explicit CKrdHatch(CKrdDoc* document);
    ~CKrdHatch() override = default;

    // The outline of a hatch entity (its angle point last, counted): filled
    // on the device context (1), or without one added to the document as
    // a plain line without the angle point (the add-entity routine's result).
    // The points are turned into device points in place.
    int Hatch(CDC* dc, CViewPort* view, CPoint3D* points, int count, const char* name);

    static int ResolveHatchName(const char* name);
    static int GetBuiltInHatchCode(const char* name);
    static CString GetHatchName(int position);
    static void GetHatchBrush(int code, LOGBRUSH* brush);

    // Fills the outline with the code's brush in the current drawing colour;
    // `suffix` points at the name's byte 1, or is null.
    int FillWithHatchBrush(
        CDC* dc, CViewPort* view, CPoint3D* points, int count, int code, const char* suffix);

    // A hatch entity of the outline with the current pattern, angle and
    // scale; the array has room for two more points. 1 when it was made.
    int CreateHatchEntity(CPoint3D* points, int count);
    // One hatch for each distinct closed line under the points; 0, making
    // nothing, when a point hits none.
    int HatchPickedEntities(const CPoint3D* points, int count);

private:
    CKrdDoc* m_document = nullptr;
    std::vector<CPoint3D> m_work;
};
