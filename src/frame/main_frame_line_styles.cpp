// The Line Type and Line Width menus of the frame: where they pop up, the
// current choice checked in them, and their items, which restyle the
// selected entities (one undo step) or, with nothing selected, set the line
// style that new entities take.
#include "frame/main_frame.h"

#include "context/app_context.h"
#include "context/attribute_popup.h"
#include "context/view_port.h"
#include "document/direct_change_step.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/grid_entity.h"
#include "entities/group.h"
#include "entities/line_style.h"
#include "entities/text_entity.h"
#include "geometry/type_codes.h"
#include "items/draw_item_entity.h"
#include "platform/menu.h"
#include "platform/sys_colors.h"
#include "ui/dialogs/styles/more_line_sheet.h"
#include "view/krd_view.h"

#include <QImage>
#include <QMenu>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr UINT kLineTypeMenu = 4434;
constexpr UINT kOpenLineTypeMenu = 4448;
constexpr UINT kLineWidthMenu = 4433;
constexpr UINT kOpenLineWidthMenu = 4449;
constexpr UINT kNoLine = 11093;
constexpr UINT kSolidLine = 5208;
constexpr UINT kFirstSmartLine = 11094;
constexpr UINT kLastSmartLine = 11102;
constexpr UINT kFirstDashLine = 11103;
constexpr UINT kLastDashLine = 11110;
constexpr UINT kHairLine = 11111;
constexpr UINT kLastWidth = 11115;
constexpr UINT kLineStyleCommand = 10092;
constexpr UINT kLineWidthCommand = 11078;
constexpr UINT kDocLineStyle = 10406;
constexpr UINT kDocLineWidth = 10189;
constexpr int kLineStyleButton = 9; // the Command bar's buttons they pop up by
constexpr int kLineWidthButton = 8;
constexpr int kNoOutline = 99;
// The widths of 11112 to 11115, in drawing units.
constexpr float kMenuWidths[4] = { 0.01f, 0.03f, 0.05f, 0.1f };

// Type codes of the entities that are lines when they are not closed.
bool IsOpenLine(CEntity& entity)
{
    switch (entity.GetTypeCode()) {
    case 1:
    case 2:
    case 4:
    case 7:
    case 8:
    case 11:
    case 12:
    case 91:
        return !entity.IsClosed();
    default:
        return false;
    }
}

// The menus' positions of a line type and of a width (Line Width's "More"
// position, 7, for a width no item has).
int LineTypePosition(int type)
{
    if (type == kNoOutline)
        return 0;
    if (type == 0)
        return 1;
    return type > 0 ? 2 : 3;
}

int LineWidthPosition(int type, float width)
{
    if (type == kNoOutline)
        return 0;
    if (width < 0.01f)
        return 1;
    for (int k = 0; k < 4; ++k)
        if (std::fabs(double(width) - double(kMenuWidths[k])) < 1e-6)
            return 2 + k;
    return 7;
}

// The current style: the first selected entity's, else the application's;
// the width in menu units (a smart line's as stored).
struct CurrentStyle {
    int type;
    float width;
    bool openLine;
};

CurrentStyle CurrentLineStyle(CKrdDoc* document)
{
    const CAppContext& app = GetAppContext();
    const double unit
        = document && document->GetDrawingUnit() > 0 ? document->GetDrawingUnit() : 1.0;
    CurrentStyle style { app.GetLineType(), float(app.GetLineThickness() / unit), false };
    if (CEntity* first = document ? document->GetFirstSelectedEntity() : nullptr) {
        style.type = first->GetLineType();
        style.width = style.type > 0 && style.type != kNoOutline
            ? first->GetLineThickness()
            : float(first->GetLineThickness() / unit);
        style.openLine = IsOpenLine(*first);
    }
    return style;
}

// The selected entities a line style goes to, found before any changes: a
// selected group's members carry the selection themselves.
std::vector<CEntity*> SelectedEntities(CKrdDoc& document)
{
    std::vector<CEntity*> found;
    document.BeginEntityWalk(document.GetRootGroup(), FALSE, 0, nullptr, FALSE);
    while (CEntity* entity = document.NextWalkEntity())
        if (!entity->IsErased() && (entity->GetMark() & 1)
            && !entity->IsKindOf(RUNTIME_CLASS(CGroup)))
            found.push_back(entity);
    document.EndEntityWalk(nullptr);
    return found;
}

