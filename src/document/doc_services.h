// What the document asks of the main frame and the application, behind one
// narrow interface until those exist; what it asks of a view it asks the
// view (CViewPort). The defaults stand for a program without a main frame:
// nothing is posted and the redraw is the document's own.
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

    // CKrdDoc::RedrawVisibleEntities: redraws the entities the filter byte
    // picks (0x24: the selected ones whose selection changed) in every view;
    // mode 1 draws them in their own colours. The default hands the filter
    // byte with no type codes to the document's redraw.
    virtual void RedrawVisibleEntities(CKrdDoc& document, int mode, BYTE filter) const;
    // The file life cycle (the main frame's part is CFrameContext's).
    // A file dialog of the program's own is up; saves are refused meanwhile.
    virtual BOOL IsFileDialogOpen() const;
    // The application's save dialog with the title of string `titleId`:
    // `path` brings the proposed name and takes the chosen path. FALSE when
    // cancelled, which is all the default does.
    virtual BOOL AskSaveFileName(CString& path, UINT titleId, DWORD flags) const;
    virtual BOOL IsAutoSaveActive() const;
    virtual void AddToRecentFileList(const char* path) const;
    // The foreign-format writer of the copy saves; the default writes none.
    virtual BOOL SaveForeignCopy(CKrdDoc& document, const char* path) const;

    // Drops and symbols: the drawing open dialog with the title of string `titleId`; `path`
    // takes the chosen file. FALSE when cancelled, all the default does.
    virtual BOOL PromptOpenDrawing(CString& path, UINT titleId, DWORD flags) const;
    // The source of a user file command (0 for none).
    virtual int GetFileCommandSource() const;
    // The record reader of the sibling product's symbol drawings: `handle`
    // -1 reads the document's symbol-file table. The default reads nothing
    // and returns 0.
    virtual int ReadSymbolRecords(CDC* dc, CViewPort* view, std::intptr_t handle,
        const char* fileName, CPoint3D* points, int count, int mode) const;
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
    // The main frame's "Storage Compression"/"Compression" setting (on when
    // missing): drawing files are compacted when they are closed.
    virtual BOOL GetStorageCompression() const;
    // CKrdApp::StartCommand; the default pushes the command's record and
    // makes it current.
    virtual void StartCommand(CKrdDoc& document, WORD command, int flags) const;
    // The immediate phase of CKrdDoc::ExecuteCommand; the default ends the
    // command begun by StartCommand and goes back to the idle command.
    virtual void ExecuteCommand(CKrdDoc& document, WORD command, int flags) const;

    // The main frame's last command code (0 for none).
    virtual int GetLastCommandCode() const;
};

// Installs the services documents use from now on; null restores the
// defaults. Not owned; must outlive the installation.
void SetDocumentServices(const DocumentServices* services);
const DocumentServices& GetDocumentServices();
