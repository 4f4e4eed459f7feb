// The window placement store and the screens it keeps windows on.
#include "platform/window_pos_store.h"

#include "platform/frame.h"
#include "platform/profile.h"
#include "platform/wnd.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

// Stores a top-level window's placement in the profile as ten numbers separated by commas, and
// puts the window back from it. Apply works in both directions: saving reads the Qt widget's state
// and goes through Save and FormatWindowPos; restoring goes through Load and ParseWindowPos, then
// fits the rectangle to the present screens before the widget gets it. Text that does not parse
// completely is refused, and the window then stays as it is.
CRect ClampToScreens(const CRect& rect, const std::vector<CRect>& screens)
{
    if (screens.empty())
        return rect;
    CRect normal = rect;
    if (normal.right < normal.left)
        std::swap(normal.left, normal.right);
    if (normal.bottom < normal.top)
        std::swap(normal.top, normal.bottom);
    // The screen the rectangle overlaps most, else the first.
    const CRect* best = &screens[0];
    // Only a larger overlap replaces the choice, so of two equal screens the earlier wins, and a
    // rectangle that touches none goes to the first.
    long long bestArea = 0;
    for (const CRect& screen : screens) {
        const long long w = std::min<long long>(normal.right, screen.right)
            - std::max<long long>(normal.left, screen.left);
        const long long h = std::min<long long>(normal.bottom, screen.bottom)
            - std::max<long long>(normal.top, screen.top);
        if (w > 0 && h > 0 && w * h > bestArea) {
            bestArea = w * h;
            best = &screen;
        }
    }
    const CRect& screen = *best;
    // The size is settled before the position: at least 1 and at most the screen's, so the upper
    // bounds given to clamp below cannot fall under the lower ones. On a screen from 0 to 1920, a
    // rectangle from 1800 to 2200 keeps its width of 400 and moves to 1520 to 1920.
    const long long width = std::min<long long>(
        std::max<long long>(normal.right - (long long)normal.left, 1), screen.Width());
    const long long height = std::min<long long>(
        std::max<long long>(normal.bottom - (long long)normal.top, 1), screen.Height());
    const long long left = std::clamp<long long>(normal.left, screen.left, screen.right - width);
    const long long top = std::clamp<long long>(normal.top, screen.top, screen.bottom - height);
    return CRect(int(left), int(top), int(left + width), int(top + height));
}

