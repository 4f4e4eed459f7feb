// The tip balloon and the pending-tip list kept in the profile.
#include "ui/framework/tip_page.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "platform/cstring_qt.h"
#include "platform/profile.h"
#include "platform/resources.h"
#include "platform/win_app.h"
#include "platform/wnd.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cstring>

namespace {

// Shows a balloon with a text and a picture beside the cursor or an entity, and keeps count of
// which command tips are still to come. ShowTip decides whether a tip is due and where it points,
// MakeTip loads its contents and replaces the open balloon, and PlaceTip fits it on the screen.
// The pending list, the on/off setting and the shown flags are globals that LoadTipSettings reads
// from the profile and SaveTipSettings writes back; the list travels as hex text. A command leaves
// the pending list only once its balloon has been made.
constexpr const char* kSection = "User Assistant";
constexpr const char* kShowKey = "ShowTipPages";
constexpr const char* kFlagsKey = "FlagsShowed";
constexpr const char* kListKey = "PendingTips";

constexpr int kLine = 10025;
constexpr int kObjectTipKind = 1;
constexpr UINT kObjectTipString = 64443;
constexpr int kCommandPicture = 5410;
constexpr int kObjectPicture = 135;
constexpr int kPlainPicture = 111;
constexpr int kTextWidth = 180;
// Height kept free above or below the body for the pointer. The 30 in the constructor and the
// triangle coordinates in Outline are measured for this value, so they have to change together
// with it.
constexpr int kPointerRoom = 20;
constexpr int kViewMargin = 20;
const QColor kBalloon(255, 255, 128);
const QRgb kTransparentKey = qRgb(255, 0, 0);

BOOL g_showTipPages = TRUE;
int g_flagsShowed = 0;
std::vector<int> g_pending;
// Tells a list that is empty because every tip was shown from one that has not been filled yet.
bool g_loaded = false;

void EnsureList()
{
    if (!g_loaded) {
        g_pending = BuiltInPendingTips();
        g_loaded = true;
    }
}

// The five drawing commands that share the Line tip.
int TipTextCommand(int command)
{
    switch (command) {
    case 10018:
    case 10026:
    case 10298:
    case 10520:
    case 10998:
        return kLine;
    default:
        return command;
    }
}

// A command takes precedence over the kind. Its string id is the mapped command plus 20000, so
// 10018 maps to 10025 and loads string 30025. On failure `text` is left as it was.
bool LoadTipText(int command, int kind, QString& text)
{
    CString loaded;
    bool found = false;
    if (command != 0)
        found = LoadString(UINT(TipTextCommand(command) + 20000), loaded);
    else if (kind == kObjectTipKind)
        found = LoadString(kObjectTipString, loaded);
    if (!found || loaded.IsEmpty())
        return false;
    text = ToQString(loaded);
    return true;
}

QImage LoadTipPicture(int command, int kind)
{
    const int id = command != 0  ? kCommandPicture
        : kind == kObjectTipKind ? kObjectPicture
                                 : kPlainPicture;
    QImage picture(QStringLiteral(":/tessaly/bitmaps/%1.png").arg(id));
    if (picture.isNull())
        return picture;
    // Red is the picture's see-through colour.
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    // The conversion to 32-bit ARGB is what allows each row to be read as QRgb. Alpha is masked
    // out of the comparison, so only exact red counts, whatever its opacity.
    for (int y = 0; y < picture.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            if ((row[x] & 0xFFFFFF) == (kTransparentKey & 0xFFFFFF))
                row[x] = qRgba(0, 0, 0, 0);
    }
    return picture;
}

class TipWindow;
// A guarded pointer, because the balloon deletes itself on closing and may also go with its owner
// window.
QPointer<TipWindow> g_current;

// The balloon. It watches every input event of the program: the next key
// or mouse button press closes it (posted, so the press goes on as usual).
class TipWindow : public QWidget {
public:
    // Measures the text, sizes the window around text and picture, and lets PlaceTip choose the
    // position. The flags it returns are kept because both the text position and the outline
    // depend on them.
    TipWindow(QWidget* owner, QString text, QImage picture, QPoint anchor)
        : QWidget(owner,
            Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus
                | Qt::NoDropShadowWindowHint)
        , m_text(std::move(text))
        , m_picture(std::move(picture))
    {
        // Showing the balloon must not take the keyboard from the drawing, so activation and focus
        // are both refused.
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_DeleteOnClose);
        setFocusPolicy(Qt::NoFocus);
        setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
        const QFontMetrics metrics(font());
        // The text wraps at 180 pixels; the height of 10000 is only a generous limit for the
        // measurement.
        QRect box = metrics.boundingRect(
            QRect(0, 0, kTextWidth, 10000), Qt::TextWordWrap | Qt::AlignLeft, m_text);
        box.moveTopLeft(QPoint(0, 0));
        if (box.height() < m_picture.height())
            box.setHeight(m_picture.height());
        // Across, 10 pixels of margin, the picture and a gap of 10. Down, the pointer's 20 pixels
        // and a margin of 10.
        box.translate(m_picture.width() + 20, 30);
        m_textRect = box;
        const QSize size(box.right() + 1 + 12, box.bottom() + 1 + 12);
        QScreen* screen = QGuiApplication::screenAt(anchor);
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 16, 1 << 16);
        const TipPlacement place = PlaceTip(anchor, size, area);
        m_flags = place.flags;
        // With the pointer below the body, the free strip is at the bottom, so the text moves up
        // from 30 to 10.
        if (m_flags & 2)
            m_textRect.translate(0, -kPointerRoom);
        setGeometry(place.rect);
        // Installed on the application, so the filter sees presses meant for any widget, not just
        // this one.
        qApp->installEventFilter(this);
    }
    ~TipWindow() override
    {
        qApp->removeEventFilter(this);
        // close() only schedules the deletion, so by now g_current may already name the balloon
        // that replaced this one and must then be left alone.
        if (g_current == this)
            g_current = nullptr;
    }

    const QString& Text() const { return m_text; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::NonClientAreaMouseButtonPress:
            // One press can pass the filter several times on its way through windows and widgets;
            // the flag keeps it to a single queued close.
            if (!m_closing) {
                m_closing = true;
                QPointer<TipWindow> self(this);
                QMetaObject::invokeMethod(
                    this,
                    [self] {
                        if (self)
                            self->close();
                    },
                    Qt::QueuedConnection);
            }
            break;
        default:
            break;
        }
        // The base filter returns false, so the press still reaches its target.
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(font());
        const QPainterPath balloon = Outline();
        const QColor frame = palette().color(QPalette::WindowText);
        // The shadow is the same shape shifted by 2 pixels, painted first so that the balloon
        // covers all but its edge.
        painter.fillPath(balloon.translated(2, 2), frame);
        painter.fillPath(balloon, kBalloon);
        painter.setPen(QPen(frame, 1));
        painter.drawPath(balloon);
        painter.drawImage(QPoint(10, m_textRect.top()), m_picture);
        painter.drawText(m_textRect, Qt::TextWordWrap | Qt::AlignLeft, m_text);
    }

