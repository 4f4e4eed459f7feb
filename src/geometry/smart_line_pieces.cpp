// Pieces of the built-in smart line types, in local coordinates (x along the
// line, y to its left), then placed on the line.
#include "geometry/smart_line_pieces.h"

#include "geometry/arc_definitions.h"
#include "geometry/arc_points.h"
#include "geometry/constants.h"
#include "geometry/shape_boxes.h"
#include "geometry/shape_outlines.h"

#include <cmath>
#include <cstdint>

namespace {

// Builds the outline of one repeat of a built-in line pattern and sets it on the line.
// BuildBuiltInSmartLinePiece is the main path: BuildLocalPiece picks a shape by type and stroke
// near a local origin, then PlaceSmartLinePiece shifts it to the position and turns it there. The
// output vectors grow but do not shrink, so the valid points are the first *count, not size(). The
// stroke queries and the pulse factors stand apart from this path and keep no state between calls
// beyond one constant table.
enum BuiltInType {
    kRoad = 1,
    kRailroad = 2,
    kRiver = 3,
    kFilm = 4,
    kPulse = 5,
    kStar = 6,
    kChain = 7,
    kLightning = 8,
    kPeople = 9,
};

constexpr int kWavePoints = 37;
constexpr int kEllipseCommand = 10200;
constexpr int kChainSteps = 6;
constexpr int kHeadSteps = 18;

void SetPoints(std::vector<CPoint3D>& out, int* count, std::initializer_list<CPoint3D> points)
{
    if (out.size() < points.size())
        out.resize(points.size());
    int i = 0;
    for (const CPoint3D& p : points)
        out[std::size_t(i++)] = p;
    *count = i;
}

// The sine wave of 37 points over `length`, amplitude `amplitude`, shifted
// by `shift` in y.
void SetWave(std::vector<CPoint3D>& out, int* count, double length, double amplitude, double shift)
{
    if (out.size() < std::size_t(kWavePoints))
        out.resize(kWavePoints);
    for (int k = 0; k < kWavePoints; ++k) {
        // 37 points make 36 intervals, so the last one falls on x = length. With length 36 the
        // crest is at k = 9, where the sine's argument is a quarter turn. A zero length would
        // divide zero by zero in the next line.
        const double x = k * length / (kWavePoints - 1);
        out[std::size_t(k)] = CPoint3D(x, amplitude * std::sin(kTwoPi * x / length) + shift, 0.0);
    }
    *count = kWavePoints;
}

// Copies a generator's result into `out`.
void TakePoints(std::vector<CPoint3D>& out, int* count, const std::vector<CPoint3D>& points, int n)
{
    if (out.size() < std::size_t(n))
        out.resize(std::size_t(n));
    // Only the coordinates are carried over; anything else a point holds comes from the
    // constructor.
    for (int i = 0; i < n; ++i)
        out[std::size_t(i)] = CPoint3D(
            points[std::size_t(i)].x, points[std::size_t(i)].y, points[std::size_t(i)].z);
    *count = n;
}

// False, with `out` and *count untouched, for a type outside 1 to 9. A shape generator that fails
// still gives true, with *count 0. Note that h comes before w.
bool BuildLocalPiece(
    int type, int stroke, std::vector<CPoint3D>& out, int* count, double h, double w)
{
    switch (type) {
    case kRoad:
        // The dash fills only the first half of the pattern length, which leaves a gap before the
        // next piece; the edges at h/2 and -h/2 run its full length.
        if (stroke == 0)
            SetPoints(out, count, { { 0, 0, 0 }, { w / 2, 0, 0 } });
        else if (stroke == 1)
            SetPoints(out, count, { { 0, h / 2, 0 }, { w, h / 2, 0 } });
        else if (stroke == 2)
            SetPoints(out, count, { { 0, -h / 2, 0 }, { w, -h / 2, 0 } });
        else
            SetPoints(out, count, { { 0, 0, 0 }, { w, 0, 0 } });
        return true;
    case kRailroad:
        // The tie reaches h/8 beyond each rail: with h = 8 it runs from y = 5 to y = -5 across
        // rails at 4 and -4.
        if (stroke == 0)
            SetPoints(out, count, { { w / 6, 5 * h / 8, 0 }, { w / 6, -5 * h / 8, 0 } });
        else if (stroke == 1)
            SetPoints(out, count, { { 0, h / 2, 0 }, { w, h / 2, 0 } });
        else if (stroke == 2)
            SetPoints(out, count, { { 0, -h / 2, 0 }, { w, -h / 2, 0 } });
        else
            SetPoints(out, count, { { 0, 0, 0 }, { w, 0, 0 } });
        return true;
    case kRiver: {
        const double shift = stroke == 1 ? h / 4 : stroke == 2 ? -h / 4 : 0.0;
        // The wave takes three quarters of the pattern length and leaves the rest empty. With h =
        // 24 the three strokes swing by 1 about y = 0, 6 and -6.
        SetWave(out, count, 3 * w / 4, h / 24, shift);
        return true;
    }
    case kFilm: {
        const CPoint3D corners[2] = { { 0, 3 * h / 8, 0 }, { w, -3 * h / 8, 0 } };
        std::vector<CPoint3D> box;
        int n = 0;
        if (!GenerateBoxOutline(corners, 2, box, &n))
            n = 0;
        TakePoints(out, count, box, n);
        return true;
    }
    case kPulse:
        SetWave(out, count, w, h, 0.0);
        return true;
    case kStar: {
        CPoint3D box[2] = { { 0, h / 2, 0 }, { w, -h / 2, 0 } };
        std::vector<CPoint3D> star;
        int n = 0;
        if (!GenerateStarPoints(box, star, &n))
            n = 0;
        TakePoints(out, count, star, n);
        return true;
    }
    case kChain: {
        // Two points w/2 apart on the line and a third h/2 above their middle. The definition has
        // to be normalised before the points are generated, and && skips the generator when that
        // fails.
        std::vector<CPoint3D> points { { 0, 0, 0 }, { w / 2, 0, 0 }, { w / 4, h / 2, 0 } };
        int n = 3;
        if (!NormalizeEllipseDefinition(kEllipseCommand, points, &n)
            || !GenerateEllipsePoints(2, points, &n, kChainSteps))
            n = 0;
        TakePoints(out, count, points, n);
        return true;
    }
    case kLightning: {
        // The box is centred on the local origin, not on the middle of the piece; the half turn
        // below moves it along the line. With w = 4 it spans -2 to 2 before and 2 to 6 after.
        const CPoint3D corners[2] = { { -w / 2, h / 2, 0 }, { w / 2, -h / 2, 0 } };
        std::vector<CPoint3D> bolt;
        int n = 0;
        if (!GenerateLightningBoltPoints(corners, 2, bolt, &n))
            n = 0;
        // Half a turn about the y axis through (w/2, -h/2): x becomes w - x.
        const double c = std::cos(kPi);
        const double s = std::sin(kPi);
        for (int i = 0; i < n; ++i) {
            CPoint3D& p = bolt[std::size_t(i)];
            // Both old coordinates are saved first, since each new one is computed from the two of
            // them. With w = 4, a point at x = -2 has the offset -4 and ends at 6.
            const double x = p.x - w / 2;
            const double z = p.z;
            p.x = w / 2 + c * x + s * z;
            p.z = -s * x + c * z;
        }
        TakePoints(out, count, bolt, n);
        return true;
    }
    case kPeople:
        if (stroke == 0) {
            // The point (w/2, h/2) is shared by the head's definition, the arms and the top of the
            // body, and (w/2, -h/8) by the body and the legs; move them together or the figure
            // comes apart.
            std::vector<CPoint3D> points { { w / 2, 5 * h / 8, 0 }, { w / 2, h / 2, 0 } };
            int n = 2;
            if (DefineCircleByCenter(points, &n))
                GenerateCircleArcPoints(points, &n, kHeadSteps);
            else
                n = 0;
            TakePoints(out, count, points, n);
        } else if (stroke == 2) {
            SetPoints(
                out, count, { { 0, 3 * h / 8, 0 }, { w / 2, h / 2, 0 }, { w, 3 * h / 8, 0 } });
        } else if (stroke == 3) {
            SetPoints(out, count,
                { { w / 4, -3 * h / 8, 0 }, { w / 2, -h / 8, 0 }, { 3 * w / 4, -3 * h / 8, 0 } });
        } else {
            SetPoints(out, count, { { w / 2, h / 2, 0 }, { w / 2, -h / 8, 0 } });
        }
        return true;
    default:
        return false;
    }
}

} // namespace

