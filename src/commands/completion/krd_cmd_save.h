// CKrdCmdSave: turns a finished drawing command and its collected points into
// new entities of the document, with the current attributes. Built on the
// stack for one call and destroyed; it owns nothing.
#pragma once

#include "geometry/point3d.h"
#include "geometry/solid_frames.h"
#include "platform/object.h"
#include "platform/types.h"

#include <memory>
#include <string>
#include <vector>

class CDC;
class CEntity;
class CGroup;
class CDrawEntity;
class C3DGridEntity;
class CConnector;
class CDimension;
class CDrawItemEntity;
class CTCharFormat;
class CKdDim;
class CKrdDoc;
class CViewPort;

// Every method that takes `points` may rewrite and grow them (definitions
// are rewritten in place, tessellations replace the input); the caller does
// not reuse them. `count` is how many of them the command collected. The
// result is 1 when the command's entities were made, 0 when the method
// refused (too few points, a degenerate definition) or the document refused
// an entity; a refusal creates nothing. No method shows a message or records
// a failure reason.
class CKrdCmdSave : public CObject {
    DECLARE_DYNCREATE(CKrdCmdSave)

public:
    explicit CKrdCmdSave(CKrdDoc* document);
    ~CKrdCmdSave() override = default;

    // One smart-line entity of the kind with the current smart line type,
    // its style's colours and the line scale in drawing units.
    int CreateEntity(int kind, const CPoint3D* points, int count);

    // Circles and arcs by command id (10030 ... 10311); with `noPolyline` 0
    // the circle create-as option may make a polyline instead.
    int SaveCircleArc(WORD id, std::vector<CPoint3D>& points, int count, int noPolyline);
    // 10200 Circle/Ellipse; any other id makes an elliptical arc.
    int SaveEllipse(WORD id, std::vector<CPoint3D>& points, int count);
    // 10077 from two points of a side, 10078 from the centre and a vertex.
    int SavePolygon(WORD id, std::vector<CPoint3D>& points, int count);

    // A spline through the points, or polylines of it with the curve
    // create-as option.
    int SaveCurve(std::vector<CPoint3D>& points, int count);
    // Anchor and handle pairs: an even count of at least 4.
    int SaveBezierCurve(std::vector<CPoint3D>& points, int count);
    // Start point and three points a segment: 3k + 1, at least 4.
    int SaveNewBezierCurve(std::vector<CPoint3D>& points, int count);

    // A closed five-point line of two corners (or, with the two-point
    // option off, of a side and a point across it).
    int SaveRectangle(std::vector<CPoint3D>& points, int count);

    // The ready-made shapes in the box of the first two points (upper left,
    // lower right, except for the face). Each returns 1, also when an empty
    // box makes nothing.
    int SaveStar(std::vector<CPoint3D>& points, int count);
    int SaveMoon(std::vector<CPoint3D>& points, int count);
    int SaveSun(std::vector<CPoint3D>& points, int count);
    int SaveCloud(std::vector<CPoint3D>& points, int count);
    int SaveFourPointStar(std::vector<CPoint3D>& points, int count);
    int SaveHeart(std::vector<CPoint3D>& points, int count);
    int SaveFace(std::vector<CPoint3D>& points, int count);

    // Copies of the selected top-level entities about the clicked centre
    // (the first point), measured from the selection's reference point.
    int SaveCircularArray(std::vector<CPoint3D>& points, int count);
    // Points: reference point twice, the centre twice.
    int CircularArray(std::vector<CPoint3D>& points, int count);
    // Points: the reference point twice, then one or two clicked steps.
    int SaveArray(WORD id, std::vector<CPoint3D>& points, int count);
    int LinearArray(CPoint3D reference, CPoint3D start, CPoint3D step, int copies);
    int GridArray(CPoint3D reference, CPoint3D start, CPoint3D firstStep, CPoint3D secondStep,
        int firstCopies, int secondCopies);

