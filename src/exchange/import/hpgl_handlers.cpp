// The HP-GL commands: plotter state, pen paths, arcs, labels and fills.
#include "exchange/import/hpgl_reader.h"

#include "geometry/type_codes.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDegree = kPi / 180.0;
// Pen paths go out in runs of this many points.
constexpr std::size_t kPathRun = 200;
// The characters of one label entity (the text field's room).
constexpr std::size_t kLabelLimit = 255;

// Halves go up towards positive infinity: 2.5 gives 3 and -2.5 gives -2.
double Round(double x)
{
    return std::floor(x + 0.5);
}

// Values beyond a thousand million either way are clamped first, so the cast to int stays in range
// for huge numbers in the file.
int RoundToInt(double x)
{
    const double r = Round(x);
    return r > 1e9 ? 1000000000 : r < -1e9 ? -1000000000 : int(r);
}

// The lower bound keeps the divisions by the chord angle finite: a whole turn at 0.1 degrees makes
// about 3600 steps. Arc, Circle and Wedge ignore the whole command when this fails.
bool ChordInRange(double chord)
{
    return chord >= 0.1 && chord <= 180.0;
}

} // namespace

// The exact inverse of ToUser, where user = plotter * scale + origin. It divides by the scales,
// which is why Scale and InputP1P2 turn away ranges of no extent.
void HpglReader::ToPlotter(double* x, double* y) const
{
    *x = (*x - m_originX) / m_scaleX;
    *y = (*y - m_originY) / m_scaleY;
}

void HpglReader::ToUser(double* x, double* y) const
{
    *x = *x * m_scaleX + m_originX;
    *y = *y * m_scaleY + m_originY;
}

// P1 and P2 have to be set before Defaults runs, because Defaults ends in TickLength, which
// measures the ticks from their distance.
void HpglReader::Initialize()
{
    m_p1x = 522.0;
    m_p1y = 596.0;
    m_p2x = 15722.0;
    m_p2y = 10259.0;
    m_penDown = false;
    m_rotated = false;
    Defaults();
}

// Resets the drawing state but leaves P1, P2, the rotation and the pen's up or down state alone;
// Initialize sets those itself.
void HpglReader::Defaults()
{
    m_labelOrigin = 1;
    m_run = 1.0;
    m_rise = 0.0;
    m_relativeDirection = false;
    // Character code 3 (ETX) ends a label until ReadTerminator picks another.
    m_terminator = 3;
    m_fillType = 1;
    m_fillAngle = 0.0;
    m_lineType = 0;
    m_relative = false;
    m_polygonMode = 0;
    m_polyX.clear();
    m_polyY.clear();
    m_subEnds.clear();
    m_scaling = false;
    m_scaleX = m_scaleY = 1.0;
    m_originX = m_originY = 0.0;
    m_charWidth = 0.285;
    m_charHeight = 0.375;
    m_relativeSize = false;
    m_slant = 0.0;
    m_symbolMode = false;
    // TickLength reads its lengths from m_params, so the command's own numbers must be gone for it
    // to fall back to 0.5 percent. It also needs the unit scales set above.
    m_params.clear();
    TickLength();
}

// Moves the scaling points P1 and P2. When scaling is on, the user range they spanned is kept and
// stretched over the new rectangle. Without numbers, or with a single one, the default points
// return.
void HpglReader::InputP1P2()
{
    const std::size_t n = m_params.size();
    double nx1 = 522.0, ny1 = 596.0, nx2 = 15722.0, ny2 = 10259.0;
    // With only P1 given, P2 follows by the same shift, so the rectangle keeps its size. From the
    // defaults, 1000,1000 moves P2 to 15722 + 1000 - 522 = 16200 and 10259 + 1000 - 596 = 10663.
    if (n == 2 || n == 3) {
        nx1 = Param(1);
        ny1 = Param(2);
        nx2 = m_p2x + nx1 - m_p1x;
        ny2 = m_p2y + ny1 - m_p1y;
    } else if (n >= 4) {
        nx1 = Param(1);
        ny1 = Param(2);
        nx2 = Param(3);
        ny2 = Param(4);
    }
    // P1 and P2 with a common x or y would scale by a division by zero.
    if (nx1 == nx2 || ny1 == ny2 || !std::isfinite(nx2) || !std::isfinite(ny2))
        return;
    // The user coordinates of the old points must be taken before the members change, since they
    // fix the new scale and origin below.
    double u1x = m_p1x, u1y = m_p1y, u2x = m_p2x, u2y = m_p2y;
    ToUser(&u1x, &u1y);
    ToUser(&u2x, &u2y);
    m_p1x = nx1;
    m_p1y = ny1;
    m_p2x = nx2;
    m_p2y = ny2;
    if (m_scaling) {
        m_scaleX = (u2x - u1x) / (m_p2x - m_p1x);
        m_scaleY = (u2y - u1y) / (m_p2y - m_p1y);
        m_originX = u1x - m_p1x * m_scaleX;
        m_originY = u1y - m_p1y * m_scaleY;
    }
    // Clearing the numbers makes TickLength return to its default percentages instead of reading
    // the new P1 as tick lengths.
    m_params.clear();
    TickLength();
}