private:
    // The body with room for the pointer above or below it, joined with the
    // pointer's triangle at the corner nearest the anchor.
    QPainterPath Outline() const
    {
        const int r = width();
        const int b = height();
        QRect body(0, 0, r, b);
        if (m_flags & 2)
            body.setBottom(body.bottom() - kPointerRoom);
        else
            body.setTop(body.top() + kPointerRoom);
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        // The body stops short of the right and bottom window edges, leaving room for the frame
        // line and the shadow.
        path.addRoundedRect(
            QRectF(body.left() + 1, body.top() + 1, body.width() - 3 - 2, body.height() - 3 - 2),
            10, 10);
        QPolygon triangle;
        // Bit 1 means the balloon lies left of the anchor, so the pointer sits near its right
        // edge; bit 2 means it lies above, so the pointer hangs from the bottom.
        switch (m_flags & 3) {
        case 0:
            triangle << QPoint(11, 0) << QPoint(11, 21) << QPoint(26, 21);
            break;
        case 1:
            triangle << QPoint(r - 13, 0) << QPoint(r - 28, 21) << QPoint(r - 13, 21);
            break;
        case 2:
            triangle << QPoint(11, b - 23) << QPoint(11, b - 2) << QPoint(26, b - 23);
            break;
        default:
            triangle << QPoint(r - 28, b - 23) << QPoint(r - 13, b - 2) << QPoint(r - 13, b - 23);
            break;
        }
        QPainterPath pointer;
        pointer.addPolygon(triangle);
        pointer.closeSubpath();
        return path.united(pointer);
    }

    QString m_text;
    QImage m_picture;
    QRect m_textRect;
    int m_flags = 0;
    bool m_closing = false;
};

// Returns false when the text or the picture is missing. That is settled before the open balloon
// is closed, so a failed attempt leaves it showing.
bool MakeTip(int command, int kind, QPoint anchor)
{
    QString text;
    const QImage picture = LoadTipPicture(command, kind);
    if (!LoadTipText(command, kind, text) || picture.isNull())
        return false;
    CWnd* main = AfxGetMainWnd();
    QWidget* owner = main ? main->GetWidget() : nullptr;
    auto* tip = new TipWindow(owner ? owner->window() : nullptr, text, picture, anchor);
    // The part of the view under the balloon is painted afresh around it.
    if (g_current)
        g_current->close();
    g_current = tip;
    tip->show();
    return true;
}