// The line style given to one entity as an undo-able change: it may be
// replaced by a new entity (a plain line made a smart line and back).
void RestyleEntity(DirectChangeStep& step, CKrdDoc& document, CEntity* entity, int type,
    const LineStyleRecord* record, int keepWidth)
{
    const int copy = step.KeepCopy(entity);
    const int firstNew = document.GetNextEntityID();
    entity->SetLineStyle(static_cast<signed char>(type), record, keepWidth, 0, 0);
    step.Settle(entity, copy, firstNew);
}

// Line styles go to neither pictures, 3-D objects, Text Art, cookie-cut
// groups nor entities of type 44.
bool LineStyleApplies(CEntity& entity)
{
    return entity.GetTypeCode() != 44 && !dynamic_cast<CDrawItemEntity*>(&entity)
        && !entity.IsKindOf(RUNTIME_CLASS(C3DGridEntity))
        && !entity.IsKindOf(RUNTIME_CLASS(CTextEntity)) && !entity.IsCookieCut();
}

} // namespace

CPoint CMainFrame::AttributePopupPoint(UINT command)
{
    CRect rect;
    if (m_propertyBar.GetSafeHwnd() && m_propertyBar.IsWindowVisible()) {
        const int index = m_propertyBar.CommandToIndex(command);
        if (index >= 0 && m_propertyBar.GetItemRect(index, &rect)) {
            m_propertyBar.ClientToScreen(&rect);
            return CPoint(rect.right + 4, rect.bottom + 4);
        }
    }
    // No such button shows: at the drawing cursor, else by the frame's
    // top left corner.
    if (auto* view = dynamic_cast<CKrdView*>(GetCurrentView())) {
        const CPoint3D at = view->GetCurrentPoint();
        POINT logical {};
        view->WorldToDevicePoints(&at, &logical, 1);
        const CPoint scroll = view->GetScrollPosition();
        CPoint client(logical.x - scroll.x, logical.y - scroll.y);
        view->ClientToScreen(&client);
        return client;
    }
    CRect frame;
    GetWindowRect(&frame);
    return CPoint(frame.left + 100, frame.top + 150);
}

void CMainFrame::PopupLineMenu(bool width, CPoint at)
{
    const CurrentStyle style = CurrentLineStyle(GetCurrentDocument());
    const UINT id = width ? (style.openLine ? kOpenLineWidthMenu : kLineWidthMenu)
                          : (style.openLine ? kOpenLineTypeMenu : kLineTypeMenu);
    m_lineMenu.DestroyMenu();
    if (!m_lineMenu.LoadMenu(id))
        return;
    CMenu* popup = m_lineMenu.GetSubMenu(0);
    if (!popup)
        return;
    if (!width)
        ShowLineTypePictures(*popup);
    const int count = int(popup->GetMenuItemCount());
    for (int pos = 0; pos < count; ++pos)
        popup->CheckMenuItem(UINT(pos), MF_BYPOSITION | MF_UNCHECKED);
    int current = width ? LineWidthPosition(style.type, style.width) : LineTypePosition(style.type);
    // Without "No Line" every item stands one place higher.
    if (style.openLine)
        --current;
    if (current >= 0)
        popup->CheckMenuItem(UINT(current), MF_BYPOSITION | MF_CHECKED);
    popup->TrackPopupMenu(TPM_LEFTBUTTON, at.x, at.y, this);
}

// --- The pictures of the Line Type menu's items -----------------------------------

namespace {

// The picture of a smart or dash item (null for another item).
QImage LineTypePicture(UINT id)
{
    int picture = -1;
    if (id >= kFirstSmartLine && id <= kLastSmartLine)
        picture = GetLineStyleBitmapId(int(id - kFirstSmartLine), 0);
    else if (id >= kFirstDashLine && id <= kLastDashLine)
        picture = GetLineStyleBitmapId(int(id - kFirstDashLine), 1);
    return picture < 0 ? QImage() : QImage(QStringLiteral(":/tessaly/bitmaps/%1.png").arg(picture));
}

// The item's picture stands 6 pixels in from its sides, 4 from its top and
// bottom.
constexpr int kPictureWidth = 96;
constexpr int kPictureHeight = 18;
constexpr int kPictureInsetX = 6;
constexpr int kPictureInsetY = 4;

} // namespace

