// The document's drawing pass: the page, then every visible entity of the
// drawing into one device context for one view, and the redraw of changed
// entities into all views that Escape can stop. CKrdDoc's DrawEntities and
// RedrawVisibleEntities hand their work to these.
#pragma once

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
