// Customisable tool bars: their stored buttons, the changes that keep the
// profile up to date, and the drag of a button within and between bars.
#include "frame/bars/cust_tool_bar.h"

#include "frame/bars/bar_support.h"
#include "frame/customize/profile_bytes.h"
#include "frame/main_frame.h"
#include "platform/profile.h"

#include <QApplication>
#include <QBitmap>
#include <QCursor>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <algorithm>

// Keeps the buttons of a tool bar as a list that can be changed, stored and dragged about. Each
// change reads the list from the bar with GetButtonArray, edits it and puts it back whole through
// SetButtonArray, which also assigns pictures; OnToolbarChange then tidies the list, lays the bar
// out and saves it. FinishLoading has to run once the first buttons are in place, as it records
// the set that a reset returns to and only then restores the stored one. The drag state and the
// insertion mark are shared by all bars, so one drag runs at a time. User bars have no picture
// strip of their own and borrow their pictures from other bars.
IMPLEMENT_DYNAMIC(CCustToolBar, CPaletteBar)
IMPLEMENT_DYNAMIC(CUserDefinedToolBar, CCustToolBar)

namespace {

// The bytes PackButtons writes for a button: 4 + 4 + 1 + 1 + 2 + 4 + 4 = 20.
constexpr std::size_t kButtonRecord = 20;
// The upper limit for a separator width read from a stored block.
constexpr int kMaxSeparatorWidth = 200;
constexpr int kDroppedSeparatorWidth = 6;

// The one drag of the program.
struct ButtonDrag {
    // The window of the bar where the drag began; null means that no drag is running.
    HWND source = nullptr;
    int index = -1;
    // Whether the drag has put its cursor on Qt's stack of override cursors, so that it takes off
    // exactly the one it put there.
    bool overrideCursor = false;
    bool onBar = true; // the cursor shown: the move's, else the removal's
};
ButtonDrag g_drag;

// The insertion mark: an I-beam over the place a drop would go, a widget of
// the target bar's own (the bar's pixels stay as they are under it).
class InsertMark : public QWidget {
public:
    using QWidget::QWidget;
    bool horizontal = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(Qt::black);
        const QRect r = rect();
        if (horizontal) {
            // Caps across both ends, a two-pixel bar along the middle.
            p.fillRect(QRect(r.left(), r.top(), 2, r.height()), Qt::black);
            // QRect::right() is the last column inside the rectangle, so a two-pixel cap has to
            // start one column before it.
            p.fillRect(QRect(r.right() - 1, r.top(), 2, r.height()), Qt::black);
            p.fillRect(QRect(r.left(), r.center().y(), r.width(), 2), Qt::black);
        } else {
            p.fillRect(QRect(r.left(), r.top(), r.width(), 2), Qt::black);
            p.fillRect(QRect(r.left(), r.bottom() - 1, r.width(), 2), Qt::black);
            p.fillRect(QRect(r.center().x(), r.top(), 2, r.height()), Qt::black);
        }
    }
};
// The mark is a child of the target bar's widget and is deleted with it; the QPointer then turns
// null by itself.
QPointer<InsertMark> g_mark;

// The drag's cursors, 32 x 32 in black and white with the hot spot at the
// arrow's tip (4, 2): an arrow carrying a button (the move) and the same
// with a box holding a cross (the removal).
QCursor MakeDragCursor(bool remove)
{
    QImage picture(32, 32, QImage::Format_RGB32);
    // Black in the mask means opaque. A shape is therefore filled white in the picture but black
    // in the mask, and what stays white in both is transparent.
    QImage mask(32, 32, QImage::Format_RGB32);
    picture.fill(Qt::white);
    mask.fill(Qt::white);
    const QPolygon arrow(
        { { 4, 2 }, { 4, 18 }, { 8, 14 }, { 11, 20 }, { 13, 19 }, { 10, 13 }, { 15, 13 } });
    const QRect button(12, 19, 12, 9);
    const QRect box(21, 9, 9, 9);
    QPainter p(&picture);
    QPainter m(&mask);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    m.setPen(Qt::black);
    m.setBrush(Qt::black);
    p.drawPolygon(arrow);
    m.drawPolygon(arrow);
    p.drawRect(button);
    m.drawRect(button);
    // A shadow along the button's foot.
    p.drawLine(button.left() + 2, button.bottom() - 1, button.right() - 1, button.bottom() - 1);
    if (remove) {
        p.drawRect(box);
        m.drawRect(box);
        p.drawLine(box.left() + 2, box.top() + 2, box.right() - 2, box.bottom() - 2);
        p.drawLine(box.left() + 2, box.bottom() - 2, box.right() - 2, box.top() + 2);
    }
    p.end();
    m.end();
    const auto mono = [](const QImage& image) {
        // The threshold turns each pixel plainly black or white, with no dither pattern.
        return QBitmap::fromImage(
            image.convertToFormat(QImage::Format_MonoLSB, Qt::ThresholdDither));
    };
    return QCursor(mono(picture), mono(mask), 4, 2);
}

