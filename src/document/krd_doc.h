// CKrdDoc: the drawing document. It owns every entity under its id, the root
// group, the entity walk, layers, the selection list and group keys, the
// command stack, the drawing settings and the change journal.
#pragma once

#include "context/auto_properties.h"
#include "document/cutter_path.h"
#include "document/doc_file_guards.h"
#include "document/print_settings.h"
#include "geometry/point3d.h"
#include "platform/document.h"
#include "platform/global_memory.h"
#include "platform/tablet.h"
#include "platform/types.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

class C3DGridEntity;
class CArchive;
class CCompoundFileReader;
class CCompoundFileWriter;
class CDC;
class CDrawEntity;
class CEntity;
class CFile;
class CGroup;
class CViewPort;
class CCmdUI;
class CCommandRibbon;
class CMatrix4;
class CString;
struct CRuntimeClass;

// An entity a command picked: its id, where it was picked, the segment
// picked and a second point.
struct CommandPick {
    int entityId = 0;
    CPoint3D pickPoint;
    int segmentIndex = 0;
    CPoint3D secondPoint;
};

// A record of the command stack: the command's id, the flags it was started
// with, its file path, picks, text parameters and collected points.
struct CCommandRecord {
    static constexpr int kPickCount = 4;
    static constexpr int kTextCount = 4;
    // Flags of the record beside the start flags: pushed above a running
    // command; begun while a keystroke macro was being recorded.
    static constexpr WORD kNestedFlag = 0x0200;
    static constexpr WORD kMacroRecordedFlag = 0x1000;

    WORD commandId = 0;
    WORD flags = 0;
    std::string path;
    int pickCount = 0;
    std::array<CommandPick, kPickCount> picks {};
    int textCount = 0;
    std::array<std::string, kTextCount> texts;
    std::vector<CPoint3D> points;
};

// One entity of an undo step: the action (1 erased, 2 created, 3 changed),
// the entity's id (for a change, the id of its saved copy, with the entity's
// own id second) and the command, low 16 bits.
struct CUndoRecord {
    int firstId = 0;
    BYTE action = 0;
    int commandId = 0;
    int secondId = 0;
};
// An undo step: the records of its entities, and for a command that changed
// the drawing unit, the unit before and after it.
struct CUndoStep : std::vector<CUndoRecord> {
    bool unitChanged = false;
    double unitBefore = 1.0;
    double unitAfter = 1.0;
};

// A selection-handle record: the handle frame's corners and the reference
// points of the selection.
struct CHandleRecord {
    CPoint3D corners[2];
    int count = 0;
    CPoint3D points[4];
};

// The last hit test's record: entity id, hit kind, point or member index and
// the points the entity hit tests leave in it.
struct CHitRecord {
    int id = 0;
    int kind = 0;
    int index = 0;
    CPoint3D points[8];
};

// What a control-point handle drag moves: entity id, point index (the point
// count stands for the arrowhead size handle) and part.
struct CControlPointDrag {
    int id = 0;
    int index = 0;
    int part = 0;
};

// The size in bytes (the low 32 bits) of the file at the path; 0 when there
// is no such file.
DWORD GetFileSizeByName(const char* path);

class CSpatialIndex;
class CKrdDoc : public CDocument {
    DECLARE_DYNCREATE(CKrdDoc)

public:
    // The most ids the selection list stores.
    static constexpr int kMaxListedSelection = 200;
    static constexpr int kLayerCount = 256;
    // Walk flags: groups that own their members are not entered; every group
    // is entered, not only plain ones of type 92; a group entered that does
    // not own its members is not handed out itself, only its members (for a
    // drawing pass, to which such a group is nothing to draw).
    static constexpr int kWalkSkipClosedGroups = 1;
    static constexpr int kWalkEnterAllGroups = 4;
    static constexpr int kWalkLeaveOutOpenGroups = 8;
    // The command of an idle document, Object Select Mode.
    static constexpr WORD kIdleCommand = 10000;
    // Points per line entity; longer lines are cut.
    static constexpr int kMaxLinePoints = 4998;
    static constexpr int kGroupKeyCapacity = 10240;
    static constexpr int kLineTypeScales = 20;
    static constexpr int kSnapModes = 50;
    // The room of the callers' text and path buffers.
    static constexpr int kCallerBufferSize = 260;
    // The memory-ready value once every block of the document exists.
    static constexpr int kMemoryReady = 4960;

    // Reads the drawing settings (InitDrawingSettings).
    CKrdDoc();
    // Deletes every entity; writes the fill-wide-line setting back.
    ~CKrdDoc() override;

    // The id map. Ids are full ints and never alias; the root group has id 0
    // and is also answered for -1. Ids below 0 and above the next id give
    // null.
    CEntity* GetEntity(int id) const;
    // Enters the entity under the id and advances the next id. FALSE, with
    // nothing changed, when the id is taken; the caller keeps the entity.
    BOOL RegisterEntity(int id, CEntity* entity);
    // Takes the entity out of the map; FALSE when it was never entered.
    BOOL UnregisterEntity(int id, const CEntity* entity);
    CGroup* GetRootGroup() const { return m_rootGroup.get(); }
    int GetNextEntityID() const { return m_nextEntityID; }
    void SetNextEntityID(int id)
    {
        // Ids past the next one are found by no look-up.
        if (id != m_nextEntityID)
            SettleWalksInPlace();
        m_nextEntityID = id;
    }
    int GetTotalPoints() const { return m_totalPoints; }
    void SetEntityCount(int points) { m_totalPoints = points; }

    // The entity objects of an archive: an int count, then the objects, each
    // group followed by its members. Reading gives every object a new id,
    // rebuilds the groups from the order of the objects and adds the top
    // level to the root group. A failed read throws the archive's exception
    // and leaves the document as it was.
    void ReadEntities(CArchive& ar);
    void WriteEntities(CArchive& ar);

    // The native drawing file (krd_doc_storage.cpp): a compound file whose
    // "Contents" stream Serialize writes and reads, beside "PREVIEW" (a
    // 120x120 BMP) and "VIEWING" (the view-parameter text). Saving replaces
    // the file whole through WriteFileAtomically; FALSE on failure, with the
    // old file untouched. Loading is all or nothing: on failure (a file that
    // is no compound file, lacks "Contents" or is corrupt) the document is
    // unchanged and FALSE returned.
    BOOL SaveDrawingFile(const char* path);
    // Why the last SaveDrawingFile failed: an errno, 0 after one that
    // succeeded.
    int GetSaveError() const { return m_saveError; }
    BOOL LoadDrawingFile(const char* path);
    // Storing writes the header, scale, reference points, the entities, the
    // side streams (during SaveDrawingFile) and the page layout; loading
    // reads them back. Throws the archive's exceptions.
    void Serialize(CArchive& ar) override;
    void SerializeHeader(CArchive& ar);
    void SerializeScale(CArchive& ar);
    void SerializeReferencePoints(CArchive& ar);
    // Header, scale, reference points and entity objects. `placement` (null
    // for none) holds one point, two for type 2: type 1 moves the drawing's
    // header minimum to placement[0], type 2 scales the header box onto the
    // rectangle placement[0]..placement[1]. A placement index of 0 or more
    // wraps a drawing whose first object is not a group in a new group.
    // With a source document the selection is left alone. A failed read
    // throws and leaves the document as it was.
    void ReadEntities(CArchive& ar, int placementIndex, const CPoint3D* placement,
        int placementType, BOOL redraw, CKrdDoc* source);
    void ReadMergeArchive(CArchive& ar, const CPoint3D* placement, int placementType, BOOL wrap);
    // Merges the native file named by the running command's file path; all
    // or nothing. The storage opened is kept until ReleaseMergeStorage.
    BOOL MergeDrawingFile(const CPoint3D* placement, int placementType);
    BOOL MergeAndReleaseStorage(const CPoint3D* placement, int placementType);
    void ReleaseMergeStorage();
    // Reads a drawing handed over by another program (the clipboard, a
    // drop: header, scale, reference points, entity objects) at the
    // placement, as ReadEntities does; all or nothing, as a merge: when it
    // does not read, the selection, reference points, header and unit are
    // as they were too.
    BOOL ReadHandedDrawing(CFile& file, const CPoint3D* placement, int placementType);
    // The side streams of the storage being saved or loaded; without one
    // the writers throw CFileException and the reader returns null.
    void WritePreviewStream();
    void WriteViewingStream();
    CViewPort* ReadViewingStream();
    // The view-parameter text (krd_doc_viewing.cpp). Writing returns 1;
    // reading returns the view to activate, null for a new document or one
    // without an active view.
    // The view file beside a drawing (view_file.cpp) holds the same text
    // without the page row; its sections are named `sectionName` (the
    // drawing name when null).
    enum class ViewTextPlace { Stream, File };
    int WriteViewParameters(CArchive& ar, const char* drawingName,
        ViewTextPlace place = ViewTextPlace::Stream, const char* sectionName = nullptr);
    CViewPort* ReadViewParameters(CArchive& ar, ViewTextPlace place = ViewTextPlace::Stream);
    // Places the document's views in the tiles of a layout: the active view
    // takes the last, main tile, the others the tiles before it in their
    // order; each view takes its tile index and the tile's zoom. Views past
    // the layout's tiles stay where they are, and no view is made for a
    // tile without one.
    void PlaceViewsInTiles(int layout);
    // The part of the path after its last '\\', with its last '.' made
    // 'D'; a path without one is copied unchanged. Cut to fit `size` bytes.
    static void GetBareFileName(const char* path, char* buffer, int size);
    // Saving writes only the selected entities while this is set.
    BOOL GetSaveSelection() const { return m_saveSelection; }
    void SetSaveSelection(BOOL selection) { m_saveSelection = selection; }
    int GetPageLayoutKind() const { return m_pageLayoutKind; }
    void SetPageLayoutKind(int kind) { m_pageLayoutKind = kind; }
    int GetPaperOrientation() const { return m_paperOrientation; }
    void SetPaperOrientation(int orientation) { m_paperOrientation = orientation; }
    // 1 front, 2 inside, 3 back.
    int GetCardPage() const { return m_cardPage; }
    void SetCardPage(int page) { m_cardPage = page; }
    void SetPageSize(double width, double height)
    {
        m_pageWidth = width;
        m_pageHeight = height;
    }
    void SetCreatedNew(BOOL createdNew) { m_createdNew = createdNew; }
    // Printing: the drawing's print settings, the printer Print Setup chose
    // for it (empty: the system's default), and the weed distance and panel
    // overlap (inches) the Print command keeps.
    PrintSettings& GetPrintSettings() { return m_printSettings; }
    const CString& GetPrinterName() const { return m_printerName; }
    void SetPrinterName(const CString& name) { m_printerName = name; }
    double GetWeedDistance() const { return m_weedDistance; }
    void SetWeedDistance(double distance) { m_weedDistance = distance; }
    double GetOverlapSize() const { return m_overlapSize; }
    void SetOverlapSize(double size) { m_overlapSize = size; }
    // What the last header read held: its corners (z 0), scale and
    // reference points (up to five; the count as stored, never above 5).
    void GetHeaderCorners(CPoint3D* minimum, CPoint3D* maximum) const;
    double GetLoadedScale() const { return m_loadedScale; }
    int GetLoadedReferencePoints(CPoint3D* points) const;

