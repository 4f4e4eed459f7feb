// The Layer page of the Options sheet and the Move Layer dialog. The page
// keeps no state of its own: every control reads and writes the drawing,
// and most of them at once; the erase, move and separate buttons are undo
// steps of their own.
#include "context/app_context.h"
#include "context/frame_context.h"
#include "document/direct_change_step.h"
#include "document/entity_walker.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "entities/group.h"
#include "platform/ddx.h"
#include "platform/global_memory.h"
#include "platform/resources.h"
#include "ui/dialogs/options_dlgs.h"
#include "ui/dialogs/styles/palette_dlg.h"
#include "ui/framework/kd_controls.h"

#include <QWidget>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace {

// Runs a list of 256 layers whose check boxes, name field and buttons act on the selected rows,
// plus a small dialog that asks for a target layer. Each handler fetches the drawing and the
// selected layers afresh, changes the layer flag bytes or the entities, then repaints the list and
// any entities affected. m_loading is the state the handlers share: while it is set, changes the
// code makes to controls are not taken for the user's. Changes to entities are gathered in a
// DirectChangeStep, and the selection is rebuilt after it closes.
constexpr int kList = 6386;
constexpr int kVisible = 6387;
constexpr int kEditable = 6388;
constexpr int kName = 6389;
constexpr int kMultiLayer = 6391;
constexpr int kSetColor = 6392;
constexpr int kDelete = 6393;
constexpr int kSelect = 6394;
constexpr int kMove = 6395;
constexpr int kSave = 6396;
constexpr int kSeparate = 6397;
constexpr int kMakeCurrent = 6398;
constexpr int kMoveTarget = 6681;

// These four bits share one flag byte per layer. A shown, editable layer with entities holds 1 + 2
// + 4 = 7.
constexpr BYTE kInUse = 1;
constexpr BYTE kShown = 2;
constexpr BYTE kUnlocked = 4;
// Set only while OnSaveLayer runs, and cleared again at its end.
constexpr BYTE kSaveMark = 16;
constexpr int kLayerCount = 256;
constexpr int kRowHeight = 18;
constexpr int kNameChars = 253;
constexpr UINT kVisibleWarning = 64184;
constexpr UINT kWarningCaption = 64185;
constexpr UINT kEditableWarning = 64186;
constexpr WORD kEraseCommand = 10111;
constexpr WORD kChangeLayerCommand = 6045;
constexpr WORD kSaveLayersCommand = 10330;

CListBox* ListOf(const CWnd* page)
{
    return dynamic_cast<CListBox*>(page->GetDlgItem(kList));
}

CButton* ButtonOf(const CWnd* page, int id)
{
    return dynamic_cast<CButton*>(page->GetDlgItem(id));
}

// The entities of the drawing's top level and below, not erased.
std::vector<CEntity*> WalkedEntities(CKrdDoc& doc, int flags = 0)
{
    std::vector<CEntity*> entities;
    // The walker is never used by name, but it must live as long as the loop, since NextWalkEntity
    // steps through the walk it set up. Gathering the pointers first lets callers change layers
    // and marks without disturbing a walk in progress.
    CEntityWalker walk(&doc, doc.GetRootGroup(), FALSE, flags, nullptr);
    while (CEntity* entity = doc.NextWalkEntity())
        entities.push_back(entity);
    return entities;
}

void Warn(UINT textId)
{
    MessageBeep(MB_OK);
    CString text, caption;
    LoadString(textId, text);
    LoadString(kWarningCaption, caption);
    CFrameContext& frame = GetFrameContext();
    // The call returns the earlier state, which is put back after the box closes, so a warning
    // raised while another modal state is active does not end it. The other dialogs here are
    // bracketed the same way.
    const BOOL modal = frame.SetModalActive(TRUE);
    MessageBox(text, caption, MB_OK | MB_ICONEXCLAMATION);
    frame.SetModalActive(modal);
}

