// CTextBoxItem: the record, drawing, and opening and placing the editor.
#include "items/text_box_item.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/group.h"
#include "geometry/shape_boxes.h"
#include "items/draw_item_entity.h"
#include "platform/archive.h"
#include "platform/dc.h"
#include "platform/file.h"
#include "platform/gdi_objects.h"
#include "platform/messages.h"
#include "platform/sys_colors.h"
#include "platform/wnd.h"
#include "text/editing/txtbxctl.h"
#include "text/rich/frame.h"
#include "text/rich/rect_list.h"

#include <cmath>
#include <exception>
#include <vector>

// Stores, draws and edits a box of formatted text whose place comes from its entity. Drawing finds
// the frame's angle and rectangle, collects the rectangles the text must avoid (closed entities in
// front, or the area outside a fitted shape) and hands them to the text frame. BeginEdit stores a
// record of the box and puts the editor over it; RecordEditStep later compares that record with
// the box and makes the undo step. The item deletes its frame, editor and shape copy. It has one
// wrap region and one text layout for whichever view draws, so drawing in one view can call for a
// new layout in another.
IMPLEMENT_SERIAL(CTextBoxItem, CDrawItem, VERSIONABLE_SCHEMA | 5)

namespace {

// The schemas from which the record is the text box's own, and from which
// it holds the shape the box is fitted to.
constexpr int kOwnRecordSchema = 1;
constexpr int kShapeSchema = 4;
constexpr WORD kTextBoxCommand = 10760;
constexpr WORD kTextBoxEditCommand = 15448;
constexpr int kEndRunningFirst = 8;
constexpr WORD kExecuteFromView = 0x2000;
constexpr double kRadiansToDegrees = 180.0 / 3.1415926535898;

// Accepts exactly one of the three values: a combination such as 1 | 2 = 3 is no style, so
// SerializeHeader reads it as solid.
bool IsBorderStyle(int style)
{
    return style == CTextBoxItem::kBorderSolid || style == CTextBoxItem::kBorderDotted
        || style == CTextBoxItem::kBorderNone;
}

// Angles are in tenths of a degree, so 3600 is a full turn and counts as not turned.
bool IsTurned(int angle)
{
    return angle != 0 && angle != 3600;
}

// The registered message a view answers by invalidating an entity.
UINT InvalidateEntityMessage()
{
    static const UINT message = RegisterWindowMessage("TessalyInvalidateEntity");
    return message;
}

// Rounds to the nearest whole percent: a factor of 1.256 gives 125.6 + 0.5 = 126.1, cut to 126.
int ZoomPercent(CViewPort* view)
{
    return int(std::trunc(100.0 * ViewPortOf(view).GetZoomFactor() + 0.5));
}

// The item as the drawing's archive stores it.
std::vector<BYTE> StoredRecord(CDrawItem& item, CKrdDoc* document)
{
    // The same bytes serve two ends in RecordEditStep: compared with a later record they show
    // whether the box changed, and read back they give the old box. The archive is closed before
    // the bytes are taken, because it buffers what it writes.
    CMemFile file;
    CArchive store(&file, CArchive::store);
    store.m_pDocument = document;
    store.WriteObject(&item);
    store.Close();
    return file.Detach();
}

// A new item read back from a stored record; null when it does not read.
CDrawItem* ReadStoredRecord(const std::vector<BYTE>& record, CKrdDoc* document)
{
    // The caller owns the item returned. A failed read ends here as null, so an unreadable record
    // costs the caller only the old contents and not the whole operation.
    try {
        CMemFile file(record.data(), UINT(record.size()));
        const CDrawItem::CurrentSchemaScope current;
        CArchive load(&file, CArchive::load);
        load.m_pDocument = document;
        auto* item = static_cast<CDrawItem*>(load.ReadObject(RUNTIME_CLASS(CDrawItem)));
        load.Close();
        return item;
    } catch (const std::exception&) {
        return nullptr;
    }
}

} // namespace

