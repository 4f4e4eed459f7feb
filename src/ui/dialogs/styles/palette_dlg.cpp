/*
 * Shows the 256 palette entries as a grid of colour cells and turns the picked cell into a palette
 * index or colour. Cells and entries are numbered separately: m_order, filled from the order file
 * as the dialog opens, maps a cell to the entry it shows, and painting, preselection and the
 * getters all depend on it. The purpose code decides which owner control the dialog opens beside
 * and which colour is marked at the start. For the layer purpose alone, OK also changes the
 * document, as one undo step.
 */
#include "ui/dialogs/styles/palette_dlg.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "platform/ddx.h"
#include "platform/dialog_controls.h"
#include "platform/gdi_objects.h"
#include "platform/global_memory.h"
#include "platform/resources.h"
#include "platform/sys_colors.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <fstream>
#include <numeric>
#include <sstream>

namespace {

// The high byte 2 marks a COLORREF as palette-relative, so the low three bytes are matched to the
// palette when drawn.
constexpr COLORREF kPaletteFlag = 0x02000000;
constexpr int kCells = 256;
constexpr int kCellSize = 12;
// The undo step of Set Color is the Change Color command's.
constexpr int kChangeColorCommand = 10407;

CKrdDoc* CurrentDocument()
{
    return GetAppContext().GetActiveDocument();
}

// The palette table's entries as palette-relative colours; all black
// without a table.
std::array<COLORREF, kCells> PaletteColours()
{
    std::array<COLORREF, kCells> colours;
    colours.fill(kPaletteFlag);
    HGLOBAL table = GetFrameContext().GetPaletteTable();
    const auto* bytes = table ? static_cast<const BYTE*>(GlobalLock(table)) : nullptr;
    // Three bytes an entry make 768 for the full table. A smaller block is not read at all, so the
    // colours stay black rather than half filled.
    if (bytes && GlobalSize(table) >= std::size_t(kCells) * 3)
        for (int i = 0; i < kCells; ++i)
            colours[std::size_t(i)]
                = RGB(bytes[i * 3], bytes[i * 3 + 1], bytes[i * 3 + 2]) | kPaletteFlag;
    if (bytes)
        GlobalUnlock(table);
    return colours;
}

// The entry of the palette nearest to `colour`.
int NearestEntry(const std::array<COLORREF, kCells>& palette, COLORREF colour)
{
    // Compares squared RGB distances, which order the same way as real ones. The -1 makes entry 0
    // the first candidate, and the strict comparison leaves a tie with the lower index. For
    // RGB(10,0,0), an entry (13,4,0) scores 9 + 16 = 25 and loses to (10,0,4) with 16.
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < kCells; ++i) {
        const COLORREF p = palette[std::size_t(i)];
        const long dr = long(GetRValue(p)) - GetRValue(colour);
        const long dg = long(GetGValue(p)) - GetGValue(colour);
        const long db = long(GetBValue(p)) - GetBValue(colour);
        const long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

CRect ScreenRect()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return CRect(0, 0, 1024, 768);
    const QRect r = screen->geometry();
    // QRect's right and bottom are the last pixels inside, so 1 is added: a screen 1920 wide at 0
    // has right() 1919 and gives 1920 here.
    return CRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
}

} // namespace

// The text "5 7" makes cells 0 and 1 show entries 5 and 7 while cell 2 still shows entry 2. "5
// 300" gives the plain order throughout, because the values go into a separate copy until the end.
// A number too long for the stream to parse counts as the end of the list, not as a bad entry.
std::array<BYTE, 256> ReadPaletteOrderText(std::string_view text)
{
    std::array<BYTE, 256> order;
    std::iota(order.begin(), order.end(), BYTE(0));
    std::istringstream file { std::string(text) };
    std::array<BYTE, 256> read = order;
    for (int n = 0; n < kCells; ++n) {
        long long value = 0;
        if (!(file >> value))
            break; // the cells from here on show their own entries
        // A number that names no entry makes the whole file suspect.
        if (value < 0 || value > 255)
            return order;
        read[std::size_t(n)] = BYTE(value);
    }
    return read;
}

std::array<BYTE, 256> ReadPaletteOrder(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return ReadPaletteOrderText({});
    // 256 numbers take a few kilobytes; more is not read.
    std::string text(64 * 1024, '\0');
    file.read(text.data(), std::streamsize(text.size()));
    // A short read still reports its byte count, and the buffer is cut to it before parsing.
    text.resize(std::size_t(file.gcount()));
    return ReadPaletteOrderText(text);
}

std::string PaletteOrderFilePath()
{
    std::string folder = GetAppContext().GetProgramDirectory().GetString();
    // An empty folder gets no slash, which would point to the root directory; the name is then
    // relative to the working directory.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder + "KDPAL32.DAT";
}