// Gives null for a null view and for one that is not also a CWnd.
QWidget* ViewWidgetOf(CViewPort* view)
{
    auto* window = dynamic_cast<CWnd*>(view);
    return window ? window->GetWidget() : nullptr;
}

// Climbs the parent chain; a widget counts as inside itself, and a null widget is inside nothing.
bool Inside(QWidget* widget, QWidget* of)
{
    for (; widget; widget = widget->parentWidget())
        if (widget == of)
            return true;
    return false;
}

} // namespace

// Six of these commands share the Line text but are struck off one by one, so that text can appear
// once for each of them.
const std::vector<int>& BuiltInPendingTips()
{
    static const std::vector<int> list { 10029, 10025, 10018, 10520, 10026, 10298, 10998 };
    return list;
}

// Writes the count and then the values, each as four bytes with the lowest first, whatever the
// machine's own order. The list {258} becomes 01 00 00 00 02 01 00 00.
QByteArray EncodeIntList(const std::vector<int>& list)
{
    QByteArray bytes;
    const auto put = [&bytes](std::int32_t value) {
        const auto u = std::uint32_t(value);
        for (int i = 0; i < 4; ++i)
            bytes.append(char((u >> (8 * i)) & 0xFF));
    };
    put(std::int32_t(list.size()));
    for (int value : list)
        put(std::int32_t(value));
    return bytes;
}

// Fails on fewer than four bytes or a negative count, and then leaves `list` untouched.
BOOL DecodeIntList(const QByteArray& bytes, std::vector<int>& list)
{
    const auto at = [&bytes](qsizetype offset) {
        std::uint32_t u = 0;
        for (int i = 0; i < 4; ++i)
            u |= std::uint32_t(std::uint8_t(bytes[offset + i])) << (8 * i);
        return std::int32_t(u);
    };
    if (bytes.size() < 4)
        return FALSE;
    const std::int32_t count = at(0);
    if (count < 0)
        return FALSE;
    // No more ints than the value holds, whatever its count says.
    const qsizetype stored = (bytes.size() - 4) / 4;
    // A count of 5 in a value of 12 bytes yields only the (12 - 4) / 4 = 2 ints that are there.
    const qsizetype taken = std::min<qsizetype>(count, stored);
    list.clear();
    list.reserve(std::size_t(taken));
    for (qsizetype i = 0; i < taken; ++i)
        list.push_back(at(4 + 4 * i));
    return TRUE;
}

// An absent or empty entry returns FALSE, while a stored empty list reads "00000000" and returns
// TRUE. Callers can thus tell "nothing saved" from "no tips left".
BOOL ReadProfileIntList(const char* section, const char* key, std::vector<int>& list)
{
    const CString text = GetProfileString(section, key, "");
    const QByteArray hex = QByteArray(text.GetString(), text.GetLength()).trimmed();
    if (hex.isEmpty() || hex.size() % 2 != 0)
        return FALSE;
    // Checked beforehand because QByteArray::fromHex skips invalid characters instead of reporting
    // them, which would shift the remaining bytes.
    for (char c : hex)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return FALSE;
    return DecodeIntList(QByteArray::fromHex(hex), list);
}

void WriteProfileIntList(const char* section, const char* key, const std::vector<int>& list)
{
    const QByteArray hex = EncodeIntList(list).toHex().toUpper();
    WriteProfileString(section, key, CString(hex.constData(), int(hex.size())));
}

void LoadTipSettings()
{
    g_showTipPages = GetProfileInt(kSection, kShowKey, 1) != 0 ? TRUE : FALSE;
    g_flagsShowed = int(GetProfileInt(kSection, kFlagsKey, 0));
    // Only a missing or unreadable entry brings the built-in list back; a stored empty list is
    // kept.
    if (!ReadProfileIntList(kSection, kListKey, g_pending))
        g_pending = BuiltInPendingTips();
    g_loaded = true;
}

void SaveTipSettings()
{
    // Saving before the list is filled would store an empty one, which the next load would take as
    // every tip already shown.
    EnsureList();
    WriteProfileInt(kSection, kShowKey, g_showTipPages ? 1 : 0);
    WriteProfileInt(kSection, kFlagsKey, g_flagsShowed);
    WriteProfileIntList(kSection, kListKey, g_pending);
}

// Makes all command tips due again, in memory only until SaveTipSettings runs. The on/off setting
// is not touched.
void ResetTips()
{
    g_flagsShowed = 0;
    g_pending = BuiltInPendingTips();
    g_loaded = true;
}