// Sets the user range that P1 and P2 stand for, or turns scaling off when no numbers come. One to
// three numbers change nothing.
void HpglReader::Scale()
{
    const std::size_t n = m_params.size();
    if (n >= 1 && n <= 3)
        return;
    // An empty user range has no scale.
    if (n >= 4 && (Param(2) == Param(1) || Param(4) == Param(3)))
        return;
    // The pen and the pending path go to plotter units under the old scale and come back under the
    // new one at the end. They so keep their place on the paper while their user coordinates
    // change.
    ToPlotter(&m_penX, &m_penY);
    for (std::size_t i = 0; i < m_pathX.size(); ++i)
        ToPlotter(&m_pathX[i], &m_pathY[i]);
    if (n == 0) {
        m_scaling = false;
        m_scaleX = m_scaleY = 1.0;
        m_originX = m_originY = 0.0;
    } else {
        m_scaling = true;
        // With the default P1 and P2, a user range of 0 to 100 in x gives 100 / 15200, about
        // 0.00658, and an origin of 0 - 522 * 0.00658, about -3.43. Plotter x 522 then maps to 0
        // and 15722 to 100.
        m_scaleX = (Param(2) - Param(1)) / (m_p2x - m_p1x);
        m_scaleY = (Param(4) - Param(3)) / (m_p2y - m_p1y);
        m_originX = Param(1) - m_p1x * m_scaleX;
        m_originY = Param(3) - m_p1y * m_scaleY;
    }
    ToUser(&m_penX, &m_penY);
    for (std::size_t i = 0; i < m_pathX.size(); ++i)
        ToUser(&m_pathX[i], &m_pathY[i]);
}

// No number counts as 0. Angles other than 0 and 90 leave the current rotation as it is.
void HpglReader::Rotate()
{
    if (m_params.empty() || Param(1) == 0.0)
        m_rotated = false;
    else if (Param(1) == 90.0)
        m_rotated = true;
}

void HpglReader::SelectPen()
{
    static const COLORREF kPens[] = { 0x2000000, 0x2000080, 0x2008000, 0x2800000, 0x2008080,
        0x2808000, 0x2800080, 0x2808080 };
    // The last number given decides the pen. Pens outside 1 to 8 are remembered in m_pen but draw
    // in the first colour of the table.
    m_pen = m_params.empty() ? 0 : RoundToInt(m_params.back());
    m_color = m_pen >= 1 && m_pen <= 8 ? kPens[m_pen - 1] : 0x2000000;
}

// Translates the file's pattern number through the table; the sign is dropped, so -2 and 2 both
// give index 2. A pattern above 6 keeps the line type in force.
void HpglReader::LineType()
{
    static const int kIndex[] = { 0, 5, 2, 1, 6, 3, 4 };
    const int pattern = m_params.empty() ? 0 : RoundToInt(std::fabs(Param(1)));
    if (pattern >= 0 && pattern <= 6)
        m_lineType = kIndex[pattern];
}

void HpglReader::FillType()
{
    const double t = m_params.empty() ? 0.0 : Param(1);
    // Types outside 1 to 4 become 1, and a fraction is rounded, so 2.5 selects type 3.
    m_fillType = t >= 1.0 && t <= 4.0 ? RoundToInt(t) : 1;
    // The angle is the third number, stored in radians. With fewer numbers the former angle stays.
    if (m_params.size() >= 3)
        m_fillAngle = Param(3) * kDegree;
}

// Picks the hatch pattern from the fill type and, for types 3 and 4, from whether a line type
// other than 0 is in force. Types 1 and 2 share the default.
const char* HpglReader::PatternName() const
{
    switch (m_fillType) {
    case 3:
        return m_lineType ? "DASH" : "LINES";
    case 4:
        return m_lineType ? "DECKING" : "NET";
    default:
        return "NET3";
    }
}

void HpglReader::StartPath()
{
    m_pathX.clear();
    m_pathY.clear();
}

// Collects a path and sends it out whenever it is full. The last point is repeated at the head of
// the next run so that the line has no gap: 450 points go out as 1 to 200, 200 to 399 and 399 to
// 450.
void HpglReader::AddPathPoint(double x, double y, int type)
{
    if (m_pathX.size() >= kPathRun) {
        Emit(type);
        // Read after Emit, so Emit has to leave the path in place.
        const double lastX = m_pathX.back();
        const double lastY = m_pathY.back();
        StartPath();
        m_pathX.push_back(lastX);
        m_pathY.push_back(lastY);
    }
    m_pathX.push_back(x);
    m_pathY.push_back(y);
}

