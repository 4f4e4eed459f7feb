// The property bar's ten kinds, the place of one bar kept across a kind
// change, the Property menu, and both following the selection.
#include "app/krd_app.h"
#include "context/context_menu.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/entity_types.h"
#include "entities/grid_entity.h"
#include "entities/text_entity.h"
#include "frame/main_frame.h"
#include "frame/property_menu.h"
#include "items/draw_item_entity.h"
#include "items/text_box_item.h"
#include "platform/doc_template.h"
#include "platform/known_cast.h"
#include "platform/profile.h"
#include "platform/resources.h"
#include "platform/view_base.h"
#include "platform/win_app.h"

#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int kPropertyMenuText = 260; // characters of an item's text copied
constexpr int kSingleBarDockWidth = 800;

// By kind 1 to 10: the large strip, the title, and the pop-up of menu 4368
// whose items are the bar's buttons (and fill the Property menu).
struct PropertyKind {
    UINT strip;
    UINT title;
    const char* titleText;
    int popup;
};
constexpr PropertyKind kKinds[10] = {
    { 11002, 186, "Property", kNoSelectPopup },
    { 10946, 182, "Line Property", kLinePopup },
    { 10947, 189, "2-D Shape Property", kShapePopup },
    { 10948, 190, "3-D Shape Property", k3DPopup },
    { 10949, 183, "Picture Property", kPicturePopup },
    { 10950, 187, "TextArt Property", kTextArtPopup },
    { 4363, 188, "Textbox Property", kTextBoxPopup },
    { 11003, 185, "Group", kGroupPopup },
    { 10951, 184, "Multiple", kMultiplePopup },
    { 11010, 191, "Clip Art Property", kWmfPopup },
};

// The commands of pop-up `popup` of menu 4368 after its title, a separator
// as ID_SEPARATOR; empty when the menu has no such pop-up.
std::vector<UINT> PopupCommands(int popup)
{
    std::vector<UINT> ids;
    CMenu menu;
    CMenu* items = menu.LoadMenu(kContextMenuId) ? menu.GetSubMenu(popup) : nullptr;
    if (!items)
        return ids;
    const int count = int(items->GetMenuItemCount());
    for (int pos = 1; pos < count; ++pos)
        ids.push_back((items->GetMenuState(UINT(pos), MF_BYPOSITION) & MF_SEPARATOR)
                ? ID_SEPARATOR
                : items->GetMenuItemID(pos));
    return ids;
}

// Whether a drawing-item entity holds a picture (or a metafile): the crop
// mode lasts only while one is selected. No picture item is made yet.
bool HoldsPicture(const CEntity* entity)
{
    (void)entity;
    return false;
}

bool IsPlainGroup(CEntity& entity)
{
    return entity.GetTypeCode() == kGroupTypeCode && !entity.IsCookieCut();
}

// The kind and the pop-up for the main frame's own drawings; kind 0 when
// the selection matches no row.
struct Choice {
    int kind;
    int popup;
};
Choice ChooseOwnKind(int count, CEntity* first)
{
    if (count == 0)
        return { 1, kNoSelectPopup };
    if (count >= 2)
        return { 9, kMultiplePopup };
    if (!first)
        return { 0, 0 };
    if (IsPlainGroup(*first))
        return { 8, kGroupPopup };
    if (first->IsKindOf(RUNTIME_CLASS(C3DGridEntity)))
        return { 4, k3DPopup };
    // Asked at every selection change.
    if (auto* item = KnownCast<CDrawItemEntity>(first)) {
        if (HoldsPicture(item))
            return { 5, kPicturePopup };
        if (item->GetTextBoxItem())
            return { 7, kTextBoxPopup };
        return { 10, kWmfPopup };
    }
    if (first->IsKindOf(RUNTIME_CLASS(CTextEntity)))
        return { 6, kTextArtPopup };
    if (first->IsCookieCut())
        return { 3, kShapePopup };
    if (first->IsKindOf(RUNTIME_CLASS(CDrawEntity)))
        return first->IsClosed() ? Choice { 3, kShapePopup } : Choice { 2, kLinePopup };
    return { 0, 0 };
}

