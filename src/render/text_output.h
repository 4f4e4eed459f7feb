// Single lines of text drawn with device-context fonts fitted to their boxes:
// the font tag at the end of every stored text, the four-corner text box, the
// text of a text entity, of an attribute and of a dimension, text along an
// arc, and text turned into the polylines of its glyph outlines. Also the
// 16.16 conversion of glyph matrices and the test that keeps device points
// inside the 16-bit coordinate range.
#pragma once

#include "geometry/point3d.h"
#include "platform/cstring.h"
#include "platform/gdi_objects.h"
#include "platform/types.h"

#include <vector>

class CDC;
class CEntity;
class CViewPort;

// The byte that starts a text's font tag, and the digits that follow it
// (weight 3, italic 1, character set 3, pitch and family 3).
inline constexpr char kFontTagMarker = 0x14;
inline constexpr int kFontTagDigitCount = 10;

// The process-wide font record the tag decoder fills and the text routines
// copy.
LOGFONT& TextFontRecord();

// Gives a text without a tag the application's current font, then cuts the
// tag off `text` (which keeps the visible text alone) and describes the font
// in `out`: weight, italic, character set, pitch and family and face name,
// every other field 0. A digit that is missing or not a digit counts as 0; a
// face name longer than the record holds is cut at a character boundary.
void DecodeFontTag(CString& text, LOGFONT* out);

// Completes the four-point text box p0 (baseline start), p1 (baseline end),
// p2 and p3 (both raised by the text height) from `*count` defining points,
// and sets `*count` to 4. One point: the angle and height come from the
// current line settings for an attribute (kind 15: angle in lineThickness,
// height in dashUnit), else from the application's text settings, the length
// is measured in the text font record; the current line settings'
// dashPattern is the justification (0 left, 1 centred, 2 right). Two points
// give the angle; three give the height (p0-p2) and the length (p0-p1) as
// well. `pts` must have room for 5 points; a count of 4 or more returns at
// once and leaves the count as it is. `text` is the visible text.
void ComputeTextBox(CViewPort* view, int kind, const char* text, CPoint3D* pts, int* count);

// Draws a text entity's text (with its tag) in its box with a font fitted to
// the box on the device, in the device context's text colour; a font too
// small to read, or a text with nothing visible, draws the box outline
// instead. `pts` must have room for 5 points and is changed (the box is
// completed, the outline reorders it). Leaves dashPattern at 0.
void DrawTextLine(
    CDC* dc, CViewPort* view, const CString& text, CPoint3D* pts, const CEntity& entity, int count);
// The same for an attribute's text (kind 15, one point) and a dimension's
// (kind 3, four points).
void DrawLabelText(
    CDC* dc, CViewPort* view, const CString& text, CPoint3D* pts, int count, int kind);
// An attribute entity's text at its first point, with the angle, height and
// justification of the current line settings, in their drawColour; its
// field codes are measured on the points after the first when it has more
// than two. Nothing when the view's document hides attributes.
void DrawEntityAttributeText(
    CDC* dc, CViewPort* view, const CString& text, const CPoint3D* pts, const CEntity& entity);
// The box outline of a text (kind 3), without drawing the text.
void DrawTextBoxOutline(CDC* dc, CViewPort* view, const CString& text, CPoint3D* pts, int count);

// Text along an arc: points 0 centre, 1 start, 2 end, 3 the first point the
// user gave (equal to the end: the text runs clockwise from the end over the
// outside, else counter-clockwise from the start on the inside), 6 the side
// handle; three points on the arc are made into that form first. `pts` must
// have room for 7 points and is rewritten. The text's size fills the arc's
// length on the device (its height times dashUnit).
void DrawArcText(CDC* dc, CViewPort* view, const CString& text, CPoint3D* pts, int count);
// The same for a text whose tag is already cut off; `mode` 1 draws.
void DrawTextOnArc(CDC* dc, CViewPort* view, const char* text, CPoint3D* pts, int* count, int mode);

// Mode bits of the glyph-outline routines: draw each outline, and (both of
// the other two) add each outline to the view's document as a vector entity.
inline constexpr int kOutlineDraw = 1;
inline constexpr int kOutlineAddEntities = 2 | 4;
// The outlines of a text's glyphs fitted into the box p0..p3 (p0-p1 the
// baseline, p0-p2 the height); the pieces of a glyph that meet are joined
// into one polyline. `text` is the visible text, in the text font record.
void DrawTextOutlinesInBox(
    CDC* dc, CViewPort* view, const char* text, const CPoint3D* pts, int count, int mode);
// The outlines spread along an arc given as for DrawTextOnArc (at least 3
// points: centre, start, end, and point 3 fixing the direction), each line
// piece and curve segment on its own.
void DrawTextOutlinesOnArc(
    CDC* dc, CViewPort* view, const char* text, const CPoint3D* pts, int count, int mode);
// Joins `piece` onto `line` (either reversed as needed) when an end of one
// is exactly an end of the other, or starts `line` with it when empty; false
// when they share no end.
bool JoinOutlinePiece(std::vector<CPoint3D>& line, std::vector<CPoint3D>& piece);
// Tag decoded, box completed as for a text, outlines drawn.
void DrawFittedTextOutlines(
    CDC* dc, CViewPort* view, const CString& text, CPoint3D* pts, int count);
void DrawArcTextOutlines(CDC* dc, CViewPort* view, const CString& text, CPoint3D* pts, int count);

// v in 16.16 fixed point (times 65536, truncated toward zero); the last
// result is kept in LastFixed16.
int ToFixed16(double v);
int LastFixed16();

// 1 when a point lies within 10 units of the edge of the 16-bit coordinate
// range or beyond it, else 0.
int IsOutsideGdiRange(const POINT* points, int count);