void Draw(CEntity* entity)
{
    entity->InvalidateInViews(nullptr, 1);
}

// The index of the palette entry nearest a colour (its own colour when
// there is no palette).
long long ColourKey(COLORREF colour)
{
    // Only the three colour bytes count; the top byte of a COLORREF is dropped.
    const COLORREF rgb = colour & 0xFFFFFF;
    HGLOBAL table = GetFrameContext().GetPaletteTable();
    const auto* bytes = table ? static_cast<const BYTE*>(GlobalLock(table)) : nullptr;
    // The table must hold 256 entries of three bytes, 768 in all, or it is not used.
    if (!bytes || GlobalSize(table) < 3 * kLayerCount) {
        if (bytes)
            GlobalUnlock(table);
        // The offset of 2^32 keeps plain colours apart from the palette indexes 0 to 255 and from
        // the -1 that marks a free slot in OnSeparate. Pure red, 255, gives 4294967551.
        return (1LL << 32) + rgb;
    }
    int best = 0;
    long bestDistance = std::numeric_limits<long>::max();
    for (int i = 0; i < kLayerCount; ++i) {
        const long dr = long(bytes[3 * i]) - GetRValue(rgb);
        const long dg = long(bytes[3 * i + 1]) - GetGValue(rgb);
        const long db = long(bytes[3 * i + 2]) - GetBValue(rgb);
        const long distance = dr * dr + dg * dg + db * db;
        // The strict comparison lets the first of several equally near entries win, so equal
        // colours always get the same key. The largest distance, 3 * 255 * 255 = 195075, fits a
        // long easily.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    // Balances the GlobalLock above; the early return has its own unlock for the same reason.
    GlobalUnlock(table);
    return best % kLayerCount;
}

} // namespace

CLayerPage::CLayerPage()
    : COptionsPage(4105, 4)
{
    // Selection changes refresh the controls only when they do not come from code that is filling
    // the page.
    OnNotification(kList, LBN_SELCHANGE, [this] {
        if (!m_loading)
            RefreshControls();
    });
    OnNotification(kList, LBN_DBLCLK, [this] {
        const std::vector<int> layers = SelectedLayers();
        if (!layers.empty())
            MakeCurrent(layers.front());
    });
    // Only one layer can be current, so any other number of selected rows just beeps.
    OnClicked(kMakeCurrent, [this] {
        const std::vector<int> layers = SelectedLayers();
        if (layers.size() == 1)
            MakeCurrent(layers.front());
        else
            MessageBeep(MB_OK);
    });
    OnClicked(kVisible, [this] { OnVisible(); });
    OnClicked(kEditable, [this] { OnEditable(); });
    OnClicked(kMultiLayer, [this] { OnMultiLayer(); });
    // Only what the user types renames the layer (not the field emptied as
    // the page goes).
    OnNotification(kName, EN_CHANGE, [this] {
        CWnd* name = GetDlgItem(kName);
        if (!m_loading && name && name->GetWidget() && name->GetWidget()->isVisible())
            OnNameChange();
    });
    OnClicked(kSetColor, [this] { OnSetColor(); });
    OnClicked(kDelete, [this] { OnDeleteLayer(); });
    OnClicked(kSelect, [this] { OnSelectLayer(); });
    OnClicked(kMove, [this] { OnMoveLayer(); });
    OnClicked(kSave, [this] { OnSaveLayer(); });
    OnClicked(kSeparate, [this] { OnSeparate(); });
}