// The Property menu's pop-up for a drawing shown in another top-level
// frame (the property bar is not changed for it); -1 when none applies.
int ChooseOtherFramePopup(int count, CEntity* first)
{
    if (count == 0)
        return kNoSelectPopup;
    if (count >= 2)
        return kMultiplePopup;
    if (!first)
        return -1;
    if (first->GetTypeCode() == kGroupTypeCode && !first->IsCookieCut()
        && first->GetGroupOwnsMembers())
        return kMultiplePopup;
    if (first->IsKindOf(RUNTIME_CLASS(C3DGridEntity)))
        return k3DPopup;
    if (auto* item = dynamic_cast<CDrawItemEntity*>(first))
        return HoldsPicture(item)    ? kPicturePopup
            : item->GetTextBoxItem() ? kTextBoxPopup
                                     : kMultiplePopup;
    if (first->IsKindOf(RUNTIME_CLASS(CTextEntity)))
        return kTextArtPopup;
    if (first->IsCookieCut())
        return kShapePopup;
    if (first->IsKindOf(RUNTIME_CLASS(CDrawEntity)))
        return first->IsClosed() ? kShapePopup : kLinePopup;
    return -1;
}

// Whether `document` is still one of the program's open documents (a
// posted report may outlive the drawing it names).
bool IsOpenDocument(const CDocument* document)
{
    const CWinApp* app = AfxGetApp();
    if (!document || !app)
        return false;
    for (POSITION t = app->GetFirstDocTemplatePosition(); t;) {
        const CDocTemplate* kind = app->GetNextDocTemplate(t);
        for (POSITION d = kind ? kind->GetFirstDocPosition() : nullptr; d;)
            if (kind->GetNextDoc(d) == document)
                return true;
    }
    return false;
}

} // namespace

CMenu* FindPropertyMenu(CMenu* menuBar)
{
    const int tops = menuBar ? int(menuBar->GetMenuItemCount()) : 0;
    for (int pos = 0; pos < tops; ++pos) {
        CString text;
        menuBar->GetMenuString(UINT(pos), text, MF_BYPOSITION);
        if (text.GetLength() > 1 && text[1] == 'P')
            return menuBar->GetSubMenu(pos);
    }
    return nullptr;
}

void FillEmptyPropertyMenu(CMainFrame& frame, CMenu* popup)
{
    const int kind = frame.GetPropertyBarKind();
    if (popup && popup->GetMenuItemCount() == 0 && kind >= 1 && kind <= 10
        && popup == FindPropertyMenu(frame.GetMenu()))
        frame.SetPropertyMenu(kKinds[kind - 1].popup);
}

int CMainFrame::ChoosePropertyBarKind(int count, CEntity* first, int* popup)
{
    const Choice choice = ChooseOwnKind(count, first);
    if (popup)
        *popup = choice.popup;
    return choice.kind;
}

int CMainFrame::ChooseOtherFramePropertyMenu(int count, CEntity* first)
{
    return ChooseOtherFramePopup(count, first);
}

// --- The kinds ---------------------------------------------------------------------

BOOL CMainFrame::SetPropertyBarKind(int kind)
{
    if (kind < 1 || kind > 10 || !m_propertyBar.GetSafeHwnd())
        return FALSE;
    const PropertyKind& k = kKinds[kind - 1];
    SaveSingleBarState("test", &m_propertyBar);
    // The kind's strip first: a strip that cannot be had leaves the bar as
    // it was.
    std::vector<UINT> buttons = PopupCommands(k.popup);
    // The boxes of the Text Art and text box kinds after their buttons.
    if (kind == 6)
        buttons.insert(
            buttons.end(), { ID_SEPARATOR, CPropertyBar::kFontNameId, CPropertyBar::kFontSizeId });
    else if (kind == 7)
        buttons.insert(buttons.end(), { ID_SEPARATOR, CPropertyBar::kBorderStyleId });
    if (!m_propertyBar.LoadKindStrip(k.strip))
        return FALSE;
    m_propertyBar.DestroyBoxes();
    if (!m_propertyBar.SetButtons(buttons.data(), int(buttons.size())))
        return FALSE;
    m_propertyBar.SetVariant(kind);
    LoadSingleBarState("test");
    // The selection's colours on the kind's colour buttons.
    const auto index = [this](UINT command) { return m_propertyBar.CommandToIndex(command); };
    switch (kind) {
    case 2:
        m_propertyBar.SetSwatchButtons(index(11067), -1);
        break;
    case 3:
    case 9:
        m_propertyBar.SetSwatchButtons(index(11067), index(10914));
        break;
    case 4:
        m_propertyBar.SetSwatchButtons(-1, index(10918));
        break;
    case 6:
        m_propertyBar.SetSwatchButtons(-1, index(10914));
        break;
    case 7:
        m_propertyBar.SetSwatchButtons(-1, index(CPropertyBar::kFillColorButton));
        break;
    default:
        m_propertyBar.SetSwatchButtons(-1, -1);
        break;
    }
    if (kind == 6)
        m_propertyBar.CreateFontControls();
    else if (kind == 7)
        m_propertyBar.CreateBorderStyleControl();
    // A floating bar's frame takes the bar's title as its caption.
    m_propertyBar.SetWindowText(LoadStringOr(k.title, k.titleText));
    m_propertyBarKind = kind;
    return TRUE;
}