void EnterTextBoxEditMode(CKrdDoc& document)
{
    if (document.GetCurrentCommand() != kTextBoxCommand)
        GetAppContext().StartCommand(document, kTextBoxEditCommand, kEndRunningFirst);
}

void LeaveTextBoxEditMode(CKrdDoc& document)
{
    // Does nothing while another command is current, so ending an edit does not stop a command
    // that has replaced the editing command.
    if (document.GetCurrentCommand() == kTextBoxEditCommand)
        document.ExecuteCommand(kTextBoxEditCommand, kExecuteFromView);
}

namespace {

// The editors shown in the windows of the drawing.
std::vector<CTxtBxCtl*> ShownEditors(CKrdDoc& document)
{
    // The editors are gathered into a list first, so EndTextBoxEditing does not walk the
    // document's views while it is closing editors. Editors that are hidden or have no window are
    // left out.
    std::vector<CTxtBxCtl*> editors;
    for (CViewPort* view : document.GetViews()) {
        CTxtBxCtl* editor = CTxtBxCtl::GetViewEditor(dynamic_cast<CWnd*>(view));
        if (editor && editor->GetSafeHwnd() && editor->IsWindowVisible())
            editors.push_back(editor);
    }
    return editors;
}

} // namespace

void EndTextBoxEditing(CKrdDoc& document)
{
    for (CTxtBxCtl* editor : ShownEditors(document))
        editor->EndEdit();
}

bool IsTextBoxEditPending(CKrdDoc& document)
{
    for (CTxtBxCtl* editor : ShownEditors(document))
        if (editor->GetItem() && editor->GetItem()->HasEditChanges())
            return true;
    return false;
}

CTextBoxItem::CTextBoxItem(CKrdDoc* document)
    : CDrawItem(document)
{
}

CTextBoxItem::~CTextBoxItem()
{
    // The editor was made with a pointer to this item, so it is closed and deleted while the
    // item's frame still exists.
    if (m_pEditor) {
        m_pEditor->Close();
        delete m_pEditor;
    }
    delete m_pFrame;
    // The box owns its shape, which is in no list of the drawing: a drawing
    // going away (it takes the item out first) is not told of it.
    if (m_pShapeEntity && !GetDrawingDocument())
        m_pShapeEntity->SetDocument(nullptr);
    delete m_pShapeEntity;
}

CDrawItemEntity* CTextBoxItem::GetEditEntity() const
{
    return dynamic_cast<CDrawItemEntity*>(m_pEditEntity);
}

// The order is style, then fill, in both directions, and the fill passes through UINT. Both record
// layouts in Serialize use this header, so a change here affects the oldest boxes too.
void CTextBoxItem::SerializeHeader(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_nBorderStyle << UINT(m_crFill);
        return;
    }
    int style = 0;
    UINT fill = 0;
    ar >> style >> fill;
    m_nBorderStyle = IsBorderStyle(style) ? style : kBorderSolid;
    m_crFill = COLORREF(fill);
}