void CMainFrame::ShowLineTypePictures(CMenu& popup)
{
    // The items of the Smart Line and Dash Line pop-ups show their styles'
    // pictures; their names stay the items' names (what a screen reader
    // says).
    const int count = int(popup.GetMenuItemCount());
    for (int pos = 0; pos < count; ++pos) {
        CMenu* styles = popup.GetSubMenu(pos);
        if (!styles)
            continue;
        const int items = int(styles->GetMenuItemCount());
        for (int k = 0; k < items; ++k) {
            const UINT id = styles->GetMenuItemID(k);
            if (LineTypePicture(id).isNull())
                continue;
            CString name;
            styles->GetMenuString(UINT(k), name, MF_BYPOSITION);
            styles->ModifyMenu(UINT(k), MF_BYPOSITION | MF_OWNERDRAW, id,
                reinterpret_cast<const char*>(std::uintptr_t(id)));
            if (QMenu* menu = styles->GetQMenu(); menu && k < menu->actions().size())
                menu->actions()[k]->setText(QString::fromUtf8(name.GetString()));
        }
    }
}

void CMainFrame::OnMeasureItem(int id, MEASUREITEMSTRUCT* mis)
{
    if (!mis || mis->CtlType != ODT_MENU || LineTypePicture(mis->itemID).isNull()) {
        CMDIFrameWnd::OnMeasureItem(id, mis);
        return;
    }
    mis->itemWidth = kPictureWidth + 2 * kPictureInsetX;
    mis->itemHeight = kPictureHeight + 2 * kPictureInsetY;
}