    // The commands that place text: the text engine's routine for the
    // command id, with the colour, layer and sizes of the document's text
    // (or attribute) options. Bearing writes at the angle of its first two
    // points and leaves the text angle as it was. 1 made (or nothing to
    // make for an empty text), 0 refused: too few points, no line picked,
    // or a command whose engine routine this build lacks. The options and
    // `scale` go to Text Art for ids that name no command of their own.
    int SaveTextCommand(std::vector<CPoint3D>& points, int count, std::string text, WORD id,
        int option1, int option2, float scale);

    // Tangent lines (10295, 10296, 10297): a line from the start point to
    // the circle, from the circle to the foot of the endpoint, between two
    // circles. The workers leave the line's ends in points 0 and 1 and make
    // nothing; Tangent from a Circle keeps its pick in the running command's
    // first pick slot. They record the failure reason of a missed pick.
    int SaveTangentToCircle(std::vector<CPoint3D>& points, int count);
    int SaveTangentFromCircle(std::vector<CPoint3D>& points, int count);
    int SaveTangentBetweenCircles(std::vector<CPoint3D>& points, int count);
    int ComputeTangentToCircle(std::vector<CPoint3D>& points, int count);
    int ComputeTangentFromCircle(std::vector<CPoint3D>& points, int count);
    int ComputeTangentBetweenCircles(std::vector<CPoint3D>& points, int count);
    // Circle Tangent (10201, the application's circle radius) and Circle
    // Tangent to 3 Lines (10202): the workers leave the centre in point 0
    // and a point of the circle in point 1, and change nothing in the
    // drawing; Circle Tangent keeps its first pick in the first pick slot.
    int SaveTangentCircle(WORD id, std::vector<CPoint3D>& points, int count);
    int ComputeCircleTangentToTwo(std::vector<CPoint3D>& points, int count);
    int ComputeCircleTangentToThree(std::vector<CPoint3D>& points, int count);
    // Perpendicular-1 (10203) to the foot on the picked line, Perpendicular-2
    // (10204) of the application's perpendicular length from it.
    int SavePerpendicular(WORD id, std::vector<CPoint3D>& points, int count);
    int ComputePerpendicularTo(std::vector<CPoint3D>& points, int count);
    int ComputePerpendicularFrom(std::vector<CPoint3D>& points, int count);

    // Parallel (10328) through the position point (point 1) and Parallel by
    // Distance (10323) at the application's parallel distance towards it, of
    // the first listed entity. Circles, arcs, ellipses and elliptic arcs come
    // back as their new definition in `points` (`count` and `typeCode` say
    // which); other kinds are offset as their outline, drawn into `dc` for a
    // preview, else added to the drawing with the entity's attributes.
    int SaveParallel(WORD id, std::vector<CPoint3D>& points, int count);
    int ComputeParallel(CDC* dc, CViewPort* view, int* typeCode, std::vector<CPoint3D>& points,
        int* count, BOOL byDistance, BOOL preview);

    // Tickmark (10393): marks along the entity picked at point 0, on the
    // side of point 1 (centred without it), by the application's tick-mark
    // settings. 0, nothing made, for no entity, a kind without marks, a path
    // without length, Section or Divisions below 1 or a spacing not above 0.
    int SaveTickmarks(std::vector<CPoint3D>& points, int count);
    // The 3-D solids in the box of the first two points, each one grid of
    // member lines with the current colour and layer, the fill kind of the
    // application's fill mode and the tilt of the main frame's view
    // direction. The box is 25 units deep on its base outline.
    int SaveBox(std::vector<CPoint3D>& points, int count);
    int SaveSphere(std::vector<CPoint3D>& points, int count);
    int SaveHemisphere(std::vector<CPoint3D>& points, int count);
    int SaveCylinder(std::vector<CPoint3D>& points, int count);
    int SaveCone(std::vector<CPoint3D>& points, int count);
    // A tube of the cross-section radius round the circle or ellipse of the
    // box (sizes times the drawing unit), in `parent` (null: the root
    // group). A centre line the tube cannot follow leaves nothing.
    int SaveDonut(std::vector<CPoint3D>& points, int count, CGroup* parent);
    int SaveNothing(std::vector<CPoint3D>& points, int count);
    // Interlocking oval links from `start` towards `end` in `parent`, every
    // other one upright; `endOut` receives where the chain ends. 0 when not
    // one link fits.
    static int BuildChainLinks(CGroup* parent, CPoint3D start, CPoint3D end, double halfLength,
        double halfWidth, std::vector<CPoint3D>& work, CPoint3D* endOut);