std::vector<CRect> CurrentScreenRectangles()
{
    std::vector<CRect> screens;
    // Without a GUI application there are no screens to ask; Apply then uses the saved rectangle
    // unclamped.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return screens;
    QList<QScreen*> all = QGuiApplication::screens();
    QScreen* primary = QGuiApplication::primaryScreen();
    // The primary screen goes first because ClampToScreens falls back on the first one.
    if (primary) {
        all.removeAll(primary);
        all.prepend(primary);
    }
    for (const QScreen* screen : all) {
        const QRect r = screen->availableGeometry();
        // The edges are built from width and height because QRect::right() and bottom() lie one
        // pixel inside the exclusive edges used here.
        screens.emplace_back(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
    }
    return screens;
}

CString FormatWindowPos(const WINDOWPLACEMENT& p)
{
    CString text;
    text.Format("%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", p.flags, p.showCmd, int(p.ptMinPosition.x),
        int(p.ptMinPosition.y), int(p.ptMaxPosition.x), int(p.ptMaxPosition.y),
        int(p.rcNormalPosition.left), int(p.rcNormalPosition.top), int(p.rcNormalPosition.right),
        int(p.rcNormalPosition.bottom));
    return text;
}

std::optional<WINDOWPLACEMENT> ParseWindowPos(const char* text)
{
    if (!text)
        return std::nullopt;
    long long numbers[10];
    const char* p = text;
    for (int i = 0; i < 10; ++i) {
        while (*p == ' ' || *p == '\t')
            ++p;
        // strtoll would skip line breaks and other white space by itself; this test lets only
        // blanks and tabs precede a number. A lone sign passes here but converts nothing, so end
        // == p refuses it.
        if (!((*p >= '0' && *p <= '9') || *p == '-' || *p == '+'))
            return std::nullopt;
        char* end = nullptr;
        errno = 0;
        numbers[i] = std::strtoll(p, &end, 10);
        // The bounds here span both int and UINT, since the first two numbers are unsigned; the
        // checks after the loop narrow each kind to its own range.
        if (end == p || errno == ERANGE || numbers[i] < INT_MIN || numbers[i] > UINT_MAX)
            return std::nullopt;
        p = end;
        while (*p == ' ' || *p == '\t')
            ++p;
        if (i < 9) {
            if (*p != ',')
                return std::nullopt;
            ++p;
        }
    }
    // Anything after the tenth number, even a comma, refuses the whole text.
    if (*p)
        return std::nullopt;
    // Flags and the show command are unsigned; positions are signed.
    if (numbers[0] < 0 || numbers[1] < 0)
        return std::nullopt;
    for (int i = 2; i < 10; ++i)
        if (numbers[i] > INT_MAX)
            return std::nullopt;
    WINDOWPLACEMENT place;
    place.flags = UINT(numbers[0]);
    place.showCmd = UINT(numbers[1]);
    place.ptMinPosition = { LONG(numbers[2]), LONG(numbers[3]) };
    place.ptMaxPosition = { LONG(numbers[4]), LONG(numbers[5]) };
    place.rcNormalPosition
        = { LONG(numbers[6]), LONG(numbers[7]), LONG(numbers[8]), LONG(numbers[9]) };
    return place;
}

CWindowPosStore::CWindowPosStore(const CString& key)
    : m_key(key)
{
}

void CWindowPosStore::SetId(int id)
{
    // An id of 42 makes the section "DlgCtrlID:42".
    m_key.Format("%d", id);
}

CString CWindowPosStore::Section() const
{
    return "DlgCtrlID:" + m_key;
}

BOOL CWindowPosStore::Load(WINDOWPLACEMENT* placement) const
{
    const CString text = GetProfileString(Section(), "WindowPos", "");
    const std::optional<WINDOWPLACEMENT> read = ParseWindowPos(text);
    // The caller's structure is written only when the whole text was good; its length is not part
    // of the text and is filled in afterwards.
    if (!read || !placement)
        return FALSE;
    *placement = *read;
    placement->length = sizeof(WINDOWPLACEMENT);
    return TRUE;
}

BOOL CWindowPosStore::Save(const WINDOWPLACEMENT& placement) const
{
    return WriteProfileString(Section(), "WindowPos", FormatWindowPos(placement));
}

void CWindowPosStore::Apply(CWnd* window, BOOL restore) const
{
    QWidget* w = window ? window->GetWidget() : nullptr;
    if (!w || !w->isWindow())
        return;
    if (!restore) {
        WINDOWPLACEMENT place;
        const bool maximized = w->isMaximized();
        const bool minimized = w->isMinimized();
        // A window can be minimised and maximised at once. showCmd then says minimised, and the 2
        // in flags keeps the maximised state for the restore to find.
        place.flags = maximized ? 2 : 0; // restore to maximised
        place.showCmd = UINT(minimized ? SW_SHOWMINIMIZED
                : maximized            ? SW_SHOWMAXIMIZED
                                       : SW_SHOWNORMAL);
        // For a maximised or minimised window the rectangle to keep is the one it returns to; the
        // current geometry serves when Qt has none.
        const QRect normal = (maximized || minimized) && !w->normalGeometry().isEmpty()
            ? w->normalGeometry()
            : w->geometry();
        place.rcNormalPosition = { normal.left(), normal.top(), normal.left() + normal.width(),
            normal.top() + normal.height() };
        Save(place);
        return;
    }
    WINDOWPLACEMENT place;
    if (!Load(&place))
        return;
    CRect normal(place.rcNormalPosition);
    const std::vector<CRect> screens = CurrentScreenRectangles();
    if (!screens.empty())
        normal = ClampToScreens(normal, screens);
    // The minimum is applied after the clamping, so it wins over the saved size.
    const QSize least = w->minimumSize();
    w->setGeometry(normal.left, normal.top, std::max(normal.Width(), least.width()),
        std::max(normal.Height(), least.height()));
    // A window saved hidden comes back shown normally; one saved maximised
    // comes back so when it is shown, its normal rectangle kept.
    if (place.showCmd == UINT(SW_SHOWMAXIMIZED)
        || (place.showCmd == UINT(SW_SHOWMINIMIZED) && (place.flags & 2)))
        w->setWindowState(w->windowState() | Qt::WindowMaximized);
}
