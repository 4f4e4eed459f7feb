// The closed cubic contours of a character as New Bezier curve entities,
// tagged so that a group can fill letters with holes; with a fill effect,
// the front contours, their copies through the effect matrix and the
// straight edges that join them at the corners.
#include "text/kd_text.h"

#include "document/krd_doc.h"
#include "geometry/type_codes.h"
#include "geometry/vector_math.h"
#include "platform/resources.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr BYTE kEnclosingTag = 98;
constexpr BYTE kEnclosedTag = 99;
constexpr const char* kSaveFailed = "save new Bezier curve FAILED!";

struct Box {
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    // Strictly inside `outer`.
    bool Inside(const Box& outer) const
    {
        return x0 > outer.x0 && y0 > outer.y0 && x1 < outer.x1 && y1 < outer.y1;
    }
};

} // namespace

void CKdText::SaveOutlineAsBeziers(CDC*, CTextEntity& params, std::vector<CPoint3D>& contours,
    std::vector<int>& sizes, int* total, int contourCount)
{
    if (!m_pDoc || contourCount <= 0)
        return;
    contourCount = std::min(contourCount, int(sizes.size()));
    auto create = [&](const CPoint3D* points, int count) {
        return m_pDoc->AddEntityChunked(&params, "", points, count);
    };
    const BYTE effect = params.Get3DEffect();

    if (effect < 1 || effect > 4) {
        params.SetTypeCode(kNewBezierType);
        params.SetLineType(0);
        params.SetLineThickness(0.0f);
        std::vector<Box> boxes(static_cast<std::size_t>(contourCount));
        std::size_t at = 0;
        for (int k = 0; k < contourCount; ++k) {
            Box& box = boxes[std::size_t(k)];
            for (int i = 0; i < sizes[std::size_t(k)]; ++i) {
                const CPoint3D& p = contours[at + std::size_t(i)];
                box.x0 = std::min(box.x0, p.x);
                box.y0 = std::min(box.y0, p.y);
                box.x1 = std::max(box.x1, p.x);
                box.y1 = std::max(box.y1, p.y);
            }
            at += std::size_t(sizes[std::size_t(k)]);
        }
        // Each contour once: one that lies in an odd number of others is a
        // hole, one that holds another is filled, the rest stand alone. For
        // two contours this is the pairing of the first with the second.
        at = 0;
        for (int k = 0; k < contourCount; ++k) {
            int depth = 0;
            bool holds = false;
            for (int j = 0; j < contourCount; ++j) {
                if (j == k)
                    continue;
                depth += boxes[std::size_t(k)].Inside(boxes[std::size_t(j)]) ? 1 : 0;
                holds = holds || boxes[std::size_t(j)].Inside(boxes[std::size_t(k)]);
            }
            const BYTE tag = depth % 2 ? kEnclosedTag : holds ? kEnclosingTag : 0;
            params.SetFillKind(tag);
            create(contours.data() + at, sizes[std::size_t(k)]);
            at += std::size_t(sizes[std::size_t(k)]);
        }
        return;
    }

    if (m_bMeasureOnly) {
        for (int i = 0; i < *total && i < int(contours.size()); ++i)
            Extend(contours[std::size_t(i)]);
        return;
    }
    // Closed first, so that front and back contours end where they start.
    {
        std::size_t at = 0;
        for (int k = 0; k < contourCount; ++k) {
            const std::size_t n = std::size_t(sizes[std::size_t(k)]);
            if (n == 0)
                continue;
            const CPoint3D first = contours[at];
            const CPoint3D last = contours[at + n - 1];
            if (std::fabs(first.x - last.x) > 1e-6 || std::fabs(first.y - last.y) > 1e-6) {
                contours.insert(contours.begin() + std::ptrdiff_t(at + n), first);
                ++sizes[std::size_t(k)];
                ++*total;
            }
            at += std::size_t(sizes[std::size_t(k)]);
        }
    }
    const std::size_t count
        = std::min<std::size_t>(std::size_t(std::max(*total, 0)), contours.size());
    std::vector<CPoint3D> back(count);
    for (std::size_t i = 0; i < count; ++i) {
        const CPoint3D& p = contours[i];
        back[i] = CPoint3D(m_matEffect[0][0] * p.x + m_matEffect[0][1] * p.y
                + m_matEffect[0][2] * p.z + m_matEffect[0][3],
            m_matEffect[1][0] * p.x + m_matEffect[1][1] * p.y + m_matEffect[1][2] * p.z
                + m_matEffect[1][3],
            p.z);
    }
    auto createCurves = [&](const std::vector<CPoint3D>& points) {
        params.SetTypeCode(kNewBezierType);
        params.SetLineType(0);
        params.SetLineThickness(0.0f);
        std::size_t at = 0;
        for (int k = 0; k < contourCount; ++k) {
            const std::size_t n = std::size_t(sizes[std::size_t(k)]);
            if (at + n > points.size())
                break;
            if (!create(points.data() + at, int(n)))
                Report(kSaveFailed);
            at += n;
        }
    };
    createCurves(contours);

    // Straight edges at the corners of the outline: every on-curve point
    // where the outline turns by more than 10 and less than 170 degrees.
    // The first two on-curve points have no turn to measure and count as
    // corners.
    int last = -1;
    int beforeLast = -1;
    std::size_t at = 0;
    for (int k = 0; k < contourCount; ++k) {
        const std::size_t n = std::size_t(sizes[std::size_t(k)]);
        for (std::size_t i = 0; i < n && at + i < count; i += 3) {
            const int index = int(at + i);
            // The closing point of a contour is its start, which has its
            // edge already.
            if (i > 0 && i + 1 == n && std::fabs(contours[at].x - contours[at + i].x) <= 1e-6
                && std::fabs(contours[at].y - contours[at + i].y) <= 1e-6)
                continue;
            bool corner = last < 0 || beforeLast < 0;
            if (!corner) {
                const CPoint3D& p = contours[std::size_t(last)];
                const CPoint3D& q = contours[std::size_t(beforeLast)];
                const CPoint3D& r = contours[std::size_t(index)];
                double toQ = 0, toR = 0, turn = 0;
                VectorAngle(q.x - p.x, q.y - p.y, &toQ);
                VectorAngle(r.x - p.x, r.y - p.y, &toR);
                AngleDifference(toQ, toR, &turn);
                double degrees = turn * 57.295779513082195;
                if (degrees > 180)
                    degrees = 360 - degrees;
                corner = degrees > 10 && degrees < 170;
            }
            if (!corner)
                continue;
            params.SetTypeCode(kLineType);
            params.SetLineType(0);
            params.SetLineThickness(0.0f);
            const CPoint3D edge[2] = { contours[std::size_t(index)], back[std::size_t(index)] };
            if (!create(edge, 2))
                Report(kSaveFailed);
            if (last >= 0)
                beforeLast = last;
            last = index;
        }
        at += n;
    }
    createCurves(back);
}