    // The extrusion of the selected entities (15435) along the collected
    // points as a path: a grid of sections for each, scaled from 1 at the
    // start to the extrusion scale (or by point, with varying scales) about
    // the first handle point, and a cap for a plane or a grid.
    int SaveExtrusion(WORD id, std::vector<CPoint3D>& points, int count);
    // The sections after the first along the path, added to the grid;
    // `members` starts at the path's count and ends as the members made.
    int AddExtrusionSections(WORD id, const std::vector<CPoint3D>& path, int pathCount,
        const std::vector<CPoint3D>& section, double pathLength, int* members, CDrawEntity& record,
        C3DGridEntity& grid);
    // The same along the curve picked at the first point; further points
    // mark scale stations on it (kept as a path line).
    int SaveExtrusionAlongCurve(WORD id, std::vector<CPoint3D>& points, int count);
    // The dimension engine's routine for the command id (the dimensions,
    // pull-outs and balloons) with the document's dimension colour and layer
    // (or the current ones, by the document's options). 1 made, or nothing
    // to make (too few points: no message); 0 when the document refused the
    // dimension or no routine of the kind is installed.
    int SaveDimension(int id, std::vector<CPoint3D>& points, int count);
    // An arrow line with the Arrow ribbon's end arrowhead, none at its
    // start, the head size relative to the text size. The document's answer.
    int SaveArrow(WORD id, std::vector<CPoint3D>& points, int count);
    // Merge's drawing-handle step: 0 when the merge file cannot be read any
    // more; else, while Merge selects the new entities, the points become
    // the reference points (at most two, equal ones once) and the selection
    // is rebuilt from the entities' flags. 1.
    int CompleteMerge(WORD id, std::vector<CPoint3D>& points, int count);

    // A connector from the object under the first point to the last point,
    // routed around other objects; a dimension object between the first and
    // last point. Both 0, with nothing made and the arrowhead settings as
    // they were, for fewer than two points, two points within 5 pixels of
    // each other or no object under the first point.
    int SaveConnector(std::vector<CPoint3D>& points, int count);
    int SaveDimensionObject(std::vector<CPoint3D>& points, int count);
    // A Point entity at the point (z 0), its mark upwards at the point-mark
    // size, of the point-mark type. The document's answer.
    int SavePointMark(CPoint3D point);

    // A box of formatted text in the box of the first two points (three: a
    // turned box, unless the two-point option is on). An empty text leaves
    // the box white and bordered with its editor open; otherwise each line
    // becomes a centred, trimmed paragraph in "Times New Roman" at the
    // format's height (300 twips without one), the box borderless and
    // transparent, the editor closed. 0 for fewer than two points, or when
    // the box could not be made (nothing is left of it then).
    int SaveTextBox(std::vector<CPoint3D>& points, int count, const std::string& text,
        const CTCharFormat* format);

    CKrdDoc* GetDocument() const { return m_document; }

private:
    CKrdCmdSave() = default;
    // The shared rule: a smart-line entity when the current line type is
    // patterned, else the document's plain entity.
    int AddOutline(int kind, CPoint3D* points, int count);
    // Sun, face, heart, moon and cloud: the outline over the caller's points.
    int SaveShapeOutline(
        int kind, std::vector<CPoint3D>& points, std::vector<CPoint3D>& outline, int outlineCount);
    // Duplicates every selected top-level entity (not a type-92 group) and
    // returns the copies.
    std::vector<CEntity*> DuplicateSelected(BOOL skipGroups);