    // Settings (krd_doc_settings.cpp).
    void InitDrawingSettings();
    int GetMemoryReady() const { return m_memoryReady; }
    BOOL GetFillWideLine() const { return m_fillWideLine; }
    void SetFillWideLine(BOOL fill) { m_fillWideLine = fill; }
    double GetDrawingUnit() const { return m_drawingUnit; }
    void SetDrawingUnit(double unit) { m_drawingUnit = unit; }
    double GetFileDrawingUnit() const { return m_fileDrawingUnit; }
    BOOL GetShowGrid() const { return m_showGrid; }
    void SetShowGrid(BOOL show) { m_showGrid = show; }
    int GetGridType() const { return m_gridType; }
    void SetGridType(int type) { m_gridType = short(type); }
    int GetGridSpaceType() const { return m_gridSpaceType; }
    void SetGridSpaceType(int type) { m_gridSpaceType = type; }
    int GetGridDerivedType() const { return m_gridDerivedType; }
    void SetGridSpacingMode(int mode) { m_gridDerivedType = mode; }
    double GetGridSpacing() const { return m_gridSpacing; }
    void SetGridSpacing(double spacing) { m_gridSpacing = spacing; }
    double GetSnapGridSpacing() const { return m_snapGridSpacing; }
    void SetSnapGridSpacing(double spacing) { m_snapGridSpacing = spacing; }
    int GetSnapGridPixels() const { return m_snapGridPixels; }
    void SetSnapGridPixels(int pixels) { m_snapGridPixels = pixels; }
    BOOL GetGridFixed() const { return m_gridFixed; }
    void SetGridFixed(BOOL fixed) { m_gridFixed = fixed; }
    BOOL GetShowSnapGrid() const { return m_showSnapGrid; }
    void SetShowSnapGrid(BOOL show) { m_showSnapGrid = show; }
    BOOL GetShowAttribute() const { return m_showAttribute; }
    // Without redraw only the property changes; the redraw of the attribute
    // entities comes with the zoom commands.
    void SetShowAttribute(BOOL value, BOOL redraw);
    double GetPageWidth() const { return m_pageWidth; }
    double GetPageHeight() const { return m_pageHeight; }
    double GetLineTypeScale(int pattern) const;
    COLORREF GetDimensionColor() const { return m_dimension.color; }
    void SetDimensionColor(COLORREF color)
    {
        m_dimension.color = color;
        m_autoProperties.DimensionColor = std::int32_t(color);
    }
    BYTE GetDimensionLayer() const { return m_dimension.layer; }
    void SetDimensionLayer(BYTE layer) { m_dimension.layer = layer; }
    int GetDimColorCurrent() const { return m_dimension.colorCurrent; }
    int GetDimLayerCurrent() const { return m_dimension.layerCurrent; }
    COLORREF GetTextColor() const { return m_text.color; }
    int GetTextColorCurrent() const { return m_text.colorCurrent; }
    BYTE GetTextLayer() const { return m_text.layer; }
    int GetTextLayerCurrent() const { return m_text.layerCurrent; }
    COLORREF GetAttrColor() const { return m_attribute.color; }
    int GetAttrColorCurrent() const { return m_attribute.colorCurrent; }
    BYTE GetAttrLayer() const { return m_attribute.layer; }
    int GetAttrLayerCurrent() const { return m_attribute.layerCurrent; }

    // The drawing pass into one device context for one view and the redraw
    // of changed entities into all views (krd_doc_draw.cpp); the rendering
    // code does the work through the draw hooks. `clip` is null or left, top,
    // right, bottom in device units; `filter` of `filterSize` bytes or null.
    void DrawEntities(CDC* dc, CViewPort* view, const double* clip, int flags, int selectedOnly,
        int selectionMarks);
    void RedrawVisibleEntities(int mode, const BYTE* filter, int filterSize);

    // Document state read and set by the command code.
    WORD GetCurrentCommand() const { return m_currentCommand; }
    void SetCurrentCommand(WORD command) { m_currentCommand = command; }
    // The last repeatable command: what Repeat runs.
    WORD GetLastCommand() const { return m_lastCommand; }
    // The program chosen last in the Run dialog, and the program file the
    // Repeat key runs again (emptied when it does).
    const CString& GetRunProgramPath() const { return m_runProgramPath; }
    void SetRunProgramPath(const CString& path) { m_runProgramPath = path; }
    const CString& GetRepeatPath() const { return m_repeatPath; }
    void SetRepeatPath(const CString& path) { m_repeatPath = path; }
    int GetCommandStartId() const { return m_commandStartId; }
    void SetCommandStartId(int id) { m_commandStartId = id; }
    void SetCommandSucceeded(int mark) { m_commandSucceeded = mark; }
    int GetCommandSucceeded() const { return m_commandSucceeded; }
    // The click flag (edit executor): the mouse button that ended the last
    // handle or frame action went up within half a second of going down, a
    // click rather than a drag; some commands set or clear it themselves.
    BOOL GetClickFlag() const { return m_clickFlag; }
    void SetClickFlag(BOOL click) { m_clickFlag = click ? TRUE : FALSE; }
    int GetInputPointCount() const { return m_inputPointCount; }
    // Set when a command started by automation has ended; the waiting
    // automation call clears it.
    int GetAutomationDone() const { return m_automationDone; }
    // The automation property members (context/auto_properties.h).
    CDocAutoProperties& GetAutoProperties() { return m_autoProperties; }
    void SetAutomationDone(int done) { m_automationDone = done; }
    BOOL GetSilentMode() const { return m_silentMode; }
    void SetSilentMode(BOOL silent) { m_silentMode = silent; }
    int GetAutoTile() const { return m_autoTile; }
    void SetAutoTile(int layout) { m_autoTile = layout; }
    BOOL IsAutoTiled() const { return m_autoTile >= 1 && m_autoTile <= 11; }
    BOOL IsCursorHidden() const { return m_cursorShown == 0; }
    void SetFocusHold(int shown) { m_cursorShown = shown; }
    CPoint3D* GetOriginPoint() { return &m_origin; }
    CPoint3D GetRotationCenter() const { return m_rotationCenter; }
    // The Nudge settings: whether a nudge moves by the distance (drawing
    // units) or by one pixel of the active view.
    int GetNudgeByDistance() const { return m_nudgeByDistance; }
    void SetNudgeByDistance(int on) { m_nudgeByDistance = on; }
    double GetNudgeDistance() const { return m_nudgeDistance; }
    void SetNudgeDistance(double distance) { m_nudgeDistance = distance; }
    // The point Rotate turns the selection about when no point is given.
    void SetRotationCenter(const CPoint3D& centre) { m_rotationCenter = centre; }
    CHandleRecord* GetHandlePoints() { return &m_handles[0]; }
    // The placement record of Selection Move and Paste: origin and size of
    // the box to place, the reference points relative to its origin.
    CHandleRecord* GetPlacementRecord() { return &m_handles[3]; }
    CHitRecord* GetLastHitRecord() { return &m_lastHit; }
    // The control point a handle drag moves (set by the draw entity's
    // control-point and arrowhead-size hit tests).
    CControlPointDrag* GetControlPointDrag() { return &m_controlPointDrag; }
    // Point editing: the entity whose points are edited (by id, 0 for none)
    // and the indices of its selected points.
    int GetPointEditEntityID() const { return m_pointEditEntityID; }
    void SetPointEditEntityID(int id) { m_pointEditEntityID = id; }
    std::vector<int>& GetSelectedPointIndices() { return m_selectedPointIndices; }
    const std::vector<int>& GetSelectedPointIndices() const { return m_selectedPointIndices; }
    // The entity the running command keeps across its steps (null while the
    // kept id is negative or names no entity), and the flag that makes the
    // edit previews work on it instead of the first selected entity.
    CEntity* GetRememberedEntity() const
    {
        return m_rememberedEntityID >= 0 ? GetEntity(m_rememberedEntityID) : nullptr;
    }
    int GetRememberedEntityID() const { return m_rememberedEntityID; }
    void SetRememberedEntityID(int id) { m_rememberedEntityID = id; }
    int GetRememberedEntityFlag() const { return m_rememberedEntityFlag; }
    void SetRememberedEntityFlag(int flag) { m_rememberedEntityFlag = flag; }
    // Length unit: 1 centimetres, 2 millimetres, any other value inches.
    int GetLengthUnit() const { return m_lengthUnit; }
    void SetLengthUnit(int unit) { m_lengthUnit = unit; }
    // The page boundary is drawn under the entities.
    int GetShowPage() const { return m_showPage; }
    void SetShowPage(int show) { m_showPage = show; }
    // Set before a regenerating redraw; every drawing pass clears it.
    int GetRegenerateFlag() const { return m_regenerate; }
    void SetRegenerateFlag(int flag) { m_regenerate = flag; }
    // 1 while a pass draws into a printer, preview, picture or metafile.
    WORD GetOffscreenDrawFlag() const { return m_offscreenDraw; }
    void SetOffscreenDrawFlag(WORD flag) { m_offscreenDraw = flag; }
    // 1 while an entity is drawn straight into every view.
    int GetDrawingInViews() const { return m_drawingInViews; }
    void SetDrawingInViews(int flag) { m_drawingInViews = flag; }
    // The next paint regenerates the whole client area; the view clears it.
    int GetFullRedraw() const { return m_fullRedraw; }
    void SetFullRedraw(int flag) { m_fullRedraw = flag; }
    BOOL IsDepthBufferValid() const { return m_depthBufferValid; }
    void SetDepthBufferValid(BOOL valid) { m_depthBufferValid = valid; }
    // The texture code new shaded entities take.
    WORD GetCurrentTexture() const { return m_currentTexture; }
    void SetCurrentTexture(WORD code) { m_currentTexture = code; }
    // Where the next picture is placed.
    CRect GetPictureRect() const { return m_pictureRect; }
    void SetPictureRect(int left, int top, int right, int bottom)
    {
        m_pictureRect = CRect(left, top, right, bottom);
    }
    // The picture the last Acquire brought (a packed DIB the document owns
    // until the placement takes it), and the flag that is set from the
    // acquisition until its placement rectangle is set.
    void SetAcquiredDib(HGLOBAL dib);
    HGLOBAL TakeAcquiredDib();
    HGLOBAL GetAcquiredDib() const { return m_acquiredDib; }
    int IsAcquiring() const { return m_acquiring; }
    void SetAcquiring(int acquiring) { m_acquiring = acquiring; }
    // Set when the document is made and after the Options sheet; the text
    // engine tests and clears it.
    int GetTextEngineFlag() const { return m_textEngineFlag; }
    void SetTextEngineFlag(int flag) { m_textEngineFlag = flag; }
    // Slot 1 when the index is 1, else slot 0.
    const std::string& GetWorkPath(int slot) const;
    void SetWorkPath(const char* path, int slot);