void CTextBoxItem::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        SerializeHeader(ar);
        ar.WriteObject(m_pShapeEntity);
        ar.WriteObject(m_pFrame);
        return;
    }
    // The item joins the archive's document before anything is read, ahead of the shape and frame
    // that follow in the record.
    JoinDocument(ArchiveDocument(ar));
    const int schema = LoadingSchema();
    if (schema < kOwnRecordSchema) {
        // The oldest boxes kept their text elsewhere: only the header is
        // taken, the text starts empty.
        UINT marker = 0;
        UINT number = 0;
        ar >> marker;
        if (marker != kRecordMarker)
            AfxThrowArchiveException(CArchiveException::genericException);
        ar >> number;
        m_dwItemNumber = number;
        SerializeHeader(ar);
        // The new frame is complete before the old one is deleted, so a failure while it is built
        // leaves the box with its former text.
        auto* frame = new CTFrame(m_pEditor);
        frame->CreateEmptyTree();
        delete m_pFrame;
        m_pFrame = frame;
        return;
    }
    SerializeHeader(ar);
    if (schema >= kShapeSchema) {
        // Any class is accepted by the read, so the check for an entity is made by hand. A wrong
        // object is deleted before the throw, while the member still holds the old shape. A null
        // shape is valid and means a plain rectangle.
        CObject* shape = ar.ReadObject(nullptr);
        if (shape && !shape->IsKindOf(RUNTIME_CLASS(CEntity))) {
            delete shape;
            AfxThrowArchiveException(CArchiveException::badClass);
        }
        delete m_pShapeEntity;
        m_pShapeEntity = static_cast<CEntity*>(shape);
    }
    auto* frame = static_cast<CTFrame*>(ar.ReadObject(RUNTIME_CLASS(CTFrame)));
    // A record may hold a null frame; the box then gets an empty text, so that after loading there
    // is a frame to draw and edit.
    if (!frame) {
        frame = new CTFrame;
        frame->CreateEmptyTree();
    }
    frame->SetOwnerWindow(m_pEditor);
    delete m_pFrame;
    m_pFrame = frame;
    // The editor may outlive the frame it was showing, so formats it cached from the old text are
    // dropped.
    if (m_pEditor)
        m_pEditor->ResetFormatCache();
}

int CTextBoxItem::CreateContents()
{
    delete m_pFrame;
    // The frame is set before the editor is made, or MakeEditorWindow would find none and create
    // its own. The owner window can only be given afterwards, once the editor exists. Without an
    // active view no editor is made here, and BeginEdit makes it later.
    m_pFrame = new CTFrame;
    CKrdDoc* document = GetAppContext().GetActiveDocument();
    if (CViewPort* view = document ? document->GetActiveView() : nullptr) {
        MakeEditorWindow(dynamic_cast<CWnd*>(view));
        // Shown only when the box is opened for editing.
        if (m_pEditor && m_pEditor->GetSafeHwnd())
            m_pEditor->ShowWindow(SW_HIDE);
    }
    m_pFrame->SetOwnerWindow(m_pEditor);
    m_pFrame->CreateEmptyTree();
    if (m_pEditor)
        m_pEditor->ResetFormatCache();
    return 1;
}

void CTextBoxItem::MakeEditorWindow(CWnd* parent)
{
    // Without a parent window nothing is created, so callers must check the editor and its window
    // afterwards instead of relying on this call.
    if (!parent || !parent->GetSafeHwnd())
        return;
    if (!m_pFrame) {
        m_pFrame = new CTFrame;
        m_pFrame->CreateEmptyTree();
    }
    if (!m_pEditor)
        m_pEditor = new CTxtBxCtl(this);
    // There is one editor for each box. It is created once with a provisional size, which
    // PositionEditor replaces, and is moved when editing goes on in another view.
    if (!m_pEditor->GetSafeHwnd())
        m_pEditor->Create(CRect(0, 0, 100, 100), parent);
    else if (m_pEditor->GetParent() != parent)
        m_pEditor->MoveToParent(parent);
}

