// The rubber-band previews of the drawing commands while their points are
// entered, and the rectangle outline they share with the edit previews. The
// view's rubber-band pen and R2_NOTXORPEN are selected by the caller, so a
// preview drawn twice leaves the image as it was.
#pragma once

#include "geometry/point3d.h"
#include "platform/types.h"

#include <vector>

class CDC;
class CKrdDoc;
class CViewPort;

// Command ids of the previews.
inline constexpr int kCommandBezierCurve = 10028;
inline constexpr int kCommandRectangle = 10029;
inline constexpr int kCommandCircle = 10030;
inline constexpr int kCommandArc = 10068;
inline constexpr int kCommandCircle2 = 10074;
inline constexpr int kCommandCircle3 = 10075;
inline constexpr int kCommandArc3 = 10076;
inline constexpr int kCommandCircleEllipse = 10200;
inline constexpr int kCommandCircleTangent = 10201;
inline constexpr int kCommandCircleTangent3 = 10202;
inline constexpr int kCommandPerpendicular1 = 10203;
inline constexpr int kCommandPerpendicular2 = 10204;
inline constexpr int kCommandArc2 = 10219;
inline constexpr int kCommandTangentToCircle = 10295;
inline constexpr int kCommandTangentFromCircle = 10296;
inline constexpr int kCommandTangentBetweenCircles = 10297;
inline constexpr int kCommandArc4 = 10220;
inline constexpr int kCommandArc5 = 10221;
inline constexpr int kCommandQuarterCircle = 10303;
inline constexpr int kCommandSemiCircle = 10304;
inline constexpr int kCommandEllipticalArc = 10305;
inline constexpr int kCommandCircle4 = 10306;
inline constexpr int kCommandArc6 = 10311;
inline constexpr int kCommandParallelByDistance = 10323;
inline constexpr int kCommandParallel = 10328;
inline constexpr int kCommandNewBezierCurve = 10520;
inline constexpr int kCommandStar = 10729;
inline constexpr int kCommandFourPointStar = 10753;
inline constexpr int kCommandTextBox = 10760;

// Construction lines of the previews: light grey, palette-relative.
inline constexpr COLORREF kConstructionGrey = 0x02C8C8C8;

// The geometry workers of the parallel, tangent-circle and perpendicular
// commands belong to the command completion object, which installs them
// when the program is loaded. Each works on a completion object of the
// document, leaves its result in the points and answers 1, or 0 when it
// cannot build; it changes nothing in the drawing. The parallel worker
// draws a straight parallel itself and hands back a curved one's
// definition, its count and type code. With none installed the three
// previews draw nothing.
struct PreviewBuilders {
    int (*parallel)(CKrdDoc& document, int command, std::vector<CPoint3D>& points, int* count,
        int* typeCode, CDC* dc, const CViewPort* view);
    int (*tangentCircle)(CKrdDoc& document, int command, std::vector<CPoint3D>& points, int count);
    int (*perpendicular)(CKrdDoc& document, int command, std::vector<CPoint3D>& points, int count);
    // The tangent lines: the line's two ends in points 0 and 1.
    int (*tangentLine)(CKrdDoc& document, int command, std::vector<CPoint3D>& points, int count)
        = nullptr;
};
// Returns the builders installed before.
const PreviewBuilders* SetPreviewBuilders(const PreviewBuilders* builders);

// The running command, its points and the point markers are those of the
// view's document (the active one for a view that shows none).

// Every routine takes the collected points with the cursor appended; too few
// points or degenerate geometry draw nothing. Most overwrite `points`.

// The chain of command 10028 with the tangent handles of its last two anchors.
void DrawSmoothBezierFeedback(
    CDC* dc, const CViewPort* view, std::vector<CPoint3D>& points, int count);
// Command 10520: with the cursor on an anchor's outgoing handle (count mod 3
// is 2), the incoming handle becomes its mirror, in the command record too.
void DrawBezierCurveFeedback(
    CDC* dc, const CViewPort* view, std::vector<CPoint3D>& points, int count);
// The circle or arc the command would create: 1 when drawn, else 0. An id
// of no circle command takes the points as a definition already.
int DrawArcFromCommandPoints(
    CDC* dc, const CViewPort* view, int command, std::vector<CPoint3D>& points, int count);
void DrawEllipseFeedback(
    CDC* dc, const CViewPort* view, int command, std::vector<CPoint3D>& points, int count);
void DrawParallelFeedback(
    CDC* dc, const CViewPort* view, int command, std::vector<CPoint3D>& points, int count);
void DrawTangentCircleFeedback(
    CDC* dc, const CViewPort* view, int command, std::vector<CPoint3D>& points, int count);
void DrawPerpendicularFeedback(
    CDC* dc, const CViewPort* view, int command, std::vector<CPoint3D>& points, int count);
void DrawTangentLineFeedback(
    CDC* dc, const CViewPort* view, int command, std::vector<CPoint3D>& points, int count);
// Two corners, or a side and a point across it (a turned box).
void DrawBoxFeedback(
    CDC* dc, const CViewPort* view, const std::vector<CPoint3D>& points, int count);
// The closed five-point outline, which is not changed; a box under one
// device unit across is drawn as a line, one under a unit both ways as a dot.
void DrawBoxOutline(CDC* dc, const CViewPort* view, const CPoint3D outline[5]);
void DrawStarFeedback(
    CDC* dc, const CViewPort* view, const std::vector<CPoint3D>& points, int count);
void DrawFourPointStarFeedback(
    CDC* dc, const CViewPort* view, std::vector<CPoint3D>& points, int count);

// The preview of one of the drawing commands above (the Text Box and
// window-spanning commands take DrawBoxFeedback through the same route);
// false for any other id.
bool DrawDrawingCommandPreview(
    CDC* dc, const CViewPort* view, int command, std::vector<CPoint3D>& points, int count);
