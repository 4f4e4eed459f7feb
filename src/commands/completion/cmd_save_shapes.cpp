// CKrdCmdSave: the ready-made shapes dragged as a box, and the moon and cloud
// outlines they alone use.
#include "commands/completion/krd_cmd_save.h"

#include "context/app_context.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "geometry/bezier_arcs.h"
#include "geometry/shape_boxes.h"
#include "geometry/shape_boxes.h"
#include "geometry/shape_outlines.h"
#include "geometry/type_codes.h"

#include <cmath>

namespace {

constexpr double kPi = 3.1415926535898;

// The box of the first two points, copied so that the outline routines may
// square it without touching the caller's points.
bool TakeBox(const std::vector<CPoint3D>& points, CPoint3D box[2])
{
    // Fewer than two points leave `box` unwritten, and the Save methods that call this turn that
    // into 0, a refusal. Points past the second are ignored.
    if (points.size() < 2)
        return false;
    box[0] = points[0];
    box[1] = points[1];
    return true;
}

// Names the entity the document made last, when the call made one.
void NameNewEntity(CKrdDoc& document, int idBefore, const char* name)
{
    // An unchanged next id means nothing was made. With 12 before and 13 after, entity 12 gets the
    // name, so `idBefore` must be read before the add.
    if (document.GetNextEntityID() == idBefore)
        return;
    if (CEntity* entity = document.GetEntity(document.GetNextEntityID() - 1))
        entity->SetName(name);
}

// The cloud's lobe polygon: on the ellipse of 3/4 of the box's half axes
// about its centre, ten points from 0 to 330 degrees and the first again.
void GenerateCloudPolygon(const CPoint3D* box, CPoint3D polygon[11])
{
    CPoint3D corners[2] = { box[0], box[1] };
    if (CurrentRegularShapeFlag()) {
        // A regular cloud takes the mean of width and height as its side and hangs right and down
        // from the first point, whichever way the drag went: (0, 0) to (40, -20) gives side 30 and
        // the far corner (30, -30).
        const double side = (std::fabs(box[1].x - box[0].x) + std::fabs(box[1].y - box[0].y)) / 2.0;
        corners[1] = CPoint3D(box[0].x + side, box[0].y - side, box[0].z);
    }
    const double cx = (corners[0].x + corners[1].x) / 2.0;
    const double cy = (corners[0].y + corners[1].y) / 2.0;
    const double a = std::fabs(corners[1].x - corners[0].x) / 2.0 * 0.75;
    const double b = std::fabs(corners[1].y - corners[0].y) / 2.0 * 0.75;
    // The steps are uneven, 30 to 60 degrees, so the lobes built on these sides differ in size;
    // 180 to 240 is the widest step.
    static constexpr double kDegrees[10] = { 0, 45, 90, 120, 150, 180, 240, 270, 300, 330 };
    for (int i = 0; i < 10; ++i) {
        const double t = kDegrees[i] * kPi / 180.0;
        polygon[i] = CPoint3D(cx + a * std::cos(t), cy + b * std::sin(t), 0.0);
    }
    // Copied, not computed at 360 degrees, so the polygon closes exactly and side 9 can read
    // polygon[i + 1].
    polygon[10] = polygon[0];
}

} // namespace

// Lays the moon out by the mean s of the box's sides, right and down from the first corner. If
// NormalizeBox reports 20 by 40 for a box dragged from (10, 50), s is 30 and the points are (25,
// 35), (10, 50), (40, 35) and (10, 20).
void MoonDefiningPoints(const CPoint3D* box, int* count, std::vector<CPoint3D>& out)
{
    const CPoint3D first = box[0];
    CPoint3D normal[2] = { box[0], box[1] };
    double width = 0.0, height = 0.0;
    NormalizeBox(normal, &width, &height);
    const double s = (width + height) / 2.0;
    const double x0 = first.x, y0 = first.y;
    if (out.size() < 4)
        out.resize(4);
    const double xs[4] = { x0 + s / 2.0, x0, x0 + s, x0 };
    const double ys[4] = { y0 - s / 2.0, y0, y0 - s / 2.0, y0 - s };
    for (int i = 0; i < 4; ++i) {
        // z and the point flags of the first corner.
        out[std::size_t(i)] = first;
        out[std::size_t(i)].x = xs[i];
        out[std::size_t(i)].y = ys[i];
    }
    *count = 4;
}