CPaletteDlg::CPaletteDlg(CWnd* owner)
    : CDialog(IDD, owner)
    , m_owner(owner)
{
    // Starts with the plain order so that the index getters work before the window exists.
    std::iota(m_order.begin(), m_order.end(), BYTE(0));
}

int CPaletteDlg::AnchorOf(int purpose)
{
    switch (purpose) {
    case 1:
        return 6392;
    case 2:
        return 6533;
    case 4:
        return 3257;
    case 5:
        return 3259;
    case 6:
        return 3261;
    case 7:
        return 6048;
    case 8:
    case 10:
    case 12:
        return 3509;
    case 9:
    case 11:
    case 13:
        return 3510;
    case 14:
        return 6927;
    case 15:
        return 6928;
    case 16:
        return 7016;
    case 17:
        return 7017;
    case 18:
        return 3511;
    case 19:
        return 6536;
    default:
        return 0;
    }
}

int CPaletteDlg::GetChosenIndex() const
{
    // m_chosen is a cell, not a palette index: with the order "5 7 ...", cell 1 yields 7. The
    // range test also catches the -1 of a list without a selection.
    return m_chosen >= 0 && m_chosen < kCells ? m_order[std::size_t(m_chosen)] : -1;
}

COLORREF CPaletteDlg::GetChosenColor() const
{
    const int index = GetChosenIndex();
    return index < 0 ? 0 : PaletteColours()[std::size_t(index)];
}

void CPaletteDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    if (dx->m_bSaveAndValidate)
        if (auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_CELLS)))
            m_chosen = list->GetCurSel();
}

BOOL CPaletteDlg::OnInitDialog()
{
    // The steps below rely on an open document; PreselectedColor uses it without a check of its
    // own.
    if (!CurrentDocument())
        return TRUE;
    CDialog::OnInitDialog();
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_CELLS));
    if (!list)
        return TRUE;
    list->SetItemHeight(0, kCellSize);
    list->SetColumnWidth(kCellSize);
    m_order = ReadPaletteOrder(PaletteOrderFilePath());
    const std::array<COLORREF, kCells> palette = PaletteColours();
    list->ResetContent();
    for (int n = 0; n < kCells; ++n) {
        const int item = list->AddString("");
        // The item data carries the cell's finished colour, which OnDrawItem paints without
        // looking at the order or the table again.
        list->SetItemData(item, palette[m_order[std::size_t(n)]]);
    }
    // The dialog lays itself out in pixels.
    CRect window;
    GetWindowRect(&window);
    MoveWindow(window.left, window.top, 242, 277, FALSE);
    // At 12 pixels a cell, 197 holds 16 whole cells each way (192), so all 256 fit in view.
    list->MoveWindow(20, 10, 197, 197, FALSE);
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->MoveWindow(20, 214, 72, 24, FALSE);
    if (CWnd* cancel = GetDlgItem(IDCANCEL))
        cancel->MoveWindow(137, 214, 72, 24, FALSE);
    // Comes after the resize because it measures the dialog's own window. Preselect needs both the
    // order and the filled list.
    PlaceBesideAnchor();
    Preselect();
    return TRUE;
}

void CPaletteDlg::PlaceBesideAnchor()
{
    const int anchorId = AnchorOf(m_purpose);
    CWnd* anchor = m_owner && anchorId ? m_owner->GetDlgItem(anchorId) : nullptr;
    if (!anchor)
        return;
    CRect a;
    anchor->GetWindowRect(&a);
    CRect own;
    GetWindowRect(&own);
    const CRect screen = ScreenRect();
    // Opens to the right of the anchor with tops level, and flips when it would leave the screen.
    // An anchor from 1700 to 1750 on a 1920 screen gives 1750 + 242 = 1992, so the dialog moves to
    // 1700 - 242 = 1458. The bottom edge is handled the same way.
    int left = a.right;
    int top = a.top;
    if (left + own.Width() > screen.right)
        left = a.left - own.Width();
    if (top + own.Height() > screen.bottom)
        top = a.bottom - own.Height();
    MoveWindow(left, top, own.Width(), own.Height(), FALSE);
}