const QCursor& DragCursor(bool onBar)
{
    // Made at the first drag, not at program start, because Qt needs its application object before
    // it can build bitmaps.
    static const QCursor move = MakeDragCursor(false);
    static const QCursor remove = MakeDragCursor(true);
    return onBar ? move : remove;
}

void SetDragCursor(bool onBar)
{
    const QCursor& cursor = DragCursor(onBar);
    // Only the first call pushes a cursor; later ones replace it in place, so a single restore in
    // EndDragCursor is enough however often the cursor changed.
    if (!g_drag.overrideCursor) {
        QApplication::setOverrideCursor(cursor);
        g_drag.overrideCursor = true;
        g_drag.onBar = onBar;
    } else if (g_drag.onBar != onBar) {
        QApplication::changeOverrideCursor(cursor);
        g_drag.onBar = onBar;
    }
}

void HideInsertMark()
{
    if (g_mark)
        g_mark->hide();
}

void EndDragCursor()
{
    HideInsertMark();
    // Without the flag this could take off an override cursor that another part of the program had
    // set.
    if (g_drag.overrideCursor)
        QApplication::restoreOverrideCursor();
    g_drag.overrideCursor = false;
}

// A cell of the picture of `command` at `size`, cut from a bar of the frame
// that shows it (the bar `except` left out); null when none does.
QImage FindCommandCell(int command, QSize size, const CToolBar* except)
{
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        return {};
    for (CControlBar* bar : frame->GetControlBars()) {
        auto* tb = dynamic_cast<CToolBar*>(bar);
        // The bar being redrawn is left out, since its own strip is the one about to be replaced.
        if (!tb || tb == except || !tb->GetBitmap())
            continue;
        const QImage& strip = *tb->GetBitmap();
        const CSize cell = tb->GetImageSize();
        for (int i = 0; i < tb->GetCount(); ++i) {
            UINT id = 0, style = 0;
            int image = -1;
            tb->GetButtonInfo(i, id, style, image);
            // A button whose cell lies beyond the strip has no picture to copy, so the search goes
            // on to the next button.
            if (int(id) != command || (style & TBBS_SEPARATOR) || image < 0
                || (image + 1) * cell.cx > strip.width())
                continue;
            QImage found = strip.copy(image * cell.cx, 0, cell.cx, cell.cy);
            // The other bar may use another image size.
            if (found.size() != size)
                found = found.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            return found;
        }
    }
    return {};
}

} // namespace

std::vector<BYTE> PackButtons(const std::vector<CustButton>& buttons)
{
    std::vector<BYTE> block;
    block.reserve(4 + kButtonRecord * buttons.size());
    // The count comes first, then the records: three buttons make 4 + 3 * 20 = 64 bytes.
    PutInt32(block, std::int32_t(buttons.size()));
    for (const CustButton& b : buttons) {
        PutInt32(block, b.image);
        PutInt32(block, b.command);
        // State comes before style, at offsets 8 and 9 of the record; UnpackButtons reads them by
        // these offsets, so the order must not change on one side alone.
        block.push_back(b.state);
        block.push_back(b.style);
        // Two filler bytes that put the data field at offset 12.
        PutInt16(block, 0);
        PutInt32(block, std::int32_t(b.data));
        PutInt32(block, b.string);
    }
    return block;
}