void CTextBoxItem::BeginEdit(CDrawItemEntity* entity, CViewPort* view)
{
    auto* window = dynamic_cast<CWnd*>(view);
    if (!entity || !window || !window->GetSafeHwnd())
        return;
    if (!m_pFrame) {
        m_pFrame = new CTFrame;
        m_pFrame->CreateEmptyTree();
    }
    // An editing that begins (not one taken up again) notes the box as it
    // is, for the undo step of its end.
    if (m_editStart.empty() || m_pEditEntity != entity) {
        m_editStart = StoredRecord(*this, entity->GetDocument());
        m_nEditStartChanges = m_pFrame->ChangeCount();
        m_nEditStartBorder = m_nBorderStyle;
        m_crEditStartFill = m_crFill;
    }
    m_pFrame->SetLayoutValid(false);
    m_pEditEntity = entity;
    if (CKrdDoc* document = view->GetDocument())
        EnterTextBoxEditMode(*document);
    m_pEditView = view;
    m_nEditState = 2;
    MakeEditorWindow(window);
    if (!m_pEditor || !m_pEditor->GetSafeHwnd())
        return;
    // Another box still being edited in this window is ended before this editor is registered for
    // the view, while the window still refers to the old one.
    CTxtBxCtl* previous = CTxtBxCtl::GetViewEditor(window);
    if (previous && previous != m_pEditor && previous->GetSafeHwnd() && previous->IsWindowVisible())
        previous->EndEdit();
    CTxtBxCtl::SetViewEditor(window, m_pEditor);
    m_pEditor->SetFillColor(m_crFill);
    PositionEditor(entity, view);
    m_pEditor->SetFocus();
    // The format bar is filled last, when the editor has its place and focus, so it shows the
    // formats at this box's selection.
    const CTCharFormat character = m_pEditor->GetSelCharFormat();
    const CTParaFormat paragraph = m_pEditor->GetSelParaFormat();
    GetFrameContext().UpdateTextFormatBar(&character, &paragraph);
}

// Device y grows downwards, so the sign is reversed to count counter-clockwise. A top edge from
// (0, 0) to (10, -10) gives -45 degrees and the angle 450; one going straight down gives 90
// degrees, then -900, and 2700 after adding 3600. Fewer than two points count as not turned.
int CTextBoxItem::FrameAngle(CDrawItemEntity* entity, CViewPort* view)
{
    if (!entity || entity->GetPointCount() < 2)
        return 0;
    const CPoint3D world[2] = { entity->FramePoint(0), entity->FramePoint(1) };
    CPoint3D device[2];
    ViewPortOf(view).WorldToDeviceExact(world, device, 2);
    const double degrees
        = std::atan2(device[1].y - device[0].y, device[1].x - device[0].x) * kRadiansToDegrees;
    int angle = -int(std::floor(10.0 * degrees + 0.5));
    if (angle < 0)
        angle += 3600;
    return angle;
}

CRect CTextBoxItem::FrameRect(CDrawItemEntity* entity, CViewPort* view)
{
    const int angle = FrameAngle(entity, view);
    // An unturned box, or an entity with fewer than four points, uses the item's plain rectangle.
    if ((angle == 0 || angle == 3600) || entity->GetPointCount() < 4)
        return GetItemRect(entity, view);
    // A turned box: its corners turned back about the frame's centre.
    CPoint3D device[4];
    std::vector<CPoint3D> world(4);
    for (int i = 0; i < 4; ++i)
        world[std::size_t(i)] = entity->FramePoint(i);
    ViewPortOf(view).WorldToDeviceExact(world.data(), device, 4);
    const double cx = (device[0].x + device[2].x) / 2.0;
    const double cy = (device[0].y + device[2].y) / 2.0;
    // Device y grows downwards: a counter-clockwise turn on the screen is a
    // negative angle here, and turning back is the positive one.
    const double radians = -angle / 10.0 / kRadiansToDegrees;
    const double c = std::cos(radians), s = std::sin(radians);
    auto turn = [&](const CPoint3D& p) {
        const double x = p.x - cx, y = p.y - cy;
        return CPoint3D(cx + x * c - y * s, cy + x * s + y * c, 0.0);
    };
    const CPoint3D first = turn(device[0]);
    const CPoint3D third = turn(device[2]);
    const int left = int(std::lround(first.x));
    const int top = int(std::lround(first.y));
    return CRect(left, top, left + int(std::lround(third.x - first.x)),
        top + int(std::lround(third.y - first.y)));
}

void CTextBoxItem::PositionEditor(CDrawItemEntity* entity, CViewPort* view)
{
    if (!m_pEditor || !m_pEditor->GetSafeHwnd() || !entity || !view)
        return;
    // The frame rectangle includes the scroll position, but a child window is placed in client
    // units: a left edge of 350 with a scroll of 300 puts the window at 50.
    CRect rect = FrameRect(entity, view);
    const CPoint scroll = view->GetScrollPosition();
    rect.OffsetRect(-scroll.x, -scroll.y);
    m_pEditor->MoveWindow(&rect, TRUE);
    m_pEditor->ShowWindow(SW_SHOW);
    m_pEditor->Invalidate(TRUE);
    m_pEditor->UpdateWindow();
}

