// The document's drawing pass: the page, then every visible entity of the
// drawing into one device context for one view, and the redraw of changed
// entities into all views that Escape can stop. CKrdDoc's DrawEntities and
// RedrawVisibleEntities hand their work to these.
#pragma once

#include "geometry/point3d.h"
#include "platform/types.h"

class CDC;
class CEntity;
class CKrdDoc;
class CViewPort;

// Bits of the pass flags.
inline constexpr int kPassShowPrompt = 1;
inline constexpr int kPassUnused = 4;
inline constexpr int kPassClearFrameFlag = 0x20;

// `clip` is null or left, top, right, bottom in device units. Entities on
// hidden layers, hidden by the view's drag, outside the clip or (with
// selectedOnly) unselected are passed over; with selectionMarks 0 the first
// selected entity draws its selection marks afterwards.
void DrawDocumentEntities(CKrdDoc& document, CDC* dc, CViewPort* view, const double* clip, int flags,
    int selectedOnly, int selectionMarks);

// The pass's clip test: the entity's outline rectangle (a closed entity's
// region box, an open one's points' box, neither holding a wide band) or
// else its extents rectangle meets `clip`, in device units, so that a
// repaint draws what a full redraw draws there.
bool EntityMeetsClip(CEntity* entity, CViewPort* view, const RECT& clip);

// A cheaper first answer to EntityMeetsClip for most of a drawing: a plain
// open line of at most 8 points, without shadow or arrowheads, in a group
// whose device transform is a scale and shift, with one point a device unit
// inside `clip`. It accepts only what EntityMeetsClip accepts; the rest goes
// to EntityMeetsClip. The owner's transform is found once for each run of
// entities with one owner, so the groups' matrices and the view must stay
// as they are while it is used.
class QuickClipAccept {
public:
    QuickClipAccept(CViewPort* view, const RECT& clip);
    bool Accepts(CEntity& entity);

private:
    static constexpr int kFewPoints = 8;
    bool ScaleFor(const CEntity& entity);

    CViewPort* m_view;
    double m_low[2];
    double m_high[2];
    bool m_known = false;
    bool m_scaled = false;
    int m_owner = 0;
    double m_scale[2] = { 0.0, 0.0 };
    double m_shift[2] = { 0.0, 0.0 };
    // The points of the line asked about, made once for the whole walk.
    CPoint3D m_points[kFewPoints];
};

// The drag filter: the entity the view's drag feedback draws instead.
bool IsHiddenDuringDrag(const CKrdDoc& document, const CViewPort* view, const CEntity* entity);
// Commands whose drag feedback draws the selected entities itself.
bool IsSelectionDragCommand(int command);

// Redraw filter bytes: a flag byte, then type codes up to a 0 byte.
inline constexpr BYTE kRedrawSelected = 4;
inline constexpr BYTE kRedrawTheseTypes = 8;
inline constexpr BYTE kRedrawOtherTypes = 0x10;
inline constexpr BYTE kRedrawSelectionChanged = 0x20;
// `filter` of `filterSize` bytes, or null for every entity.
bool RedrawFilterAccepts(const BYTE* filter, int filterSize, const CEntity* entity);

// Redraws the entities on visible layers into the windows of the document's
// views (mode 1 in their own colours, 0 highlighted), stopping after the
// entity at which Escape is found. Groups (type 92) and types above 100 are
// passed over.
void RedrawDocumentEntities(CKrdDoc& document, int mode, const BYTE* filter, int filterSize);