std::optional<std::vector<CustButton>> UnpackButtons(const std::vector<BYTE>& block)
{
    if (block.size() < 4)
        return std::nullopt;
    const std::int32_t count = GetInt32(block.data());
    // The count is checked before it is used as a size, since a negative one would become huge.
    // The length must then match exactly: a count of 2 needs 44 bytes, and 43 or 45 are refused.
    if (count < 0 || count > kMaxStoredButtons
        || block.size() != 4 + kButtonRecord * std::size_t(count))
        return std::nullopt;
    std::vector<CustButton> buttons(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const BYTE* r = block.data() + 4 + i * kButtonRecord;
        CustButton& b = buttons[i];
        // The style is taken first because the separator test below depends on it. Unknown flag
        // bits are dropped here and from the state.
        b.style = BYTE(r[9] & (CustButton::kButtonSeparator | CustButton::kButtonCheck));
        b.state = BYTE(r[8] & (CustButton::kButtonEnabled | CustButton::kButtonWrap));
        b.command = std::clamp(GetInt32(r + 4), 0, 0xFFFF);
        // For a separator this field is its width in pixels, for a button the number of its
        // picture, hence the different limits.
        b.image = b.IsSeparator() ? std::clamp(GetInt32(r), 0, kMaxSeparatorWidth)
                                  : std::max(GetInt32(r), 0);
        b.data = DWORD(GetInt32(r + 12));
        b.string = GetInt32(r + 16);
        // A button without a command is a separator.
        if (b.command == 0 && !b.IsSeparator()) {
            b.style = CustButton::kButtonSeparator;
            b.image = 0;
        }
    }
    return buttons;
}

CCustToolBar::CCustToolBar(BOOL restore)
    : m_restore(restore)
{
}

CCustToolBar::~CCustToolBar()
{
    // Only a drag that began on this bar is ended. A source left set would make OnBarMouse swallow
    // each later button press.
    if (g_drag.source && g_drag.source == GetSafeHwnd())
        CancelDrag();
}

CString CCustToolBar::GetStateKey() const
{
    CString key;
    // Bar 4274 gets the key BarID0x10B2. The caption of a user bar is stored under the same key
    // with a suffix.
    key.Format("BarID0x%04X", unsigned(GetDlgCtrlID()) & 0xFFFF);
    return key;
}

BOOL CCustToolBar::LoadBarBitmap()
{
    if (!CPaletteBar::LoadBarBitmap())
        return FALSE;
    // Copied now, because AssignImages may later replace the bar's bitmap with a longer strip, and
    // the base must not grow with it.
    m_baseStrip = GetBitmap() ? *GetBitmap() : QImage();
    // The new bitmap holds no borrowed cells. With the old list kept, AssignImages would see no
    // change and leave them out.
    m_extraCommands.clear();
    // Empty until FinishLoading has run. On a later load, as for another button size, the present
    // buttons are set again so that their pictures fit the new strip.
    if (!m_initial.empty())
        SetButtonArray(GetButtonArray());
    return TRUE;
}

void CCustToolBar::SetBaseStrip(const QImage& strip)
{
    m_baseStrip = strip;
    m_extraCommands.clear();
}

void CCustToolBar::FinishLoading()
{
    if (m_baseStrip.isNull() && GetBitmap())
        m_baseStrip = *GetBitmap();
    // Taken before the restore, for two reasons: a reset must lead back to the loaded buttons, and
    // AssignImages looks in this list for the pictures the bar itself owns.
    m_initial = GetButtonArray();
    if (m_restore)
        RestoreState(m_stateSection);
}

void CCustToolBar::SaveState(const char* section)
{
    WriteProfileBytes(section, GetStateKey(), PackButtons(GetButtonArray()));
}

void CCustToolBar::RestoreState(const char* section)
{
    // This key has no bar id in it, so bars that use the same section share one width. It is read
    // even when the bar has no stored buttons.
    m_separatorWidth = int(GetProfileInt(section, "Separator Width", m_separatorWidth));
    const std::optional<std::vector<BYTE>> block = ReadProfileBytes(section, GetStateKey());
    if (!block)
        return;
    // A block that does not read is not the program's: the loaded buttons
    // stay.
    const std::optional<std::vector<CustButton>> buttons = UnpackButtons(*block);
    if (!buttons)
        return;
    // The stored picture numbers of buttons do not matter, as SetButtonArray works them out again.
    SetButtonArray(*buttons);
    OnToolbarChange();
}