// Chains one half circle per polygon side into a single Bezier outline. Neighbouring chains share
// their joint point: if each had 7 points, the first would fill 0 to 6, the second 6 to 12, and
// all ten would leave 61.
void CloudOutlinePoints(const CPoint3D* box, int* count, std::vector<CPoint3D>& out)
{
    CPoint3D polygon[11];
    GenerateCloudPolygon(box, polygon);
    int n = 0;
    std::vector<CPoint3D> lobe;
    for (int i = 0; i < 10; ++i) {
        const CPoint3D& a = polygon[i];
        const CPoint3D& b = polygon[i + 1];
        const CPoint3D middle((a.x + b.x) / 2.0, (a.y + b.y) / 2.0, 0.0);
        int k = 0;
        // Counter-clockwise about the side's middle: the half circle bulges
        // away from the cloud's centre.
        ArcToBezierChain(a, b, middle, lobe, &k);
        if (k == 0)
            continue;
        // Every later lobe starts on the last point written.
        const int at = n == 0 ? 0 : n - 1;
        if (out.size() < std::size_t(at + k))
            out.resize(std::size_t(at + k));
        std::copy(lobe.begin(), lobe.begin() + k, out.begin() + at);
        n = at + k;
    }
    *count = n;
}

// Copies the outline over the caller's points and adds the entity from there, so the collected
// points are gone afterwards. `outlineCount` must not exceed the outline's size. The 1 does not
// depend on what AddOutline did.
int CKrdCmdSave::SaveShapeOutline(
    int kind, std::vector<CPoint3D>& points, std::vector<CPoint3D>& outline, int outlineCount)
{
    if (points.size() < std::size_t(outlineCount))
        points.resize(std::size_t(outlineCount));
    std::copy(outline.begin(), outline.begin() + outlineCount, points.begin());
    AddOutline(kind, points.data(), outlineCount);
    return 1;
}

// Returns 0 without a document or two points, but 1 when the generator yields no star: the command
// then counts as done with nothing added. Unlike the shapes that go through SaveShapeOutline, it
// leaves the caller's points as they were.
int CKrdCmdSave::SaveStar(std::vector<CPoint3D>& points, int)
{
    CPoint3D box[2];
    if (!m_document || !TakeBox(points, box))
        return 0;
    std::vector<CPoint3D> star;
    int n = 0;
    if (!GenerateStarPoints(box, star, &n) || n <= 0)
        return 1;
    const int before = m_document->GetNextEntityID();
    AddOutline(kStarType, star.data(), n);
    NameNewEntity(*m_document, before, "Star");
    return 1;
}

int CKrdCmdSave::SaveMoon(std::vector<CPoint3D>& points, int)
{
    CPoint3D box[2];
    if (!m_document || !TakeBox(points, box))
        return 0;
    std::vector<CPoint3D> moon;
    int n = 0;
    MoonDefiningPoints(box, &n, moon);
    // No test of n is needed: MoonDefiningPoints sets it to 4 whatever the box.
    return SaveShapeOutline(kMoonType, points, moon, n);
}

int CKrdCmdSave::SaveSun(std::vector<CPoint3D>& points, int)
{
    CPoint3D box[2];
    if (!m_document || !TakeBox(points, box))
        return 0;
    std::vector<CPoint3D> sun;
    int n = 0;
    if (!GenerateSunPoints(box, sun, &n) || n <= 0)
        return 1;
    return SaveShapeOutline(kSunType, points, sun, n);
}

int CKrdCmdSave::SaveCloud(std::vector<CPoint3D>& points, int)
{
    CPoint3D box[2];
    if (!m_document || !TakeBox(points, box))
        return 0;
    std::vector<CPoint3D> cloud;
    int n = 0;
    CloudOutlinePoints(box, &n, cloud);
    if (n <= 0)
        return 1;
    return SaveShapeOutline(kCloudType, points, cloud, n);
}

int CKrdCmdSave::SaveFourPointStar(std::vector<CPoint3D>& points, int)
{
    CPoint3D box[2];
    if (!m_document || !TakeBox(points, box))
        return 0;
    std::vector<CPoint3D> star;
    int n = 0;
    if (!GenerateFourPointStarPoints(box, star, &n) || n <= 0)
        return 1;
    // An ordinary line whatever the line type.
    const int before = m_document->GetNextEntityID();
    // The name is given only when AddEntity reports success; either way the command counts as
    // done.
    if (m_document->AddEntity(kLineType, star.data(), n, ""))
        NameNewEntity(*m_document, before, "4-Point Star");
    return 1;
}

int CKrdCmdSave::SaveHeart(std::vector<CPoint3D>& points, int)
{
    CPoint3D box[2];
    if (!m_document || !TakeBox(points, box))
        return 0;
    std::vector<CPoint3D> heart;
    int n = 0;
    if (!GenerateHeartPoints(box, heart, &n) || n <= 0)
        return 1;
    return SaveShapeOutline(kHeartType, points, heart, n);
}

int CKrdCmdSave::SaveFace(std::vector<CPoint3D>& points, int)
{
    CPoint3D box[2];
    if (!m_document || !TakeBox(points, box))
        return 0;
    std::vector<CPoint3D> face;
    int n = 0;
    if (!GenerateFacePoints(box, face, &n) || n <= 0)
        return 1;
    return SaveShapeOutline(kFaceType, points, face, n);
}
