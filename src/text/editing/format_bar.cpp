/*
 * Runs a docked toolbar for text formatting that keeps no document state of its own but talks to
 * its parent through WM_NOTIFY records. Going in, Update or a sync asks the parent for the
 * character format, fill colour and border style and shows them in the boxes, swatches and button
 * checks. Going out, a box notification or colour choice reaches WindowProc, which passes it to an
 * Apply method that sends a set record. Boxes are created in OnCreate, before CreateFormatBar sets
 * the buttons and LoadBarBitmap draws the images and places the boxes among them.
 */
#include "text/editing/format_bar.h"

#include "platform/cstring_qt.h"
#include "platform/frame.h"
#include "platform/resources.h"
#include "platform/sys_colors.h"
#include "platform/wnd_widget.h"
#include "ui/framework/color_picker.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QToolBar>

#include <algorithm>

// A zero is a separator, and the 16 other entries each own one image in m_images, in this order.
// Places 0, 2 and 4 must stay separators, since the boxes are put there, and kFontColor and
// kFillColor must stay the first two commands, since PaintColorSwatch finds their images at
// offsets zero and one image width.
const std::array<UINT, 27> CTextFormatBar::kButtons { 0, 0, 0, 0, 0, 0, kFontColor, kFillColor, 0,
    kBold, kItalic, kUnderline, 0, kAlignLeft, kCenter, kAlignRight, kJustify, 0, kNormalText,
    kSuperscript, kSubscript, 0, kDecreaseSize, kIncreaseSize, 0, kBullets, kTextWrapping };