BOOL CLayerPage::OnInitDialog()
{
    COptionsPage::OnInitDialog();
    CKrdDoc* doc = Document();
    CListBox* list = ListOf(this);
    if (!doc || !list)
        return TRUE;
    // Setting the name field fires EN_CHANGE; without this flag that would run the rename handler
    // while the page is loading.
    m_loading = true;
    list->ResetContent();
    // The row's value is not text but the layer number shifted up by 16 bits, which GetItemData
    // hands back: layer 5 goes in as 0x50000 and (data >> 16) & 0xFF gives 5 again. SelectedLayers
    // and OnNameChange depend on this layout.
    for (int layer = 0; layer < kLayerCount; ++layer)
        list->AddString(reinterpret_cast<LPCTSTR>(std::uintptr_t(layer) << 16));
    list->SetItemHeight(0, kRowHeight);
    const int current = doc->GetCurrentLayer();
    list->SetSel(current, TRUE);
    // The caret is set along with the selection because OnNameChange takes its layer from the
    // caret row.
    list->SetCaretIndex(current);
    const BYTE flags = doc->GetLayerFlags(current);
    CheckDlgButton(kVisible, flags & kShown ? 1 : 0);
    CheckDlgButton(kEditable, flags & kUnlocked ? 1 : 0);
    SetDlgItemText(kName, doc->GetLayerName(current));
    CheckDlgButton(kMultiLayer, doc->GetMultipleLayer() ? 1 : 0);
    m_loading = false;
    GotoDlgCtrl(list);
    // FALSE tells the dialog code that the focus has already been placed, here on the list.
    return FALSE;
}

void CLayerPage::OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis)
{
    if (id == kList && mis) {
        mis->itemHeight = kRowHeight;
        return;
    }
    COptionsPage::OnMeasureItem(id, mis);
}

void CLayerPage::OnDrawItem(int id, LPDRAWITEMSTRUCT dis)
{
    if (id == kList) {
        // Asks for the full row even when only its selection or focus changed.
        if (dis)
            dis->itemAction |= ODA_DRAWENTIRE;
        DrawLayerListItem(dis);
        return;
    }
    COptionsPage::OnDrawItem(id, dis);
}

std::vector<int> CLayerPage::SelectedLayers() const
{
    std::vector<int> layers;
    const CListBox* list = ListOf(this);
    if (!list)
        return layers;
    std::array<int, kLayerCount> rows {};
    // A failed call returns a negative count, so the loop does not run and the result is empty.
    const int count = list->GetSelItems(kLayerCount, rows.data());
    for (int i = 0; i < count; ++i)
        layers.push_back(int((list->GetItemData(rows[std::size_t(i)]) >> 16) & 0xFF));
    return layers;
}

// Shows the state of one selected layer, or undecided boxes for several. With nothing selected the
// controls stay as they were.
void CLayerPage::RefreshControls()
{
    CKrdDoc* doc = Document();
    CButton* visible = ButtonOf(this, kVisible);
    CButton* editable = ButtonOf(this, kEditable);
    if (!doc || !visible || !editable)
        return;
    const std::vector<int> layers = SelectedLayers();
    if (layers.empty())
        return;
    m_loading = true;
    if (layers.size() == 1) {
        const BYTE flags = doc->GetLayerFlags(layers.front());
        // The button style comes before the check state, since a plain two-state box has no
        // undecided state to show.
        visible->SetButtonStyle(BS_AUTOCHECKBOX);
        editable->SetButtonStyle(BS_AUTOCHECKBOX);
        visible->SetCheck(flags & kShown ? BST_CHECKED : BST_UNCHECKED);
        editable->SetCheck(flags & kUnlocked ? BST_CHECKED : BST_UNCHECKED);
        SetDlgItemText(kName, doc->GetLayerName(layers.front()));
    } else {
        visible->SetButtonStyle(BS_AUTO3STATE);
        editable->SetButtonStyle(BS_AUTO3STATE);
        visible->SetCheck(BST_INDETERMINATE);
        editable->SetCheck(BST_INDETERMINATE);
    }
    m_loading = false;
    // A name and the current layer each belong to a single layer, so both controls are disabled
    // for a multiple selection.
    if (CWnd* name = GetDlgItem(kName))
        name->EnableWindow(layers.size() == 1);
    if (CWnd* current = GetDlgItem(kMakeCurrent))
        current->EnableWindow(layers.size() == 1);
}