    // Layers: flag bits 1 in use, 2 visible, 4 editable, 8 saved editable,
    // 16 marked for Save Layers.
    BYTE GetLayerFlags(int layer) const;
    void SetLayerFlags(int layer, BYTE flags);
    // Layer names: 256 slots of 255 bytes, slot n at n * 255, each ending in
    // a NUL. A new document names layers 1 to n from strings 761 to 760 + n
    // when string 760 holds n.
    static constexpr int kLayerNameSize = 255;
    char* LockLayerNames() { return m_layerNames.data(); }
    void UnlockLayerNames() { }
    // Empty for a layer outside 0..255.
    CString GetLayerName(int layer) const;
    // Cut to 254 characters; a layer outside 0..255 is ignored.
    void SetLayerName(int layer, const char* name);
    // Index in the application's material table; a new document takes the
    // material named "General", or 0.
    WORD GetCurrentMaterial() const { return m_currentMaterial; }
    // The colour of a material of the program's table, palette-relative.
    COLORREF GetMaterialColor(int index) const;
    void SetCurrentMaterial(WORD index) { m_currentMaterial = index; }
    short GetCurrentLayer() const { return m_currentLayer; }
    void SetCurrentLayer(int layer) { m_currentLayer = short(layer & 0xFF); }
    BOOL GetMultipleLayer() const { return m_multipleLayer; }
    // Switches editing on all layers; the current layer keeps its bits.
    void SetMultipleLayer(BOOL value);

    // Entity creation (krd_doc_entities.cpp). The template is a CDrawEntity
    // made without a document; the routines copy from it and never keep it.
    // A curve (4, 7, 34, 35, 91) drawn wider than 3 pixels in the active
    // view is stored as a line of its outline; the caller's points stay.
    // A point that is not finite, or lies farther than kFarthestCoordinate
    // from the origin on any axis, is refused: no entity is made of it,
    // whichever reader or command brings it.
    int AddEntity(int type, CPoint3D* points, int count, const char* text);
    static constexpr double kFarthestCoordinate = 1e31;
    // Whether every one of the points may be stored in an entity.
    static bool ArePointsUsable(const CPoint3D* points, int count);
    // 1 for a line type drawn with a pattern (a smart line: above 0, not 99).
    static int IsPatternedLineType(int lineType);
    int AddEntityFromParams(CDrawEntity* params, const char* text, const CPoint3D* points);
    // A CSmartLineEntity with the template's type code, colour, line
    // settings, group key, point count, layer, flag byte, smart-line colours
    // and fill; a custom line type takes the head of the pattern list.
    int AddSmartLineEntity(CDrawEntity* params, const CPoint3D* points);
    // Lines of more than 4,998 points become several lines sharing their end
    // points.
    int AddEntityChunked(CDrawEntity* params, const char* text, const CPoint3D* points, int count);
    CGroup* AddGroup(CDrawEntity* params, CGroup* parent);
    // A new group of the current colour and layer in the root group, the
    // listed entities moved into it in that order; its user group flag
    // set (krd_merge.cpp).
    CGroup* GroupEntities(const int* ids, int count);
    // Group Objects (krd_doc_group.cpp): the selected entities that are not
    // erased (plain groups aside; their selected members go) move, in
    // drawing order, into a new user group in the root group. Null when
    // nothing could be made.
    CGroup* GroupSelection();
    // Ungroup: the members of the first selected group (not a cookie cut)
    // go back to the group's owner, in their order, selected, and are
    // journalled as made; the emptied group is erased. 1 when a group was
    // taken apart, else 0.
    int UngroupSelection();
    // Combine Lines (krd_doc_join.cpp): the open path whose end meets the
    // first selected path's end inside the box of the two points, or null.
    CEntity* FindJoinCandidate(const CPoint3D* points, int count);
    // The first selected path and `candidate` become one line of a + b - 1
    // points through the common end, selected, with the first one's colour
    // and layer; both go through the journal. 1 when joined, else 0.
    int JoinTwoPaths(CEntity* candidate, const CPoint3D* points, int count);
    // Align and distribute (krd_doc_align.cpp): 10762 left edges, 10763
    // centres across, 10764 right edges, 10766 top edges, 10767 centres up
    // and down, 10768 bottom edges, 10765 and 10769 even spacing up and
    // down and across; on the selected entities as the active view shows
    // them (the members of a single selected group). 1, or 0 for another id
    // or without a view.
    int AlignSelection(WORD id);
    // Pick Up Formatting (krd_doc_formatting.cpp): the first selected
    // entity's attributes are kept by the document (no entity is made for
    // them); 1, or 0 without a selection.
    int PickUpFormatting();
    // Apply Formatting: every selected entity takes the picked-up
    // attributes; 0 when none were picked up.
    int ApplyFormatting();
    // The user group that holds the entity furthest out (the entity itself
    // when it is one), 0 when none does.
    int FindOutermostUserGroup(int id);

    // The cutting order (cutter_path.cpp): 1 when built, 0 for fewer than
    // two entities (any old order stays). With a filter whose bit 4 is set
    // only selected entities on visible layers are taken.
    int OptimizeCutterPath(const BYTE* filter = nullptr);
    void OrderCuttingEntries();
    // One step of the order: the entry nearest the end of entry `index` is
    // pulled to the place after it. 0 when it has no successor.
    int PullNearestEntry(std::size_t index);
    void ClearCuttingOrder() { m_cuttingOrder.clear(); }
    void InsertCuttingEntry(int id, const CPoint3D& start, const CPoint3D& end);
    const std::vector<CuttingEntry>& GetCuttingOrder() const { return m_cuttingOrder; }
    // Text objects (krd_doc_text_entities.cpp). The template's fill kind and
    // 3-D effect become 0 and its point count `count`; the new entity takes
    // its attributes (no arrowheads, no angle) and the text. A text entity
    // goes into the root group; a text's draw entity into `parent` (a group
    // or a text entity, whose member it becomes; null: the root group).
    int AddTextEntity(CDrawEntity* params, const char* text, const CPoint3D* points, int count);
    int AddTextDrawEntity(
        CDrawEntity* params, const char* text, const CPoint3D* points, int count, CEntity* parent);
    int AddLineToGroup(CDrawEntity* params, const CPoint3D* points, int count, CGroup* parent);
    // A shaded face (type 31) with the template's colour, line settings,
    // group key, point count, layer, flags and fill kind, its points (the
    // fourth double cleared) and the face normal; a member of `owner` (null:
    // the root group). Not its extents. 0 for bad arguments.
    // With a 3-D grid as owner the face is listed in the grid's face list
    // instead of its members.
    int AddShadeEntity(
        CDrawEntity* params, const CPoint3D* points, CGroup* owner, const double normal[3]);
    // 3-D grids (krd_doc_grid_entities.cpp). A grid (type 32) with the
    // template's colour, group key, point count (its number of profiles),
    // layer, flags and angle, no line thickness, scale or type, and that
    // many points at the origin; a member of `parent` (null: the root
    // group). Null for bad arguments.
    C3DGridEntity* AddGridEntity(CDrawEntity* params, CGroup* parent);
    // A draw entity of the template's type, attributes and point count
    // without line thickness, scale or type, text, arrowheads or angle. In
    // a grid it is appended to the profile list (and to no member list);
    // in another group it becomes a member (null: the root group). 1, or 0
    // for bad arguments.
    int AddDrawEntity(CDrawEntity* params, const CPoint3D* points, CGroup* parent);
    // The copies of a profile turned about the frame's axis (W0 to W1) by
    // totalAngle / steps, steps + 1 times, each added by AddDrawEntity with
    // the template to `parent`; the profile holds the last copy afterwards.
    // 1; 0, with nothing added, for no points or fewer than one step.
    int AddRevolvedProfiles(CDrawEntity* params, CPoint3D* profile, int count,
        const std::array<CPoint3D, 4>& frame, double totalAngle, int steps, CGroup* parent);
    // `length` holds the buffer's room without the terminator and receives
    // the count copied; null skips the text.
    void GetEntityData(int id, CDrawEntity* params, CPoint3D* points, char* text, int* length);

    // Attributes by id (krd_doc_attributes.cpp). A negative id or one not in
    // the map reads 0 (the layer 255) and changes nothing.
    BYTE GetEntityType(int id) const;
    int SetEntityType(int id, BYTE type);
    COLORREF GetEntityColor(int id) const;
    // A group passes the colour to every entity a walk of it reaches.
    int SetEntityColor(int id, COLORREF color);
    BYTE GetEntityLayer(int id) const;
    int SetEntityLayer(int id, BYTE layer);
    BYTE GetEntityFlags(int id) const;
    int SetEntityFlags(int id, BYTE flags);
    WORD GetEntityGroupKey(int id) const;
    int SetEntityGroupKey(int id, WORD key);
    short GetEntityPointCount(int id) const;
    void SetEntityPointCount(int id, short count);
    double GetEntityLineThickness(int id) const;
    int SetEntityLineThickness(int id, double value);
    double GetEntityLineScale(int id) const;
    int SetEntityLineScale(int id, double value);
    signed char GetEntityLineType(int id) const;
    int SetEntityLineType(int id, signed char type);
    BYTE GetEntityFillMode(int id) const;
    // A plain group passes the mode to its direct members.
    int SetEntityFillMode(int id, BYTE mode);
    COLORREF GetFillColor(int id, int n) const;
    int SetEntityFillColor(int id, COLORREF color, int n);
    // Hatch, gradient and 3-D effect attributes (krd_doc_effects.cpp). They
    // belong to the CDrawEntity kinds: other kinds read 0 and are refused.
    // Setters mark the document modified, except the 3-D effect kind's.
    // The pattern name is 20 bytes, copied whole both ways.
    int GetEntityHatchName(int id, char* buffer) const;
    int SetEntityHatchName(int id, const char* name);
    double GetEntityHatchScale(int id) const;
    int SetEntityHatchScale(int id, double value);
    double GetEntityHatchAngle(int id) const;
    int SetEntityHatchAngle(int id, double value);
    // x and y, z set to 0; the fourth value is left as it was.
    int GetEntityGradientPoint(int id, CPoint3D* point) const;
    int SetEntityGradientPoint(int id, const CPoint3D& point);
    BYTE GetEntity3DEffect(int id) const;
    int SetEntity3DEffect(int id, BYTE kind);
    COLORREF GetEntity3DEffectColor(int id, int n) const;
    int SetEntity3DEffectColor(int id, COLORREF color, int n);
    double GetEntity3DEffectValue(int id) const;
    int SetEntity3DEffectValue(int id, double value);
    double GetEntity3DEffectOffsetX(int id) const;
    int SetEntity3DEffectOffsetX(int id, double value);
    double GetEntity3DEffectOffsetY(int id) const;
    int SetEntity3DEffectOffsetY(int id, double value);
    int GetEntity3DEffectOption(int id) const;
    int SetEntity3DEffectOption(int id, int value);
    // The two line-style words (a smart line's background and foreground
    // colours).
    COLORREF GetEntityLineStyleValue1(int id) const;
    int SetEntityLineStyleValue1(int id, COLORREF value);
    COLORREF GetEntityLineStyleValue2(int id) const;
    int SetEntityLineStyleValue2(int id, COLORREF value);
    // The effect code of a shaded face; 0 for every other kind.
    WORD GetShadeEntityCode(int id) const;
    // Copies nothing unless the entity found carries exactly this id.
    void GetEntityPointRange(int id, int start, CPoint3D* points, int count) const;
    // Mask bit 1 or 2 takes that point flag off the points (bit 1 before bit
    // 2 on a point that has both); with bit 4 selected entities are left
    // alone. `ids` (null for all) holds the low byte of each entity's id.
    void ClearPointFlags(int mask, const char* ids);