namespace {

constexpr UINT kNotANumberString = 127;
constexpr UINT kOutOfRangeString = 128;
// In points the limits are 1 and 1638, as 1638 x 20 = 32760.
constexpr LONG kSmallestTwips = 20;
constexpr LONG kLargestTwips = 32760;

// The places of the boxes among the buttons.
constexpr int kFontNamePlace = 0;
constexpr int kFontSizePlace = 2;
constexpr int kBorderStylePlace = 4;

// The colour strip of a colour button inside its image, by image size.
struct Strip {
    // Both rectangles are relative to the button's own image: `small` for the 16 x 16 image,
    // `large` for the 24 x 23 one.
    CRect small;
    CRect large;
};
constexpr Strip kFontColorStrip { CRect(0, 12, 13, 15), CRect(0, 17, 20, 22) };
constexpr Strip kFillColorStrip { CRect(1, 11, 8, 14), CRect(2, 17, 12, 22) };

// Negative values pass as in range, so kEmpty (-1) and kNotANumber (-2) have to be told apart by
// the caller. A typed "0.5" gives 10 twips and is too small; 1639 points give 32780 and are too
// large; a negative size reads as 0 and is refused too.
bool IsTooSmallOrLarge(LONG twips)
{
    return (twips >= 0 && twips < kSmallestTwips) || twips > kLargestTwips;
}

// A COLORREF keeps red in its lowest byte, the reverse of the usual RGB integer, so the channels
// are taken out one by one: 0x0000FF is red.
QColor ToQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// One image of the bar's pictograms, drawn at `size`.
void DrawPictogram(QPainter& p, UINT command, const QRect& cell)
{
    const int w = cell.width();
    const int h = cell.height();
    const QColor ink(30, 30, 30);
    // All drawing below uses coordinates inside the cell. The saved state is restored at the end
    // so that the shift does not add up from one image to the next.
    p.save();
    p.translate(cell.topLeft());
    p.setPen(ink);
    QFont font("Liberation Serif");
    font.setPixelSize(std::max(8, h * 3 / 4));
    // Works on the shared `font`, so a pixel size changed between two calls holds for the second
    // one; the superscript and subscript images draw their small "2" that way.
    auto letter = [&](const QString& text, bool bold, bool italic, bool underline, QRect box) {
        font.setBold(bold);
        font.setItalic(italic);
        font.setUnderline(underline);
        p.setFont(font);
        p.drawText(box, Qt::AlignCenter, text);
    };
    // `align` is 0 for left, 1 for right, 2 for centre and 3 for justified. With a 16-pixel cell a
    // full line is 12 pixels and a short one 8, so the short lines start at x 2, 6 or 4 for the
    // first three; justified has no short lines.
    auto lines = [&](int align) {
        // Four text lines, long and short in turn, laid as the alignment lays them.
        for (int i = 0; i < 4; ++i) {
            const int y = h / 5 + i * h / 5;
            const int full = w - 4;
            const int len = (align == 3 || i % 2 == 0) ? full : full * 2 / 3;
            int x = 2;
            if (align == 1)
                x = 2 + full - len;
            else if (align == 2)
                x = 2 + (full - len) / 2;
            p.drawLine(x, y, x + len - 1, y);
        }
    };
    switch (command) {
    case CTextFormatBar::kFontColor:
        // The letter's box ends above the colour strip: at height 16 it reaches down to 10 and the
        // strip starts at 12, so a repainted strip does not cut into the letter.
        letter("A", true, false, false, QRect(0, -2, w, h * 3 / 4));
        break;
    case CTextFormatBar::kFillColor: {
        // A tipped pail.
        QPolygon pail;
        pail << QPoint(w / 4, h / 6) << QPoint(w * 3 / 4, h / 3) << QPoint(w / 2, h * 2 / 3)
             << QPoint(w / 8, h / 2);
        p.drawPolygon(pail);
        p.drawLine(w * 3 / 4, h / 3, w - 2, h * 2 / 3);
        break;
    }
    case CTextFormatBar::kBold:
        letter("B", true, false, false, QRect(0, 0, w, h));
        break;
    case CTextFormatBar::kItalic:
        letter("I", false, true, false, QRect(0, 0, w, h));
        break;
    case CTextFormatBar::kUnderline:
        letter("U", false, false, true, QRect(0, 0, w, h));
        break;
    case CTextFormatBar::kAlignLeft:
        lines(0);
        break;
    case CTextFormatBar::kAlignRight:
        lines(1);
        break;
    case CTextFormatBar::kCenter:
        lines(2);
        break;
    case CTextFormatBar::kJustify:
        lines(3);
        break;
    case CTextFormatBar::kNormalText:
        letter("x", false, false, false, QRect(0, 0, w, h));
        break;
    case CTextFormatBar::kSuperscript:
        letter("x", false, false, false, QRect(0, h / 6, w * 2 / 3, h * 5 / 6));
        font.setPixelSize(std::max(6, h / 2));
        letter("2", false, false, false, QRect(w / 2, 0, w / 2, h / 2));
        break;
    case CTextFormatBar::kSubscript:
        letter("x", false, false, false, QRect(0, 0, w * 2 / 3, h * 5 / 6));
        font.setPixelSize(std::max(6, h / 2));
        letter("2", false, false, false, QRect(w / 2, h / 2, w / 2, h / 2));
        break;
    case CTextFormatBar::kDecreaseSize:
    case CTextFormatBar::kIncreaseSize: {
        letter("A", false, false, false, QRect(0, 0, w * 2 / 3, h));
        const int cx = w * 5 / 6;
        const int cy = h / 2;
        p.drawLine(cx - 2, cy, cx + 2, cy);
        if (command == CTextFormatBar::kIncreaseSize)
            p.drawLine(cx, cy - 2, cx, cy + 2);
        break;
    }
    case CTextFormatBar::kBullets:
        for (int i = 0; i < 3; ++i) {
            const int y = h / 4 + i * h / 4;
            p.fillRect(2, y - 1, 2, 2, ink);
            p.drawLine(6, y, w - 2, y);
        }
        break;
    case CTextFormatBar::kTextWrapping:
        p.drawRect(w / 3, h / 3, w / 3, h / 3);
        p.drawLine(1, h / 5, w - 2, h / 5);
        p.drawLine(1, h / 2, w / 3 - 2, h / 2);
        p.drawLine(w * 2 / 3 + 2, h / 2, w - 2, h / 2);
        p.drawLine(1, h * 4 / 5, w - 2, h * 4 / 5);
        break;
    default:
        break;
    }
    p.restore();
}

// The box's own widget holds the focus, or a child of it (the edit field).
bool HoldsFocus(const CWnd& box)
{
    const CWnd* focus = CWnd::GetFocus();
    if (focus == &box)
        return true;
    // While text is typed in an editable box, Qt's focus is on the line edit inside it, which the
    // test on the CWnd alone can miss.
    QWidget* widget = box.GetWidget();
    QWidget* focusWidget = QApplication::focusWidget();
    return widget && focusWidget && widget->isAncestorOf(focusWidget);
}

// Watches a box's list as it opens and closes.
class ListWatcher : public QObject {
public:
    // Keeps the bar's window handle instead of the pointer, and looks the bar up afresh at each
    // event. Being a child of `parent`, the watcher is deleted along with it.
    ListWatcher(CTextFormatBar* bar, UINT id, QObject* parent)
        : QObject(parent)
        , m_bar(bar->GetSafeHwnd())
        , m_id(id)
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Returning false on every path lets the list go on to handle the event itself. The filter
        // runs ahead of the list's own handling, so on Show the sizes are refilled before the list
        // deals with being shown.
        if (event->type() != QEvent::Show && event->type() != QEvent::Hide)
            return false;
        auto* bar = dynamic_cast<CTextFormatBar*>(CWnd::FromHandle(m_bar));
        if (!bar)
            return false;
        HandlerScope scope;
        if (event->type() == QEvent::Show && m_id == CTextFormatBar::kFontSizeId)
            bar->FillSizeList();
        else if (event->type() == QEvent::Hide)
            bar->PostMessage(WM_COMMAND, MAKEWPARAM(WORD(m_id), WORD(kListClosed)),
                LPARAM(bar->GetDlgItem(int(m_id)) ? bar->GetDlgItem(int(m_id))->m_hWnd : nullptr));
        return false;
    }

public:
    // A box's list closed (the combo's close-up notification).
    static constexpr UINT kListClosed = 8;

private:
    HWND m_bar;
    UINT m_id;
};

} // namespace