BOOL CMainFrame::SetPropertyBarGeneral()
{
    return SetPropertyBarKind(1);
}

BOOL CMainFrame::SetPropertyBarLine()
{
    return SetPropertyBarKind(2);
}

BOOL CMainFrame::SetPropertyBar2DShape()
{
    return SetPropertyBarKind(3);
}

BOOL CMainFrame::SetPropertyBar3DShape()
{
    return SetPropertyBarKind(4);
}

BOOL CMainFrame::SetPropertyBarPicture()
{
    return SetPropertyBarKind(5);
}

BOOL CMainFrame::SetPropertyBarTextArt()
{
    return SetPropertyBarKind(6);
}

BOOL CMainFrame::SetPropertyBarTextBox()
{
    return SetPropertyBarKind(7);
}

BOOL CMainFrame::SetPropertyBarGroup()
{
    return SetPropertyBarKind(8);
}

BOOL CMainFrame::SetPropertyBarMultiple()
{
    return SetPropertyBarKind(9);
}

BOOL CMainFrame::SetPropertyBarClipArt()
{
    return SetPropertyBarKind(10);
}

// --- One bar's place -----------------------------------------------------------------

void CMainFrame::SaveSingleBarState(const char* name, CControlBar* bar)
{
    if (!name || !*name || !bar || !bar->GetSafeHwnd() || !bar->GetWidget())
        return;
    CString summary;
    summary.Format("%s-Summary", name);
    CString section;
    section.Format("%s-Bar0", name);
    struct Key {
        const char* name;
        int value;
    };
    std::vector<Key> keys { { "BarID", bar->GetDlgCtrlID() },
        { "Visible", bar->IsWindowVisible() ? 1 : 0 }, { "MRUWidth", kSingleBarDockWidth } };
    if (bar->IsFloating()) {
        // A floating bar's window is its frame.
        const QPoint at = bar->GetWidget()->window()->pos();
        keys.insert(keys.end(), { { "Floating", 1 }, { "XPos", at.x() }, { "YPos", at.y() } });
    }
    // A record the profile holds already is not written again (each write
    // is a rewrite of the whole file).
    bool same = int(GetProfileInt(summary, "Bars", 0)) == 1
        && GetProfileString(section, "Floating").IsEmpty() == !bar->IsFloating();
    for (const Key& key : keys)
        same = same
            && GetProfileString(section, key.name) == CString(std::to_string(key.value).c_str());
    if (same)
        return;
    ProfileWriteBatch batch;
    WriteProfileString(section, nullptr, nullptr);
    for (const Key& key : keys)
        WriteProfileInt(section, key.name, key.value);
    WriteProfileInt(summary, "Bars", 1);
}

void CMainFrame::LoadSingleBarState(const char* name)
{
    if (!name || !*name)
        return;
    CString summary;
    summary.Format("%s-Summary", name);
    CString section;
    section.Format("%s-Bar0", name);
    if (int(GetProfileInt(summary, "Bars", 0)) < 1)
        return;
    const UINT id = GetProfileInt(section, "BarID", 0);
    CControlBar* bar = id ? GetControlBar(id) : nullptr;
    if (!bar || !bar->GetSafeHwnd())
        return;
    // A docked bar keeps its place in its row; a floating one goes back to
    // where its frame was.
    if (GetProfileInt(section, "Floating", 0) != 0)
        FloatControlBar(bar,
            CPoint(int(GetProfileInt(section, "XPos", 0)), int(GetProfileInt(section, "YPos", 0))));
    const BOOL visible = GetProfileInt(section, "Visible", 1) != 0 ? TRUE : FALSE;
    if (visible != (bar->IsWindowVisible() ? TRUE : FALSE))
        ShowControlBar(bar, visible, TRUE);
    DelayUpdateBarsCmdUI();
}