void CLayerPage::RedrawList()
{
    if (CListBox* list = ListOf(this))
        list->Invalidate(FALSE);
}

void CLayerPage::MakeCurrent(int layer)
{
    CKrdDoc* doc = Document();
    if (!doc)
        return;
    // Taken before anything changes: once the layer is shown below, there is no telling whether
    // its entities were hidden and need drawing.
    const BYTE before = doc->GetLayerFlags(layer);
    const bool hiddenWithEntities = (before & kInUse) && !(before & kShown);
    const bool multiple = doc->GetMultipleLayer();
    // Multiple-layer mode is held on while the flags and the current layer are set, and goes off
    // again only after that if it was off. The flags are read again below because the mode switch
    // lies between.
    if (!multiple)
        doc->SetMultipleLayer(TRUE);
    doc->SetLayerFlags(layer, BYTE(doc->GetLayerFlags(layer) | kShown | kUnlocked));
    CheckDlgButton(kVisible, 1);
    CheckDlgButton(kEditable, 1);
    // Keeps the new text in the name field from being handled as a rename.
    m_loading = true;
    SetDlgItemText(kName, doc->GetLayerName(layer));
    m_loading = false;
    doc->SetCurrentLayer(layer);
    if (!multiple)
        doc->SetMultipleLayer(FALSE);
    RefreshControls();
    RedrawList();
    // Keeps the layer combo of the coordinate bar on the same layer, when both exist.
    CFrameContext& frame = GetFrameContext();
    if (frame.HasCoordinateBar() && frame.HasLayerCombo())
        frame.SelectLayerComboItem(layer);
    // Walking the whole drawing is only worth it if the layer has just come into view with
    // entities on it.
    if (hiddenWithEntities)
        for (CEntity* entity : WalkedEntities(*doc))
            if (entity->GetLayer() == layer)
                Draw(entity);
}

void CLayerPage::OnVisible()
{
    SetModified();
    CKrdDoc* doc = Document();
    CButton* visible = ButtonOf(this, kVisible);
    const std::vector<int> layers = SelectedLayers();
    if (!doc || !visible || layers.empty() || m_loading)
        return;
    const int check = visible->GetCheck();
    // An undecided box expresses no choice for the selected layers, so nothing is written.
    if (check == BST_INDETERMINATE)
        return;
    const int current = doc->GetCurrentLayer();
    const bool hasCurrent = std::find(layers.begin(), layers.end(), current) != layers.end();
    // The current layer has to stay visible. If it is among the selected ones the whole request is
    // refused, the other layers included, and the box is checked again.
    if (check == BST_UNCHECKED && hasCurrent) {
        Warn(kVisibleWarning);
        visible->SetCheck(BST_CHECKED);
        return;
    }
    const bool show = check == BST_CHECKED;
    std::array<bool, kLayerCount> chosen {};
    for (int layer : layers) {
        if (layer == current)
            continue;
        chosen[std::size_t(layer)] = true;
        const BYTE flags = doc->GetLayerFlags(layer);
        // Visibility carries editing with it: hiding turns flags 7 into 1, and showing turns 1
        // into 7. The other bits are kept.
        doc->SetLayerFlags(
            layer, show ? BYTE(flags | kShown | kUnlocked) : BYTE(flags & ~(kShown | kUnlocked)));
    }
    CheckDlgButton(kEditable, show ? 1 : 0);
    for (CEntity* entity : WalkedEntities(*doc)) {
        if (!chosen[entity->GetLayer()])
            continue;
        // Bit 1 of the mark means selected. A single selected entity on a layer being hidden drops
        // the whole selection with its reference points, whereas OnEditable drops only the
        // entities on the locked layers.
        if (!show && (entity->GetMark() & 1)) {
            doc->OnSelectionChanged(0, nullptr);
            doc->DeselectAll(1);
            doc->SetReferencePoints(nullptr, 0);
        }
        Draw(entity);
    }
    RedrawList();
}