void CCustToolBar::RecalcBarLayout()
{
    if (CFrameWnd* frame = GetDockingFrame())
        frame->RecalcLayout();
}

void CCustToolBar::OnToolbarChange()
{
    std::vector<CustButton> buttons = GetButtonArray();
    // The placeholder leaves as soon as another entry is there. If only separators remain,
    // SetButtonArray puts it back on the bar.
    if (buttons.size() > 1) {
        const auto it = std::find_if(buttons.begin(), buttons.end(),
            [](const CustButton& b) { return b.command == int(kPlaceholder); });
        if (it != buttons.end()) {
            buttons.erase(it);
            SetButtonArray(buttons);
        }
    }
    // A negative width means no common one, and each separator keeps its own.
    if (m_separatorWidth >= 0) {
        bool changed = false;
        for (CustButton& b : buttons)
            if (b.IsSeparator() && b.image != m_separatorWidth) {
                b.image = m_separatorWidth;
                changed = true;
            }
        if (changed)
            SetButtonArray(buttons);
    }
    RecalcBarLayout();
    // Saved last, so that the stored block holds the tidied list. A bar without a section stores
    // nothing.
    if (!m_stateSection.IsEmpty())
        SaveState(m_stateSection);
}

void CCustToolBar::OnResetButtons(BOOL control)
{
    if (control) {
        // Still empty when FinishLoading has not recorded a set; setting it would wipe the bar
        // down to the placeholder.
        if (m_initial.empty())
            return;
        SetButtonArray(m_initial);
    } else {
        // The copy the adjustment kept; without one there is nothing to go
        // back to.
        if (!m_adjust)
            return;
        SetButtonArray(*m_adjust);
    }
    OnToolbarChange();
}

std::vector<CustButton> CCustToolBar::GetButtonArray() const
{
    std::vector<CustButton> buttons;
    buttons.reserve(std::size_t(GetCount()));
    for (int i = 0; i < GetCount(); ++i) {
        UINT id = 0, style = 0;
        int image = 0;
        GetButtonInfo(i, id, style, image);
        // Only command, picture, style and state are read back from the bar; the data and string
        // fields keep their defaults.
        CustButton b;
        b.command = int(id);
        if (style & TBBS_SEPARATOR) {
            b.style = CustButton::kButtonSeparator;
            // The bar holds a separator's width in the place of the picture number.
            b.image = std::max(image, 0);
        } else {
            b.image = std::max(image, 0);
            if (style & TBBS_CHECKBOX)
                b.style |= CustButton::kButtonCheck;
            if (!(style & TBBS_DISABLED))
                b.state |= CustButton::kButtonEnabled;
        }
        if (style & TBBS_WRAPPED)
            b.state |= CustButton::kButtonWrap;
        buttons.push_back(b);
    }
    return buttons;
}

void CCustToolBar::SetButtonArray(const std::vector<CustButton>& given)
{
    std::vector<CustButton> buttons = given;
    // True for an empty list as well, so the bar always ends up with at least one entry that is
    // not a separator.
    if (std::all_of(
            buttons.begin(), buttons.end(), [](const CustButton& b) { return b.IsSeparator(); })) {
        CustButton placeholder;
        placeholder.command = int(kPlaceholder);
        buttons.insert(buttons.begin(), placeholder);
    }
    AssignImages(buttons);
    std::vector<UINT> ids, styles;
    std::vector<int> images;
    for (const CustButton& b : buttons) {
        ids.push_back(UINT(b.command));
        UINT style = b.IsSeparator() ? TBBS_SEPARATOR : TBBS_BUTTON;
        if (b.style & CustButton::kButtonCheck)
            style |= TBBS_CHECKBOX;
        // Separators are left out because GetButtonArray gives them no enabled flag, and they
        // would all come back disabled.
        if (!b.IsSeparator() && !(b.state & CustButton::kButtonEnabled))
            style |= TBBS_DISABLED;
        if (b.state & CustButton::kButtonWrap)
            style |= TBBS_WRAPPED;
        styles.push_back(style);
        images.push_back(b.image);
    }
    // The three arrays run in parallel, with one entry in each for every button.
    SetButtonInfos(ids.data(), styles.data(), images.data(), int(buttons.size()));
}

