/*
 * Implements the combo boxes for font name, font size and border style on top of a shared base
 * that handles keys and text. A key filter on the Qt widget sees key presses first and passes a
 * few of them to CFormatCombo::HandleKey, which opens the list or sends a message to the parent
 * window. The base also keeps the list selection and the edit field in step, since typing changes
 * one without the other. List items carry their meaning in the item data: a pointer to a font
 * entry, a size in twips or a border style number.
 */
#include "text/editing/combos.h"

#include "platform/cstring_qt.h"
#include "platform/dc.h"
#include "platform/gdi_objects.h"
#include "platform/sys_colors.h"
#include "platform/wnd_widget.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

QComboBox* QtCombo(const CComboBox& box)
{
    return qobject_cast<QComboBox*>(box.GetControlWidget());
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

CSize GetGuiFontCharSize()
{
    // Measured once, on the first call, and kept. The small image just gives the DC something to
    // select the font on, and the DC lets go of it before it is destroyed.
    static const CSize size = [] {
        QImage image(8, 8, QImage::Format_RGB32);
        CDC dc;
        dc.AttachImage(&image);
        CGdiObject* old = dc.SelectStockObject(DEFAULT_GUI_FONT);
        TEXTMETRIC tm;
        dc.GetTextMetrics(&tm);
        if (old)
            dc.SelectObject(old);
        dc.DetachImage();
        return CSize(std::max<LONG>(1, tm.tmAveCharWidth), std::max<LONG>(1, tm.tmHeight));
    }();
    return size;
}

// --- Keys -------------------------------------------------------------------

// The keys of a bar field, seen before the box's own handling.
class FormatComboKeys : public QObject {
public:
    // The combo's widget is the Qt parent, so it deletes the filter along with itself. The filter
    // keeps the window handle and looks the combo up again at each key press, not relying on a
    // stored pointer.
    explicit FormatComboKeys(CFormatCombo* combo)
        : QObject(combo->GetWidget())
        , m_combo(combo->GetSafeHwnd())
    {
    }

protected:
    // Returning true swallows the key; false lets Qt handle it as usual, as happens for keys
    // outside the switch.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* combo = dynamic_cast<CFormatCombo*>(CWnd::FromHandle(m_combo));
        if (!combo)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        UINT vk = 0;
        switch (key->key()) {
        case Qt::Key_Tab:
            vk = VK_TAB;
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            vk = VK_RETURN;
            break;
        case Qt::Key_Escape:
            vk = VK_ESCAPE;
            break;
        case Qt::Key_Up:
            vk = VK_UP;
            break;
        case Qt::Key_Down:
            vk = VK_DOWN;
            break;
        default:
            return false;
        }
        HandlerScope scope;
        return combo->HandleKey(
            vk, key->modifiers() & Qt::AltModifier, key->modifiers() & Qt::ControlModifier);
    }

private:
    HWND m_combo;
};

// --- CFormatCombo -----------------------------------------------------------

CFormatCombo::CFormatCombo() = default;
CFormatCombo::~CFormatCombo() = default;

int CFormatCombo::OnCreate(LPCREATESTRUCT cs)
{
    if (CComboBox::OnCreate(cs) == -1)
        return -1;
    // The Qt widget is looked up after the base class has created the control. An editable box
    // takes its keys in the line edit, so the filter goes on both.
    if (QComboBox* combo = QtCombo(*this)) {
        auto* keys = new FormatComboKeys(this);
        combo->installEventFilter(keys);
        if (QLineEdit* edit = combo->lineEdit())
            edit->installEventFilter(keys);
    }
    return 0;
}

CString CFormatCombo::GetText() const
{
    // Typing in the field leaves the list's selection where it was: the
    // entry counts only while the field still shows it.
    CString shown;
    GetWindowText(shown);
    const int sel = GetCurSel();
    if (sel >= 0) {
        CString entry;
        GetLBText(sel, entry);
        // A drop-down list has no field to type in, so its selected entry counts whatever the
        // window text says.
        if (entry == shown || (GetStyle() & CBS_TYPEMASK) == CBS_DROPDOWNLIST)
            return entry;
    }
    return shown;
}

// Without `exact`, the first entry that begins with the text is enough. If nothing matches, the
// text goes into the field with no entry selected; the selection is cleared first because clearing
// it can also empty the field.
void CFormatCombo::SelectText(const char* text, BOOL exact)
{
    const int found = exact ? FindStringExact(-1, text) : FindString(-1, text);
    if (found >= 0) {
        ShowEntry(found);
        return;
    }
    SetCurSel(-1);
    SetWindowText(text);
}