// The number is given out by the system at run time, the same one for everybody who registers this
// string. It is therefore no constant, and WindowProc has to compare it with `if` instead of a
// `case`.
UINT CTextFormatBar::IncreaseFontSizeMessage()
{
    static const UINT message = RegisterWindowMessage("FormatBarIncreaseFontSize");
    return message;
}

UINT CTextFormatBar::DecreaseFontSizeMessage()
{
    static const UINT message = RegisterWindowMessage("FormatBarDecreaseFontSize");
    return message;
}

CTextFormatBar::CTextFormatBar()
    : m_guiChar(GetGuiFontCharSize())
{
}

CTextFormatBar::~CTextFormatBar() = default;

// Returns FALSE when there is no frame or when creating the window or its buttons fails. The
// buttons must be set before LoadBarBitmap, which looks up their actions by index to give them
// images and to place the boxes. The bar is docked but starts hidden; Update shows it once there
// is a character format.
BOOL CTextFormatBar::CreateFormatBar(CFrameWnd* frame, BOOL largeButtons)
{
    if (!frame
        || !CreateEx(frame, TBSTYLE_FLAT,
            WS_CHILD | CBRS_GRIPPER | CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM | CBRS_TOOLTIPS
                | CBRS_FLYBY | CBRS_HIDE_INPLACE | CBRS_SIZE_DYNAMIC,
            RECT {}, kBarId))
        return FALSE;
    if (!SetButtons(kButtons.data(), int(kButtons.size())))
        return FALSE;
    CString caption;
    if (!LoadString(kCaptionString, caption))
        caption = "Text Box Formatting";
    SetWindowText(caption);
    LoadBarBitmap(largeButtons);
    EnableDocking(CBRS_ALIGN_ANY);
    frame->DockControlBar(this, AFX_IDW_DOCKBAR_TOP);
    frame->ShowControlBar(this, FALSE, FALSE);
    return TRUE;
}

// Creates the three boxes as children of the bar, with widths in average characters of the GUI
// font so that they follow its size. Returning -1 makes the creation of the whole bar fail. The
// boxes get their place in the toolbar later, in PositionCombos.
int CTextFormatBar::OnCreate(LPCREATESTRUCT cs)
{
    if (CToolBar::OnCreate(cs) == -1)
        return -1;
    const int cx = m_guiChar.cx;
    if (!m_fontName.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWN
                | CBS_AUTOHSCROLL | CBS_OWNERDRAWFIXED | CBS_SORT | CBS_HASSTRINGS,
            CRect(0, 0, 20 * cx, 200), this, kFontNameId))
        return -1;
    m_fontName.LimitText(32);
    if (!m_fontSize.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWN,
            CRect(0, 0, 10 * cx, 200), this, kFontSizeId))
        return -1;
    // Four characters leave room for a half-point size such as "10.5". Larger typed numbers such
    // as "9999" still fit and are caught by the range check when applied.
    m_fontSize.LimitText(4);
    if (!m_borderStyle.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST
                | CBS_AUTOHSCROLL | CBS_OWNERDRAWFIXED,
            CRect(0, 0, 15 * cx, 200), this, kBorderStyleId))
        return -1;
    m_borderStyle.AddStyles();
    if (auto* combo = qobject_cast<QComboBox*>(m_fontName.GetControlWidget()))
        combo->view()->setMinimumWidth(48 * cx);
    // A typed size is the size typed: "1" is not completed to "10" from the
    // list, nor is a typed entry taken as a choice from it.
    if (auto* combo = qobject_cast<QComboBox*>(m_fontSize.GetControlWidget()))
        combo->setCompleter(nullptr);
    for (CFormatCombo* box :
        { static_cast<CFormatCombo*>(&m_fontName), static_cast<CFormatCombo*>(&m_fontSize),
            static_cast<CFormatCombo*>(&m_borderStyle) }) {
        if (auto* combo = qobject_cast<QComboBox*>(box->GetControlWidget())) {
            // The view sits inside a popup window of its own, and it is that window which is shown
            // and hidden, so the watcher is installed there and not on the combo.
            QWidget* list = combo->view()->window();
            list->installEventFilter(new ListWatcher(this, UINT(box->GetDlgCtrlID()), combo));
        }
    }
    m_fontName.FillFonts();
    return 0;
}