// Opens a subpolygon at the pen position. m_polygonMode is 0 outside polygon mode, 1 while a
// subpolygon waits for its first point and -1 once its start is recorded. The start of the whole
// polygon is noted only while the buffer is empty.
void HpglReader::StartSubPolygon()
{
    if (m_polyX.empty()) {
        m_polyStartX = m_penX;
        m_polyStartY = m_penY;
    }
    m_subStartX = m_penX;
    m_subStartY = m_penY;
    m_polyX.push_back(m_penX);
    m_polyY.push_back(m_penY);
    m_polygonMode = -1;
}

// When a subpolygon is still waiting, the point given becomes its start, not the pen position as
// in StartSubPolygon.
void HpglReader::AddPolygonPoint(double x, double y)
{
    if (m_polygonMode == 1) {
        if (m_polyX.empty()) {
            m_polyStartX = x;
            m_polyStartY = y;
        }
        m_subStartX = x;
        m_subStartY = y;
        m_polygonMode = -1;
    }
    m_polyX.push_back(x);
    m_polyY.push_back(y);
}

// Handles the four pen commands: 18 and 20 switch between absolute and relative coordinates, 19
// and 21 put the pen down or up. The switch takes effect even when no usable coordinates follow;
// an odd count of numbers draws nothing.
void HpglReader::Plot(int command)
{
    if (command == 18)
        m_relative = false;
    else if (command == 20)
        m_relative = true;
    if (command == 19)
        m_penDown = true;
    else if (command == 21)
        m_penDown = false;
    const std::size_t n = m_params.size();
    if (n < 2 || n % 2 != 0)
        return;
    StartPath();
    if (m_penDown) {
        m_pathX.push_back(m_penX);
        m_pathY.push_back(m_penY);
        // Only the polygon's first outline starts at the pen. After that, the first coordinate
        // plotted opens the next subpolygon, through AddPolygonPoint.
        if (m_polygonMode == 1 && m_polyX.empty())
            StartSubPolygon();
    }
    for (std::size_t k = 0; k + 1 < n; k += 2) {
        double x = m_params[k];
        double y = m_params[k + 1];
        // Each pair is relative to the point before it, as the pen moves within the loop: from 5,5
        // the numbers 10,0,0,10 reach 15,5 and then 15,15.
        if (m_relative) {
            x += m_penX;
            y += m_penY;
        }
        if (m_penDown) {
            AddPathPoint(x, y);
            if (m_polygonMode != 0)
                AddPolygonPoint(x, y);
        }
        m_penX = x;
        m_penY = y;
        if (m_symbolMode)
            DrawSymbol();
        if (m_refused)
            return;
    }
    Emit(kLineType);
    StartPath();
    // The end of the move is where a carriage return in a following label goes back to.
    m_labelStartX = m_penX;
    m_labelStartY = m_penY;
}

// Draws an arc from the pen around a centre, with a signed sweep in degrees; the radius and start
// angle follow from the pen position. A chord angle above 5 degrees, or polygon mode, gives a
// chain of chords, otherwise one arc entity is made.
void HpglReader::Arc(bool relative)
{
    const std::size_t n = m_params.size();
    if (n < 3)
        return;
    double cx = Param(1);
    double cy = Param(2);
    if (relative) {
        cx += m_penX;
        cy += m_penY;
    }
    const double sweep = Param(3);
    const double chord = n >= 4 ? Param(4) : 5.0;
    if (!ChordInRange(chord))
        return;
    const double r = std::hypot(m_penX - cx, m_penY - cy);
    const double start = std::atan2(m_penY - cy, m_penX - cx);
    if (chord > 5.0 || m_polygonMode != 0) {
        // Rounding up keeps a step within the chord angle asked for: a sweep of 90 with chord 20
        // gives 5 steps of 18 degrees. At least one step is made, even for a sweep of 0.
        const double k = std::max(1.0, std::ceil(std::fabs(sweep / chord)));
        // Tested before the loop, so that an enormous sweep in the file is refused at once and the
        // count fits the loop variable.
        if (k > double(kMaxHpglPoints - m_pointsMade)) {
            m_refused = true;
            return;
        }
        const double step = sweep / k;
        StartPath();
        m_pathX.push_back(m_penX);
        m_pathY.push_back(m_penY);
        if (m_polygonMode == 1)
            StartSubPolygon();
        // The pen counts as down while the chords are sent out, and its former state is put back
        // afterwards.
        const bool down = m_penDown;
        m_penDown = true;
        for (long i = 1; i <= long(k); ++i) {
            const double a = start + double(i) * step * kDegree;
            const double x = cx + r * std::cos(a);
            const double y = cy + r * std::sin(a);
            AddPathPoint(x, y);
            if (m_polygonMode != 0)
                AddPolygonPoint(x, y);
            if (m_refused)
                break;
        }
        // The path holds at least the starting point, even when the loop broke off, so back() is
        // valid here. It must be read before StartPath empties the path.
        m_penX = m_pathX.back();
        m_penY = m_pathY.back();
        Emit(kLineType);
        m_penDown = down;
        StartPath();
        return;
    }
    const double endAngle = start + sweep * kDegree;
    const double ex = cx + r * std::cos(endAngle);
    const double ey = cy + r * std::sin(endAngle);
    StartPath();
    m_pathX = { cx };
    m_pathY = { cy };
    // A whole turn is given as centre and one rim point. Other arcs give centre, start and end
    // counter-clockwise, so a negative sweep swaps its two ends.
    if (sweep == 360.0) {
        m_pathX.push_back(m_penX);
        m_pathY.push_back(m_penY);
    } else if (sweep < 0.0) {
        m_pathX.insert(m_pathX.end(), { ex, m_penX });
        m_pathY.insert(m_pathY.end(), { ey, m_penY });
    } else {
        m_pathX.insert(m_pathX.end(), { m_penX, ex });
        m_pathY.insert(m_pathY.end(), { m_penY, ey });
    }
    int type = kCircleArcType;
    if (m_scaleX != m_scaleY) {
        type = kBackArcType;
        m_pathX.push_back(cx + r);
        m_pathY.push_back(cy);
    }
    EmitForced(type);
    StartPath();
    // After a whole turn the pen is already at its place, and leaving it there avoids a small
    // drift from the sine and cosine.
    if (sweep != 360.0) {
        m_penX = ex;
        m_penY = ey;
    }
}