void CLayerPage::OnEditable()
{
    SetModified();
    CKrdDoc* doc = Document();
    CButton* editable = ButtonOf(this, kEditable);
    const std::vector<int> layers = SelectedLayers();
    if (!doc || !editable || layers.empty() || m_loading)
        return;
    const int check = editable->GetCheck();
    if (check == BST_INDETERMINATE)
        return;
    const int current = doc->GetCurrentLayer();
    const bool hasCurrent = std::find(layers.begin(), layers.end(), current) != layers.end();
    // As with hiding, a selection that includes the current layer is refused as a whole before any
    // flag is touched.
    if (check == BST_UNCHECKED && hasCurrent) {
        Warn(kEditableWarning);
        editable->SetCheck(BST_CHECKED);
        return;
    }
    const bool unlock = check == BST_CHECKED;
    std::array<bool, kLayerCount> chosen {};
    std::array<bool, kLayerCount> wasHidden {};
    for (int layer : layers) {
        if (layer == current)
            continue;
        chosen[std::size_t(layer)] = true;
        const BYTE flags = doc->GetLayerFlags(layer);
        // Unlocking also shows the layer, so flags 1 become 7, while locking leaves it visible and
        // turns 7 into 3. The layers hidden before are remembered, because only their entities
        // need drawing after an unlock.
        if (unlock) {
            wasHidden[std::size_t(layer)] = !(flags & kShown);
            doc->SetLayerFlags(layer, BYTE(flags | kShown | kUnlocked));
        } else {
            doc->SetLayerFlags(layer, BYTE(flags & ~kUnlocked));
        }
    }
    if (unlock)
        CheckDlgButton(kVisible, 1);
    bool deselected = false;
    for (CEntity* entity : WalkedEntities(*doc)) {
        const BYTE layer = entity->GetLayer();
        if (!chosen[layer])
            continue;
        if (!unlock && (entity->GetMark() & 1)) {
            // Entities on a locked layer may not stay selected. Their marks are cleared one by one
            // here, and the selection is rebuilt once after the loop.
            doc->SetEntityFlags(entity->GetID(), 0);
            deselected = true;
            Draw(entity);
        } else if (unlock && wasHidden[layer]) {
            Draw(entity);
        }
    }
    if (deselected) {
        doc->RebuildSelection();
        doc->OnSelectionChanged(0, nullptr);
        doc->SetReferencePoints(nullptr, 0);
    }
    RedrawList();
}

void CLayerPage::OnMultiLayer()
{
    SetModified();
    CKrdDoc* doc = Document();
    if (!doc)
        return;
    // The mode takes effect at once, so the check boxes and the list are read afresh afterwards.
    doc->SetMultipleLayer(IsDlgButtonChecked(kMultiLayer) ? TRUE : FALSE);
    RefreshControls();
    RedrawList();
}

void CLayerPage::OnNameChange()
{
    SetModified();
    CKrdDoc* doc = Document();
    const CListBox* list = ListOf(this);
    if (!doc || !list)
        return;
    // The row comes from the caret, not the selection; it is -1 when the list has none.
    const int row = list->GetCaretIndex();
    if (row < 0)
        return;
    CString name;
    GetDlgItemText(kName, name);
    // The drawing gets at most 253 characters; the field itself is left as typed. This runs on
    // each change of the text, so an emptied field stores an empty name.
    if (name.GetLength() > kNameChars)
        name = name.Left(kNameChars);
    doc->SetLayerName(int((list->GetItemData(row) >> 16) & 0xFF), name);
    RedrawList();
}