    int GetEntityText(CString& text, int id) const;
    // Copy the text with its NUL and return its length; a text that does not
    // fit the buffer's `size` bytes is cut to fit.
    int GetEntityTextToBuffer(char* buffer, int id, int size = kCallerBufferSize) const;
    int GetEntityTextCopy(int id, char* buffer, int size = kCallerBufferSize) const;
    int SetEntityText(const char* text, int id);
    void GetAllEntityPoints(int id, CPoint3D* points, int* count) const;
    void GetEntityPoints(int id, int start, int count, CPoint3D* points) const;
    // Grows the entity's points to `count` when it holds fewer; extents are
    // only widened.
    int SetEntityPoints(const CPoint3D* points, int count, int id, int start, int keepCodes);

    // The entity walk (krd_doc_walk.cpp): a snapshot of ids taken at the
    // start, handed out one entity at a time; walks nest. Forward walks give
    // the oldest entity first, backward walks the newest; an entered group
    // comes before its members either way.
    // With `topLevel`, the walk of `group` (the root) takes only those of
    // its members, in that order (CollectRootCandidates gives them).
    void BeginEntityWalk(CGroup* group, BOOL includeErased, int flags, CViewPort* view,
        BOOL backward, const std::vector<int>* topLevel = nullptr);
    // With the candidates CollectRootCandidates gives: the whole walk when
    // there are none.
    void BeginEntityWalk(CGroup* group, BOOL includeErased, int flags, CViewPort* view,
        BOOL backward, const std::optional<std::vector<int>>& topLevel)
    {
        BeginEntityWalk(
            group, includeErased, flags, view, backward, topLevel ? &*topLevel : nullptr);
    }
    // The root members whose screen rectangles in `view` may meet `device`
    // (the units GetScreenRect gives), in the root's order, asked of
    // the spatial index; none when every entity must be looked at (no view,
    // a view that is not a plain 2-D one, a group that is not the root).
    // With `outlines`, for the rectangles a repaint tests (GetScreenRect
    // without extents).
    std::optional<std::vector<int>> CollectRootCandidates(
        CGroup* group, CViewPort* view, const CRect& device, bool outlines = false);
    // The same for the searches in world units: the root members whose
    // extents may come within `tolerance` of the point.
    std::optional<std::vector<int>> CollectRootCandidatesNear(
        CGroup* group, const CPoint3D& point, double tolerance);
    // From the entities: what their screen rectangles are made of may have
    // changed, so the spatial index looks at them again.
    void NoteEntityExtentsChanged(CEntity& entity);
    // From the entities: the mark holds the selected or the previously
    // selected bit, so the selection's walks look at the entity. `before`
    // is the mark it had, when known: a bit it had is already noted.
    void NoteEntityMarked(const CEntity& entity, BYTE before = 0);
    // The entities a walk of the root (backward when asked) finds with the
    // selected or the previously selected bit (with `selectedOnly`, the
    // selected bit), in its order, found without the walk; false when they
    // cannot be told so (one of them is a group or no plain member of the
    // root): the caller walks.
    bool CollectMarkedRootMembers(
        std::vector<CEntity*>& marked, bool backward, bool selectedOnly = false);
    CEntity* NextWalkEntity();
    CEntity* NextWalkEntityInView(CViewPort* view);
    // The first selected entity of a backward walk of the root with the
    // walk flags.
    CEntity* LastSelectedInWalk(int flags);
    CEntity* NextSelectedWalkEntity();
    // Ends the innermost walk and trims the matrix stacks of the view it
    // began in back to their depth at the start.
    void EndEntityWalk(CViewPort* view);
    // Every walk reading in place, in every document, takes the rest of its
    // entities as they are now; called before a member list, an erased flag,
    // a group's kind or the id map changes (CEntity::BeforeWalkedChange).
    static void SettleWalksInPlace();
    void RecalcSelectionBox();
    void GetSelectionBox(CPoint3D* minimum, CPoint3D* maximum, CPoint3D* centre) const;
    CEntity* GetFirstListedEntity();
    CEntity* GetFirstSelectedEntity();
    void SetFirstSelectedEntity(CEntity* entity) { m_firstSelected = entity; }
    // Whether the Fill Effects pages change only the first selected object
    // (set by Fill effects, cleared by Gradient Fill before the sheet opens).
    BOOL GetFillEffectsSingle() const { return m_bFillEffectsSingle; }
    void SetFillEffectsSingle(BOOL single) { m_bFillEffectsSingle = single; }
    void RefreshFirstSelectedEntity();
    void EraseAllEntities();
    static int SnapCommandToIndex(int command);
    // Switches on the snap mode of every command in the application's
    // smart-mouse list, none while the Clear toggle is on.
    void LoadSnapModes();
    int GetSnapMode(int slot) const;
    BOOL GetSnapModesCleared() const { return m_snapModesCleared; }
    void SetSnapModesCleared(BOOL cleared) { m_snapModesCleared = cleared; }
    // The drawing's smart-mouse switch (Smartmouse, 10955): switched off, the
    // application's smart-mouse list is emptied.
    BOOL GetSmartMouse() const { return m_smartMouse; }
    void SetSmartMouse(BOOL on) { m_smartMouse = on; }
    // Snap modes and the pending snap (krd_doc_snap_modes.cpp). Toggle:
    // flips the slot's switch and keeps the application's active-snap list
    // with it (appended when on, removed when off). Update: the item of a
    // snap mode shows its own membership of the list (the stored switch
    // while the list is empty), disabled while Clear is on. Clear flips the
    // no-snap switch; switched on it turns every mode off and empties the
    // list. The pending snap (0 for none) is the snap command that the next
    // click applies.
    void ToggleSnapMode(int command, int slot);
    void UpdateSnapModeUI(CCmdUI* cmdUI, int slot);
    void ToggleNoSnap();
    WORD GetPendingSnap() const { return m_pendingSnap; }
    void SetPendingSnap(WORD command) { m_pendingSnap = command; }
    // The entity the last pick or gravity snap found; -1 until one did.
    int GetLastPickedEntity() const { return m_lastPickedEntity; }
    CKrdDoc* SetLastPickedEntity(int id)
    {
        m_lastPickedEntity = id;
        return this;
    }
    // The view the snap keys work in: the view of the last point, else the
    // active view.
    CViewPort* GetSnapView() const;

    // Selection handles in the views (krd_doc_handles.cpp).
    void InvalidateHandleFrames(BOOL repaint);
    void RecalcViewHandles();
    // Selected entities recalculate their extents; selected groups centre
    // their reference points in them.
    void RecalcSelectedExtents();
    // `extentsCurrent`: every selected entity's extents were just taken
    // again as RecalcSelectedExtents takes them (a moved selection).
    void RefreshSelectionHandles(BOOL extentsCurrent = FALSE);
    void RefreshSelectionHandles2() { RefreshSelectionHandles(); }
    // The handle under a press in the view (krd_doc_handle_hits.cpp):
    // `point` is a world point, moved onto the handle on a hit; the result is
    // the hit code (0 none, 1 the reference point or inside the frame, 2 to 6
    // points and segments, 7 to 14 frame handles, 15 to 21 solid handles)
    // with the entity, the point or segment index and the Text Art member.
    int HitTestSelectionHandle(CViewPort* view, CPoint3D* point, int* id, int* index, int* member);
    // The command a press with the mouse key flags (1 left button, 4 Shift,
    // 8 Ctrl) starts on the handle under the point; 0 for none.
    int TrackSelectionHandle(CViewPort* view, const CPoint3D& point, int keyFlags);
    // The entity whose handle the last test found; null when none.
    CEntity* GetHitEntity() const { return m_hitEntityId > 0 ? GetEntity(m_hitEntityId) : nullptr; }
    // Enables the handles of 3-D solids that start commands.
    int GetSolidHandles() const { return m_solidHandles; }
    void SetSolidHandles(int enabled) { m_solidHandles = enabled; }
    // The pick command makes its entity the handle entity.
    void SetHitEntityID(int id) { m_hitEntityId = id; }
    // The pick outline of a Text Art object from its control lines: two make
    // a band, four a ring, one a band widening to its left; otherwise (and
    // for anything but Text Art) *count is 0.
    void GetGroupOutlinePath(int id, std::vector<CPoint3D>& points, int* count);

    // Entities by class (krd_doc_walk.cpp): the
    // first entity of a forward walk whose flag byte is exactly 1; the
    // newest top-level entity that is not erased.
    CEntity* FindSelectedEntityOfClass(const CRuntimeClass* runtimeClass);
    CEntity* FindRootMemberOfClass(const CRuntimeClass* runtimeClass) const;