// Draws a circle around the pen, which stays at the centre. As in Arc, a chord angle above 5
// degrees or polygon mode gives chords in place of a circle entity.
void HpglReader::Circle()
{
    const std::size_t n = m_params.size();
    if (n < 1)
        return;
    const double r = Param(1);
    const double chord = n >= 2 ? Param(2) : 5.0;
    if (!ChordInRange(chord))
        return;
    const double cx = m_penX;
    const double cy = m_penY;
    StartPath();
    if (chord > 5.0 || m_polygonMode != 0) {
        // The step is made to divide the turn evenly: a chord of 50 degrees gives 8 steps of 45.
        const long k = long(std::ceil(360.0 / chord));
        const double step = 2.0 * kPi / double(k);
        const bool down = m_penDown;
        m_penDown = true;
        for (long i = 0; i <= k; ++i) {
            // The remainder brings the last step back to angle 0, so the closing point equals the
            // first one exactly.
            const double a = double(i % k) * step;
            const double x = cx + r * std::cos(a);
            const double y = cy + r * std::sin(a);
            AddPathPoint(x, y);
            if (m_polygonMode != 0) {
                // The first rim point opens the subpolygon; the centre, where the pen stands, is
                // not part of the outline.
                if (i == 0 && m_polygonMode == 1) {
                    if (m_polyX.empty()) {
                        m_polyStartX = x;
                        m_polyStartY = y;
                    }
                    m_subStartX = x;
                    m_subStartY = y;
                    m_polygonMode = -1;
                }
                m_polyX.push_back(x);
                m_polyY.push_back(y);
            }
        }
        Emit(kLineType);
        m_penDown = down;
    } else if (m_scaleX != m_scaleY) {
        // Unequal scales turn the circle into an ellipse, described by its centre and the ends of
        // its two half axes.
        m_pathX = { cx, cx + r, cx };
        m_pathY = { cy, cy, cy + r };
        EmitForced(kEllipseType);
    } else {
        m_pathX = { cx, cx + r };
        m_pathY = { cy, cy };
        EmitForced(kCircleArcType);
    }
    StartPath();
}