void CTextBoxItem::DrawFrame(CDrawItemEntity* entity, CDC* dc, CViewPort* view)
{
    if (!dc || !entity || entity->GetPointCount() < 4)
        return;
    std::vector<CPoint3D> world(4);
    for (int i = 0; i < 4; ++i)
        world[std::size_t(i)] = entity->FramePoint(i);
    POINT device[4] {};
    ViewPortOf(view).WorldToDevicePoints(world.data(), device, 4);
    CPen dotted(PS_DOT, 0, RGB(0, 0, 0));
    CPen* oldPen = nullptr;
    // The styles are tested as bits, with dotted before solid. kBorderNone (1024) has neither bit,
    // so it ends at the null pen and only the fill is drawn.
    if (m_nBorderStyle & kBorderDotted)
        oldPen = dc->SelectObject(&dotted);
    else
        oldPen = static_cast<CPen*>(dc->SelectObject(
            GetStockObject((m_nBorderStyle & kBorderSolid) ? BLACK_PEN : NULL_PEN)));
    CBrush fill;
    CBrush* oldBrush = nullptr;
    if (m_crFill == kNoFill) {
        oldBrush = static_cast<CBrush*>(dc->SelectObject(GetStockObject(NULL_BRUSH)));
    } else {
        fill.CreateSolidBrush(m_crFill);
        oldBrush = dc->SelectObject(&fill);
    }
    dc->Polygon(device, 4);
    // The old pen and brush go back before the local ones are destroyed, as a GDI object must not
    // be deleted while it is selected into a device context.
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}

template <class F> void CTextBoxItem::WalkInFront(CDrawItemEntity* entity, CViewPort* view, F take)
{
    CKrdDoc* document = entity->GetDocument();
    if (!document || !document->GetRootGroup())
        return;
    // The walk gives entities in drawing order, so those met after the box lie in front of it. If
    // the box itself is not met, nothing is taken. The loop is left only by its condition or by
    // break, so every walk begun is also ended; a return inside it would skip that.
    document->BeginEntityWalk(document->GetRootGroup(), FALSE, 0, view, FALSE);
    bool behind = true;
    while (CEntity* other = document->NextWalkEntity()) {
        if (other == entity) {
            behind = false;
            continue;
        }
        if (behind || !other->IsClosed())
            continue;
        if (!take(other))
            break;
    }
    document->EndEntityWalk(view);
}

void CTextBoxItem::BuildWrapRegion(CDrawItemEntity* entity, CViewPort* view)
{
    // The region is always created anew and empty, so without an entity, or with nothing in front,
    // there is still a region to combine and copy.
    m_wrapRgn.DeleteObject();
    m_wrapRgn.CreateRectRgn(0, 0, 0, 0);
    if (!entity)
        return;
    const int angle = FrameAngle(entity, view);
    // A turned box sees the shapes in front turned back with it, about its
    // first corner.
    const double radians = angle / 10.0 / kRadiansToDegrees;
    CPoint3D corner = entity->FramePoint(0);
    corner.z = 0.0;
    WalkInFront(entity, view, [&](CEntity* other) {
        if (IsTurned(angle)) {
            // The entity itself is turned, measured and turned back. Its cached region is dropped
            // before the turn, so the old outline is not used, and again afterwards, so the turned
            // outline does not stay behind for normal drawing.
            other->InvalidateRegionCache();
            other->TransformPoints(RotationZAboutPoint(corner, -radians), 0, 0);
            if (CRgn* region = other->BuildScreenRegion(nullptr, view))
                m_wrapRgn.CombineRgn(&m_wrapRgn, region, RGN_OR);
            other->TransformPoints(RotationZAboutPoint(corner, radians), 0, 0);
            other->InvalidateRegionCache();
        } else if (CRgn* region = other->MakeRegionCurrent(view)) {
            m_wrapRgn.CombineRgn(&m_wrapRgn, region, RGN_OR);
        }
        return true;
    });
    m_bWrapValid = 1;
}