    // Picking (krd_doc_pick.cpp). x, y are device coordinates of the active
    // view; the searches take world points. A null group is the root group.
    // PickEntityPreferSelected while there is a selection, else
    // PickEntityAtPoint.
    int PickEntity(int x, int y, CGroup* group, int ignored);
    // The topmost entity on an editable layer that is hit, -1 when none.
    int PickEntityAtPoint(int x, int y, CGroup* group, int ignored);
    // Clicking through a stack: the first entity below the topmost selected
    // one under the point that is hit; else as PickEntityAtPoint.
    int PickEntityPreferSelected(int x, int y, CGroup* group, int ignored);
    // Appends, in walk order, the ids of the entities on editable layers
    // under the point (of the class when one is given).
    void CollectEntitiesAtPoint(
        CGroup* group, int x, int y, std::vector<int>& ids, const CRuntimeClass* runtimeClass);
    BOOL PointInEntityRegion(CEntity* entity, int x, int y);
    // The nearest of the listed entities within 8 pixels, measured by the
    // document services' HitTestEntity; -1 when none.
    void PickNearestInList(int x, int y, const std::vector<int>& ids, int* picked);
    // The search behind the view's picking: the best distance and entity are
    // carried in and out, -1 and null when none. In the code-list modes (2
    // and 3) a plain group stands by its newest text member, and a text hit
    // ends the search.
    void FindNearestInGroup(int typeMode, CGroup* group, const CPoint3D& point, double tolerance,
        double& bestDistance, CEntity*& bestEntity, int flags, const char* codeList,
        const char* kindString, int idFilter);
    // The search behind Gravity snapping: nothing farther than the starting
    // best distance is taken.
    void FindNearestVisibleInGroup(CGroup* group, const CPoint3D& point, double tolerance,
        double& bestDistance, CEntity*& bestEntity);
    // The first member (newest first) passing the search's filters whose
    // extents hold the point: a CDrawEntity, or what the search of a group
    // gives; nothing is measured.
    CEntity* FindNearestInGroupFiltered(int typeMode, CGroup* group, const CPoint3D& point,
        double tolerance, int flags, const char* codeList, const char* kindString, int idFilter);
    // The pick measures (krd_doc_pick_measures.cpp), in world units on the
    // entity's own points taken as a polyline. HitTestEntity: the distance
    // from the point to the outline, -1 when farther than the tolerance.
    // NearestKeyPointDistance: to the nearest point, -1 for an entity without
    // points. NearestSegment: the segment (from 0) nearest the point, which
    // is moved onto it; -1 for fewer than two points.
    static double HitTestEntity(
        CViewPort* view, CEntity& entity, const CPoint3D& point, double tolerance);
    static double NearestKeyPointDistance(CViewPort* view, CEntity& entity, const CPoint3D& point);
    static int NearestSegment(CViewPort* view, CEntity& entity, CPoint3D& point);
    // The entity nearest the world point within the tolerance (device units
    // over the view's zoom; 0 means 3) among the kinds the flags name (1
    // lines, 2 arrows, 4 curves, 8 circles and arcs, 0x10 plane entities,
    // 0x80 the type codes in `kinds`; none of them: every kind), filtered as
    // the search filters (0x400, 0x800, 0x8000). TRUE with its id, the
    // nearest segment of its outline and `point` moved onto the outline;
    // FALSE with the id -1. A view that picks (CViewPort::PickEntityAsDrawn)
    // measures the outline as drawn: the segment is that of the drawn
    // polyline, of the defining points for curves with 0x10000; else the
    // entity's own points are the outline. With 0x1000 `ends`, when given,
    // receives the hit segment's two ends. Nothing is appended to the pick
    // list (0x2000 is the caller's to do).
    BOOL PickEntity(CViewPort* view, CPoint3D& point, int* id, int* segment, int flags,
        double tolerance, const char* kinds, CPoint3D* ends = nullptr);
    // The point moved to the middle of the nearest segment of the entity
    // PickEntity finds there; FALSE, the point left alone, when there is none.
    BOOL SnapMidpoint(CViewPort* view, CPoint3D& point);
    // The intersection pick list, read by the picking with flag 0x4000 and
    // appended with 0x2000: a count, then pairs {entity id, segment index}.
    // It grows as pairs are appended; the snap commands clear it.
    int* LockPickFilter() { return m_pickFilter.data(); }
    void UnlockPickFilter() { }
    int GetPickFilterCount() const
    {
        return std::clamp(m_pickFilter[0], 0, int(m_pickFilter.size() - 1) / 2);
    }
    void AppendPickFilter(int id, int segment)
    {
        m_pickFilter.resize(1 + 2 * std::size_t(GetPickFilterCount()));
        m_pickFilter.push_back(id);
        m_pickFilter.push_back(segment);
        m_pickFilter[0] = int(m_pickFilter.size() - 1) / 2;
    }
    void ClearPickFilter() { m_pickFilter.assign(1, 0); }

    // The selection list (krd_doc_select.cpp): a count, then up to 200 ids.
    // The count may run above 200 while only 200 ids are stored.
    int* LockSelectionList() { return m_selection.data(); }
    void UnlockSelectionList() { }
    // Mode bit 1 adds the id, else removes it.
    void UpdateSelectionList(int id, int mode);
    // Lists the selected entities, newest first.
    void RebuildSelection();
    void ReportSelectionCount();
    void DeselectAll(int mode);
    // Select Previous with a document; with null the current selection is
    // remembered as the previous one.
    void SelectPrevious(CKrdDoc* document);
    BOOL HasSelection() const;
    BOOL GetFirstSelectedId(int* id);
    int CountSelected();
    int CountSelectedTopLevel();
    // The id + 1 of the n-th selected entity (from 1), 0 when none.
    int GetNthSelectedId(int n);
    int GetEntityCount();
    // Whether a walk of the root group would return any entity, without
    // walking: the root holds a member in the map that is not erased.
    BOOL HasWalkEntity() const;
    void SetReferencePoints(const CPoint3D* points, int n);
    // Appends the listed entities (of the class when one is given).
    int CollectLastCreated(std::vector<CEntity*>& list, const CRuntimeClass* runtimeClass) const;
    // Closes again the group opened for editing its members.
    void CloseOpenedGroup();
    // Notification around selection changes; does nothing.
    void OnSelectionChanged(int code, CObject* object);

    // Extents.
    int GetEntityExtents(int id, CPoint3D* minimum, CPoint3D* maximum) const;
    void GetDrawingExtents(
        CPoint3D* minimum, CPoint3D* maximum, BOOL selectedOnly, BOOL exact, BOOL allLayers);
    void GetDrawingBox(CPoint3D* minimum, CPoint3D* maximum);
    // The device box of the entities as drawn in the view (null: the active
    // one), cut by the clip rectangle when there is one. FALSE, with the
    // rectangle as the caller set it, when no entity counts.
    BOOL GetScreenExtents(CRect* rect, BOOL selectedOnly, CViewPort* view, const CRect* clip);
    // The box of the active view in other forms: device corners with z 0;
    // world corners through the view's DeviceToWorld (null: the active
    // view); x and y of those as four doubles; left, top, right, bottom.
    // Without any counted entity the box is empty at the device origin.
    void GetScreenExtentsPoints(
        CViewPort* view, CPoint3D* minimum, CPoint3D* maximum, BOOL selectedOnly);
    void GetScreenExtentsWorld(
        CViewPort* view, CPoint3D* minimum, CPoint3D* maximum, BOOL selectedOnly);
    void GetScreenExtentsCorners(CViewPort* view, double* corners, BOOL selectedOnly);
    void GetScreenExtentsRect(CViewPort* view, double* sides, BOOL selectedOnly);

    // Group keys: 1 to 10,240.
    WORD AllocGroupKey() const;
    void MarkGroupKeyUsed(WORD key);
    void FreeGroupKey(WORD key, BOOL clearEntities);
    BOOL AnyGroupKeyUsed();
    void ClearGroupKeys();
    // After a read: the ids from `first` up to but not including `end` that
    // shared the low 14 bits of a key share a fresh key. Every id of the
    // range must name an entity.
    void RenumberImportedGroupKeys(int first, int end);
    // After a copy: the ids from `first` to `last` that shared a key share a
    // fresh one, erased entities and plain groups aside; the range ends with
    // flag bytes 0.
    void ReassignGroupKeys(int first, int last);

    // The journal of the running command: entity ids with their undo state.
    int SetEntityDeleted(int id, int state);
    int SaveEntityForUndo(int id);
    // Deletes the entities whose flag byte shares a bit with the mask other
    // than the selected bit and whose journal state is 0: a selected entity
    // goes only when it also carries a mark of the mask.
    void DeleteFlaggedEntities(BYTE mask);
    // The entities so marked make way for what the running command makes:
    // those it made itself are deleted, the older ones erased through the
    // journal, so that the command's undo step brings them back.
    void EraseReplacedEntities(BYTE mask);
    const std::vector<int>& GetChangedEntityIDs() const { return m_changedEntities; }
    // The running command's journal set aside while a change made outside
    // any command's run records its own undo step (direct_change_step.h),
    // and given back afterwards.
    std::vector<int> SetJournalAside()
    {
        std::vector<int> kept;
        kept.swap(m_changedEntities);
        return kept;
    }
    void PutJournalBack(std::vector<int> kept) { m_changedEntities = std::move(kept); }

    // Undo steps (krd_doc_undo.cpp). The history keeps the newest 100 steps;
    // what only the oldest step still kept is deleted when it falls off.
    static constexpr std::size_t kUndoHistory = 100;
    // One step from the journalled ids, each recorded once: entities already
    // recorded and ones without a journal state are passed over, and so is a
    // changed entity whose owner group is gone, without the rest of the step.
    // A drawing unit that the running command changed (JournalDrawingUnit)
    // goes into the step too. Nothing is pushed when nothing was recorded.
    void RecordUndoStep(const std::vector<int>& changed, int command);
    // Notes the drawing unit before the running command changes it, so that
    // the command's undo step puts it back; the first note of a command
    // counts.
    void JournalDrawingUnit()
    {
        if (!m_journalledUnit)
            m_journalledUnit = m_drawingUnit;
    }
    // The running command's journal becomes an undo step when the command
    // changes or creates entities.
    void CommitUndoStep(WORD command);
    // Journals as created every entity that is not erased from `startId` on,
    // when the command creates entities.
    void JournalNewEntities(WORD command, int startId);
    const std::deque<CUndoStep>& GetUndoSteps() const { return m_undoSteps; }
    // Undo and Redo (the edit executor) move steps between the two lists;
    // a new step empties the redo list.
    std::deque<CUndoStep>& GetUndoList() { return m_undoSteps; }
    std::deque<CUndoStep>& GetRedoList() { return m_redoSteps; }
    // After two entities exchanged their ids, the map finds each under its
    // new one.
    void RemapExchangedEntities(CEntity* first, CEntity* second);
    // The ids entered with the connector's type code, for the connectors to
    // follow what they are attached to (FollowChangedEntities,
    // entities/connector.h, which drops the ids that name no connector).
    std::vector<int>& GetConnectorIds() { return m_connectorIds; }
    // What the measuring commands found last: Angle Distance's direction
    // (radians) and distance, Line Angle's angle (degrees); with the show
    // flag 0 they show nothing (automation reads the values instead).
    double GetMeasuredAngle() const { return m_measuredAngle; }
    void SetMeasuredAngle(double angle) { m_measuredAngle = angle; }
    double GetMeasuredDistance() const { return m_measuredDistance; }
    void SetMeasuredDistance(double distance) { m_measuredDistance = distance; }
    int GetShowMeasureResults() const { return m_showMeasureResults; }
    void SetShowMeasureResults(int show) { m_showMeasureResults = show; }
    // Deletes for good an entity no id of `named` names, with what a walk of
    // it reaches when it is a group (members in `named` stay).
    void DeleteUnnamedEntity(int id, const std::unordered_set<int>& named);
    // The same for each id, with the ids the `kept` steps name as `named`;
    // their groups' member lists are each passed once.
    void DeleteUnnamedEntities(const std::vector<int>& ids, const std::deque<CUndoStep>& kept);