// Redraws all images for the chosen button size and can be called again to switch sizes. m_large
// and SetSizes must come before the swatches, which pick their strip by the one and find the
// second image by the other.
void CTextFormatBar::LoadBarBitmap(BOOL largeButtons)
{
    m_large = largeButtons;
    const CSize image = largeButtons ? CSize(24, 23) : CSize(16, 16);
    const CSize button = largeButtons ? CSize(31, 30) : CSize(23, 22);
    int count = 0;
    for (const UINT id : kButtons)
        count += id ? 1 : 0;
    // One row of images without gaps for the separators: 16 images of 16 x 16 make a strip 256
    // pixels wide, the large ones 384.
    m_images = QImage(image.cx * count, image.cy, QImage::Format_ARGB32);
    m_images.fill(Qt::transparent);
    {
        // The inner block ends this painter before PaintColorSwatch opens its own, since an image
        // can have only one active painter at a time.
        QPainter p(&m_images);
        int at = 0;
        for (const UINT id : kButtons) {
            if (!id)
                continue;
            DrawPictogram(p, id, QRect(at * image.cx, 0, image.cx, image.cy));
            ++at;
        }
    }
    SetSizes(button, image);
    PaintColorSwatch(kFontColor);
    PaintColorSwatch(kFillColor);
    SetButtonImages();
    PositionCombos();
}

// Cuts the strip into icons and hands them to the buttons. Icons are copies, so any change to
// m_images shows only after this has run again.
void CTextFormatBar::SetButtonImages()
{
    const int w = GetImageSize().cx;
    const int h = GetImageSize().cy;
    // Counts images, not buttons: separators take no image, so kBold at place 9 uses image 2. It
    // moves on even when a button has no action, which keeps the images after it in step.
    int at = 0;
    for (int i = 0; i < int(kButtons.size()); ++i) {
        if (!kButtons[std::size_t(i)])
            continue;
        if (QAction* action = GetButtonAction(i))
            action->setIcon(QIcon(QPixmap::fromImage(m_images.copy(at * w, 0, w, h))));
        ++at;
    }
}

// The heights are set on each call, as the button size may have changed, but the boxes are
// inserted only once. Does nothing until the toolbar widget and the size box exist.
void CTextFormatBar::PositionCombos()
{
    QToolBar* bar = GetToolBarWidget();
    if (!bar || !m_fontSize.GetSafeHwnd())
        return;
    // The field is lower than the button to leave room for the box's frame: 22 - 8 = 14 for small
    // buttons, 30 - 10 = 20 for large ones. Index -1 below means the field itself, not the rows of
    // the list.
    const int itemHeight = GetButtonSize().cy - (m_large ? 10 : 8);
    m_fontSize.SetItemHeight(-1, UINT(std::max(8, itemHeight)));
    m_fontName.SetItemHeight(-1, UINT(std::max(8, itemHeight)));
    m_borderStyle.SetItemHeight(-1, UINT(std::max(8, itemHeight)));
    if (m_boxesPlaced)
        return;
    // Each box takes the place of the separator before which it stands.
    const std::pair<CFormatCombo*, int> places[] = { { &m_fontName, kFontNamePlace },
        { &m_fontSize, kFontSizePlace }, { &m_borderStyle, kBorderStylePlace } };
    for (const auto& [box, place] : places) {
        QAction* placeAction = GetButtonAction(place);
        QWidget* widget = box->GetWidget();
        // Leaves m_boxesPlaced unset, so the next LoadBarBitmap tries the placing again.
        if (!placeAction || !widget)
            return;
        CRect r;
        box->GetWindowRect(&r);
        // Fixes the width given at creation, so the toolbar's layout does not stretch or shrink
        // the box.
        widget->setFixedWidth(r.Width());
        bar->insertWidget(placeAction, widget);
        placeAction->setVisible(false);
        widget->show();
    }
    m_boxesPlaced = true;
}

