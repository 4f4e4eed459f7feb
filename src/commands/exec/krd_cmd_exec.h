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

    // Transforms of the selection (exec_transform.cpp, exec_rotate.cpp,
    // exec_mirror.cpp, exec_draw_order.cpp). Point buffers are the caller's
    // growable vectors: no entity is too long for them.
    static void TransformPoints2D(CPoint3D* points, int count, CPoint3D centre, double scaleX,
        double scaleY, double sine, double cosine, int mirrorMode);
    // The entity's defining points, transformed, into `out` (grown to fit);
    // *count becomes their number. A negative id transforms the first
    // *count points already in `out`.
    void TransformEntity(int id, std::vector<CPoint3D>& out, int* count, CPoint3D offset,
        CPoint3D centre, double scaleX, double scaleY, double sine, double cosine, int mirrorMode,
        double preRotation);
    int MoveSelection(CPoint3D from, CPoint3D to);
    int ScaleSelection(WORD id, const CPoint3D* points, int count);
    int SelectionZoom(WORD id, const CPoint3D* points, int count);
    int SelectionMoveByPoints(WORD id, const CPoint3D* points, int count);

    static void RotatePoints2D(
        CPoint3D* points, int count, CPoint3D centre, double sine, double cosine);
    int RotateEntity(int id, CPoint3D centre, double sine, double cosine);
    int Rotate(const CPoint3D* points, int count);
    int Slant(const CPoint3D* points, int count);
    int SlantByHandle(WORD id, const CPoint3D* points, int count);
    int RotateByHandle(WORD id, const CPoint3D* points, int count);

    int MirrorSelection(WORD id, const CPoint3D* points, int count);
    // `points` holds at least three points and may be rewritten.
    int TransformSelectionWithCopy(WORD id, CPoint3D* points, int count);
    int DuplicateSelection(CPoint3D from, CPoint3D to);

    int ChangeDrawOrder(WORD id, const CPoint3D* points, int count);

private:
    CKrdDoc* m_document = nullptr;
    // The selection's drawing-handles record, owned by the document.
    CHandleRecord* m_handles = nullptr;
};