int IsSmartLineStrokeSkipped(int type, int stroke)
{
    switch (type) {
    case kRoad:
    case kRailroad:
    case kFilm:
    case kPulse:
    case kStar:
    case kChain:
        return stroke != 0 ? 1 : 0;
    case kRiver:
    case kLightning:
    case kPeople:
        return 0;
    default:
        // Here type 0 gives 1 and type 10 gives 0.
        return IsCustomSmartLineType(type) ? 0 : 1;
    }
}

int GetBuiltInSmartLineStrokeCount(int type)
{
    // Relies on Road, Railroad and River having consecutive numbers.
    if (type >= kRoad && type <= kRiver)
        return 3;
    return type == kPeople ? 4 : 1;
}

int GenerateLightningBoltPoints(
    const CPoint3D* corners, int count, std::vector<CPoint3D>& out, int* outCount)
{
    if (!corners || count < 2)
        return 0;
    // Works on a copy, so the caller's corners stay as they were.
    CPoint3D box[2] = { corners[0], corners[1] };
    double width = 0.0, height = 0.0;
    NormalizeBox(box, &width, &height);
    if (CurrentRegularShapeFlag()) {
        width = height = (width + height) / 2;
        // The first corner stays put and the opposite one is rebuilt from it: a box 6 wide and 2
        // high becomes 4 by 4.
        box[1] = CPoint3D(box[0].x + width, box[0].y - width, box[1].z);
    }
    const double x = width / 2;
    const double y = height / 2;
    const double cx = (box[0].x + box[1].x) / 2;
    const double cy = (box[0].y + box[1].y) / 2;
    // Offsets from the box centre in half sides. The first and last entries are the same corner,
    // which closes the outline; the sixth touches the top and the seventh the left side, so
    // changing these resizes the bolt.
    const double offsets[12][2] = { { x, -y }, { x / 3, -y / 5 + y / 8 },
        { x / 2, -y / 10 + y / 8 }, { 0, y / 3 + y / 8 }, { x / 5, 2 * y / 5 + y / 8 },
        { -x / 5, y }, { -x, 3 * y / 4 }, { -2 * x / 5, y / 5 + y / 8 }, { -5 * x / 8, y / 4 },
        { x / 10, -y / 5 }, { -x / 8, -y / 3 }, { x, -y } };
    if (out.size() < 12)
        out.resize(12);
    for (int i = 0; i < 12; ++i)
        out[std::size_t(i)] = CPoint3D(cx + offsets[i][0], cy + offsets[i][1], 0.0);
    *outCount = 12;
    return 1;
}

