// CKrdCmdSave: turns a finished drawing command and its collected points into
// new entities of the document, with the current attributes. Built on the
// stack for one call and destroyed; it owns nothing.
#pragma once

#include "geometry/point3d.h"
#include "platform/object.h"
#include "platform/types.h"

#include <memory>
#include <string>
#include <vector>

class CConnector;
class CDimension;
class CDrawItemEntity;
class CEntity;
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

    CKrdDoc* m_document = nullptr;
    CViewPort* m_view = nullptr;
};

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