// Goes through the frame when there is one, so that the frame's layout takes the change into
// account; a bar without a frame is shown or hidden directly.
void CTextFormatBar::ShowBar(bool show)
{
    if (CFrameWnd* frame = GetDockingFrame())
        frame->ShowControlBar(this, show, FALSE);
    else
        ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// A null `cf` means there is no text to format: the kept formats are dropped and the bar hides. A
// null `pf` leaves the character buttons working while the paragraph ones get no check from the
// bar. The formats are copied, so the caller's need not outlive the call.
void CTextFormatBar::Update(const CTCharFormat* cf, const CTParaFormat* pf)
{
    if (!cf) {
        m_haveFormat = false;
        m_havePara = false;
        ShowBar(false);
        return;
    }
    m_cf = *cf;
    m_haveFormat = true;
    m_havePara = pf != nullptr;
    m_pf = pf ? *pf : CTParaFormat();
    if (!IsWindowVisible())
        ShowBar(true);
    SyncFromView();
    SyncBorderStyle();
    if (CFrameWnd* frame = GetDockingFrame())
        OnUpdateCmdUI(frame, TRUE);
}

LRESULT CTextFormatBar::Notify(int code)
{
    NMHDR hdr { m_hWnd, kBarId, code };
    CWnd* owner = GetParent();
    return owner ? owner->SendMessage(WM_NOTIFY, kBarId, LPARAM(&hdr)) : 0;
}

// Serves both for asking and for setting: `cf` goes out in the record and comes back with whatever
// the parent wrote there. The record lives on the stack, so the parent may use it only during the
// call. The result is the parent's answer, 0 when there is no parent.
LRESULT CTextFormatBar::NotifyChar(int code, CTCharFormat& cf)
{
    FormatBarCharNotify record;
    record.hdr = { m_hWnd, kBarId, code };
    record.cf = cf;
    CWnd* owner = GetParent();
    const LRESULT result = owner ? owner->SendMessage(WM_NOTIFY, kBarId, LPARAM(&record)) : 0;
    cf = record.cf;
    return result;
}

// The same round trip as NotifyChar for a single number, used for the fill colour and the border
// style.
LRESULT CTextFormatBar::NotifyValue(int code, DWORD& value)
{
    FormatBarValueNotify record;
    record.hdr = { m_hWnd, kBarId, code };
    record.value = value;
    CWnd* owner = GetParent();
    const LRESULT result = owner ? owner->SendMessage(WM_NOTIFY, kBarId, LPARAM(&record)) : 0;
    value = record.value;
    return result;
}

// Shows the parent's current format in the name and size boxes and the swatches. When the parent
// does not answer, the format last given or fetched is used; with none at all, both boxes are
// disabled. This overwrites typed text, so OnUpdateCmdUI calls it only while no box has the focus.
void CTextFormatBar::SyncFromView()
{
    CTCharFormat asked;
    if (NotifyChar(FBN_GET_CHAR_FORMAT, asked)) {
        m_cf = asked;
        m_haveFormat = true;
    }
    if (!m_haveFormat) {
        m_fontName.EnableWindow(FALSE);
        m_fontSize.EnableWindow(FALSE);
        return;
    }
    m_fontName.EnableWindow(TRUE);
    m_fontSize.EnableWindow(TRUE);
    // A format missing from dwMask is one with no single value to show. The face needs its
    // character set too, as the list can hold one face under several; without both the box is left
    // blank.
    if ((m_cf.dwMask & CFM_FACE) && (m_cf.dwMask & CFM_CHARSET))
        m_fontName.SelectFont(m_cf.szFaceName, m_cf.bCharSet);
    else
        m_fontName.SelectText("", FALSE);
    // The size list is that of the face shown, ready to drop down (an empty
    // box opens no list).
    FillSizesOfShownFace();
    // Comes after the list is filled, for the face shown decides the list. A size of -1 empties
    // the box.
    m_fontSize.SetTwips((m_cf.dwMask & CFM_SIZE) ? m_cf.yHeight : -1);
    // Repainting a swatch renews all the button icons, so it is done only when the colour differs.
    // If no single colour is given, the last one stays.
    if ((m_cf.dwMask & CFM_COLOR) && m_cf.crTextColor != m_textColor) {
        m_textColor = m_cf.crTextColor;
        PaintColorSwatch(kFontColor);
    }
    DWORD fill = 0;
    if (NotifyValue(FBN_GET_FILL_COLOR, fill) && COLORREF(fill) != m_fillColor) {
        m_fillColor = COLORREF(fill);
        PaintColorSwatch(kFillColor);
    }
}

void CTextFormatBar::SyncBorderStyle()
{
    DWORD style = 0;
    if (NotifyValue(FBN_GET_BORDER_STYLE, style)) {
        m_borderStyle.EnableWindow(TRUE);
        m_borderStyle.SelectStyle(int(style));
    } else {
        m_borderStyle.EnableWindow(FALSE);
    }
}

// Completes the typed name before applying it: "Ari" becomes the first entry that starts with it,
// and a name matching nothing stays as typed. An empty box sends no format. The size list is
// refilled in any case, since the face shown may have changed.
void CTextFormatBar::ApplyFontName()
{
    Notify(NM_KILLFOCUS);
    CString text = m_fontName.GetText();
    m_fontName.SelectText(text, FALSE);
    text = m_fontName.GetText();
    if (!text.IsEmpty()) {
        CTCharFormat cf;
        cf.dwMask = CFM_FACE | CFM_CHARSET;
        // Only an entry of the list knows its character set and pitch; FindStringExact starts from
        // the top with -1 and gives a negative index for a name not listed.
        const int exact = m_fontName.FindStringExact(-1, text);
        const CFontListEntry* entry = exact >= 0 ? m_fontName.GetEntry(exact) : nullptr;
        if (entry) {
            cf.SetFaceName(entry->faceName);
            cf.bCharSet = entry->charSet;
            cf.bPitchAndFamily = entry->pitchAndFamily;
        } else {
            // A name typed in full: at most 31 bytes, never half a character.
            cf.SetFaceName(text);
            cf.bCharSet = DEFAULT_CHARSET;
            cf.bPitchAndFamily = 0;
        }
        NotifyChar(FBN_SET_CHAR_FORMAT, cf);
    }
    FillSizesOfShownFace();
    m_fontName.Invalidate(FALSE);
}

// Sends the typed size or tells the user why not. "10.5" goes out as 210 twips, while an empty box
// (-1) falls through every branch and changes nothing, without a message. kNotANumber must be
// tested first, because as a negative value it would otherwise be passed over silently as well.
void CTextFormatBar::ApplyFontSize()
{
    Notify(NM_KILLFOCUS);
    const LONG twips = m_fontSize.GetTwips();
    if (twips == CFontSizeCombo::kNotANumber) {
        AfxMessageBox(kNotANumberString, MB_OK | MB_ICONINFORMATION);
    } else if (IsTooSmallOrLarge(twips)) {
        AfxMessageBox(kOutOfRangeString, MB_OK | MB_ICONINFORMATION);
    } else if (twips > 0) {
        CTCharFormat cf;
        cf.dwMask = CFM_SIZE;
        cf.yHeight = twips;
        NotifyChar(FBN_SET_CHAR_FORMAT, cf);
    }
    m_fontSize.Invalidate(FALSE);
}

void CTextFormatBar::ApplyBorderStyle()
{
    Notify(NM_KILLFOCUS);
    // A named variable is needed because NotifyValue writes the parent's reply back into it; the
    // reply is not used here.
    DWORD style = DWORD(m_borderStyle.GetStyle());
    NotifyValue(FBN_SET_BORDER_STYLE, style);
}

// Refills the size list without checking or changing what the size box shows: the text is noted
// first and put back if the refill altered it. FillSizes gets null for a face not in the list,
// which leaves the list empty.
void CTextFormatBar::FillSizesOfShownFace()
{
    const CString text = m_fontName.GetText();
    const int exact = m_fontName.FindStringExact(-1, text);
    const CFontListEntry* entry = exact >= 0 ? m_fontName.GetEntry(exact) : nullptr;
    const CString shown = m_fontSize.GetText();
    m_fontSize.FillSizes(entry ? entry->faceName.GetString() : nullptr);
    if (m_fontSize.GetText() != shown)
        m_fontSize.SelectText(shown, FALSE);
}

// Called by ListWatcher as the size list opens. Unlike FillSizesOfShownFace it checks the typed
// text: after a message, a bad size gives way to the last one set with SetTwips. An empty box
// passes the check and stays empty.
void CTextFormatBar::FillSizeList()
{
    const CString text = m_fontName.GetText();
    const int exact = m_fontName.FindStringExact(-1, text);
    const CFontListEntry* entry = exact >= 0 ? m_fontName.GetEntry(exact) : nullptr;
    LONG twips = m_fontSize.GetTwips();
    if (twips == CFontSizeCombo::kNotANumber || IsTooSmallOrLarge(twips)) {
        AfxMessageBox(twips == CFontSizeCombo::kNotANumber ? kNotANumberString : kOutOfRangeString,
            MB_OK | MB_ICONINFORMATION);
        twips = m_fontSize.GetLastTwips();
    }
    m_fontSize.FillSizes(entry ? entry->faceName.GetString() : nullptr);
    m_fontSize.SetTwips(twips);
}

// The colour is remembered before the parent is told, so a sync that reads the same colour back
// finds no difference. Any command but the two colour ones is ignored.
void CTextFormatBar::ApplyColor(UINT command, COLORREF colour)
{
    if (command == kFontColor) {
        m_textColor = colour;
        Notify(NM_KILLFOCUS);
        CTCharFormat cf;
        cf.dwMask = CFM_COLOR;
        // Under CFM_COLOR the automatic-colour effect bit would override crTextColor, so it has to
        // be clear.
        cf.dwEffects = 0;
        cf.crTextColor = colour;
        NotifyChar(FBN_SET_CHAR_FORMAT, cf);
    } else if (command == kFillColor) {
        m_fillColor = colour;
        Notify(NM_KILLFOCUS);
        DWORD value = DWORD(colour);
        NotifyValue(FBN_SET_FILL_COLOR, value);
    } else {
        return;
    }
    PaintColorSwatch(command);
}

void CTextFormatBar::DropDownColor(UINT command)
{
    const int index = CommandToIndex(command);
    CRect r;
    if (index < 0 || !GetItemRect(index, &r))
        return;
    // The popup is placed in screen coordinates, just below the button. The command goes along as
    // its id, and WindowProc hands the lParam of the selection messages to ApplyColor as the
    // command.
    ClientToScreen(&r);
    const COLORREF current = command == kFillColor ? m_fillColor : m_textColor;
    auto* popup = new CColorPopup(current, command == kFillColor, this, int(command));
    popup->Popup(r.left, r.bottom, kColorPopupTemplate);
}

// Paints the colour over its strip in m_images and renews the icons. Does nothing before
// LoadBarBitmap has made the images.
void CTextFormatBar::PaintColorSwatch(UINT command)
{
    if (m_images.isNull() || (command != kFontColor && command != kFillColor))
        return;
    COLORREF colour = command == kFontColor ? m_textColor : m_fillColor;
    // A fill of COLORREF(-1) is painted in the button face colour so the strip blends into the
    // button. Only the local copy changes; m_fillColor keeps the -1.
    if (command == kFillColor && colour == COLORREF(-1))
        colour = GetSysColor(COLOR_BTNFACE);
    const Strip& strip = command == kFontColor ? kFontColorStrip : kFillColorStrip;
    CRect r = m_large ? strip.large : strip.small;
    // The Fill Color image follows the Font Color image.
    if (command == kFillColor)
        r.OffsetRect(GetImageSize().cx, 0);
    {
        QPainter p(&m_images);
        p.fillRect(QRect(r.left, r.top, r.Width(), r.Height()), ToQColor(colour));
    }
    SetButtonImages();
}

// Gives a button's check from the kept formats: 0 off, 1 on, 2 undetermined because the mask lacks
// the attribute, and -1 for no check, as for the size and wrapping buttons or when the format
// needed is absent.
int CTextFormatBar::FormatCheck(UINT command) const
{
    if (!m_haveFormat)
        return -1;
    auto effect = [&](DWORD mask, DWORD bit) {
        if (!(m_cf.dwMask & mask))
            return 2;
        return (m_cf.dwEffects & bit) ? 1 : 0;
    };
    auto offset = [&](int sign) {
        if (!(m_cf.dwMask & CFM_OFFSET))
            return 2;
        // Only the sign of the offset counts: a yOffset of 60 checks kSuperscript and leaves
        // kNormalText and kSubscript off, so at most one of the three is checked.
        const int s = m_cf.yOffset > 0 ? 1 : (m_cf.yOffset < 0 ? -1 : 0);
        return s == sign ? 1 : 0;
    };
    auto align = [&](WORD alignment) {
        if (!m_havePara)
            return -1;
        if (!(m_pf.dwMask & PFM_ALIGNMENT))
            return 2;
        return m_pf.wAlignment == alignment ? 1 : 0;
    };
    switch (command) {
    case kBold:
        return effect(CFM_BOLD, CFE_BOLD);
    case kItalic:
        return effect(CFM_ITALIC, CFE_ITALIC);
    case kUnderline:
        return effect(CFM_UNDERLINE, CFE_UNDERLINE);
    case kNormalText:
        return offset(0);
    case kSuperscript:
        return offset(1);
    case kSubscript:
        return offset(-1);
    case kAlignLeft:
        return align(PFA_LEFT);
    case kCenter:
        return align(PFA_CENTER);
    case kAlignRight:
        return align(PFA_RIGHT);
    case kJustify:
        return align(PFA_JUSTIFY);
    case kBullets:
        if (!m_havePara)
            return -1;
        if (!(m_pf.dwMask & PFM_NUMBERING))
            return 2;
        return m_pf.wNumbering ? 1 : 0;
    default:
        return -1;
    }
}

namespace {

// A button's state from the handlers, remembered to be set afterwards.
class FormatButtonUI : public CCmdUI {
public:
    void Enable(BOOL on) override
    {
        // The base is called as well because OnUpdateCmdUI reads m_bEnableChanged afterwards to
        // see whether a handler set the state.
        CCmdUI::Enable(on);
        enabled = on;
    }
    void SetCheck(int value) override { check = value; }
    void SetRadio(BOOL on) override { check = on ? 1 : 0; }
    void SetText(const char*) override { }

    BOOL enabled = TRUE;
    // Stays -1 when no handler sets a check, which OnUpdateCmdUI tells apart from an explicit 0.
    int check = -1;
};

} // namespace

// Asks the command handlers for each button's state and falls back on the kept formats. A handler
// counts as having answered only if it also called Enable; a check it set without that is still
// used in place of FormatCheck's.
void CTextFormatBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler)
{
    for (int i = 0; i < GetCount(); ++i) {
        const UINT id = GetItemID(i);
        if (!id)
            continue;
        FormatButtonUI state;
        state.m_nID = id;
        state.m_nIndex = UINT(i);
        state.m_pOther = this;
        bool answered = false;
        // The colour buttons are the bar's own: always enabled.
        if (id != kFontColor && id != kFillColor)
            answered = state.DoUpdate(target, FALSE) && state.m_bEnableChanged;
        int check = state.check;
        BOOL enabled = state.enabled;
        if (!answered) {
            // Nobody routes the command's state: the formats the bar was
            // given say it, and without them only the colour buttons work.
            const bool own = id == kFontColor || id == kFillColor;
            enabled = own || m_haveFormat || !disableIfNoHandler;
            if (check < 0)
                check = FormatCheck(id);
        }
        // The state bits are cleared first and built anew, or a button once checked or disabled
        // would stay so. The other style bits are kept.
        UINT style = GetButtonStyle(i) & ~(TBBS_DISABLED | TBBS_CHECKED | TBBS_INDETERMINATE);
        if (check >= 0)
            style |= TBBS_CHECKBOX;
        if (check == 1)
            style |= TBBS_CHECKED;
        else if (check == 2)
            style |= TBBS_INDETERMINATE;
        if (!enabled)
            style |= TBBS_DISABLED;
        SetButtonStyle(i, style);
    }
    // With the focus in a box the user may be typing, and a sync would replace the unfinished
    // text.
    if (!BoxHasFocus()) {
        SyncFromView();
        SyncBorderStyle();
    }
}

