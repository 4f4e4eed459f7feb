// CKrdCmdExec: carries out the document's immediate edit commands on the
// selection (transforms, selection commands, clipboard, draw order, undo and
// redo, measuring, fills and effects). Built on the stack for one command and
// destroyed; it works on the document it was made for and owns nothing.
#pragma once

#include "geometry/point3d.h"
#include "platform/object.h"
#include "platform/types.h"

#include <vector>

class CKrdDoc;
class CViewPort;
struct CHandleRecord;

// Every command method returns 1 when it did the command and 0 when it did
// not; the caller reports the failure. The command points are the caller's
// copy and a method may overwrite them.
class CKrdCmdExec : public CObject {
    DECLARE_DYNCREATE(CKrdCmdExec)

public:
    // Dynamic creation sets neither member.
    CKrdCmdExec() = default;
    explicit CKrdCmdExec(CKrdDoc* document);
    ~CKrdCmdExec() override = default;

    CKrdDoc* GetDocument() const { return m_document; }

    // Each part of the executor adds its methods in a block of its own below,
    // named by the file that defines them.

    // Selection commands, clipboard, handle and point moves, resize by
    // handle (exec_select.cpp, exec_select_window.cpp, exec_clipboard.cpp,
    // exec_handles.cpp). Mouse key state: 4 Shift, 8 Control.
    //
    // The object under the first command point: selected alone, or toggled
    // with Shift; a pick on nothing deselects everything.
    void PickAtPoint(int keyState);
    // A window dragged between the first two points: entities wholly inside
    // (enclosure), or touching it with Control (crossing), become selected,
    // or toggle with Shift. Fewer than two points do nothing.
    void SelectByWindow(CPoint3D* points, int count, int keyState);
    void SelectInWindow(CViewPort* view, CPoint3D* points, int count, int keyState);
    // In point-select mode: the vertices of the opened line inside the
    // window become its selected vertices (with Shift they toggle). Nonzero
    // when the window was taken that way.
    int SelectPointsInWindow(
        CKrdDoc* document, const CPoint3D* corners, const CRect& window, int keyState);
    // Sets one entity's selected state (flag 0 or 1) with extra flag bits
    // (-1 for none); 1 when its state changed. With a device point a group
    // that owns its members is taken only when the point falls on a member.
    int SelectEntity(CViewPort* view, int id, int select, int extraBits, const CPoint* point);
    // The selection dialog; 1 after selecting, 0 when cancelled.
    int SelectByType();
    // The application's type mask when it holds any type (then cleared),
    // else the dialog.
    int RepeatSelectByType();
    // Selects the visible, editable entities whose type code has a nonzero
    // byte in the 100-byte mask, with the rest of their group key's group.
    void SelectByTypeMask(const BYTE* mask);
    // The outline of an entity in world points (replacing `outline`); 1 for
    // the kinds with an outline of their own, 0 when it is the stored points.
    int GetEntityOutline(int id, std::vector<CPoint3D>& outline);
    // The device box of the entity's outline in the view.
    void GetEntityExtent(CViewPort* view, int id, std::vector<CPoint3D>& buffer, CPoint3D* minimum,
        CPoint3D* maximum);

    void SelectAll();
    // The selection onto the clipboard in the drawing's own format, with a
    // picture of it; nothing without a selection.
    void CopySelection();
    // Erases the selected entities with an undo record each.
    void EraseSelection();

    // 1 always: the handles follow a moved point.
    int FinishPointMove(WORD id, CPoint3D* points, int count);
    // Moves the grabbed box handle of the last-hit entity to the first point.
    int MoveBoxHandle(CPoint3D* points, int count);
    // The resize handles (10487-10502) and the 3-D grid handle moves; 0
    // without a point. A click on a handle resizes the handle entity; after
    // a drag only handle 0 follows.
    int ResizeByHandle(WORD id, CPoint3D* points, int count);

private:
    CKrdDoc* m_document = nullptr;
    // The selection's drawing-handles record, owned by the document.
    CHandleRecord* m_handles = nullptr;
};