void CFormatCombo::ShowEntry(int index)
{
    // Both writes are skipped when they would change nothing. The index must be that of an
    // existing entry.
    if (GetCurSel() != index)
        SetCurSel(index);
    // The list keeps its selection while the field is typed in: the field
    // shows the entry again.
    CString entry;
    CString shown;
    GetLBText(index, entry);
    GetWindowText(shown);
    if (entry != shown && (GetStyle() & CBS_TYPEMASK) != CBS_DROPDOWNLIST)
        SetWindowText(entry);
}

void CFormatCombo::LimitText(int count)
{
    QComboBox* combo = QtCombo(*this);
    if (!combo || !combo->lineEdit())
        return;
    // A count of zero or less lifts the limit to 32767, QLineEdit's own default, while m_limit
    // keeps the number as given.
    combo->lineEdit()->setMaxLength(count > 0 ? count : 32767);
    m_limit = count;
}

// Up and Down open a closed list; with Alt or Ctrl, or once the list is open, they return FALSE
// and stay with Qt. Other keys go to the parent as a message with the control's ID, and count as
// handled whatever the parent answers.
BOOL CFormatCombo::HandleKey(UINT vk, bool alt, bool ctrl)
{
    CWnd* parent = GetParent();
    if (vk == VK_UP || vk == VK_DOWN) {
        QComboBox* combo = QtCombo(*this);
        if (alt || ctrl || !combo || combo->view()->isVisible())
            return FALSE;
        combo->showPopup();
        return TRUE;
    }
    if (!parent)
        return FALSE;
    parent->SendMessage(kFormatComboKey, vk, LPARAM(GetDlgCtrlID()));
    return TRUE;
}

// --- CFontNameCombo ---------------------------------------------------------

CFontNameCombo::CFontNameCombo() = default;
CFontNameCombo::~CFontNameCombo() = default;

// Rebuilds the list and then puts the former text back. The list is emptied before m_entries,
// because its item data are raw pointers to those entries; unique_ptr keeps their addresses fixed
// while the vector grows.
void CFontNameCombo::FillFonts()
{
    const CString shown = GetText();
    ResetContent();
    m_entries.clear();
    for (const QString& family : QFontDatabase::families()) {
        // Bitmap fonts cannot be drawn at any size: the bar offers none.
        if (!QFontDatabase::isSmoothlyScalable(family))
            continue;
        // Vertical faces of the East Asian fonts.
        if (family.startsWith(u'@'))
            continue;
        auto entry = std::make_unique<CFontListEntry>();
        entry->faceName = FromQString(family);
        const auto systems = QFontDatabase::writingSystems(family);
        entry->charSet = systems.contains(QFontDatabase::Latin) ? ANSI_CHARSET : DEFAULT_CHARSET;
        entry->pitchAndFamily
            = BYTE(QFontDatabase::isFixedPitch(family) ? FIXED_PITCH : VARIABLE_PITCH);
        entry->kind = kTrueTypeFont;
        m_entries.push_back(std::move(entry));
    }
    for (const auto& entry : m_entries) {
        // The position comes from AddString, since a sorted list need not append.
        const int at = AddString(entry->faceName);
        if (at >= 0)
            SetItemData(at, std::uintptr_t(entry.get()));
    }
    SelectText(shown, FALSE);
}

const CFontListEntry* CFontNameCombo::GetEntry(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return reinterpret_cast<const CFontListEntry*>(GetItemData(index));
}

void CFontNameCombo::SelectFont(const char* asked, BYTE charSet)
{
    // A face that is not installed shows as the family that stands for it.
    const CString installed = InstalledFaceName(asked);
    const char* face = installed.GetString();
    int first = -1;
    int at = -1;
    // FindString matches beginnings and wraps round at the end of the list, so a search for
    // "Arial" may also stop at "Arial Black". The loop checks the full name and character set at
    // each stop and ends when it comes back to the first match.
    for (;;) {
        at = FindString(at, face);
        if (at < 0 || at == first)
            break;
        if (first < 0)
            first = at;
        const CFontListEntry* entry = GetEntry(at);
        if (entry && entry->faceName == face
            && (charSet == DEFAULT_CHARSET || entry->charSet == charSet)) {
            ShowEntry(at);
            return;
        }
    }
    // Reached when no entry has both the name and the character set; this search goes by name
    // alone.
    SelectText(face, TRUE);
}

void CFontNameCombo::OnDestroy()
{
    CFormatCombo::OnDestroy();
    // Freed after the base class has finished, because list items point at these entries.
    m_entries.clear();
}

void CFontNameCombo::MeasureItem(LPMEASUREITEMSTRUCT mis) const
{
    CRect r;
    GetClientRect(&r);
    mis->itemWidth = UINT(std::max<LONG>(0, r.Width()));
    // At least 15 pixels, the height of the TrueType mark.
    mis->itemHeight = UINT(std::max<LONG>(GetGuiFontCharSize().cy, 15));
}