    // The command stack (krd_doc_commands.cpp); the top record belongs to
    // the running command, the records below to commands a nested command
    // interrupted.
    // Start flags of BeginCommand: nested above the running command; started
    // by automation (10445 brings the automation point).
    static constexpr WORD kNestedStart = 0x0040;
    static constexpr WORD kAutomationStart = 0x4000;
    static constexpr WORD kAutomationPointCommand = 10445;
    // Records the command that starts (the application's StartCommand calls
    // it): a plain start empties the stack first, a nested start pushes above
    // the running command, an automation start takes over a record of
    // automation points. A start flagged as nested record (0x0200) only
    // makes the id current.
    void BeginCommand(WORD id, WORD flags, WORD extraFlags);
    // The screen cursor lies in the window of one of the drawing's views.
    BOOL IsCursorInView() const;
    // Ends the running command: completes it (0x0001), runs it at once
    // (0x2000), commits its undo step, leaves the command stack and resumes
    // the interrupted command (src/commands/dispatch/).
    void ExecuteCommand(WORD id, WORD flags, int keyState = 0, WORD* handOver = nullptr);
    // The completion phase (src/commands/dispatch/): the running command's
    // points go to the routine that creates its entities. 1 when they were
    // made; 0 when the routine refused or failed, which is reported, and the
    // id counters go back when nothing was made.
    int CompleteCommand(WORD id);
    // Runs a command that needs no further input on its collected points;
    // 1 done, 0 refused or failed (reported unless the command marked
    // itself succeeded).
    int RunImmediateCommand(WORD id, int keyState);
    // Creators of the completion the document carries out itself; each
    // takes the point buffer and its count and returns 1, or 0 with fewer
    // than two points. The clock writes its 13 points into the buffer.
    int CompleteRoundBox(std::vector<CPoint3D>& points, int count);
    int CompleteClock(std::vector<CPoint3D>& points, int count);
    // A line of the bolt outline in the box of the first two points.
    int CompleteLightningBolt(const std::vector<CPoint3D>& points, int count);
    // Centres the reference point of the solid made while the command ran.
    int CompleteSolid(std::vector<CPoint3D>& points, int count);
    // The first three points become the centre and the ends of the two half
    // axes of the box of the first and last points; the count becomes 3.
    void PrepareEllipsePoints(CViewPort* view, std::vector<CPoint3D>& points, int& count);
    // The running command's option ribbon, owned by the document; setting
    // another (or null) deletes the one held (src/commands/dispatch/).
    CCommandRibbon* GetCommandRibbon() const { return m_commandRibbon.get(); }
    void SetCommandRibbon(CCommandRibbon* ribbon);
    // An automation drawing call that wants no interaction sets 0 before it
    // starts its command; the command start puts it back to 1.
    int GetAutomationInteraction() const { return m_automationInteraction; }
    void SetAutomationInteraction(int interaction) { m_automationInteraction = interaction; }
    // The next entity id when the running command began: its new entities
    // are the ones from there on.
    int GetCommandStartMark() const { return m_startMark; }
    // The point BeginCommand appends for 10445.
    void SetAutomationPoint(const CPoint3D& point) { m_automationPoint = point; }
    void PushCommandRecord(WORD commandId, WORD flags);
    void PopCommandRecord();
    int GetCommandDepth() const { return int(m_commands.size()); }
    // Readers of the top record; with an empty stack they give nothing. The
    // index must be below the point count; the buffer must hold them all.
    void GetCommandPoint(CPoint3D* point, int index) const;
    // Replaces point index of the top record (x, y, z; its code becomes 1.0);
    // nothing with an empty stack or an index past the points.
    void SetCommandPoint(const CPoint3D& point, int index);
    void GetCommandPoints(CPoint3D* buffer, int* count) const;
    // x, y and z of every point (the fourth value of each item is left as it
    // was), the id (left alone when the stack is empty), count and path.
    void GetCommandRecord(WORD* id, CPoint3D* items, int* count, std::string& path) const;
    // Draws (or, drawn twice, takes off) the markers of the collected points.
    void DrawCommandPointMarkers();
    // A command that changes the selection saves each selected entity for
    // undo; Erase and Cut only mark theirs erased.
    void SaveSelectionForUndo(WORD id);
    // Picks 0 to 3 of the top record; the count is the highest set plus one.
    int SetCommandPick(int index, const CommandPick& pick);
    // Copies the stored picks (at most four) and returns their count.
    int GetCommandPicks(CommandPick* picks) const;
    BOOL GetCommandFilePath(std::string& path) const;
    // Without a command the path goes to the first working path.
    void SetCommandFilePath(const char* path);
    // A leading '*' (or "*\\", "*/") in the path stands for the program's
    // directory; `path` receives the expanded path before it is stored.
    void SetCommandFilePathExpanded(std::string& path);
    int IsTopCommandFlagged() const;
    int IsTopCommandFlagged2() const { return IsTopCommandFlagged(); }
    int GetTopCommandFlag4000() const;
    // The top record's flags word; 0 with an empty stack.
    WORD GetTopCommandFlags() const;
    WORD GetTopCommandId(int index) const;
    int SetTopCommandId(int index, WORD id);
    int SetTopCommandFlags(int index, WORD flags);
    int GetCommandPointCount(int index) const;
    void SetCommandPoints(const CPoint3D* points, int count);
    int AddCommandPoint(CPoint3D point);
    // Takes the last point off the top record (its picks no more than its
    // points) and lowers the input-point counter; FALSE with no point.
    BOOL RemoveLastCommandPoint();
    int AddCommandPointWithCode(CPoint3D point, int echo);
    int GetCommandLastPoint(CPoint3D* point) const;
    // Copies every point of the running command's record; their count, 0
    // when no command runs.
    int GetCommandPoints(std::vector<CPoint3D>& points) const;
    // The first `max` (at most four) texts; a fifth or later text is only
    // counted.
    int GetCommandTexts(std::vector<std::string>& texts, int max) const;
    void SetCommandText(const char* text, int index);

    // The document's views, in the order they were opened, and the one that
    // takes input. The document does not own them; a view leaves the list
    // before it goes.
    void AddView(CViewPort* view);
    void RemoveView(CViewPort* view);
    const std::vector<CViewPort*>& GetViews() const { return m_views; }
    // The view the window layer made active when it was activated (a view
    // of this document, or of another when that one has the focus).
    void SetActiveView(CViewPort* view) { m_activeView = view; }
    // The view that takes input: the only view of a document with one,
    // whatever has the focus; else the view made active; null without any.
    CViewPort* GetActiveView() const;
    // Every view repaints at once.
    void UpdateViewWindows();
    int GetUpdatingViews() const { return m_updatingViews; }
    void SetUpdatingViews(int flag) { m_updatingViews = flag; }
    // Set while an embedded item is drawn: texts draw through GDI text
    // output. Set while the edit executor picks: Text Art draws plain.
    int GetEmbeddedDrawing() const { return m_embeddedDrawing; }
    void SetEmbeddedDrawing(int flag) { m_embeddedDrawing = flag; }
    int GetPickingFlag() const { return m_picking; }
    void SetPickingFlag(int flag) { m_picking = flag; }
    // Set while the views are handed the entities of a redraw one by one: a
    // view gathers their areas and paints once when the pass ends.
    BOOL IsRedrawBatched() const { return m_redrawBatch > 0; }
    BOOL IsCreatedNew() const { return m_createdNew; }
    // Command feedback of the views: set while a view moves the screen
    // cursor itself (its mouse moves are not the user's), and the view that
    // last stored the current point in all views.
    int GetProgramMoveFlag() const { return m_programMove; }
    CKrdDoc* SetProgramMoveFlag(int flag)
    {
        m_programMove = flag;
        return this;
    }
    // Set when a drag of the selection has left the view for another
    // window (an OLE drag, not built yet); Esc clears it.
    int GetDragOutFlag() const { return m_dragOut; }
    void SetDragOutFlag(int flag) { m_dragOut = flag; }
    CViewPort* GetLastPointView() const { return m_lastPointView; }
    CKrdDoc* SetLastPointView(CViewPort* view)
    {
        m_lastPointView = view;
        return this;
    }
    // A view of the document was activated: the document is offered to
    // outside programs as this instance's active drawing, unless it was
    // created new (an embedded or internal document). The destructor
    // revokes it.
    void RegisterActiveDocument();

    // The file life cycle (krd_doc_lifecycle.cpp). While a drawing is open
    // its file is held open for reading; a save lets go of it and takes it
    // again. Every write replaces the file whole, so a failed save leaves
    // the old file and the document modified.
    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(const char* path) override;
    BOOL OnSaveDocument(const char* path) override;
    BOOL SaveModified() override;
    BOOL DoSave(const char* path, BOOL replace) override;
    void OnCloseDocument() override;
    // Runs a save command: Save (10019) and the automation and auto-saves
    // (10440, 10454) under the document's file when it can be written, the
    // others under the command's file path.
    void SaveDrawing(WORD command, BOOL replace);
    void OnFileSave();
    void OnFileSaveAs();
    // A copy of the selection, each entity with the whole top-level group
    // it belongs to; nothing without a selection.
    void OnSaveSelected();
    void OnSaveLayers();
    // Merges the application's smart-line style drawings, each hidden and
    // listed by the id of the group that wraps it.
    void MergeApplicationFileList();
    const std::vector<int>& GetSmartLinePatternIDs() const { return m_smartLinePatternIDs; }
    // The path ends with the native extension, in any case.
    static BOOL IsNativeFileName(const char* path);
    // The copy writers of the saves that keep the document's own file.
    BOOL SaveNativeCopy(const char* path);
    BOOL SaveForeignCopy(const char* path);
    // A copy of the drawing for a mail message: the drawing keeps its path,
    // file and modified state; FALSE, with the reason shown, when it could
    // not be written.
    BOOL SaveMailCopy(const CString& path);
    BOOL IsFileLocked() const { return m_fileLock.IsOpen(); }

    // Layers, grid and colour in the windows (krd_doc_layers.cpp).
    // Recomputes the in-use bit of every layer and selects the current layer
    // in the coordinate bar's combo box.
    void UpdateLayerUsage();
    // The combo's answer, 0 without a combo.
    int SyncLayerCombo();
    // The combo box's selection end: the chosen layer becomes the current
    // one, visible and editable; its entities are drawn when it was hidden.
    void OnSelectCurrentLayer();
    // The Change Layer dialog (6045) and its closing (10031).
    void OnChangeLayer();
    void OnCloseLayerDialog();
    // After the current drawing or fill colour changed; a view of the
    // document was activated.
    void OnColorChanged();
    void NotifyColorChanged() { OnColorChanged(); }
    // The display grid's steps for a grid-space type (0 major = base and
    // minor = base / 2, 1 major = 2 base and minor = base, 2 both 2 base;
    // others keep them); returns 0.0. The getters recompute them first.
    double UpdateGridSteps(int spaceType);
    double GetGridStep();
    double GetGridStepLarge();