bool CTextBoxItem::IsWrapRegionValid(CDrawItemEntity* entity, CViewPort* view)
{
    // A region that was never built, or was found too small earlier, stays invalid until
    // BuildWrapRegion sets the flag again.
    if (!m_wrapRgn.GetSafeHandle() || !m_bWrapValid)
        return false;
    int inFront = 0;
    WalkInFront(entity, view, [&](CEntity* other) {
        CRgn* region = other->MakeRegionCurrent(view);
        if (!region)
            return true;
        CRgn outside;
        outside.CreateRectRgn(0, 0, 0, 0);
        // Subtracting the cached region leaves something exactly when the entity reaches beyond
        // it; one such entity is enough, and the walk stops. A failed combine does not return
        // NULLREGION either, so it also leads to a rebuild.
        if (outside.CombineRgn(region, &m_wrapRgn, RGN_DIFF) != NULLREGION) {
            m_bWrapValid = 0; // it reaches out of the cached region
            return false;
        }
        ++inFront;
        return true;
    });
    // With nothing left in front, the old region would still push the text aside, so it is emptied
    // here without a rebuild.
    if (m_bWrapValid && inFront == 0) {
        m_wrapRgn.SetRectRgn(0, 0, 0, 0);
        return true;
    }
    return m_bWrapValid != 0;
}

CTRectList CTextBoxItem::TextObstacles(
    CDrawItemEntity* entity, CDC* dc, CViewPort* view, const CRect& rect, int angle, bool& relayout)
{
    CTRectList obstacles;
    // Entity regions are in client units; the frame rectangle counts the
    // scroll position in.
    const CPoint scroll = view ? view->GetScrollPosition() : CPoint(0, 0);
    CRgn frame;
    frame.CreateRectRgnIndirect(&rect);
    if (m_pShapeEntity) {
        CRgn* region = m_pShapeEntity->MakeRegionCurrent(view);
        // A shape without a region gives no obstacles, and the text then fills the whole frame
        // rectangle.
        if (!region)
            return obstacles;
        CRect box;
        region->GetRgnBox(&box);
        // The shape moved so that its box's corner lies on the frame's.
        CRgn shape;
        shape.CreateRectRgn(0, 0, 0, 0);
        shape.CopyRgn(region);
        // With the shape's box starting at (40, 60) and the frame at (100, 80), the copy moves by
        // (60, 20). Only the copy is shifted; the shape's own region keeps its place.
        shape.OffsetRgn(rect.left - box.left, rect.top - box.top);
        if (dc && (m_nBorderStyle != 0 || m_crFill != kNoFill)) {
            CRgn inside;
            inside.CreateRectRgn(0, 0, 0, 0);
            inside.CombineRgn(&frame, &shape, RGN_AND);
            CRgn onScreen;
            onScreen.CreateRectRgn(0, 0, 0, 0);
            onScreen.CopyRgn(&inside);
            onScreen.OffsetRgn(-scroll.x, -scroll.y);
            if (m_crFill != kNoFill) {
                CBrush fill;
                fill.CreateSolidBrush(m_crFill);
                dc->FillRgn(&onScreen, &fill);
            }
            if (m_nBorderStyle != kBorderNone) {
                CBrush border;
                border.CreateSolidBrush(GetSysColor(COLOR_WINDOWFRAME));
                dc->FrameRgn(&onScreen, &border, 1, 1);
            }
        }
        CRgn outside;
        outside.CreateRectRgn(0, 0, 0, 0);
        // What the frame has outside the shape becomes the obstacle, which keeps the text inside
        // the outline.
        outside.CombineRgn(&frame, &shape, RGN_DIFF);
        return CTRectList(outside);
    }
    if (!entity->GetTextWrap())
        return obstacles;
    // For a turned box the region holds outlines turned back with it, which cannot be compared
    // with the entities' regions on the screen, so it is built again at each draw. A new region
    // makes the old line breaks useless, hence the layout is dropped as well.
    if (IsTurned(angle) || !IsWrapRegionValid(entity, view)) {
        m_pFrame->SetLayoutValid(false);
        BuildWrapRegion(entity, view);
        relayout = true;
    }
    CRgn wrap;
    wrap.CreateRectRgn(0, 0, 0, 0);
    wrap.CopyRgn(&m_wrapRgn);
    wrap.OffsetRgn(scroll.x, scroll.y);
    CRgn inside;
    inside.CreateRectRgn(0, 0, 0, 0);
    // When the wrap region does not touch the frame the list stays empty, and Draw then passes no
    // obstacles at all.
    if (inside.CombineRgn(&frame, &wrap, RGN_AND) != NULLREGION)
        obstacles = CTRectList(inside);
    return obstacles;
}