// The TrueType mark: two overlapping T's, 16 x 15.
static void DrawTrueTypeMark(CDC& dc, int x, int y)
{
    const COLORREF back = RGB(128, 128, 128);
    const COLORREF front = RGB(0, 0, 0);
    dc.FillSolidRect(x + 1, y + 2, 8, 2, back);
    dc.FillSolidRect(x + 4, y + 2, 2, 9, back);
    dc.FillSolidRect(x + 5, y + 5, 8, 2, front);
    dc.FillSolidRect(x + 8, y + 5, 2, 9, front);
}

void CFontNameCombo::DrawItem(LPDRAWITEMSTRUCT dis) const
{
    if (!dis || !dis->pDC)
        return;
    CDC& dc = *dis->pDC;
    const CRect item(dis->rcItem);
    const bool selected = dis->itemState & ODS_SELECTED;
    dc.FillSolidRect(&item, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    if (dis->itemState & ODS_FOCUS)
        dc.DrawFocusRect(&item);
    const auto* entry = reinterpret_cast<const CFontListEntry*>(dis->itemData);
    // An item without an entry still gets its background and focus frame, which are drawn above.
    if (int(dis->itemID) < 0 || !entry)
        return;
    if (entry->kind & kTrueTypeFont)
        DrawTrueTypeMark(dc, item.left, item.top);
    CFont font;
    LOGFONT lf {};
    lf.lfHeight = GetGuiFontCharSize().cy;
    lf.lfCharSet = entry->charSet;
    lf.lfPitchAndFamily = entry->pitchAndFamily;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", entry->faceName.GetString());
    font.CreateFontIndirect(&lf);
    CFont* old = dc.SelectObject(&font);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const COLORREF oldText
        = dc.SetTextColor(GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    // The text starts at 22 to clear the 16-pixel mark.
    dc.TextOut(item.left + 22, item.top, entry->faceName);
    dc.SetTextColor(oldText);
    dc.SetBkMode(oldMode);
    // The local font must be out of the DC before it is destroyed at the end of the function.
    dc.SelectObject(old);
}

// --- CFontSizeCombo ---------------------------------------------------------

LONG CFontSizeCombo::ParseTwips(const char* text)
{
    // Reads a size in points and returns twips, 20 to the point, cutting off fractions: "10.5"
    // gives 210 and "10.37" gives 207. Blanks around the number are ignored, a null text counts as
    // empty, and trailing characters as in "12pt" make it kNotANumber.
    std::string_view s(text ? text : "");
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    if (s.empty())
        return kEmpty;
    // std::from_chars does not accept a leading plus sign.
    if (s.front() == '+')
        s.remove_prefix(1);
    double points = 0.0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), points);
    if (error == std::errc::result_out_of_range) {
        // Too many digits for a double: read as the largest of its sign.
        const bool negative = !s.empty() && s.front() == '-';
        return negative ? 0 : kTooLarge;
    }
    if (error != std::errc() || end != s.data() + s.size() || std::isnan(points))
        return kNotANumber;
    if (points < 0)
        return 0;
    const double twips = std::trunc(points * 20.0);
    // Also catches infinity, which from_chars can read, before the cast to LONG.
    if (!(twips < double(kTooLarge)))
        return kTooLarge;
    return LONG(twips);
}

LONG CFontSizeCombo::GetTwips() const
{
    CString text;
    GetWindowText(text);
    return ParseTwips(text);
}

// Rounds to the nearest half point, which is 10 twips: 207 gives 21 half points and "10.5", 240
// gives 24 and "12". A negative value gives an empty text.
CString CFontSizeCombo::FormatTwips(LONG twips)
{
    if (twips < 0)
        return CString();
    const LONG halfPoints = (twips + 5) / 10;
    char buffer[32];
    if (halfPoints % 2 == 0)
        std::snprintf(buffer, sizeof buffer, "%ld", long(halfPoints / 2));
    else
        std::snprintf(buffer, sizeof buffer, "%.1f", double(halfPoints) / 2.0);
    return CString(buffer);
}

void CFontSizeCombo::SetTwips(LONG twips)
{
    // Comparing values, not texts, leaves a typed "12.0" alone when 240 twips are set.
    if (twips != GetTwips())
        SelectText(FormatTwips(twips), TRUE);
    m_twipsLast = twips;
}