// Draws a sector with its tip at the pen, filled as a hatch or as an outline of radius, arc and
// radius. It does nothing in polygon mode and leaves the pen where it was.
void HpglReader::Wedge(bool filled)
{
    const std::size_t n = m_params.size();
    if (n < 3 || m_polygonMode != 0)
        return;
    const double r = Param(1);
    const double start = Param(2);
    const double sweep = Param(3);
    const double chord = n >= 4 ? Param(4) : 5.0;
    if (!ChordInRange(chord))
        return;
    const double k = std::max(1.0, std::ceil(std::fabs(sweep / chord)));
    if (k > double(kMaxHpglPoints - m_pointsMade)) {
        m_refused = true;
        return;
    }
    const double step = sweep / k;
    const double cx = m_penX;
    const double cy = m_penY;
    const auto at = [&](double degrees, double* x, double* y) {
        *x = cx + r * std::cos(degrees * kDegree);
        *y = cy + r * std::sin(degrees * kDegree);
    };
    StartPath();
    if (filled) {
        // A full turn has no straight sides, so the centre is left out of the outline. A quarter
        // at 5 degrees gives 19 rim points and the centre twice, 21 in all.
        const bool whole = sweep == 360.0;
        if (!whole) {
            m_pathX.push_back(cx);
            m_pathY.push_back(cy);
        }
        for (long i = 0; i <= long(k); ++i) {
            double x, y;
            at(start + double(i) * step, &x, &y);
            // Added directly and not through AddPathPoint, which would cut the boundary into runs;
            // a hatch needs it in one piece.
            m_pathX.push_back(x);
            m_pathY.push_back(y);
        }
        if (!whole) {
            m_pathX.push_back(cx);
            m_pathY.push_back(cy);
        }
        // m_text carries the pattern name to the hatch and is cleared after it, so that the name
        // does not stay behind for later entities.
        m_text = PatternName();
        EmitForced(kHatchType);
        m_text.clear();
        StartPath();
        return;
    }
    if (sweep == 360.0) {
        if (m_scaleX != m_scaleY) {
            m_pathX = { cx, cx + r, cx };
            m_pathY = { cy, cy, cy + r };
            EmitForced(kEllipseType);
        } else {
            m_pathX = { cx, cx + r };
            m_pathY = { cy, cy };
            EmitForced(kCircleArcType);
        }
        StartPath();
        return;
    }
    double sx, sy, ex, ey;
    at(start, &sx, &sy);
    at(start + sweep, &ex, &ey);
    m_pathX = { cx, sx };
    m_pathY = { cy, sy };
    EmitForced(kLineType);
    m_pathX = { cx };
    m_pathY = { cy };
    // The arc's ends are given counter-clockwise, so a negative sweep puts its end point first.
    if (sweep < 0.0) {
        m_pathX.insert(m_pathX.end(), { ex, sx });
        m_pathY.insert(m_pathY.end(), { ey, sy });
    } else {
        m_pathX.insert(m_pathX.end(), { sx, ex });
        m_pathY.insert(m_pathY.end(), { sy, ey });
    }
    int type = kCircleArcType;
    if (m_scaleX != m_scaleY) {
        type = kEllipseArcType;
        m_pathX.push_back(cx + r);
        m_pathY.push_back(cy);
    }
    EmitForced(type);
    m_pathX = { ex, cx };
    m_pathY = { ey, cy };
    EmitForced(kLineType);
    StartPath();
}

// The pen is one corner and the numbers give the opposite one, as an offset from the pen when
// relative. The pen does not move.
void HpglReader::Rectangle(bool relative, bool filled)
{
    if (m_params.size() < 2 || m_polygonMode != 0)
        return;
    double x = Param(1);
    double y = Param(2);
    if (relative) {
        x += m_penX;
        y += m_penY;
    }
    m_pathX = { m_penX, x, x, m_penX };
    m_pathY = { m_penY, m_penY, y, y };
    if (filled) {
        m_text = PatternName();
        EmitForced(kHatchType);
        m_text.clear();
    } else {
        // The line has to return to its first corner; the hatch boundary above is passed with four
        // corners only.
        m_pathX.push_back(m_penX);
        m_pathY.push_back(m_penY);
        EmitForced(kLineType);
    }
    StartPath();
}

// Mode 0 empties the buffer and starts collecting, 1 closes the current subpolygon and waits for
// the next, and 2 closes it and leaves polygon mode. The buffer stays after 2, so EdgePolygon and
// FillPolygon can both use it.
void HpglReader::PolygonMode()
{
    if (m_params.empty())
        return;
    const double mode = Param(1);
    if (mode == 0.0) {
        m_polyX.clear();
        m_polyY.clear();
        m_subEnds.clear();
        m_polygonMode = 1;
        return;
    }
    if (mode != 1.0 && mode != 2.0)
        return;
    // A later subpolygon is first closed on its own start, then led back to the start of the whole
    // polygon, so that all outlines form one connected boundary. A square at 0,0 takes 5 points; a
    // triangle at 2,2 adds 3, then 2,2 and 0,0, and m_subEnds becomes 5, 10.
    if (!m_subEnds.empty() && !m_polyX.empty()
        && (m_polyX.back() != m_subStartX || m_polyY.back() != m_subStartY)) {
        m_polyX.push_back(m_subStartX);
        m_polyY.push_back(m_subStartY);
    }
    if (!m_polyX.empty() && (m_polyX.back() != m_polyStartX || m_polyY.back() != m_polyStartY)) {
        m_polyX.push_back(m_polyStartX);
        m_polyY.push_back(m_polyStartY);
    }
    m_subEnds.push_back(m_polyX.size());
    m_polygonMode = mode == 1.0 ? 1 : 0;
}