void CMainFrame::OnDrawItem(int id, DRAWITEMSTRUCT* dis)
{
    const QImage picture
        = dis && dis->CtlType == ODT_MENU && dis->pDC ? LineTypePicture(dis->itemID) : QImage();
    if (picture.isNull()) {
        CMDIFrameWnd::OnDrawItem(id, dis);
        return;
    }
    CDC* dc = dis->pDC;
    const CRect item(dis->rcItem);
    dc->FillSolidRect(&item, GetSysColor(COLOR_BTNFACE));
    CRect inside = item;
    inside.DeflateRect(kPictureInsetX, kPictureInsetY);
    CBitmap bitmap;
    CDC memory;
    if (bitmap.CreateFromImage(picture) && memory.CreateCompatibleDC(dc)) {
        CBitmap* old = memory.SelectObject(&bitmap);
        dc->BitBlt(inside.left, inside.top, std::min(picture.width(), inside.Width()),
            std::min(picture.height(), inside.Height()), &memory, 0, 0, SRCCOPY);
        memory.SelectObject(old);
    }
    // The current style stands out, the item pointed at sinks in.
    const int type = CurrentLineStyle(GetCurrentDocument()).type;
    const UINT command = dis->itemID;
    const bool current
        = (command >= kFirstSmartLine && command <= kLastSmartLine && int(command - 11093) == type)
        || (command >= kFirstDashLine && command <= kLastDashLine && int(11102 - command) == type);
    if (current)
        dc->Draw3dRect(&item, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    else if (dis->itemState & ODS_SELECTED)
        dc->Draw3dRect(&item, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
}

void CMainFrame::PopupLineMenuAtCommandBar(bool width)
{
    CRect rect;
    CPoint at;
    if (m_commandBar.GetSafeHwnd() && m_commandBar.IsWindowVisible()
        && m_commandBar.GetItemRect(width ? kLineWidthButton : kLineStyleButton, &rect)) {
        m_commandBar.ClientToScreen(&rect);
        at = CPoint(rect.right + 8, rect.top + 4);
    } else {
        at = AttributePopupPoint(width ? kLineWidthCommand : kLineStyleCommand);
    }
    PopupLineMenu(width, at);
}

void CMainFrame::OnLineStyle()
{
    PopupLineMenuAtCommandBar(false);
}

void CMainFrame::OnLineWidth()
{
    PopupLineMenuAtCommandBar(true);
}

void CMainFrame::OnUpdateLineStyle(CCmdUI* ui)
{
    CKrdDoc* document = GetCurrentDocument();
    if (!document)
        return;
    CEntity* first = document->GetFirstSelectedEntity();
    if (!first) {
        ui->Enable(TRUE);
        return;
    }
    ui->Enable(LineStyleApplies(*first));
}

BOOL CMainFrame::OnLineStyleItem(UINT id)
{
    CKrdDoc* document = GetCurrentDocument();
    if (document && document->HasSelection())
        RestyleSelection(*document, id);
    else
        SetCurrentLineStyle(id, document ? document->GetDrawingUnit() : 1.0);
    return TRUE;
}

void CMainFrame::OnUpdateLineStyleItem(CCmdUI* ui)
{
    // More Line... (11092) is the drawing's: offered where its sheet is built.
    ui->Enable(TRUE);
}

void CMainFrame::SetCurrentLineStyle(UINT id, double unit)
{
    CAppContext& app = GetAppContext();
    if (unit <= 0)
        unit = 1.0;
    if (id == kNoLine) {
        app.SetLineType(kNoOutline);
    } else if (id == kSolidLine) {
        app.SetLineType(0);
    } else if (id >= kFirstSmartLine && id <= kLastSmartLine) {
        const int type = int(id - (kFirstSmartLine - 1));
        const LineStyleRecord record = app.GetCustomLineStyle(type);
        app.SetLineType(static_cast<signed char>(type));
        app.SetInlineColor(record.foregroundColor);
        app.SetOutlineColor(record.backgroundColor);
        app.SetLineThickness(float(record.lineThickness));
    } else if (id >= kFirstDashLine && id <= kLastDashLine) {
        app.SetLineType(static_cast<signed char>(int(kLastSmartLine) - int(id)));
    } else if (id == kHairLine) {
        app.SetLineType(0);
        app.SetLineThickness(0.0f);
    } else if (id > kHairLine && id <= kLastWidth) {
        const int type = app.GetLineType();
        if (type == kNoOutline || type > 0)
            app.SetLineType(0);
        app.SetLineThickness(float(unit * double(kMenuWidths[id - kHairLine - 1])));
    }
}

void CMainFrame::RestyleSelection(CKrdDoc& document, UINT id)
{
    CAppContext& app = GetAppContext();
    const double unit = document.GetDrawingUnit() > 0 ? document.GetDrawingUnit() : 1.0;
    const std::vector<CEntity*> selected = SelectedEntities(document);
    DirectChangeStep step(document, WORD(id));
    for (CEntity* entity : selected) {
        // The entity may be gone (replaced) by an earlier one's change.
        if (entity->IsErased())
            continue;
        const bool drawn = entity->IsKindOf(RUNTIME_CLASS(CDrawEntity));
        if (id == kNoLine) {
            if (entity->GetLineType() != kNoOutline)
                RestyleEntity(step, document, entity, kNoOutline, nullptr, 0);
        } else if (id == kSolidLine || id == kHairLine) {
            const LineStyleRecord record = app.GetCustomLineStyle(0);
            const int copy = step.KeepCopy(entity);
            const int firstNew = document.GetNextEntityID();
            entity->SetLineThickness(0.0f);
            entity->SetLineStyle(0, &record, 1, 0, 0);
            step.Settle(entity, copy, firstNew);
        } else if (!drawn) {
            continue;
        } else if (id >= kFirstSmartLine && id <= kLastSmartLine) {
            const int type = int(id - (kFirstSmartLine - 1));
            const LineStyleRecord record = app.GetCustomLineStyle(type);
            RestyleEntity(step, document, entity, type, &record, 0);
        } else if (id >= kFirstDashLine && id <= kLastDashLine) {
            const int type = int(kLastSmartLine) - int(id);
            const LineStyleRecord record = app.GetCustomLineStyle(type);
            RestyleEntity(step, document, entity, type, &record, 1);
        } else if (id > kHairLine && id <= kLastWidth) {
            step.Changing(entity);
            entity->InvalidateInViews(nullptr, 0);
            if (entity->GetLineType() == kNoOutline)
                entity->SetLineType(0);
            const float width = kMenuWidths[id - kHairLine - 1];
            entity->SetLineThickness(
                entity->GetLineType() <= 0 ? float(unit * double(width)) : width);
            entity->RecalcExtents(1, 0);
            entity->InvalidateInViews(nullptr, 1);
        }
    }
}

LRESULT CMainFrame::OnAttributePopup(WPARAM command, LPARAM)
{
    if (command == kDocLineStyle || command == kDocLineWidth)
        PopupLineMenu(command == kDocLineWidth, AttributePopupPoint(UINT(command)));
    return 0;
}

namespace {

// The widths of a width list's rows 1 to 5, in drawing units.
constexpr float kListWidths[5] = { 0.0f, 0.01f, 0.03f, 0.05f, 0.1f };

// Text Art and text on an arc keep their own line style.
bool IsText(const CEntity& entity)
{
    return entity.GetTypeCode() == kTextArtType || entity.GetTypeCode() == kTextArcType;
}

} // namespace

LRESULT CMainFrame::OnLineListPick(UINT message, WPARAM row)
{
    CAppContext& app = GetAppContext();
    CKrdDoc* document = GetCurrentDocument();
    const double unit
        = document && document->GetDrawingUnit() > 0 ? document->GetDrawingUnit() : 1.0;
    switch (message) {
    case kStyleListPickMessage:
        // Row 5 opens the More Line sheet, which is not built.
        if (row == 0)
            SetCurrentLineStyle(kNoLine, unit);
        else if (row == 1)
            SetCurrentLineStyle(kSolidLine, unit);
        else if (row == 2)
            SetCurrentLineStyle(kFirstSmartLine, unit);
        else if (row == 3)
            app.SetLineType(3);
        break;
    case kWidthListPickMessage:
        if (row == 0)
            app.SetLineType(kNoOutline);
        else if (row >= 1 && row <= 5)
            app.SetLineThickness(float(unit * double(kListWidths[row - 1])));
        break;
    case kStyleListSelectionMessage:
        if (document)
            StyleListRowOnSelection(*document, int(row));
        break;
    case kWidthListSelectionMessage:
        if (document)
            WidthListRowOnSelection(*document, int(row));
        break;
    default:
        break;
    }
    return 0;
}

void CMainFrame::StyleListRowOnSelection(CKrdDoc& document, int row)
{
    struct RowStyle {
        int type;
        int keepWidth;
    };
    // Rows 0 to 3; row 5 opens the More Line sheet, which is not built.
    constexpr RowStyle kRows[4] = { { kNoOutline, 0 }, { 0, 1 }, { 1, 0 }, { 3, 1 } };
    if (row < 0 || row > 3)
        return;
    const RowStyle style = kRows[row];
    const LineStyleRecord record = GetAppContext().GetCustomLineStyle(style.type);
    const std::vector<CEntity*> selected = SelectedEntities(document);
    DirectChangeStep step(document, WORD(kStyleListSelectionMessage - WM_USER));
    // Every selected line: an entity that takes no line style is passed
    // over, not the end of the walk.
    for (CEntity* entity : selected) {
        if (entity->IsErased() || !entity->IsKindOf(RUNTIME_CLASS(CDrawEntity)) || IsText(*entity))
            continue;
        RestyleEntity(step, document, entity, style.type,
            style.type == kNoOutline ? nullptr : &record, style.keepWidth);
    }
}

void CMainFrame::WidthListRowOnSelection(CKrdDoc& document, int row)
{
    if (row < 0 || row > 5)
        return;
    const double unit = document.GetDrawingUnit() > 0 ? document.GetDrawingUnit() : 1.0;
    const std::vector<CEntity*> selected = SelectedEntities(document);
    std::vector<CEntity*> madePlain;
    {
        DirectChangeStep step(document, WORD(kWidthListSelectionMessage - WM_USER));
        for (CEntity* entity : selected) {
            auto* drawn = dynamic_cast<CDrawEntity*>(entity);
            if (!drawn || entity->IsErased() || IsText(*entity))
                continue;
            if (row == 0) {
                step.Changing(entity);
                entity->InvalidateInViews(nullptr, 0);
                entity->SetLineType(kNoOutline);
                entity->SetLineThickness(0.0f);
                entity->InvalidateInViews(nullptr, 1);
                continue;
            }
            const float width = float(unit * double(kListWidths[row - 1]));
            if (!IsSmartLineType(entity->GetLineType())) {
                step.Changing(entity);
                entity->InvalidateInViews(nullptr, 0);
                entity->SetLineThickness(width);
                entity->RecalcExtents(1, 0);
                entity->InvalidateInViews(nullptr, 1);
                continue;
            }
            // A smart line takes the width as a plain line of the same kind
            // and points, keeping its colour and its fill.
            const COLORREF colour = entity->GetColor();
            const BYTE fillKind = entity->GetFillKind();
            const COLORREF fill[2] = { drawn->GetFillColor(0), drawn->GetFillColor(1) };
            const LineStyleRecord record = GetAppContext().GetCustomLineStyle(0);
            const int copy = step.KeepCopy(entity);
            const int firstNew = document.GetNextEntityID();
            entity->SetLineStyle(0, &record, 1, 0, 0);
            step.Settle(entity, copy, firstNew);
            for (int id = firstNew; id < document.GetNextEntityID(); ++id) {
                auto* plain = dynamic_cast<CDrawEntity*>(document.GetEntity(id));
                if (!plain || plain->IsErased())
                    continue;
                plain->SetColor(colour);
                plain->SetFillKind(fillKind);
                plain->SetFillColor(fill[0], 0);
                plain->SetFillColor(fill[1], 1);
                plain->SetWideLineFill(1);
                plain->SetLineType(0);
                plain->SetLineThickness(width);
                plain->RecalcExtents(1, 0);
                plain->InvalidateInViews(nullptr, 1);
                madePlain.push_back(plain);
            }
        }
    }
    // The plain lines made become the selection.
    if (!madePlain.empty()) {
        document.DeselectAll(0);
        for (CEntity* plain : madePlain)
            plain->Select(0);
        document.UpdateAllViews(nullptr);
    }
}