// A scalable face gets the fixed ladder of sizes, other faces the sizes Qt reports for them. An
// empty or unknown face leaves the list empty.
void CFontSizeCombo::FillSizes(const char* face)
{
    ResetContent();
    if (!face || !*face)
        return;
    const QString family = ToQString(InstalledFaceName(face));
    if (!QFontDatabase::families().contains(family))
        return;
    if (QFontDatabase::isSmoothlyScalable(family)) {
        for (const int points : kLadder) {
            char text[8];
            std::snprintf(text, sizeof text, "%d", points);
            const int at = AddString(text);
            if (at >= 0)
                SetItemData(at, std::uintptr_t(points * 20));
        }
        return;
    }
    // A bitmap face: its own sizes, in increasing order, each once.
    for (const int points : QFontDatabase::pointSizes(family)) {
        const LONG twips = points * 20L;
        const CString text = FormatTwips(twips);
        if (FindStringExact(-1, text) >= 0)
            continue;
        int at = 0;
        // Walks past the smaller sizes to keep the list rising; InsertString puts the text where
        // it is told and does not sort.
        while (at < GetCount() && LONG(GetItemData(at)) <= twips)
            ++at;
        at = InsertString(at, text);
        if (at >= 0)
            SetItemData(at, std::uintptr_t(twips));
    }
}

int CFontSizeCombo::StepUpPoints(LONG twips)
{
    // Whole points, fraction dropped, so 210 twips count as 10.
    const int p = twips > 0 ? int(std::min<LONG>(twips / 20, 100000)) : 0;
    if (p > 72)
        return 72;
    // The first larger entry is the next step only if kLadder is in rising order.
    for (const int size : kLadder)
        if (size > p)
            return size;
    return p;
}

int CFontSizeCombo::StepDownPoints(LONG twips)
{
    const int p = twips > 0 ? int(std::min<LONG>(twips / 20, 100000)) : 0;
    if (p < 8)
        return 8;
    int found = p;
    // The last smaller entry wins, which again needs a rising ladder. With none smaller, the size
    // stays as it is.
    for (const int size : kLadder)
        if (size < p)
            found = size;
    return found;
}

// --- CBorderStyleCombo ------------------------------------------------------

void CBorderStyleCombo::AddStyles()
{
    ResetContent();
    for (const int style : { kBorderNone, kBorderSolid, kBorderDotted }) {
        // The style number is passed in place of a string pointer. This works for an owner-drawn
        // box that does not keep strings; one that does would take the number for an address.
        const int at = AddString(reinterpret_cast<LPCTSTR>(std::uintptr_t(style)));
        if (at >= 0)
            SetItemData(at, std::uintptr_t(style));
    }
}

// Returns the selected border style, not window style flags, and 0 when nothing is selected.
int CBorderStyleCombo::GetStyle() const
{
    const int sel = GetCurSel();
    return sel >= 0 ? int(GetItemData(sel)) : 0;
}

void CBorderStyleCombo::SelectStyle(int style)
{
    if (style == GetStyle())
        return;
    for (int i = 0; i < GetCount(); ++i) {
        if (int(GetItemData(i)) == style) {
            SetCurSel(i);
            return;
        }
    }
    // A style that is not in the list leaves nothing selected.
    SetCurSel(-1);
}

void CBorderStyleCombo::MeasureItem(LPMEASUREITEMSTRUCT mis) const
{
    CRect r;
    GetClientRect(&r);
    mis->itemWidth = UINT(std::max<LONG>(0, r.Width()));
    mis->itemHeight = UINT(std::max<LONG>(GetGuiFontCharSize().cy, 15));
}

void CBorderStyleCombo::DrawItem(LPDRAWITEMSTRUCT dis) const
{
    if (!dis || !dis->pDC || int(dis->itemID) < 0)
        return;
    CDC& dc = *dis->pDC;
    const CRect item(dis->rcItem);
    const bool selected = dis->itemState & ODS_SELECTED;
    dc.FillSolidRect(&item, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    if (dis->itemState & ODS_FOCUS)
        dc.DrawFocusRect(&item);
    const COLORREF ink = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    const int style = int(dis->itemData);
    if (style == kBorderNone) {
        const int oldMode = dc.SetBkMode(TRANSPARENT);
        const COLORREF oldText = dc.SetTextColor(ink);
        CRect text = item;
        dc.DrawText("No Border", &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        dc.SetTextColor(oldText);
        dc.SetBkMode(oldMode);
        return;
    }
    // A sample of the border: the item less 20 pixels left and right and
    // 2 top and bottom, outlined 2 pixels wide, dotted for style 2.
    const CRect sample(item.left + 20, item.top + 2, item.right - 20, item.bottom - 2);
    CPen pen(style == kBorderDotted ? PS_DOT : PS_SOLID, 2, ink);
    CPen* oldPen = dc.SelectObject(&pen);
    // The null brush keeps Rectangle from painting over the background inside the outline.
    CGdiObject* oldBrush = dc.SelectStockObject(NULL_BRUSH);
    dc.Rectangle(&sample);
    // The local pen has to leave the DC before it goes out of scope.
    dc.SelectObject(oldPen);
    if (oldBrush)
        dc.SelectObject(oldBrush);
}