// Draws the outlines one by one from the ranges in m_subEnds, leaving the buffer unchanged.
void HpglReader::EdgePolygon()
{
    std::size_t begin = 0;
    for (std::size_t s = 0; s < m_subEnds.size(); ++s) {
        std::size_t end = std::min(m_subEnds[s], m_polyX.size());
        const std::size_t first = begin;
        begin = std::max(begin, end);
        // Leaves out the link back to the polygon's start that PolygonMode added after a later
        // outline: for ends 5 and 10, the second outline draws points 5 to 8.
        if (s > 0 && end > first)
            --end;
        StartPath();
        const bool down = m_penDown;
        m_penDown = true;
        for (std::size_t i = first; i < end; ++i)
            AddPathPoint(m_polyX[i], m_polyY[i]);
        Emit(kLineType);
        m_penDown = down;
    }
    StartPath();
}

// Passes the whole buffer as a single boundary, with the links between the outlines included, and
// keeps it for further commands.
void HpglReader::FillPolygon()
{
    if (m_polyX.empty())
        return;
    m_pathX = m_polyX;
    m_pathY = m_polyY;
    m_text = PatternName();
    EmitForced(kHatchType);
    m_text.clear();
    StartPath();
}

// Only stores the numbers; LabelMetrics turns them into an angle when text is drawn, so a relative
// direction follows later changes of P1 and P2.
void HpglReader::Direction(bool relative)
{
    m_relativeDirection = relative;
    m_run = m_params.empty() ? 1.0 : Param(1);
    m_rise = m_params.size() < 2 ? 0.0 : Param(2);
}

// Sizes are percentages of the P1 to P2 distance when relative, otherwise centimetres. A single
// number is ignored and leaves the mode as it was too.
void HpglReader::CharacterSize(bool relative)
{
    const std::size_t n = m_params.size();
    if (n == 1)
        return;
    m_relativeSize = relative;
    if (n == 0) {
        if (relative) {
            // Chosen to match the absolute defaults: with the default points, 11400 / 15200 is
            // 0.75 percent, or 114 plotter units, the same as 0.285 * 400.
            m_charWidth = 11400.0 / (m_p2x - m_p1x);
            m_charHeight = 15000.0 / (m_p2y - m_p1y);
        } else {
            m_charWidth = 0.285;
            m_charHeight = 0.375;
        }
        return;
    }
    m_charWidth = Param(1);
    m_charHeight = Param(2);
}

void HpglReader::Slant()
{
    m_slant = m_params.empty() ? 0.0 : Param(1);
}

void HpglReader::LabelOrigin()
{
    if (m_params.empty())
        return;
    const double p = Param(1);
    // The gap leaves out 10; numbers outside the two ranges keep the former origin.
    if ((p >= 1.0 && p <= 9.0) || (p >= 11.0 && p <= 19.0))
        m_labelOrigin = RoundToInt(p);
}

// Lengths are percentages of the P1 to P2 distance, kept in user units: the default 0.5 percent of
// 15200 is 76 plotter units. With one number given, the negative side gets no length.
void HpglReader::TickLength()
{
    double positive = 0.5;
    double negative = 0.5;
    if (!m_params.empty()) {
        positive = Param(1);
        negative = m_params.size() >= 2 ? Param(2) : 0.0;
    }
    m_tickPosX = (m_p2x - m_p1x) * positive / 100.0 * m_scaleX;
    m_tickNegX = (m_p2x - m_p1x) * negative / 100.0 * m_scaleX;
    m_tickPosY = (m_p2y - m_p1y) * positive / 100.0 * m_scaleY;
    m_tickNegY = (m_p2y - m_p1y) * negative / 100.0 * m_scaleY;
}

void HpglReader::Tick(bool xTick)
{
    if (m_polygonMode != 0)
        return;
    // An x tick is a vertical stroke and uses the y lengths; a y tick is horizontal and uses the x
    // lengths.
    if (xTick) {
        m_pathX = { m_penX, m_penX };
        m_pathY = { m_penY + m_tickPosY, m_penY - m_tickNegY };
    } else {
        m_pathX = { m_penX + m_tickPosX, m_penX - m_tickNegX };
        m_pathY = { m_penY, m_penY };
    }
    EmitForced(kLineType);
    StartPath();
}