bool CTextFormatBar::BoxHasFocus() const
{
    return HoldsFocus(m_fontName) || HoldsFocus(m_fontSize) || HoldsFocus(m_borderStyle);
}

// Turns the notifications of a box into Apply calls and notices to the parent. The focus notice
// clears m_sizeLeftWith, so the guard against a repeated size covers one visit to the boxes only.
void CTextFormatBar::BoxNotification(UINT id, UINT code)
{
    switch (code) {
    case CBN_SETFOCUS:
        m_sizeLeftWith.Empty();
        Notify(NM_SETFOCUS);
        break;
    case ListWatcher::kListClosed:
        Notify(NM_RETURN);
        break;
    case CBN_SELCHANGE:
    case CBN_KILLFOCUS:
        // Leaving the size box with a size of its list typed in is no second
        // choice of it (the combo box reports the entry it then shows).
        if (id == kFontSizeId) {
            const CString text = m_fontSize.GetText();
            // Example: "12" is typed and the box left. The focus loss notes "12" and applies it; a
            // selection change that then reports "12" is dropped. Since every other selection
            // change clears the note, a later choice of 12 from the list applies again.
            const bool again = code == CBN_SELCHANGE && m_sizeLeftWith == text;
            m_sizeLeftWith = code == CBN_KILLFOCUS ? text : CString();
            if (again)
                break;
        }
        // A choice from a list applies at once; typing applies on leaving.
        if (id == kFontNameId)
            ApplyFontName();
        else if (id == kFontSizeId)
            ApplyFontSize();
        else if (id == kBorderStyleId)
            ApplyBorderStyle();
        break;
    default:
        break;
    }
}