int CTextBoxItem::Draw(CDrawItemEntity* entity, CDC* dc, CViewPort* view)
{
    if (!entity || !dc)
        return 0;
    CKrdDoc* document = GetDrawingDocument();
    // Callers may leave the view out; the drawing's active view then supplies the zoom, angle and
    // scroll position.
    if (!view && document)
        view = document->GetActiveView();
    const int angle = FrameAngle(entity, view);
    CRect rect = FrameRect(entity, view);
    const int zoom = ZoomPercent(view);
    // A box with a shape gets its background and border from TextObstacles, along the outline
    // instead of the rectangle.
    if (!m_pShapeEntity)
        DrawFrame(entity, dc, view);
    if (!m_pFrame)
        return 1;
    // The editor shows the text over the box in its own view; every other
    // view, and the printer, draw it.
    const bool editorShown = m_pFrame->IsEditorVisible();
    if (editorShown && view == m_pEditView && !dc->IsPrinting())
        return 1;
    bool relayout = false;
    CTRectList obstacles = TextObstacles(entity, dc, view, rect, angle, relayout);
    const int saved = dc->SaveDC();
    // The rectangle and the obstacles are converted with the same device context, so they stay
    // aligned with each other. Whatever the text frame changes in the context is undone by
    // RestoreDC.
    dc->LPtoDP(&rect);
    obstacles.LPtoDP(*dc);
    // The frame counts its layouts, so comparing the count before and after drawing tells whether
    // this draw broke the lines again.
    const int layouts = m_pFrame->LayoutCount();
    m_pFrame->SetInnerMargin(kTextMargin);
    m_pFrame->Draw(*dc, rect, zoom, obstacles.IsEmpty() ? nullptr : &obstacles, angle);
    relayout = relayout || m_pFrame->LayoutCount() != layouts;
    dc->RestoreDC(saved);
    if (editorShown && m_pEditor && m_pFrame->LayoutCount() != layouts) {
        // Laid out for this view: the editor lays the text out for its own
        // again at its next paint, and puts its caret back there.
        m_pFrame->SetLayoutValid(false);
        m_pEditor->Invalidate(FALSE);
    }

    // A new layout is shown by one more redraw of the entity.
    if (relayout && !m_bRedrawPosted) {
        // The flag keeps the follow-up from repeating itself. A turned box with wrapping asks for
        // a new layout at every draw: the first draw posts the message and sets the flag, and the
        // draw it causes finds the flag set, clears it and posts nothing.
        m_bRedrawPosted = 1;
        if (auto* window = dynamic_cast<CWnd*>(view); window && window->GetSafeHwnd())
            window->PostMessage(InvalidateEntityMessage(), 1, reinterpret_cast<LPARAM>(entity));
    } else {
        m_bRedrawPosted = 0;
    }
    return 1;
}

