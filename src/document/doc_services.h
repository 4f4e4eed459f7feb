// What the document asks of the view input code, the main frame and the
// entity drawing code, behind one narrow interface until those exist. The
// defaults stand for a program without a main frame: nothing is posted, the
// redraw is the document's own and entities have no screen regions. The pick
// measures are the document's own (CKrdDoc::PickEntity and its kin).
#pragma once

#include "geometry/point3d.h"
#include "platform/cstring.h"
#include "platform/types.h"

#include <cstdint>

class CDC;
class CEntity;
class CKrdDoc;
class CViewPort;

class DocumentServices {
public:
    virtual ~DocumentServices() = default;

    // CKrdView::DrawPointMarker on the active view, for a collected point.
    virtual void DrawPointMarker(CViewPort* view, const CPoint3D& point) const;
    // The selection count message (10546) to the main frame; `document` is
    // null unless the document was made outside the New and Open commands.
    virtual void PostSelectionCount(int count, CKrdDoc* document) const;
    // Repaints the coordinate bar's layer list when the bar exists.
    virtual void InvalidateLayerList() const;
    // CKrdDoc::RedrawVisibleEntities: redraws the entities the filter byte
    // picks (0x24: the selected ones whose selection changed) in every view;
    // mode 1 draws them in their own colours. The default hands the filter
    // byte with no type codes to the document's redraw.
    virtual void RedrawVisibleEntities(CKrdDoc& document, int mode, BYTE filter) const;
    // CKrdView::DeviceToWorld; without views device and world coincide.
    virtual CPoint3D DeviceToWorld(CViewPort* view, const CPoint3D& device) const;
    // The device point lies in the entity's cached screen region; FALSE for
    // an entity without one, which is every entity until regions are drawn.
    virtual BOOL PointInEntityRegion(CViewPort* view, CEntity& entity, CPoint point) const;
    // CEntity::IsWideLine and CEntity::HitTestWideLine together: the entity
    // draws as a wide line and the device point lies within half its width.
    virtual BOOL HitTestWideLine(CViewPort* view, CEntity& entity, CPoint point) const;

    // The selection handles of a view: its handle frame (the corners of its
    // handle record, rounded), its handle-dragged flag, which the call
    // clears, the invalidation of a drawing rectangle and the recalculation
    // of the frame (CKrdView::RecalcHandleFrame).
    virtual CRect GetHandleFrame(CViewPort* view) const;
    virtual BOOL TakeHandleDragged(CViewPort* view) const;
    virtual void InvalidateDrawingRect(CViewPort* view, const CRect& rect) const;
    virtual void RecalcHandleFrame(CViewPort* view) const;
    // Runs a document command through the main frame (the card page
    // commands Front, Inside and Back Page, 10548 to 10550, after loading).
    // The default does to the document what those three do: it moves to
    // their page.
    virtual void RunDocumentCommand(CKrdDoc& document, WORD command) const;

    // Member editing of an opened group ends: the application leaves
    // point-select mode and the main frame hides its member-editing bars.
    virtual void EndGroupEditing() const;

    // The file life cycle. The main frame hides its document bars when the
    // last document closes (when it has no current document left) and shows
    // them again for the next one.
    virtual void LeaveNoDocumentMode() const;
    virtual void EnterNoDocumentMode() const;
    virtual BOOL HasCurrentDocument() const;
    // Posts a command to the main frame (10027 once a drawing is open).
    virtual void PostFrameCommand(UINT command) const;
    // A file dialog of the program's own is up; saves are refused meanwhile.
    virtual BOOL IsFileDialogOpen() const;
    // The application's save dialog with the title of string `titleId`:
    // `path` brings the proposed name and takes the chosen path. FALSE when
    // cancelled, which is all the default does.
    virtual BOOL AskSaveFileName(CString& path, UINT titleId, DWORD flags) const;
    virtual BOOL IsAutoSaveActive() const;
    // The main frame's "Storage Compression"/"Compression" setting (on when
    // missing): drawing files are compacted when they are closed.
    virtual BOOL GetStorageCompression() const;
    virtual void AddToRecentFileList(const char* path) const;
    // CKrdApp::StartCommand; the default pushes the command's record and
    // makes it current.
    virtual void StartCommand(CKrdDoc& document, WORD command, int flags) const;
    // The immediate phase of CKrdDoc::ExecuteCommand; the default ends the
    // command begun by StartCommand and goes back to the idle command.
    virtual void ExecuteCommand(CKrdDoc& document, WORD command, int flags) const;
    // The foreign-format writer of the copy saves; the default writes none.
    virtual BOOL SaveForeignCopy(CKrdDoc& document, const char* path) const;

    // Drops and symbols. A device point in logical units through a client
    // device context the view prepared; without views they coincide.
    virtual CPoint DeviceToLogical(CViewPort* view, CPoint point) const;
    // The drawing open dialog with the title of string `titleId`; `path`
    // takes the chosen file. FALSE when cancelled, all the default does.
    virtual BOOL PromptOpenDrawing(CString& path, UINT titleId, DWORD flags) const;
    // The main frame's last command code and the source of a user file
    // command (0 for none).
    virtual int GetLastCommandCode() const;
    virtual int GetFileCommandSource() const;
    // The record reader of the sibling product's symbol drawings: `handle`
    // -1 reads the document's symbol-file table. The default reads nothing
    // and returns 0.
    virtual int ReadSymbolRecords(CDC* dc, CViewPort* view, std::intptr_t handle,
        const char* fileName, CPoint3D* points, int count, int mode) const;
};

// Installs the services documents use from now on; null restores the
// defaults. Not owned; must outlive the installation.
void SetDocumentServices(const DocumentServices* services);
const DocumentServices& GetDocumentServices();