COLORREF CPaletteDlg::PreselectedColor() const
{
    CKrdDoc* doc = CurrentDocument();
    const CAppContext& app = GetAppContext();
    switch (m_purpose) {
    case kGradientStart:
        return app.GetGradientColor1();
    case kGradientEnd:
        return app.GetGradientColor2();
    case kEffectStart:
        return app.GetEffectColor1();
    case kEffectEnd:
        return app.GetEffectColor2();
    case kLayerColor: {
        // COLORREF(-1) means that no colour is to be marked. The first entity found on the current
        // layer decides; the walk is closed after the early break too.
        COLORREF found = COLORREF(-1);
        doc->BeginEntityWalk(doc->GetRootGroup(), FALSE, 0, nullptr, FALSE);
        while (CEntity* entity = doc->NextWalkEntity())
            if (entity->GetLayer() == doc->GetCurrentLayer()) {
                found = entity->GetColor();
                break;
            }
        doc->EndEntityWalk(nullptr);
        return found;
    }
    default: {
        int id = 0;
        if (!doc->GetFirstSelectedId(&id) || id <= 0)
            return COLORREF(-1);
        // Purposes 8 and 9 stand for the two fill colours, slots 0 and 1, of an entity in fill
        // mode 2. Other entities answer with their own colour.
        if ((m_purpose == 8 || m_purpose == 9) && doc->GetEntityFillMode(id) == 2)
            return doc->GetFillColor(id, m_purpose == 8 ? 0 : 1);
        return doc->GetEntityColor(id);
    }
    }
}

void CPaletteDlg::Preselect()
{
    const COLORREF colour = PreselectedColor();
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_CELLS));
    if (colour == COLORREF(-1) || !list)
        return;
    const int index = NearestEntry(PaletteColours(), colour);
    // Looks for the cell that shows the entry. An order file may repeat entries: the first
    // matching cell is taken, and an entry that no cell shows leaves the list without a selection.
    for (int n = 0; n < kCells; ++n)
        if (m_order[std::size_t(n)] == index) {
            list->SetCurSel(n);
            return;
        }
}

void CPaletteDlg::OnOK()
{
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_CELLS));
    // Read straight from the list, since m_chosen is set only in the saving data exchange.
    const int cell = list ? list->GetCurSel() : -1;
    if (CurrentDocument() && cell >= 0 && cell < kCells) {
        const COLORREF colour = PaletteColours()[m_order[std::size_t(cell)]];
        if (m_purpose == kLayerColor)
            RecolourLayers(colour);
    }
    CDialog::OnOK();
}

// The entities of the chosen layers take the colour, as one undo step.
void CPaletteDlg::RecolourLayers(COLORREF colour)
{
    CKrdDoc& doc = *CurrentDocument();
    // The ids are gathered before anything changes, so the walk is over when the undo copies are
    // made.
    std::vector<int> ids;
    doc.BeginEntityWalk(doc.GetRootGroup(), FALSE, 0, nullptr, FALSE);
    while (CEntity* entity = doc.NextWalkEntity())
        if (std::find(m_layers.begin(), m_layers.end(), int(entity->GetLayer())) != m_layers.end())
            ids.push_back(entity->GetID());
    doc.EndEntityWalk(nullptr);
    if (ids.empty())
        return;
    std::vector<int> step;
    for (const int id : ids) {
        CEntity* entity = doc.GetEntity(id);
        if (!entity)
            continue;
        // Only a copy numbered at or above the next free id was made by this save. With next at
        // 120, copy 120 joins the step, while an older copy 87 is left out. The copy goes in ahead
        // of its entity.
        const int next = doc.GetNextEntityID();
        doc.SaveEntityForUndo(id);
        const int copy = entity->GetUndoCopyID();
        if (copy >= next && doc.GetEntity(copy))
            step.push_back(copy);
        step.push_back(id);
        doc.SetEntityColor(id, colour);
        entity->InvalidateInViews(nullptr, 1);
    }
    doc.RecordUndoStep(step, kChangeColorCommand);
    doc.SetModifiedFlag(TRUE);
}

void CPaletteDlg::OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis)
{
    if (id != IDC_CELLS || !mis) {
        CDialog::OnMeasureItem(id, mis);
        return;
    }
    mis->itemWidth = kCellSize;
    mis->itemHeight = kCellSize;
}

void CPaletteDlg::OnDrawItem(int id, LPDRAWITEMSTRUCT dis)
{
    if (id != IDC_CELLS || !dis || !dis->pDC) {
        CDialog::OnDrawItem(id, dis);
        return;
    }
    if (!CurrentDocument())
        return;
    CDC* dc = dis->pDC;
    CRect rect(dis->rcItem);
    // The colour fills the cell less one pixel on each side, 10 by 10 of 12 by 12; the outer ring
    // is left for the selection frame.
    rect.InflateRect(-1, -1);
    if (dis->itemAction & ODA_DRAWENTIRE) {
        CBrush fill(COLORREF(dis->itemData));
        dc->FillRect(&rect, &fill);
    }
    CRect frame = rect;
    frame.InflateRect(1, 1);
    const bool selected = dis->itemState & ODS_SELECTED;
    if (selected && (dis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
        CBrush text(GetSysColor(COLOR_BTNTEXT));
        dc->FrameRect(&frame, &text);
    } else if (!selected && (dis->itemAction & ODA_SELECT)) {
        CBrush light(GetSysColor(COLOR_BTNHIGHLIGHT));
        dc->FrameRect(&frame, &light);
    }
}
