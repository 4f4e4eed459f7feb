// What the curve, Bezier, preview and arrowhead drawers ask of the
// application, the current document, the command completion object and the
// views, behind one narrow interface with defaults.
#pragma once

#include "geometry/point3d.h"
#include "platform/types.h"

#include <vector>

class CDC;
class CKrdDoc;
class CViewPort;

// Whose line type a shape is drawn with: the entity's own for an entity, the
// application's current one for a preview. A patterned type goes to the
// smart-line drawer with `thickness`.
struct LineTypeChoice {
    int lineType = 0;
    double thickness = 0.0;
    bool patterned = false;
};

// Degenerate builder results are 0. The defaults stand for a program with
// the program's smart-line drawer, no command completion object (every
// builder fails), no command running and no views.
class ShapeDrawServices {
public:
    virtual ~ShapeDrawServices() = default;

    // CKrdApp::GetLineType and GetLineThickness, patterned as the current
    // document's IsPatternedLineType says; the default asks the application
    // and knows no document, so nothing is patterned.
    virtual LineTypeChoice GetCurrentLineType() const;
    // DrawSmartLine(lineType, typeCode, points, count, view, dc, thickness, 0, 1).
    virtual int DrawSmartLine(int lineType, int typeCode, CPoint3D* points, int count,
        const CViewPort* view, CDC* dc, double thickness) const;

    // CKrdCmdSave::BuildParallel in preview mode on the first selected
    // entity: 1 with a curved parallel's definition in `points`, its count
    // and type code; straight parallels it draws itself.
    virtual int BuildParallelPreview(int command, std::vector<CPoint3D>& points, int* count,
        int* typeCode, CDC* dc, const CViewPort* view) const;
    // CircleTangentToTwoLines (10201) or ...ToThreeLines (10202): centre and
    // rim point in points[0..1].
    virtual int BuildTangentCircle(int command, std::vector<CPoint3D>& points, int count) const;
    // PerpendicularFromPoint (10203) or ...FromLine (10204), in place.
    virtual int BuildPerpendicular(int command, std::vector<CPoint3D>& points, int count) const;

    // The document's current command id, 0 when none runs.
    virtual int GetCurrentCommand() const;
    // CKrdDoc::SetCommandPoint (fourth value 1.0) and the point's marker in
    // every view.
    virtual void SetCommandPoint(int index, const CPoint3D& point) const;
    virtual void DrawPointMarkerInAllViews(const CPoint3D& point) const;
    // The document a view shows, for the pieces an explode creates.
    virtual CKrdDoc* GetViewDocument(const CViewPort* view) const;
};

void SetShapeDrawServices(const ShapeDrawServices* services);
const ShapeDrawServices& GetShapeDrawServices();

// The application's choice, for previews.
LineTypeChoice CurrentLineTypeChoice();