int BuildBuiltInSmartLinePiece(int type, int stroke, std::vector<CPoint3D>& out, int* count,
    const CPoint3D& position, double height, double width, double angle)
{
    // Counted locally, so *count keeps its value when the type is refused.
    int n = 0;
    if (!BuildLocalPiece(type, stroke, out, &n, height, width))
        return 0;
    PlaceSmartLinePiece(out.data(), n, position.x, position.y, position, angle);
    *count = n;
    return 1;
}

void PlaceSmartLinePiece(
    CPoint3D* points, int count, double dx, double dy, const CPoint3D& position, double angle)
{
    // The shift has to come before the turn, because the turn's centre is given in the final
    // coordinates. A local point (2, 0) placed at (10, 5) first becomes (12, 5) and then circles
    // (10, 5) at distance 2.
    for (int i = 0; i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    const CMatrix4 turn = RotationZAboutPoint(position, angle);
    for (int i = 0; i < count; ++i)
        TransformPointInPlace(&points[i], turn);
}

const std::array<double, kPulseFactorCount>& SmartLinePulseFactors()
{
    // Filled on the first call and shared by later ones; callers get a reference to the same
    // table.
    static const std::array<double, kPulseFactorCount> factors = [] {
        std::array<double, kPulseFactorCount> f {};
        std::uint32_t state = 1;
        for (double& value : f) {
            // Unsigned arithmetic wraps at 32 bits, which the sequence depends on; a signed type
            // would overflow. The first state is 2745024, whose upper bits give 41 and so a factor
            // of about 0.00125. Factors lie between 0 and 1 inclusive.
            state = state * 214013u + 2531011u;
            value = double((state >> 16) & 0x7FFF) / 32767.0;
        }
        return f;
    }();
    return factors;
}