// Derives the text direction, size and slant from the current state. It must run before
// ApplyLabelOrigin and DrawLabel, which read the results.
void HpglReader::LabelMetrics()
{
    double run = m_run;
    const double rise = m_rise;
    if (m_relativeDirection)
        run = m_run * (m_p2x - m_p1x) / (m_p2y - m_p1y);
    const double length = std::hypot(run, rise);
    // A direction of no length reads as the default one.
    if (length > 0.0 && std::isfinite(length)) {
        m_cos = run / length;
        m_sin = rise / length;
    } else {
        m_cos = 1.0;
        m_sin = 0.0;
    }
    m_labelAngle = std::atan2(m_sin, m_cos);
    if (m_labelAngle < 0.0)
        m_labelAngle += 2.0 * kPi;
    if (m_relativeSize) {
        m_width = m_scaleX * m_charWidth * (m_p2x - m_p1x) / 100.0;
        m_height = (m_p2y - m_p1y) / 100.0 * m_charHeight * m_scaleY;
    } else {
        // There are 400 plotter units to a centimetre, so the default width is 114 units before
        // scaling.
        m_width = m_charWidth * 400.0 * m_scaleX;
        m_height = m_charHeight * 400.0 * m_scaleY;
    }
    m_slantAngle = kPi / 2.0 - std::atan(m_slant);
}

// Notes the pen as the label's start, then shifts it to where the text entity begins. The shift is
// worked out along and across the writing line and turned by the label angle; origin 1 needs none.
void HpglReader::ApplyLabelOrigin()
{
    m_labelStartX = m_penX;
    m_labelStartY = m_penY;
    const double L = m_labelLength;
    const double w = m_width;
    const double h = m_height;
    double along = 0.0;
    double across = 0.0;
    switch (m_labelOrigin) {
    case 2:
        across = -h / 2.0;
        break;
    case 3:
        across = -h;
        break;
    case 4:
        along = -L / 2.0;
        break;
    // Origin 5 centres the text on the pen: one character of default size at angle 0 moves it by
    // -57 and -75 plotter units.
    case 5:
        along = -L / 2.0;
        across = -h / 2.0;
        break;
    case 6:
        along = -L / 2.0;
        across = -h;
        break;
    case 7:
        along = -L;
        break;
    case 8:
        along = -L;
        across = -h / 2.0;
        break;
    case 9:
        along = -L;
        across = -h;
        break;
    case 11:
        along = w / 2.0;
        across = h / 2.0;
        break;
    case 12:
        along = w / 2.0;
        across = -h / 2.0;
        break;
    case 13:
        along = w / 2.0;
        across = -1.5 * h;
        break;
    case 14:
    case 15:
        along = -L / 2.0;
        across = h / 2.0;
        break;
    case 16:
        along = -L / 2.0;
        across = 1.5 * h;
        break;
    case 17:
        along = -w / 2.0 - L;
        across = h / 2.0;
        break;
    case 18:
        along = -w / 2.0 - L;
        across = -h / 2.0;
        break;
    case 19:
        along = -w / 2.0 - L;
        across = -1.5 * h;
        break;
    default:
        break;
    }
    m_penX += along * m_cos - across * m_sin;
    m_penY += along * m_sin + across * m_cos;
}

void HpglReader::DrawLabel(const std::string& text)
{
    if (text.empty())
        return;
    const double m = double(text.size());
    // A character takes 1.5 widths with its gap, and the last gap is not counted: three characters
    // are 4 widths long.
    m_labelLength = (1.5 * m - 0.5) * m_width;
    ApplyLabelOrigin();
    m_text = text;
    m_pathX = { m_penX };
    m_pathY = { m_penY };
    EmitForced(kTextType);
    m_text.clear();
    StartPath();
    // Counted from the label's start and not from the shifted pen, so the advance is the same for
    // every label origin.
    m_penX = m_labelStartX + 1.5 * m * m_width * m_cos;
    m_penY = m_labelStartY + 1.5 * m * m_width * m_sin;
}

// Draws the symbol centred on the pen in the middle of a plot. DrawLabel overwrites the path, pen
// and label start, so all are set aside and restored; otherwise the line in progress would be
// lost.
void HpglReader::DrawSymbol()
{
    const bool down = m_penDown;
    const double x = m_penX;
    const double y = m_penY;
    const int origin = m_labelOrigin;
    const double startX = m_labelStartX;
    const double startY = m_labelStartY;
    std::vector<double> pathX;
    std::vector<double> pathY;
    pathX.swap(m_pathX);
    pathY.swap(m_pathY);
    LabelMetrics();
    m_labelOrigin = 5;
    DrawLabel(std::string(1, m_symbol));
    m_pathX.swap(pathX);
    m_pathY.swap(pathY);
    m_penDown = down;
    m_penX = x;
    m_penY = y;
    m_labelOrigin = origin;
    m_labelStartX = startX;
    m_labelStartY = startY;
}