BOOL GetShowTipPages()
{
    return g_showTipPages;
}

// Affects later calls of ShowTip; a balloon already open stays.
void SetShowTipPages(BOOL show)
{
    g_showTipPages = show ? TRUE : FALSE;
}

int GetTipFlagsShowed()
{
    return g_flagsShowed;
}

// The reference is to the live list, which ShowTip shortens and loading or resetting replaces.
const std::vector<int>& GetPendingTips()
{
    EnsureList();
    return g_pending;
}

QWidget* CurrentTipWindow()
{
    return g_current.data();
}

QString CurrentTipText()
{
    return g_current ? g_current->Text() : QString();
}

TipPlacement PlaceTip(QPoint anchor, QSize size, const QRect& area)
{
    TipPlacement place;
    QRect r(anchor, size);
    // Flips the balloon to the left of the anchor when it would pass the right edge. At x 1800
    // with width 240 and an edge at 1919, it moves to 1560, and the final shift makes that 1572;
    // the pointer, 13 pixels from the right side, then points at 1799. If the left side has no
    // room either, the flip is undone.
    if (r.right() > area.right()) {
        r.translate(-size.width(), 0);
        place.flags |= 1;
        if (r.left() < area.left()) {
            r.translate(size.width(), 0);
            place.flags &= ~1;
        }
    }
    // The same choice vertically, made independently, so all four combinations of the flags can
    // occur.
    if (r.bottom() > area.bottom()) {
        r.translate(0, -size.height());
        place.flags |= 2;
        if (r.top() < area.top()) {
            r.translate(0, size.height());
            place.flags &= ~2;
        }
    }
    // The pointer's tip meets the anchor.
    r.translate(place.flags & 1 ? 12 : -10, 0);
    place.rect = r;
    return place;
}

// Returns 1 only when the object tip was shown. A command tip returns 0 even when its balloon
// opens, so success there shows only in the pending list.
int ShowTip(int command, int kind, CEntity* entity)
{
    if (command == 0 && kind != kObjectTipKind)
        return 0;
    // Tips the user turned off do not show; they stay pending for when the
    // user turns them on again.
    if (!g_showTipPages)
        return 0;
    EnsureList();
    CKrdDoc* doc = GetAppContext().GetActiveDocument();
    CViewPort* view = doc ? doc->GetActiveView() : nullptr;
    QWidget* viewWidget = ViewWidgetOf(view);
    if (command != 0) {
        const auto found = std::find(g_pending.begin(), g_pending.end(), command);
        if (found == g_pending.end() || !viewWidget)
            return 0;
        const QRect client(viewWidget->mapToGlobal(QPoint(0, 0)), viewWidget->size());
        QPoint anchor = QCursor::pos();
        const QRect inner = client.adjusted(kViewMargin, kViewMargin, -kViewMargin, -kViewMargin);
        // A view 40 pixels or less in either direction has no inner rectangle. std::clamp needs
        // ordered bounds, so the anchor then stays at the cursor.
        if (inner.isValid()) {
            anchor.setX(std::clamp(anchor.x(), inner.left(), inner.right()));
            anchor.setY(std::clamp(anchor.y(), inner.top(), inner.bottom()));
            // When another window or widget covers that spot, the balloon points to the middle of
            // the view instead.
            if (!Inside(QApplication::widgetAt(anchor), viewWidget))
                anchor = client.center();
        }
        // Erased only after the balloon was made, so a failed tip stays pending. `found` must
        // still be valid here, so nothing that MakeTip runs may change g_pending.
        if (MakeTip(command, 0, anchor))
            g_pending.erase(found);
        return 0;
    }
    // Without a given entity, the first listed one of the active document stands in.
    if (!entity && doc)
        entity = doc->GetFirstListedEntity();
    if (!entity || !view || !viewWidget)
        return 0;
    CPoint3D minimum, maximum;
    entity->GetExtents(minimum, maximum);
    const CPoint3D centre((minimum.x + maximum.x) / 2, (minimum.y + maximum.y) / 2, 0);
    POINT device {};
    view->WorldToDevicePoints(&centre, &device, 1);
    const CPoint scroll = view->GetScrollPosition();
    // The scroll offset is taken off the device point to get a position within the widget, which
    // is then mapped to the screen.
    const QPoint anchor = viewWidget->mapToGlobal(QPoint(device.x - scroll.x, device.y - scroll.y));
    if (!MakeTip(0, kObjectTipKind, anchor))
        return 0;
    // Records that the object tip was shown. The flag is not tested here, so it does not stop a
    // repeated call from showing the tip again.
    g_flagsShowed |= 1;
    return 1;
}