void CCustToolBar::AssignImages(std::vector<CustButton>& buttons)
{
    const CSize cell = GetImageSize();
    // At least 1, as the strip's width is divided by it.
    const int w = std::max<LONG>(1, cell.cx);
    const int baseCells = m_baseStrip.isNull() ? 0 : m_baseStrip.width() / w;
    std::vector<int> extra;
    for (CustButton& b : buttons) {
        if (b.IsSeparator())
            continue;
        const auto own = std::find_if(m_initial.begin(), m_initial.end(),
            [&](const CustButton& i) { return !i.IsSeparator() && i.command == b.command; });
        // The bar's own picture serves only if its cell lies within the base strip. A user bar has
        // no base strip, so each of its buttons goes on to the borrowed cells.
        if (own != m_initial.end() && own->image < baseCells) {
            b.image = own->image;
            continue;
        }
        auto at = std::find(extra.begin(), extra.end(), b.command);
        if (at == extra.end())
            at = extra.insert(extra.end(), b.command);
        // Borrowed cells follow the base ones. With 8 base cells, the first two foreign commands
        // get pictures 8 and 9, and a command that occurs twice shares one cell.
        b.image = baseCells + int(at - extra.begin());
    }
    // The same foreign commands in the same order mean the same strip, so the costly redraw is
    // skipped.
    if (extra == m_extraCommands)
        return;
    m_extraCommands = extra;
    // The bar's own strip, then a cell for each command from elsewhere:
    // its picture on another bar, a blank button face where none shows it.
    const QSize size(w, std::max<LONG>(1, cell.cy));
    QImage strip(w * (baseCells + int(extra.size())), size.height(), QImage::Format_ARGB32);
    // The grey stays visible in the cells that get no picture, such as the placeholder's.
    strip.fill(qRgb(192, 192, 192));
    QPainter p(&strip);
    if (baseCells > 0)
        p.drawImage(0, 0, m_baseStrip.convertToFormat(QImage::Format_ARGB32));
    for (std::size_t k = 0; k < extra.size(); ++k) {
        const QImage found
            = extra[k] == int(kPlaceholder) ? QImage() : FindCommandCell(extra[k], size, this);
        if (!found.isNull())
            p.drawImage(w * (baseCells + int(k)), 0, found);
    }
    p.end();
    SetBitmapImage(strip);
}

BOOL CCustToolBar::InsertButton(int index, const CustButton& button)
{
    std::vector<CustButton> buttons = GetButtonArray();
    // Any index outside the list appends, including the -1 that HitTestInsert returns for the end.
    if (index < 0 || std::size_t(index) > buttons.size())
        index = int(buttons.size());
    buttons.insert(buttons.begin() + index, button);
    // Neither this nor DeleteButton lays out or saves the bar; the caller finishes with
    // OnToolbarChange.
    SetButtonArray(buttons);
    return TRUE;
}

BOOL CCustToolBar::DeleteButton(int index)
{
    std::vector<CustButton> buttons = GetButtonArray();
    if (index < 0 || std::size_t(index) >= buttons.size())
        return FALSE;
    buttons.erase(buttons.begin() + index);
    SetButtonArray(buttons);
    return TRUE;
}

BOOL CCustToolBar::IsSeparator(int index) const
{
    // The range check lets callers ask about a neighbour without testing the index first.
    return index >= 0 && index < GetCount() && (GetButtonStyle(index) & TBBS_SEPARATOR);
}

void CCustToolBar::RemoveTrailingSeparators()
{
    std::vector<CustButton> buttons = GetButtonArray();
    const std::size_t before = buttons.size();
    while (!buttons.empty() && buttons.back().IsSeparator())
        buttons.pop_back();
    // The bar is set again only if something went. A bar of separators alone comes out empty here
    // and gets the placeholder.
    if (buttons.size() != before)
        SetButtonArray(buttons);
}

// --- The drag ----------------------------------------------------------------------

