// Drawing smart lines: a polyline laid out as a band (two offset edges) and
// a row of pattern pieces every pattern length, for the nine built-in types
// and the custom types whose pattern is an entity of the document.
#pragma once

#include "geometry/point3d.h"
#include "render/line_settings.h"

#include <functional>
#include <vector>

class CDC;
class CEntity;
class CKrdDoc;
class CViewPort;

// The document whose patterns a view's smart lines use: the view's own, else
// the main frame's current document.
CKrdDoc* SmartLineDocument(const CViewPort* view);
// The pattern entity of custom type `type`: entry type - 10 of the document's
// pattern list, the last entry past its end; null without one.
CEntity* FindSmartLinePattern(const CKrdDoc* document, int type);

// Pattern length and height of `type` at `scale` in the document's drawing
// unit; a custom type gives its pattern's extents, unscaled.
void GetSmartLinePatternSize(
    const CKrdDoc* document, int type, double* width, double* height, double scale);
// Strokes of `type`: a custom pattern's member count (1 without a pattern),
// looked up in the main frame's current document.
void GetSmartLineStrokeCount(int type, int* count);

// The defining points of an entity of `entityType` turned in place into the
// path its pattern follows; `points` grows as needed. 1, or 0 for a type that
// carries no smart line.
int TessellateSmartLinePoints(
    const CViewPort* view, int entityType, std::vector<CPoint3D>& points, int* count);

// One piece of a built-in or custom type (see BuildBuiltInSmartLinePiece); a
// custom piece is the stored points of the pattern's stroke-th member, its
// left edge and vertical middle put on the position. 0 for a plain type or a
// custom type without a pattern.
int BuildSmartLinePiece(int type, int stroke, std::vector<CPoint3D>& out, int* count,
    const CPoint3D& position, double height, double width, double angle);

// Chain links from `start` to `end`, each halfLength long and halfHeight
// high, every second one standing upright unless `flat`. *lastLinkEnd is
// where the last link ends. 0 when no link fits or a wire cannot be swept.
int DrawChainSegmentLinks(CDC* dc, const CViewPort* view, CPoint3D start, CPoint3D end,
    double halfLength, double halfHeight, CPoint3D* lastLinkEnd, int flat);
// The link joining two stretches, centred between `from` and `to`.
int DrawChainCornerLink(CDC* dc, const CViewPort* view, CPoint3D from, CPoint3D to,
    double halfLength, double halfHeight, int upright, int flat);

// The pieces of a built-in type along the stations path[0..stations), each
// a pattern width on from the one before: per stroke and stretch as many
// pieces as fit, each built at its place (a pulse's height scaled piece by
// piece) and handed to `draw` with its stroke. A chain's links are drawn
// here instead (upright by turns unless `flat`), joined at the corners and,
// on a closed path, back to the start.
void LaySmartLinePieces(CDC* dc, const CViewPort* view, int type, int strokes,
    const std::vector<CPoint3D>& path, int stations, bool closed, double width, double height,
    int flat,
    const std::function<void(int stroke, const std::vector<CPoint3D>& piece, int count)>& draw);

// The working copy of the custom pattern placed at `position` and turned by
// `angle`, ready to draw; it and the spare copy it is restored from stay in
// the document, erased. Null when the type has no pattern.
CEntity* PlaceCustomPatternCopy(
    int type, const CPoint3D& position, double height, double width, double angle);

// A custom type: a copy of the pattern every pattern length. 0 when the
// entity type carries no smart line.
int DrawCustomSmartLine(
    int type, int entityType, const CPoint3D* points, int count, CViewPort* view, CDC* dc);

// A smart line of any type along an entity's defining points, with the pen
// selected in `dc`: band edges in the paper colour, Road's centre lines and
// the pieces. `spare` is not read; `flat` draws chain links flat. 0 for
// fewer than two points or an entity type that carries no smart line. Leaves
// the current line colour and thickness as it set them.
int DrawSmartLine(int type, int entityType, const CPoint3D* points, int count, CViewPort* view,
    CDC* dc, double scale, int spare, int flat);
// A shape's outline in a patterned line type: DrawSmartLine with the
// choice's type and thickness, the links not flat.
int DrawPatternedLine(const LineTypeChoice& line, int entityType, const CPoint3D* points, int count,
    const CViewPort* view, CDC* dc);