    // The construction commands' pick: the entity nearest the point among
    // the kinds (type codes), within the device units; only selected ones
    // when the drawing has a selection and the use-selection option is on.
    // `point` moves onto it. FALSE when there is none.
    BOOL PickConstructionEntity(CPoint3D& point, const char* kinds, double tolerance,
        BOOL selectedOnly, int* id, int* segment);
    int SaveRound(std::vector<CPoint3D>& points, int count, bool hemisphere);
    int SaveRevolvedSolid(std::vector<CPoint3D>& profile, int count, const SolidFrame& frame,
        short kind, const char* name);

    CKrdDoc* m_document = nullptr;
    CViewPort* m_view = nullptr;
};

// Tilts a new 3-D group by the view direction code (0 to 8): the column
// one step up, none or down about x, the row one step left, none or right
// about y. Other codes, and entities that are no group, change nothing.
void SetTiltFromDirection(CEntity* entity, int code);
// The first press of a solid command (10673 Box to 10678 Donut): the solid
// is made at once, 0.005 across at the origin, and its first id becomes the
// command's start id, for the band to reshape. The creator's result; 0 for
// another command.
int CreateSolidAtOrigin(CKrdDoc& document, WORD command);
// The tube of `radius` along the closed centre line, as rings (type 33, the
// record's other attributes) added to the grid: a ring at every point, in
// the plane that halves the turn there, the last repeating the first. 1;
// 0, adding nothing, without a direction to start from; -1 when a mitre
// plane holds its carrying direction (the line turns back on itself), with
// the rings made so far left in the grid.
int SweepTube(CKrdDoc& doc, CDrawEntity& record, C3DGridEntity& grid,
    const std::vector<CPoint3D>& line, double radius);
// The temporary connector and dimension object between two points (none
// when the points lie together or no object is under the first) are the
// view's; it installs its builders when the program is loaded.
struct ConnectorBuilders {
    std::unique_ptr<CConnector> (*connector)(CViewPort*, const CPoint3D&, const CPoint3D&);
    std::unique_ptr<CDimension> (*dimension)(CViewPort*, const CPoint3D&, const CPoint3D&);
};
void SetConnectorBuilders(const ConnectorBuilders* builders);

// Called once a text box's entity is made, before the box is filled: lets
// the tests make the creation fail there.
using TextBoxStepHook = void (*)(CDrawItemEntity& entity);
void SetTextBoxStepHook(TextBoxStepHook hook);

// A kind of the dimension engine: makes the dimension of `count` points
// with the engine's attributes (`CKdDim::m_attr`). 1 made, or nothing to make
// for too few points; 0 when the document refused an entity.
using DimensionKindRoutine = int (*)(CKdDim& engine, std::vector<CPoint3D>& points, int& count);
// The engine's kinds install their routine by command id (null takes it
// out); a dimension command completes here once its routine is installed.
void SetDimensionKindRoutine(WORD id, DimensionKindRoutine routine);
DimensionKindRoutine GetDimensionKindRoutine(WORD id);
// The entity type code a dimension command's record carries (0 for Pullout
// and Balloon, whose routines decide), -1 for an id that is no dimension
// command.
int DimensionTypeForCommand(WORD id);

// The moon's four defining points in the square that hangs from the first
// corner of the box.
void MoonDefiningPoints(const CPoint3D* box, int* count, std::vector<CPoint3D>& out);
// The cloud: ten half-circle lobes on the sides of an 11-point polygon, as
// one chain of cubic Bezier control points (61 points). Square while the
// active view's regular-shape flag (Shift) is set.
void CloudOutlinePoints(const CPoint3D* box, int* count, std::vector<CPoint3D>& out);