// --- The Property menu --------------------------------------------------------------

CMenu* CMainFrame::SetPropertyMenu(int popupIndex, CWnd* menuOwner)
{
    auto* owner = menuOwner ? dynamic_cast<CFrameWnd*>(menuOwner) : this;
    CMenu* property = owner ? FindPropertyMenu(owner->GetMenu()) : nullptr;
    if (!property)
        return nullptr;
    while (int(property->GetMenuItemCount()) > 0)
        property->DeleteMenu(0, MF_BYPOSITION);
    m_propertyMenus.DestroyMenu();
    CMenu* popup = popupIndex >= 0 && m_propertyMenus.LoadMenu(kContextMenuId)
        ? m_propertyMenus.GetSubMenu(popupIndex)
        : nullptr;
    if (!popup) {
        owner->DrawMenuBar();
        return nullptr;
    }
    popup->RemoveMenu(0, MF_BYPOSITION); // its title
    const int count = int(popup->GetMenuItemCount());
    for (int pos = 0; pos < count; ++pos) {
        const UINT state = popup->GetMenuState(UINT(pos), MF_BYPOSITION);
        if (state & MF_POPUP)
            continue; // the pop-ups of menu 4368 hold no pop-ups of their own
        if (state & MF_SEPARATOR) {
            property->AppendMenu(MF_SEPARATOR);
            continue;
        }
        CString text;
        popup->GetMenuString(UINT(pos), text, MF_BYPOSITION);
        property->AppendMenu(MF_STRING | (state & (MF_GRAYED | MF_DISABLED | MF_CHECKED)),
            popup->GetMenuItemID(pos), text.Left(kPropertyMenuText));
    }
    owner->DrawMenuBar();
    return popup;
}

// --- Following the selection ----------------------------------------------------------

void CMainFrame::PostSelectionCount(int count, CKrdDoc* document)
{
    if (GetSafeHwnd())
        PostMessage(kSelectionKindMessage, WPARAM(std::max(count, 0)), LPARAM(document));
}

LRESULT CMainFrame::OnSelectionKindChanged(WPARAM countParam, LPARAM documentParam)
{
    const int count = int(countParam);
    auto* other = reinterpret_cast<CKrdDoc*>(documentParam);
    CEntity* first = nullptr;
    if (!other) {
        CKrdDoc* doc = GetCurrentDocument();
        if (!m_modal && count != 0 && doc)
            first = doc->GetFirstSelectedEntity();
        int popup = 0;
        const int kind = m_modal ? 0 : ChoosePropertyBarKind(count, first, &popup);
        if (kind > 0 && kind != m_propertyBarKind) {
            if (SetPropertyBarKind(kind)) {
                m_propertyBar.SetShown(TRUE);
                ShowControlBar(&m_propertyBar, TRUE, TRUE);
                SetPropertyMenu(popup);
            }
        } else if (kind > 0) {
            // Another text box: its border style and fill colour.
            if (kind == 7)
                m_propertyBar.QueryOwnerState();
            // A menu bar's Property menu is empty until a kind fills it.
            FillEmptyPropertyMenu(*this, FindPropertyMenu(GetMenu()));
        }
    } else if (auto* view
               = IsOpenDocument(other) ? dynamic_cast<CViewBase*>(other->GetActiveView()) : nullptr;
               view && view->GetWidget() && GetWidget()
               && view->GetWidget()->window() != GetWidget()->window()) {
        // A drawing shown in another top-level frame (not in a drawing
        // window of this one): only that frame's Property menu follows.
        if (CFrameWnd* top = view->GetParentFrame(); top && top != this) {
            const int popup = ChooseOtherFramePopup(
                count, count != 0 ? other->GetFirstSelectedEntity() : nullptr);
            if (popup >= 0)
                SetPropertyMenu(popup, top);
        }
    }
    if (!HoldsPicture(first))
        if (auto* app = KnownCast<CKrdApp>(AfxGetApp()))
            app->SetCropMode(FALSE);
    return 0;
}
