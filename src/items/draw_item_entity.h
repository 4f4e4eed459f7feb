// CDrawItemEntity: the entity (type 93) that places a drawing item on the
// drawing. Its four points are the corners of the item's frame (top left,
// top right, bottom right, bottom left, world y up); it forwards drawing to
// its item and keeps the item's content apart from its geometry.
#pragma once

#include "entities/draw_entity.h"

class CDrawItem;
class CGroup;
class CTextBoxItem;
class CMatrix4;

class CDrawItemEntity : public CDrawEntity {
    DECLARE_SERIAL(CDrawItemEntity)

public:
    // With a document the entity takes the next id there and, with a group,
    // becomes its member. The item is not owned (the document lists it).
    explicit CDrawItemEntity(CKrdDoc* document = nullptr, CGroup* group = nullptr,
        CDrawItem* item = nullptr, const CPoint3D* points = nullptr, int count = 0);
    ~CDrawItemEntity() override;

    // The entity's record, the item as an object reference, the crop state
    // and the text-wrap switch (these only from schema 2 on).
    void Serialize(CArchive& ar) override;
    // The frame outline with fill kind 0, else the item; then the selection.
    void Draw(CDC* dc, CViewPort* view, int erase, int noSelection) override;
    // The quadrilateral of the frame in device units.
    int BuildFillRegion(CRgn* region, CViewPort* view) override;
    // A text box lays its text out again at the next paint.
    void InvalidateInViews(const CPoint3D* box, int update) override;
    // A copy sharing this entity's item until CopyItem gives it its own.
    CEntity* CloneIntoDocument(int ownerID, CKrdDoc* document) override;
    CString GetName() override;

    CDrawItem* GetItem() const { return m_pItem; }
    void SetItem(CDrawItem* item) { m_pItem = item; }
    int IsItemKindOf(const CRuntimeClass* runtimeClass) const;
    CTextBoxItem* GetTextBoxItem() const;
    bool HasCrop() const { return m_fCropTop > -0.5f; }
    // Opens the text box's editor for this entity in the view.
    void EditTextBox(CViewPort* view);
    // Whether the client point of the view lies on the text box's frame,
    // its edges included.
    bool IsTextBoxAt(CViewPort* view, CPoint devicePoint);
    // Opens the editor when the device point lies in the frame; 1 then.
    int EditTextBoxAt(CViewPort* view, CPoint devicePoint);
    // Gives the entity a copy of its item read back from a flat archive, so
    // that two entities no longer share one item. 1 on success.
    int CopyItem();
    void UpdateExtents();
    // Grows the frame to the size of the shape's screen region box in the
    // view (the frame never shrinks); nothing without a shape.
    void FitFrameToShape(CEntity* shape, CViewPort* view);

    // Whether a frame drag in crop mode crops this entity: it holds an item
    // other than a text box.
    bool CanCrop() const;
    // The frame's points transformed; with `crop` (and an item that can be
    // cropped) the content stays where it was on the screen and the new
    // frame shows the part of it inside (CropToFrame).
    void TransformAndCrop(BOOL crop, const CMatrix4& matrix, BYTE recalcArgument);
    // The crop state after the frame went from `before` (its four corners
    // as they were) to its points now, measured in the view's device units:
    // an edge moved inwards cuts the content away there (its margin grows),
    // moved outwards past the content leaves blank frame (its fraction
    // moves in). A frame without a crop starts from the whole content. FALSE,
    // with the state as it was, when a frame or the content has no size.
    BOOL CropToFrame(const CPoint3D before[4], CViewPort* view);

    const CPoint3D& FramePoint(int index) const { return m_points[std::size_t(index)]; }
    int GetTextWrap() const { return m_bTextWrap; }
    void SetTextWrap(int wrap) { m_bTextWrap = wrap; }

    float m_fCropTop = -1.0f;
    float m_fCropBottom = -1.0f;
    float m_fCropLeft = -1.0f;
    float m_fCropRight = -1.0f;
    CRect m_rcCropMargins;
    int m_bTextWrap = 1;

private:
    CDrawItem* m_pItem = nullptr;
};