CRect CCustToolBar::GetInsertMarkRect(int index, bool* horizontal) const
{
    const int count = GetCount();
    if (horizontal)
        *horizontal = false;
    if (count == 0)
        return CRect();
    const bool atEnd = index < 0 || index >= count;
    // Past the end the mark goes on the far edge of the last button, otherwise on the near edge of
    // the button at the index.
    const int reference = atEnd ? count - 1 : index;
    CRect ref, before;
    if (!GetItemRect(reference, &ref))
        return CRect();
    // Stacked in a column when the neighbour before lies over the reference.
    bool stacked = false;
    if (reference > 0 && GetItemRect(reference - 1, &before))
        stacked = before.left < ref.right && ref.left < before.right;
    if (horizontal)
        *horizontal = stacked;
    if (stacked) {
        const int edge = atEnd ? ref.bottom : ref.top;
        // Six pixels centred on the edge: an edge at 48 gives a mark from 45 to 51.
        return CRect(ref.left + 1, edge - 3, ref.right - 1, edge + 3);
    }
    const int edge = atEnd ? ref.right : ref.left;
    return CRect(edge - 3, ref.top + 1, edge + 3, ref.bottom - 1);
}

void CCustToolBar::MoveInsertMark(CCustToolBar* target, CPoint screen)
{
    if (!target || !target->GetWidget()) {
        HideInsertMark();
        return;
    }
    bool horizontal = false;
    const CRect r = target->GetInsertMarkRect(target->HitTestInsert(screen), &horizontal);
    if (r.IsRectEmpty()) {
        HideInsertMark();
        return;
    }
    // A child widget shows only inside its parent, so a move to another bar needs a new mark
    // there.
    if (!g_mark || g_mark->parentWidget() != target->GetWidget()) {
        delete g_mark.data();
        g_mark = new InsertMark(target->GetWidget());
        g_mark->setObjectName("insert mark");
        // The mouse must reach the bar beneath the mark, which lies right under the cursor during
        // a drag.
        g_mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    g_mark->horizontal = horizontal;
    g_mark->setGeometry(r.left, r.top, r.Width(), r.Height());
    g_mark->show();
    g_mark->raise();
    // A repaint is asked for because the direction can change even when the size does not.
    g_mark->update();
}

void CCustToolBar::HideInsertMarks()
{
    HideInsertMark();
}

CCustToolBar* CCustToolBar::BarAt(CPoint screen)
{
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        return nullptr;
    // Qt returns the topmost widget at the point, so a bar covered by another window is not found.
    // The widget may be a child of the bar, hence the ancestor test below.
    QWidget* w = QApplication::widgetAt(QPoint(screen.x, screen.y));
    if (!w)
        return nullptr;
    for (CControlBar* bar : frame->GetControlBars()) {
        auto* cust = dynamic_cast<CCustToolBar*>(bar);
        QWidget* own = cust ? cust->GetWidget() : nullptr;
        if (own && own->isVisible() && (own == w || own->isAncestorOf(w)))
            return cust;
    }
    return nullptr;
}

int CCustToolBar::HitTestInsert(CPoint screen) const
{
    const QWidget* own = GetWidget();
    if (!own)
        return -1;
    const QPoint at = own->mapFromGlobal(QPoint(screen.x, screen.y));
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
        CRect rect;
        if (!GetItemRect(i, &rect) || !rect.PtInRect(CPoint(at.x(), at.y())))
            continue;
        // Nearer the left edge than the right one: before the button; ties
        // go right.
        if (at.x() - rect.left < rect.right - at.x())
            return i;
        // For a button from 48 to 72, x = 59 gives the button's own index and x = 60 the next one.
        // Behind the last button the result is -1, which means the end.
        return i + 1 < count ? i + 1 : -1;
    }
    // A point on no button also means the end, so a drop on a bar's empty space appends.
    return -1;
}

BOOL CCustToolBar::IsDragging() const
{
    return g_drag.source && g_drag.source == GetSafeHwnd();
}

void CCustToolBar::CancelDrag()
{
    // Must come before the reset, which clears the flag that tells whether a cursor has to be
    // restored.
    EndDragCursor();
    g_drag = ButtonDrag {};
}