    // The Enter, Esc and focus keys (src/commands/dispatch/). Enter ends
    // the running command, completing it when it has its points; Esc steps
    // back one point, or cancels the command, or clears the selection.
    void OnFinishCommand();
    void OnCancelCommand();
    // Takes the running command's rubber band off in the active view.
    void EraseCommandRubberBand(WORD command);
    // Undoes what a command on the selection showed before it is cancelled.
    void CancelCommandEffects(WORD command);
    void OnFocusCoordinateBar();
    void OnCycleFocus();
    void OnRestoreLayerCombo();
    void OnLeaveLayerCombo();

    // The document's command table lives with the command dispatch, which
    // installs it here; `source` is given the base table it falls through to.
    using CommandMapSource = const CommandMap* (*)(const CommandMap* base);
    static void SetCommandMapSource(CommandMapSource source);

    // Backups (krd_doc_backup.cpp): a byte copy of the file as last saved,
    // kept while auto-save is active. A byte copy serves every format, so
    // the text variant is the same copy.
    BOOL WriteBackupCopy();
    BOOL WriteTextBackupCopy() { return WriteBackupCopy(); }
    static CString GetBackupPath(const char* path) { return CDocBackup::PathFor(path); }
    // Set when the user discards the changes: the backup then goes back in
    // place of the file when the document goes.
    BOOL GetRestoreBackup() const { return m_backup.GetRestore(); }
    void SetRestoreBackup(BOOL restore) { m_backup.SetRestore(restore); }

    // Services (krd_doc_services.cpp). Draw items are listed in insertion
    // order; a position is 0 past the end, else one more than the index.
    void AddDrawItem(CDocItem* item);
    // The file being read while a drawing loads, and the one whose drawing
    // is being inserted; null otherwise.
    const CCompoundFileReader* GetLoadStorage() const { return m_loadStorage; }
    const CCompoundFileReader* GetMergeStorage() const { return m_mergeStorage.get(); }
    void RemoveDrawItem(CDocItem* item);
    std::size_t GetFirstDrawItemPosition() const;
    CDocItem* GetNextDrawItem(std::size_t& position) const;
    // Copies the compound file at `path` into a fresh one and keeps the copy
    // when it is smaller; returns the bytes saved (0 or less when the file
    // was left as it was, 0 on failure).
    int CopyToTempDocfile(const char* path);
    // The image of the last Acquire command; the document owns the block.
    void SetAcquiredImage(HGLOBAL image);
    HGLOBAL GetAcquiredImage() const { return m_acquiredImage.get(); }

protected:
    const CommandMap* GetCommandMap() const override;
    BOOL ReadDocumentFile(const char* path) override { return LoadDrawingFile(path); }
    BOOL WriteDocumentFile(const char* path) override { return SaveDrawingFile(path); }

public:
    // Materials and textures of shaded objects (krd_doc_materials.cpp). A
    // shaded object that belongs to a compound object changes the whole
    // compound object, which is redrawn once; a plain group outside one and
    // any other entity are left alone. The drops pick the entity under the
    // device point and return its id, -1 when there is none.
    void ApplyMaterial(CEntity* entity, WORD material);
    void ApplyMaterialByName(CEntity* entity, const char* name);
    // Effect 0 changes nothing.
    void ApplyEffectType(CEntity* entity, int effect);
    void ApplyTextureName(CEntity* entity, const char* name);
    int DropMaterialAtPoint(const char* name, CPoint point);
    // The effect number as decimal text.
    int DropTextureAtPoint(const char* effect, CPoint point);

    // Symbols from drawing files (krd_doc_symbols.cpp).
    static constexpr int kSymbolFileSlots = 100;
    // The extent and handle points of the symbol Load Symbol read: after the
    // load the first corner is the origin and all else is relative to it.
    struct CSymbolInsertRecord {
        CPoint3D corners[2];
        int count = 0;
        std::array<CPoint3D, 5> points {};
    };
    // A symbol file whose records the document keeps, by file name.
    struct CSymbolFileEntry {
        std::vector<BYTE> data;
        CString name;
    };
    // Command 10357: takes the pending symbol path or asks for a drawing,
    // then reads the symbol's header into the insertion record.
    void OnLoadSymbol();
    // 1, or 0 when the archive failed (the record then keeps what it had).
    int ReadSymbolHeader(CArchive& ar, CSymbolInsertRecord& record);
    // Loads the dropped drawing as a symbol and finishes the command with
    // the drop point as its only point. Returns 1.
    int DropSymbolAtPoint(const char* path, CPoint point);
    void LoadSymbolFromPath(const char* path, BOOL ask);
    // Hands a symbol file to the symbol-record reader; 0 without a name or
    // when the file cannot be read. A name from the drawing is looked up in
    // the symbol folder only.
    int InsertSymbolFile(
        CDC* dc, CViewPort* view, CPoint3D* points, int count, int mode, const char* fileName);
    BOOL IsSymbolFileListed(const char* fileName) const;
    // No file handles are kept open: always null.
    void* OpenSymbolFileHandle(const char* fileName);
    CSymbolInsertRecord* GetSymbolInsertRecord() { return &m_symbolInsert; }
    CSymbolFileEntry* GetSymbolFileEntry(int slot);
    // The path the next Load Symbol takes instead of asking; program-wide.
    static void SetPendingSymbolPath(const char* path);
    static CString GetPendingSymbolPath();
    // A symbol name taken from a drawing, resolved inside the symbol folder:
    // FALSE for an empty or absolute name, one with a ".." part, or one that
    // leaves the folder once links are followed; also for a missing file.
    static BOOL ResolveSymbolPath(const char* name, const char* folder, CString& resolved);

    // Digitizer tracing (view/krd_view_tablet.cpp reads and calibrates it):
    // mode 0 off, 3 calibrating, 1 tracing; the open tablet context; world
    // units per tablet output unit and the world point of the output origin.
    static constexpr int kTabletOff = 0;
    static constexpr int kTabletTracing = 1;
    static constexpr int kTabletCalibrating = 3;
    int GetTabletMode() const { return m_tablet.mode; }
    void SetTabletMode(int mode) { m_tablet.mode = mode; }
    HTABLETCTX GetTabletContext() const { return m_tablet.context; }
    void SetTabletContext(HTABLETCTX context) { m_tablet.context = context; }
    double GetTabletScale() const { return m_tablet.scale; }
    CPoint3D GetTabletOrigin() const { return m_tablet.origin; }
    void SetTabletCalibration(double scale, const CPoint3D& origin)
    {
        m_tablet.scale = scale;
        m_tablet.origin = origin;
    }

    // Moving and duplicating the selection by a drag (krd_doc_drag_move.cpp).
    // The drag flag: the drop carries the translation from the reference
    // point to the last point (set), or the entities already stand where
    // they were dragged to (clear). The frame-drag flag: the drag shows the
    // ghost frame instead of a picture of the selection.
    int GetDragMoveFlag() const { return m_dragMove.dragFlag; }
    void SetDragMoveFlag(int flag) { m_dragMove.dragFlag = flag; }
    int GetFrameDragFlag() const { return m_dragMove.frameDrag; }
    void SetFrameDragFlag(int flag) { m_dragMove.frameDrag = flag; }
    // The ghost frame: an erased closed line round the selection (or round
    // the single selected entity's frame) with an erased copy of itself to
    // start each feedback from; it becomes the remembered entity.
    void CreateDragGhost();
    void DeleteDragGhost();
    // The selection's screen rectangle in the view as four world corners.
    void GetSelectionScreenFrame(CViewPort* view, CPoint3D corners[4]);
    // The placement record of the selection: its size and the reference
    // points relative to its lower corner.
    void PrepareSelectionBox();
    // The drop of a drag; each makes the last point the reference point,
    // refreshes the selection handles and answers 1.
    int DuplicateInPlace(const CPoint3D* points, int count);
    int DuplicateByDrag(const CPoint3D* points, int count);
    int MoveSelectionByDrag(const CPoint3D* points, int count);
    int FinishSelectionMove(const CPoint3D* points, int count);
    // Every selected entity, put back to this command's saved copy of it,
    // transformed by the matrix; DuplicateTransformed first leaves a
    // duplicate of that copy where the entity stood. TransformSelection
    // answers TRUE when the moved entities were every selected one of the
    // drawing's own members, so their extents are all current.
    BOOL TransformSelection(const CMatrix4& matrix);
    void DuplicateTransformed(const CMatrix4& matrix);
    // The entity's saved copy when the running command made it, else null:
    // an older copy holds a state the user has moved on from, so only this
    // one can put a dragged entity back.
    CEntity* CommandUndoCopy(const CEntity& entity) const;

private:
    struct DragMoveState {
        int dragFlag = 1;
        int frameDrag = 0;
    };
    DragMoveState m_dragMove;
    // The selected entities that are not erased, in walk order.
    std::vector<CEntity*> CollectDragSelection();
    void FinishDrop(const CPoint3D* points, int count, BOOL extentsCurrent = FALSE);

private:
    struct TabletState {
        int mode = kTabletOff;
        HTABLETCTX context = nullptr;
        double scale = 1.0;
        CPoint3D origin;
    };
    TabletState m_tablet;

    // A walk reads the member lists in place, one entity at a time, until
    // something it reads is about to change: it then takes the rest of its
    // entities as they still are (SettleWalk), and from there on looks an id
    // up again only once an entity has left the map since the walk began.
    struct WalkStep {
        int id;
        CEntity* entity;
    };
    // A group the walk is inside: its member list, the next position and
    // the walk mark the group had before.
    struct WalkLevel {
        const CGroup* group;
        const int* ids;
        std::size_t count;
        std::size_t next;
        std::uint64_t outerMark;
    };
    struct WalkState {
        std::vector<WalkStep> steps;
        std::size_t next = 0;
        std::size_t removals = 0;
        CViewPort* view = nullptr;
        int depth = 0;
        // Set while the walk reads in place.
        bool inPlace = false;
        std::vector<WalkLevel> levels;
        std::vector<int> topLevel;
        BOOL includeErased = FALSE;
        int flags = 0;
        BOOL backward = FALSE;
        std::uint64_t mark = 0;
    };
    struct LoadState;
    struct LoadSnapshot;
    struct Placement;
    void ReadEntityObjectsPlaced(CArchive& ar, const Placement* placement);
    void ReadContents(CArchive& ar);
    void WriteContents(CArchive& ar);
    // PREVIEW and VIEWING into the storage being saved.
    void WriteSideStreams();
    // The sub-storage of every listed item that keeps its content in one;
    // an item whose storage cannot be written fails the save.
    void WriteItemStorages();
    void WriteSideStream(const char* name, const std::vector<BYTE>& data);
    std::vector<CEntity*> CollectSavedEntities();
    CMatrix4 ScaleIntoBox(const CPoint3D* placement);
    std::vector<BYTE> MakePreviewBmp();
    // The drawing's extents that the header and the preview are made of;
    // while a file is saved they are measured once, for both.
    void SavedExtents(CPoint3D& low, CPoint3D& high);
    // Colour and layer that dimensions, texts or attributes take.
    struct KindOptions {
        int colorCurrent = 1;
        COLORREF color = 0;
        int layerCurrent = 1;
        BYTE layer = 1;
    };