void HpglReader::ReadLabel()
{
    if (m_polygonMode != 0)
        return;
    LabelMetrics();
    std::string piece;
    for (;;) {
        ReadChar();
        if (m_atEnd || m_raw == m_terminator) {
            DrawLabel(piece);
            return;
        }
        // Without the unsigned type, bytes above 127 could be negative and be taken for control
        // characters.
        const auto byte = static_cast<unsigned char>(m_raw);
        if (byte > 31) {
            piece += m_raw;
            // A label longer than one text holds goes on as the next one.
            if (piece.size() >= kLabelLimit) {
                DrawLabel(piece);
                piece.clear();
            }
            continue;
        }
        // Text gathered so far must be drawn before a control character moves the pen. Control
        // characters other than carriage return and line feed only split the text.
        DrawLabel(piece);
        piece.clear();
        if (m_raw == '\r') {
            m_penX = m_labelStartX;
            m_penY = m_labelStartY;
        } else if (m_raw == '\n') {
            // One line down is two character heights, square to the writing direction. The label
            // start moves too, so a later carriage return lands on the new line.
            const double dx = 2.0 * m_height * m_sin;
            const double dy = -2.0 * m_height * m_cos;
            m_penX += dx;
            m_penY += dy;
            m_labelStartX += dx;
            m_labelStartY += dy;
        }
        if (m_refused)
            return;
    }
}

// The character right after the command becomes the label terminator; a semicolon or the end of
// the data keeps the present one.
void HpglReader::ReadTerminator()
{
    ReadChar();
    if (!m_atEnd && m_raw != ';')
        m_terminator = m_raw;
}

void HpglReader::ReadSymbolMode()
{
    ReadChar();
    // A visible character other than a semicolon turns symbol mode on; a blank, a semicolon or the
    // end of the data turns it off.
    if (!m_atEnd && m_char >= '!' && m_char <= '~' && m_raw != ';') {
        m_symbol = m_char;
        m_symbolMode = true;
    } else {
        m_symbolMode = false;
    }
}

// Moves the pen by character cells of 1.5 widths and 2 heights: 2,-1 at default size and angle 0
// goes 342 plotter units right and 300 down. Without numbers it acts as a carriage return with a
// line feed.
void HpglReader::CharacterPlot()
{
    const std::size_t n = m_params.size();
    if (n == 1)
        return;
    LabelMetrics();
    if (n == 0) {
        m_labelStartX += 2.0 * m_height * m_sin;
        m_labelStartY -= 2.0 * m_height * m_cos;
        m_penX = m_labelStartX;
        m_penY = m_labelStartY;
        return;
    }
    const double along = 1.5 * m_width * Param(1);
    const double across = 2.0 * m_height * Param(2);
    m_penX += along * m_cos - across * m_sin;
    m_penY += along * m_sin + across * m_cos;
}

// Draws a character from pen strokes given as increments on a grid of 32 by 32 units to the
// character's width and height. It is placed by the label origin like a one-character label and
// advances the pen by one cell.
void HpglReader::UserCharacter()
{
    if (m_params.size() < 4 || m_polygonMode != 0)
        return;
    const bool down = m_penDown;
    m_penDown = false;
    LabelMetrics();
    m_labelLength = m_width;
    ApplyLabelOrigin();
    double sumX = 0.0;
    double sumY = 0.0;
    // The grid is placed from the pen, so m_penX and m_penY must stay fixed until the strokes are
    // done. At default size, 16 units across are 57 plotter units.
    const auto gridPoint = [&](double* x, double* y) {
        const double across = sumY / 32.0 * m_height;
        const double along = across * std::cos(m_labelAngle + m_slantAngle) + sumX / 32.0 * m_width;
        *x = m_penX + along * m_cos - across * m_sin;
        *y = m_penY + along * m_sin + across * m_cos;
    };
    StartPath();
    const std::vector<double> params = m_params;
    for (std::size_t i = 0; i < params.size(); ++i) {
        const double v = params[i];
        // Values of 9999 and more put the pen down and start a stroke at the current grid
        // position; -9999 and less lift it.
        if (v >= 9999.0) {
            Emit(kLineType);
            StartPath();
            m_penDown = true;
            double x, y;
            gridPoint(&x, &y);
            m_pathX.push_back(x);
            m_pathY.push_back(y);
            continue;
        }
        if (v <= -9999.0) {
            Emit(kLineType);
            StartPath();
            m_penDown = false;
            continue;
        }
        // An increment without its partner at the end of the list is dropped.
        if (i + 1 >= params.size())
            break;
        // The position adds up with the pen lifted as well, which is how a character moves between
        // strokes.
        sumX += v;
        sumY += params[++i];
        if (m_penDown) {
            if (m_pathX.size() >= 200) {
                Emit(kLineType);
                StartPath();
            }
            double x, y;
            gridPoint(&x, &y);
            m_pathX.push_back(x);
            m_pathY.push_back(y);
        }
    }
    Emit(kLineType);
    StartPath();
    m_penX = m_labelStartX + 1.5 * m_width * m_cos;
    m_penY = m_labelStartY + 1.5 * m_width * m_sin;
    m_penDown = down;
}