BOOL CCustToolBar::OnBarMouse(UINT message, CPoint screen, UINT keys, BOOL alt)
{
    switch (message) {
    case WM_LBUTTONDOWN: {
        // A further press during a drag is swallowed, or it would start a second drag over the
        // first.
        if (g_drag.source)
            return TRUE;
        const CMainFrame* frame = GetMainFrame();
        // Buttons can be dragged with Alt held down, or without it while the customize window is
        // open.
        if ((alt || (frame && frame->IsCustomizeWindowVisible())) && StartButtonDrag(screen))
            return TRUE;
        // Without a drag a click with Shift goes nowhere.
        return (keys & MK_SHIFT) ? TRUE : FALSE;
    }
    case WM_MOUSEMOVE: {
        if (!IsDragging())
            return FALSE;
        CCustToolBar* target = BarAt(screen);
        // Away from all bars the cursor shows the removal, which is what a release there does.
        SetDragCursor(target != nullptr);
        MoveInsertMark(target, screen);
        return TRUE;
    }
    case WM_LBUTTONUP:
        if (!IsDragging())
            return FALSE;
        EndButtonDrag(TRUE, screen);
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL CCustToolBar::StartButtonDrag(CPoint screen)
{
    const QWidget* own = GetWidget();
    if (!own)
        return FALSE;
    const QPoint at = own->mapFromGlobal(QPoint(screen.x, screen.y));
    for (int i = 0; i < GetCount(); ++i) {
        CRect rect;
        // Separators cannot be picked up; they come and go by nudging the button next to them, as
        // in DropOnSelf.
        if (IsSeparator(i) || !GetItemRect(i, &rect) || !rect.PtInRect(CPoint(at.x(), at.y())))
            continue;
        g_drag.source = GetSafeHwnd();
        g_drag.index = i;
        SetDragCursor(true);
        MoveInsertMark(this, screen);
        return TRUE;
    }
    return FALSE;
}

void CCustToolBar::EndButtonDrag(BOOL drop, CPoint screen)
{
    // Copied first, because CancelDrag sets the index back to -1.
    const int src = g_drag.index;
    CancelDrag();
    // The bar may have lost buttons since the drag began, so the index is checked against the
    // present count.
    if (!drop || src < 0 || src >= GetCount())
        return;
    CCustToolBar* target = BarAt(screen);
    if (target == this) {
        DropOnSelf(src, HitTestInsert(screen));
    } else if (target) {
        DropOnOther(*target, src, target->HitTestInsert(screen));
    } else {
        // Off the bars: the button goes.
        const bool last = src == GetCount() - 1;
        // Whether it was the last button had to be settled before this call, which changes the
        // count.
        DeleteButton(src);
        if (last)
            RemoveTrailingSeparators();
        OnToolbarChange();
    }
    RecalcBarLayout();
}

void CCustToolBar::DropOnSelf(int src, int dest)
{
    const int count = GetCount();
    // The destination counts with the dragged button still in the list, so both src + 1 and, for
    // the last button, -1 mean its present place.
    if (dest == src + 1 || (dest == -1 && src == count - 1)) {
        // Just behind itself: a separator before it.
        if (src > 0 && !IsSeparator(src - 1)) {
            CustButton separator;
            separator.style = CustButton::kButtonSeparator;
            separator.state = CustButton::kButtonEnabled;
            // This width lasts only if the bar has no common separator width; otherwise
            // OnToolbarChange replaces it.
            separator.image = kDroppedSeparatorWidth;
            InsertButton(src, separator);
        }
        OnToolbarChange();
        return;
    }
    // The first button has nothing before it and goes on to the general move, which puts it back
    // where it was.
    if (dest == src && src > 0) {
        // On its own left half: the separator before it goes.
        if (IsSeparator(src - 1))
            DeleteButton(src - 1);
        OnToolbarChange();
        return;
    }
    const CustButton button = GetButtonArray()[std::size_t(src)];
    const int at = dest == -1 ? count : dest;
    InsertButton(at, button);
    // The copy goes in before the original comes out, and where it went decides where the original
    // now is. Moving 4 to 1 pushes the original to 5, so src + 1 is deleted; moving 1 to 4 leaves
    // it at 1, and the copy ends at 3. Deleting first could leave only separators, and the
    // placeholder then added would shift the indices.
    DeleteButton(at <= src ? src + 1 : src);
    if (src == count - 1)
        RemoveTrailingSeparators();
    OnToolbarChange();
}

void CCustToolBar::DropOnOther(CCustToolBar& target, int src, int dest)
{
    CustButton button = GetButtonArray()[std::size_t(src)];
    // The picture number counts cells in this bar's strip and means nothing in the target's, where
    // AssignImages gives a new one.
    button.image = 0;
    button.string = -1;
    // The button leaves this bar only after the other has taken it, so a refused drop loses
    // nothing.
    if (!target.InsertButton(dest, button))
        return;
    const bool last = src == GetCount() - 1;
    DeleteButton(src);
    if (last)
        RemoveTrailingSeparators();
    target.RecalcBarLayout();
    // Both bars have changed, so each tidies and saves its own list.
    target.OnToolbarChange();
    OnToolbarChange();
}

// --- User bars ------------------------------------------------------------------------

CUserDefinedToolBar::CUserDefinedToolBar()
    : CCustToolBar(TRUE)
{
}

CUserDefinedToolBar::~CUserDefinedToolBar()
{
    // Done here while this class's overrides still apply; in a base class destructor they no
    // longer would.
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CUserDefinedToolBar::CreateBar(CFrameWnd* frame, UINT id, const char* title)
{
    const CMainFrame* main = GetMainFrame();
    const DWORD tips = !main || main->GetShowToolTips() ? CBRS_TOOLTIPS : 0;
    if (!CreateEx(frame, TBSTYLE_FLAT,
            WS_CHILD | WS_VISIBLE | CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP | CBRS_FLYBY
                | CBRS_SIZE_DYNAMIC | tips,
            RECT {}, id))
        return FALSE;
    const UINT placeholder = kPlaceholder;
    // The placeholder has to be set first, because LoadBarBitmap reads the buttons back from the
    // bar to give them pictures.
    if (!SetButtons(&placeholder, 1) || !LoadBarBitmap())
        return FALSE;
    SetButtonStyle(0, GetButtonStyle(0) | TBBS_DISABLED);
    if (title && *title)
        SetWindowText(title);
    // The recorded first set is the placeholder alone, so a reset empties a user bar.
    FinishLoading();
    EnableDocking(CBRS_ALIGN_ANY);
    return TRUE;
}

BOOL CUserDefinedToolBar::LoadBarBitmap()
{
    SIZE button {};
    SIZE image {};
    GetToolbarButtonSizes(&button, &image);
    // The sizes come before the buttons, as AssignImages cuts its cells to the current image size.
    SetSizes(button, image);
    // The null strip leaves no base cells and also clears the list of borrowed commands, so that
    // the strip is drawn afresh at the new size.
    SetBaseStrip(QImage());
    SetBarStyle(GetBarStyle() | CBRS_GRIPPER);
    SetButtonArray(GetButtonArray());
    return TRUE;
}

void CUserDefinedToolBar::SaveState(const char* section)
{
    CCustToolBar::SaveState(section);
    CString title;
    GetWindowText(title);
    // An empty title is not written, so a caption stored earlier stays.
    if (!title.IsEmpty())
        WriteProfileString(section, GetStateKey() + " CAPTION", title);
}

void CUserDefinedToolBar::RestoreState(const char* section)
{
    CCustToolBar::RestoreState(section);
    const CString title = GetProfileString(section, GetStateKey() + " CAPTION", "");
    if (!title.IsEmpty())
        SetWindowText(title);
}

void CUserDefinedToolBar::OnUpdateCmdUI(CFrameWnd* target, BOOL)
{
    // TRUE whatever the caller asked for, so that buttons whose command nobody handles are greyed.
    CCustToolBar::OnUpdateCmdUI(target, TRUE);
}

void CUserDefinedToolBar::DeleteState(const char* section) const
{
    // A null value removes the entry instead of storing an empty one.
    WriteProfileString(section, GetStateKey(), nullptr);
    WriteProfileString(section, GetStateKey() + " CAPTION", nullptr);
}