    void StartWalk(WalkState& walk, std::size_t slot, CGroup* group, BOOL includeErased, int flags,
        BOOL backward, const std::vector<int>* topLevel);
    // The walk's next entity, read in place; false at its end.
    bool AdvanceWalk(WalkState& walk, WalkStep& step) const;
    // Takes what is left of an in-place walk into its steps.
    void SettleWalk(WalkState& walk);
    // Leaves the groups the walk is inside, putting their marks back.
    static void LeaveWalkLevels(WalkState& walk);
    // A save command with the application's save state set around it.
    void RunSaveCommand(WORD command, BOOL selectedOnly, BOOL replace);
    // The save dialog of DoSave without a path; FALSE when cancelled.
    BOOL AskForSavePath(CString& target, BOOL replace, BOOL hadLock);
    // The copy writers under the file's lock; FALSE, with the reason shown
    // when `report`, when the copy was not written.
    BOOL WriteCopy(const CString& target, BOOL report);
    void ReadEntityObjects(CArchive& ar, LoadState& load);
    void WrapLoadedDrawing(std::size_t count, LoadState& load);
    void LinkLoadedEntity(CEntity* entity, LoadState& load);
    void CloseLoadedGroup(LoadState& load);
    void DiscardLoadedGroup(CGroup* group, std::size_t loadedIndex, LoadState& load);
    void RefillSelectionList();
    // Selection Move's record of the selection box and reference points.
    void RecordSelectionMoveBox();
    void WritePointsBack(CEntity& entity);
    void DeleteAllEntities();
    void ReadKindOptions(const char* kind, KindOptions& options);
    void ReadGridSettings();
    void NameLayersFromStrings();
    void TakeGeneralMaterial();
    CEntity* FindById(int id) const;
    CDrawEntity* FindDrawById(int id) const;
    // Id, owner, parent and next id of a new entity.
    // FALSE, with the entity in no map or list, when the id is taken.
    BOOL EnterEntity(CEntity* entity, CEntity* parent);
    void MarkLayerInUse(BYTE layer);
    void PrepareTemplateFill(CDrawEntity& params, const CPoint3D& first, const CPoint3D& last);
    CCommandRecord* TopCommand();
    const CCommandRecord* TopCommand() const;

    // Enters and takes out an id map entry, keeping the index in step.
    bool MapEntity(int id, CEntity* entity);
    void UnmapEntity(std::map<int, CEntity*>::iterator entry);
    void IndexEntity(int id, CEntity* entity);

    std::map<int, CEntity*> m_idMap;
    // The map's entries by id for the ids below its size (null where the map
    // has none), so that the usual dense ids are found without a tree
    // search; ids far beyond the number of entities stay in the map only.
    std::vector<CEntity*> m_idIndex;
    // Entries that left the id map so far: a walk's looked-up entities are
    // still the map's while this has not moved.
    std::size_t m_mapRemovals = 0;
    std::unique_ptr<CGroup> m_rootGroup;
    std::unique_ptr<CSpatialIndex> m_spatialIndex;
    // The ids of the map's entries whose marks may hold the selected or the
    // previously selected bit: every such entry is here, an id may be here
    // more than once or no longer marked (krd_doc_select.cpp). When an
    // entity not entered under its own id is marked, the map is searched
    // whole at the next question.
    std::vector<int> m_markedIds;
    std::size_t m_markedIdsKept = 0;
    // The same for the selected bit alone: after a deselection of many, the
    // questions about the selection skip the previously selected.
    std::vector<int> m_selectedIds;
    std::size_t m_selectedIdsKept = 0;
    bool m_markedIdsUnsure = false;
    // Notes the entry's id in the lists its mark's bits call for, past the
    // bits `before` already had (krd_doc_select.cpp).
    void NoteMarkedIds(int id, BYTE mark, BYTE before = 0);
    // Set while only marks change (a deselection): the entities' extents
    // stay as they are, so the spatial index needs no new look at them.
    bool m_marksOnlyChange = false;
    // Walks in progress are the first m_walkDepth; the rest keep their
    // buffers for the next walk.
    std::vector<WalkState> m_walks;
    std::size_t m_walkDepth = 0;
    BOOL m_createdNew = FALSE;
    int m_autoTile = 0;
    WORD m_currentCommand = kIdleCommand;
    int m_commandStartId = -1;
    CPoint3D m_origin;
    int m_memoryReady = 0;
    int m_nextEntityID = 0;
    int m_totalPoints = 0;
    int m_commandSucceeded = 1;
    std::vector<CuttingEntry> m_cuttingOrder;
    BOOL m_clickFlag = FALSE;
    int m_inputPointCount = 0;
    std::vector<CViewPort*> m_views;
    CViewPort* m_activeView = nullptr;
    int m_programMove = 0;
    int m_dragOut = 0;
    CViewPort* m_lastPointView = nullptr;
    std::array<std::string, 2> m_workPaths;
    int m_startMark = 0;
    int m_nudgeByDistance = 0;
    double m_nudgeDistance = double(0.08f);
    // The attributes Pick Up Formatting took (krd_doc_formatting.cpp).
    std::shared_ptr<struct PickedFormatting> m_pickedFormatting;
    CPoint3D m_automationPoint;
    std::array<double, kLineTypeScales> m_lineTypeScales {};
    double m_snapGridSpacing = 30.0;
    CPoint3D m_selectionBox[3];
    KindOptions m_dimension;
    KindOptions m_text;
    KindOptions m_attribute;
    BOOL m_groupKeysUsed = FALSE;
    int m_cursorShown = 1;
    WORD m_lastCommand = 0;
    CString m_runProgramPath;
    CString m_repeatPath;
    int m_automationDone = 0;
    CDocAutoProperties m_autoProperties;
    std::array<int, kSnapModes> m_snapModes {};
    BOOL m_snapModesCleared = FALSE;
    BOOL m_smartMouse = FALSE;
    WORD m_pendingSnap = 0;
    int m_lastPickedEntity = -1;
    CPoint3D m_rotationCenter;
    std::vector<CCommandRecord> m_commands;
    // The deleter is set where the ribbon class is known.
    std::unique_ptr<CCommandRibbon, void (*)(CCommandRibbon*)> m_commandRibbon { nullptr, nullptr };
    int m_automationInteraction = 1;
    std::array<BYTE, kGroupKeyCapacity / 8> m_groupKeys {};
    std::array<int, 1 + kMaxListedSelection> m_selection {};
    std::vector<int> m_pickFilter = std::vector<int>(1, 0);
    std::array<BYTE, kLayerCount> m_layerFlags {};
    std::vector<char> m_layerNames;
    WORD m_currentMaterial = 0;
    int m_updatingViews = 0;
    int m_embeddedDrawing = 0;
    int m_picking = 0;
    int m_redrawBatch = 0;
    std::array<CHandleRecord, 4> m_handles {};
    CHitRecord m_lastHit;
    CControlPointDrag m_controlPointDrag;
    int m_pointEditEntityID = 0;
    std::vector<int> m_selectedPointIndices;
    int m_rememberedEntityID = -1;
    int m_rememberedEntityFlag = 1;
    int m_lengthUnit = 0;
    int m_showPage = 1;
    int m_regenerate = 0;
    WORD m_offscreenDraw = 0;
    int m_drawingInViews = 0;
    int m_fullRedraw = 1;
    BOOL m_depthBufferValid = FALSE;
    WORD m_currentTexture = 0;
    CRect m_pictureRect { 0, 0, 0, 0 };
    HGLOBAL m_acquiredDib = nullptr;
    int m_acquiring = 0;
    int m_textEngineFlag = 1;
    double m_fileDrawingUnit = 1.0;
    double m_gridSpacing = 60.0;
    int m_gridSpaceType = 0;
    int m_gridDerivedType = 2;
    int m_snapGridPixels = 8;
    BOOL m_gridFixed = FALSE;
    double m_pageWidth = 8.5;
    PrintSettings m_printSettings;
    CString m_printerName;
    double m_weedDistance = 0.0;
    double m_overlapSize = 0.0;
    double m_pageHeight = 11.0;
    std::vector<int> m_changedEntities;
    std::optional<double> m_journalledUnit;
    std::deque<CUndoStep> m_undoSteps;
    std::deque<CUndoStep> m_redoSteps;
    std::vector<int> m_connectorIds;
    double m_measuredAngle = 0.0;
    double m_measuredDistance = 0.0;
    int m_showMeasureResults = 1;
    CEntity* m_firstSelected = nullptr;
    // Kept by id, so that a deleted entity is never reached through it.
    int m_hitEntityId = -1;
    int m_solidHandles = 0;
    short m_currentLayer = 1;
    BOOL m_multipleLayer = TRUE;
    BOOL m_fillWideLine = TRUE;
    double m_drawingUnit = 1.0;
    BOOL m_showAttribute = FALSE;
    BOOL m_showGrid = FALSE;
    short m_gridType = 1;
    BOOL m_showSnapGrid = FALSE;
    BOOL m_silentMode = FALSE;
    // The file life cycle, backups and services.
    std::vector<int> m_smartLinePatternIDs;
    // Members that free what the document owns when it goes.
    struct DrawItemList {
        DrawItemList() = default;
        ~DrawItemList();
        DrawItemList(const DrawItemList&) = delete;
        DrawItemList& operator=(const DrawItemList&) = delete;
        std::vector<CDocItem*> items;
    };
    struct GlobalBlockFree {
        void operator()(HGLOBAL block) const;
    };
    DrawItemList m_drawItems;
    std::unique_ptr<GlobalHandleTag, GlobalBlockFree> m_acquiredImage;
    // Destroyed in reverse order: the lock lets go before the backup settles.
    CDocBackup m_backup;
    CDocFileLock m_fileLock;
    // Symbols.
    int PickDroppedEntity(CPoint point);
    BOOL ReadSymbolFileHeader(const char* path);
    CSymbolInsertRecord m_symbolInsert;
    std::array<CSymbolFileEntry, kSymbolFileSlots> m_symbolFiles {};
    // The native file.
    BOOL m_saveSelection = FALSE;
    BOOL m_bFillEffectsSingle = FALSE;
    int m_pageLayoutKind = 0;
    int m_paperOrientation = 0;
    int m_cardPage = 1;
    CPoint3D m_headerCorners[2];
    double m_loadedScale = 0.0;
    int m_loadedReferenceCount = 0;
    std::array<CPoint3D, 5> m_loadedReferencePoints {};
    CCompoundFileWriter* m_saveStorage = nullptr;
    // Set while SaveDrawingFile runs, once the extents have been measured.
    bool m_savingFile = false;
    std::optional<std::array<CPoint3D, 2>> m_savedExtents;
    CCompoundFileReader* m_loadStorage = nullptr;
    // Why the last SaveDrawingFile failed: the errno of the step that
    // failed (WriteFileAtomically); 0 after one that succeeded.
    int m_saveError = 0;
    std::shared_ptr<CCompoundFileReader> m_mergeStorage;
};