void CLayerPage::OnSetColor()
{
    CPaletteDlg palette(this);
    palette.m_purpose = CPaletteDlg::kLayerColor;
    // The dialog is given the layers to work on and its answer is not looked at, so the list is
    // repainted however it closes.
    palette.m_layers = SelectedLayers();
    CFrameContext& frame = GetFrameContext();
    const BOOL modal = frame.SetModalActive(TRUE);
    palette.DoModal();
    frame.SetModalActive(modal);
    RedrawList();
}

// Asks first; the entities erased are one undo step, named after Erase.
void CLayerPage::OnDeleteLayer()
{
    CKrdDoc* doc = Document();
    const std::vector<int> layers = SelectedLayers();
    if (!doc || layers.empty())
        return;
    CFrameContext& frame = GetFrameContext();
    BOOL modal = frame.SetModalActive(TRUE);
    const int answer = MessageBox(
        "Erase every object on the selected layers?", "Delete Layer", MB_YESNO | MB_ICONQUESTION);
    frame.SetModalActive(modal);
    if (answer != IDYES)
        return;
    std::array<bool, kLayerCount> chosen {};
    for (int layer : layers)
        chosen[std::size_t(layer)] = true;
    // The list is complete before the first entity is erased, so erasing cannot upset the walk.
    std::vector<CEntity*> erase;
    for (CEntity* entity : WalkedEntities(*doc, 1))
        if (chosen[entity->GetLayer()])
            erase.push_back(entity);
    {
        // The braces close the undo step before the selection is rebuilt and the views are
        // updated.
        DirectChangeStep step(*doc, kEraseCommand);
        for (CEntity* entity : erase) {
            // The entity's area is invalidated while the entity still exists in the drawing.
            entity->InvalidateInViews(nullptr, 0);
            step.Erased(entity->GetID());
        }
    }
    doc->RebuildSelection();
    doc->SetUpdatingViews(1);
    doc->InvalidateHandleFrames(TRUE);
    doc->SetUpdatingViews(0);
    doc->SetModifiedFlag(TRUE);
    // With their entities gone the layers are no longer in use, which MakeCurrent relies on to
    // skip needless drawing.
    for (int layer : layers)
        doc->SetLayerFlags(layer, BYTE(doc->GetLayerFlags(layer) & ~kInUse));
    RedrawList();
}

void CLayerPage::OnSelectLayer()
{
    CKrdDoc* doc = Document();
    if (!doc)
        return;
    // The old selection is dropped before the layers are looked at, so pressing the button with no
    // row selected just clears it.
    doc->OnSelectionChanged(0, nullptr);
    doc->DeselectAll(0);
    const std::vector<int> layers = SelectedLayers();
    if (layers.empty())
        return;
    std::array<bool, kLayerCount> chosen {};
    for (int layer : layers)
        chosen[std::size_t(layer)] = true;
    // The bounds start inside out, so the first entity's extents replace them on both axes.
    CPoint3D low(1e30, 1e30, 0), high(-1e30, -1e30, 0);
    for (CEntity* entity : WalkedEntities(*doc)) {
        const BYTE layer = entity->GetLayer();
        // Entities on locked layers are passed over, which keeps them out of the selection and out
        // of its bounds.
        if (!chosen[layer] || !(doc->GetLayerFlags(layer) & kUnlocked))
            continue;
        CPoint3D minimum, maximum;
        entity->GetExtents(minimum, maximum);
        low.x = std::min(low.x, minimum.x);
        low.y = std::min(low.y, minimum.y);
        high.x = std::max(high.x, maximum.x);
        high.y = std::max(high.y, maximum.y);
        doc->SetEntityFlags(entity->GetID(), BYTE(entity->GetMark() | 1));
        Draw(entity);
    }
    doc->RebuildSelection();
    // If nothing was selected the bounds still hold their starting values and no centre can be
    // drawn from them. For extents (0, 0) to (40, 20) the points are (20, 10), (30, 10) and (20,
    // 20): the centre and one point 10 units along each axis.
    if (doc->HasSelection()) {
        const CPoint3D centre((low.x + high.x) / 2, (low.y + high.y) / 2, 0);
        const CPoint3D points[3] = { centre, CPoint3D(centre.x + 10, centre.y, 0),
            CPoint3D(centre.x, centre.y + 10, 0) };
        doc->SetReferencePoints(points, 1);
        doc->OnSelectionChanged(0, nullptr);
    }
}