// Return does not apply the value itself: it only tells the parent, and the typed text is applied
// when the box loses the focus.
void CTextFormatBar::BoxKey(UINT vk, UINT id)
{
    if (vk == VK_TAB) {
        // The next box that takes the focus, in the bar's order.
        CFormatCombo* boxes[] = { &m_fontName, &m_fontSize, &m_borderStyle };
        const int from = id == kFontNameId ? 0 : id == kFontSizeId ? 1 : 2;
        // Tries the two other boxes in turn, wrapping round: from the size box (1) first the
        // border box (2), then the name box (0). If both are disabled the focus stays.
        for (int step = 1; step < 3; ++step) {
            CFormatCombo* next = boxes[(from + step) % 3];
            if (next->IsWindowEnabled()) {
                next->SetFocus();
                break;
            }
        }
        return;
    }
    // The boxes are set back before NM_RETURN goes out. The other way round, a loss of focus
    // caused by the notice would apply the text the user wanted to drop.
    if (vk == VK_ESCAPE)
        SyncFromView();
    if (vk == VK_RETURN || vk == VK_ESCAPE) {
        if (GetParent())
            Notify(NM_RETURN);
    }
}

LRESULT CTextFormatBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const ColorPickerMessages& colours = GetColorPickerMessages();
    // A nonzero lParam marks a notification from a control; commands without one, and those of
    // other controls, go on to CToolBar.
    if (message == WM_COMMAND && lParam) {
        const UINT id = LOWORD(DWORD(wParam));
        if (id == kFontNameId || id == kFontSizeId || id == kBorderStyleId) {
            BoxNotification(id, HIWORD(DWORD(wParam)));
            return 0;
        }
    }
    if (message == kFormatComboKey) {
        BoxKey(UINT(wParam), UINT(lParam));
        return 0;
    }
    if (message == WM_MEASUREITEM || message == WM_DRAWITEM) {
        const UINT id = message == WM_MEASUREITEM
            ? reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)->CtlID
            : reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)->CtlID;
        // Only the name and border boxes were created owner-drawn, so the size box needs no branch
        // here.
        if (message == WM_MEASUREITEM) {
            auto* mis = reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam);
            if (id == kFontNameId)
                m_fontName.MeasureItem(mis);
            else if (id == kBorderStyleId)
                m_borderStyle.MeasureItem(mis);
        } else {
            auto* dis = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam);
            if (id == kFontNameId)
                m_fontName.DrawItem(dis);
            else if (id == kBorderStyleId)
                m_borderStyle.DrawItem(dis);
        }
        return TRUE;
    }
    if (message == IncreaseFontSizeMessage() || message == DecreaseFontSizeMessage()) {
        // Steps from the size the box shows, typed or not, then applies it as if entered by hand.
        // ApplyFontSize reads the box, so the step must come first: 240 twips (12 points) step up
        // to 14 points, and 280 goes to the parent.
        const LONG twips = m_fontSize.GetTwips();
        if (message == IncreaseFontSizeMessage())
            m_fontSize.StepUp(twips);
        else
            m_fontSize.StepDown(twips);
        ApplyFontSize();
        return 1;
    }
    if (message == colours.dropDown) {
        DropDownColor(UINT(lParam));
        return 1;
    }
    if (message == colours.selectionEndOK || message == colours.moreColor) {
        ApplyColor(UINT(lParam), COLORREF(wParam));
        return 1;
    }
    return CToolBar::WindowProc(message, wParam, lParam);
}