bool CTextBoxItem::FitToShape(CDrawItemEntity* entity, CEntity* shape, CViewPort* view)
{
    if (!entity)
        return false;
    auto* outline = dynamic_cast<CDrawEntity*>(shape);
    // Every refusal comes before the first change. A null shape passes and removes the present
    // one.
    if (shape && (shape == entity || !outline || !shape->IsClosed()))
        return false;
    // The view is invalidated before and after the change, because the frame may take another size
    // and both the old and the new area need painting.
    entity->InvalidateInViews(nullptr, 1);
    CDrawEntity* copy = nullptr;
    if (outline) {
        // The box's own copy, kept with it and never drawn.
        copy = new CDrawEntity(entity->GetDocument());
        outline->CopyTo(copy, 1);
        copy->SetErased(TRUE);
    }
    // The copy is complete by now, so fitting the box to the shape it already holds works too.
    delete m_pShapeEntity;
    m_pShapeEntity = copy;
    entity->FitFrameToShape(copy, view);
    entity->UpdateExtents();
    if (m_pFrame)
        m_pFrame->SetLayoutValid(false);
    entity->InvalidateInViews(nullptr, 1);
    return true;
}

void CTextBoxItem::OnContentsChanged(CDrawItemEntity* entity, int update)
{
    if (entity)
        entity->InvalidateInViews(nullptr, update);
}

// A quick test without storing the box. It can answer true for text that was changed and then
// changed back; RecordEditStep compares the full records.
bool CTextBoxItem::HasEditChanges() const
{
    return !m_editStart.empty()
        && ((m_pFrame && m_pFrame->ChangeCount() != m_nEditStartChanges)
            || m_nBorderStyle != m_nEditStartBorder || m_crFill != m_crEditStartFill);
}

void CTextBoxItem::RecordEditStep()
{
    // The record is taken out at once, so the editing counts as over whichever return follows, and
    // a second call finds it empty and does nothing.
    std::vector<BYTE> before = std::move(m_editStart);
    m_editStart.clear();
    CDrawItemEntity* entity = GetEditEntity();
    CKrdDoc* document = entity ? entity->GetDocument() : nullptr;
    // No step is made for an entity that was erased or is no longer in the document under its
    // number.
    if (before.empty() || !document || entity->IsErased() || !document->GetEntity(entity->GetID()))
        return;
    // What the Text Box command puts into the box it makes is part of the
    // command's own step.
    if (document->GetCurrentCommand() == kTextBoxCommand || StoredRecord(*this, document) == before)
        return;
    // A member of a group opened for member editing is saved with the
    // whole group (CKrdDoc::SaveEntityForUndo).
    CEntity* saved = entity;
    if (CGroup* owner = entity->GetOwnerGroup();
        owner && owner->GetID() >= 1 && !owner->GetOwnsMembers())
        saved = owner;
    // The next free number is noted before saving, so that a fresh copy can be told from an older
    // one: with 57 as the next number, copy 57 is accepted, while 40 is left from an earlier save
    // and ends the call without a step.
    const int next = document->GetNextEntityID();
    document->SaveEntityForUndo(entity->GetID());
    const int copyID = saved->GetUndoCopyID();
    if (copyID < next || !document->GetEntity(copyID))
        return;
    // The copy keeps the box as it was, in an item of its own.
    auto* copy = dynamic_cast<CDrawItemEntity*>(document->GetEntity(copyID));
    // The copy still shares this item, which already holds the edited text. It gets its own item
    // read from the earlier record; if that cannot be read, it keeps the shared one.
    if (copy && copy->GetItem() == this) {
        if (CDrawItem* old = ReadStoredRecord(before, document))
            copy->SetItem(old);
    }
    // The step pairs the saved copy with the live entity, or with the group when the box is a
    // member, under the editing command's number.
    document->RecordUndoStep({ copyID, saved->GetID() }, kTextBoxEditCommand);
    document->SetModifiedFlag(TRUE);
}

void CTextBoxItem::InvalidateLayout()
{
    if (m_pFrame)
        m_pFrame->SetLayoutValid(false);
}