// The entities moved are one undo step.
void CLayerPage::OnMoveLayer()
{
    CKrdDoc* doc = Document();
    const std::vector<int> layers = SelectedLayers();
    if (!doc || layers.empty())
        return;
    CMoveLayerDlg dialog(this);
    CFrameContext& frame = GetFrameContext();
    const BOOL modal = frame.SetModalActive(TRUE);
    const int answer = dialog.DoModal();
    frame.SetModalActive(modal);
    if (answer != IDOK)
        return;
    const int target = std::clamp(dialog.m_layer, 0, kLayerCount - 1);
    const BYTE targetFlags = doc->GetLayerFlags(target);
    std::array<bool, kLayerCount> chosen {};
    for (int layer : layers)
        chosen[std::size_t(layer)] = true;
    bool moved = false;
    {
        DirectChangeStep step(*doc, kChangeLayerCommand);
        for (CEntity* entity : WalkedEntities(*doc)) {
            if (!chosen[entity->GetLayer()])
                continue;
            // The step must see the entity before its mark and layer change, since undo needs the
            // earlier state.
            step.Changing(entity);
            // Moving to a locked layer deselects the entity, in line with OnEditable; only the
            // selection bit is cleared.
            if (!(targetFlags & kUnlocked) && (entity->GetMark() & 1))
                doc->SetEntityFlags(entity->GetID(), BYTE(entity->GetMark() & ~1));
            doc->SetEntityLayer(entity->GetID(), BYTE(target));
            Draw(entity);
            moved = true;
        }
    }
    doc->RebuildSelection();
    // The sources are cleared first and the target marked after, because the target may be one of
    // them. Moving layers 3 and 5 to layer 5 clears both and then marks 5 as in use again.
    for (int layer : layers)
        doc->SetLayerFlags(layer, BYTE(doc->GetLayerFlags(layer) & ~kInUse));
    if (moved)
        doc->SetLayerFlags(target, BYTE(doc->GetLayerFlags(target) | kInUse));
    RedrawList();
}

void CLayerPage::OnSaveLayer()
{
    CKrdDoc* doc = Document();
    const std::vector<int> layers = SelectedLayers();
    if (!doc || layers.empty())
        return;
    // The marks stand only while DoSave runs. They are removed at the end whatever the save
    // returned, so a cancelled save leaves none behind.
    for (int layer : layers)
        doc->SetLayerFlags(layer, BYTE(doc->GetLayerFlags(layer) | kSaveMark));
    // The command and the modified state are kept aside because this save is a side task:
    // afterwards the drawing must still count as changed if it was, and its earlier command must
    // be back.
    const WORD command = doc->GetCurrentCommand();
    const BOOL modified = doc->IsModified();
    doc->SetCurrentCommand(kSaveLayersCommand);
    CKrdFileCommandState& state = GetAppContext().GetFileCommandState();
    state.saveOption = 0;
    state.saveSelectedOnly = FALSE;
    CFrameContext& frame = GetFrameContext();
    const BOOL modal = frame.SetModalActive(TRUE);
    doc->DoSave(nullptr, FALSE);
    frame.SetModalActive(modal);
    doc->SetModifiedFlag(modified);
    doc->SetWorkPath("", 0);
    doc->SetCurrentCommand(command);
    for (int layer : layers)
        doc->SetLayerFlags(layer, BYTE(doc->GetLayerFlags(layer) & ~kSaveMark));
}

// Each colour gets a layer of its own, from layer 1 on, in the order the
// walk meets the colours; the entities moved are one undo step.
void CLayerPage::OnSeparate()
{
    CKrdDoc* doc = Document();
    if (!doc)
        return;
    // Slot n holds the colour key given to layer n, and -1 is a free slot. Slot 0 is never used,
    // so no entity is moved to layer 0.
    std::array<long long, kLayerCount> colourSlots;
    colourSlots.fill(-1);
    {
        DirectChangeStep step(*doc, kChangeLayerCommand);
        // The whole drawing is sorted, whatever rows are selected in the list.
        for (CEntity* entity : WalkedEntities(*doc)) {
            const long long key = ColourKey(entity->GetColor());
            // Layer 255 is the fallback when all 255 slots are taken by other colours, so further
            // colours share it.
            int layer = kLayerCount - 1;
            for (int n = 1; n < kLayerCount; ++n) {
                // The slots fill from the front, so the first match or free slot is the right one.
                // Colours met as red, blue, red go to layers 1, 2 and 1.
                if (colourSlots[std::size_t(n)] == key || colourSlots[std::size_t(n)] == -1) {
                    colourSlots[std::size_t(n)] = key;
                    layer = n;
                    break;
                }
            }
            const BYTE old = entity->GetLayer();
            // An entity already in place is left out of the undo step, though its colour has
            // claimed the slot.
            if (old == layer)
                continue;
            step.Changing(entity);
            const BYTE oldFlags = doc->GetLayerFlags(old);
            const BYTE newFlags = doc->GetLayerFlags(layer);
            doc->SetEntityLayer(entity->GetID(), BYTE(layer));
            if ((entity->GetMark() & 1) && !(newFlags & kUnlocked))
                doc->SetEntityFlags(entity->GetID(), 0);
            // Only a change between a hidden and a shown layer alters what is on screen, so other
            // moves need no drawing.
            if (bool(oldFlags & kShown) != bool(newFlags & kShown))
                Draw(entity);
        }
    }
    doc->RebuildSelection();
    // Entities may have left or reached any layer, so the in-use marks are worked out for the
    // whole drawing instead of layer by layer as in OnMoveLayer.
    doc->UpdateLayerUsage();
    RedrawList();
}

// Each selected layer takes the two check boxes (an undecided box leaves
// the layer shown, or editable); the multiple-layer mode takes its box.
bool CLayerPage::Commit()
{
    if (!UpdateData(TRUE))
        return false;
    CKrdDoc* doc = Document();
    if (doc) {
        const int visible = IsDlgButtonChecked(kVisible);
        const int editable = IsDlgButtonChecked(kEditable);
        for (int layer : SelectedLayers()) {
            BYTE flags = doc->GetLayerFlags(layer);
            // Anything but an unchecked box sets its bit, so two undecided boxes turn flags 1 into
            // 7. The editable box is applied second and decides the unlocked bit.
            flags = visible != BST_UNCHECKED ? BYTE(flags | kShown)
                                             : BYTE(flags & ~(kShown | kUnlocked));
            flags = editable != BST_UNCHECKED ? BYTE(flags | kUnlocked) : BYTE(flags & ~kUnlocked);
            doc->SetLayerFlags(layer, flags);
        }
        const BOOL multiple = IsDlgButtonChecked(kMultiLayer) ? TRUE : FALSE;
        // The mode is set only when it differs, as OnMultiLayer has usually applied it already.
        if (multiple != doc->GetMultipleLayer())
            doc->SetMultipleLayer(multiple);
    }
    StoreStartPage();
    return true;
}

CMoveLayerDlg::CMoveLayerDlg(CWnd* parent)
    : CDialog(IDD, parent)
{
}

BOOL CMoveLayerDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    GetFrameContext().CenterWindowOnFrame(this);
    return TRUE;
}

void CMoveLayerDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, kMoveTarget, m_layer);
    // The range check follows the transfer because it tests the number just read; only layers 0 to
    // 255 are accepted.
    DDV_MinMaxInt(dx, m_layer, 0, kLayerCount - 1);
}
