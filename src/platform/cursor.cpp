// Cursor shapes from the program's resources and Qt's standard shapes, the
// show count, and the pointer position with its stand-in where the real
// pointer cannot be moved.
#include "platform/cursor.h"

#include "platform/wnd_widget.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

#include <map>

struct HCURSOR__ {
    QCursor cursor;
};

namespace {

struct PointerState {
    std::map<UINT, HCURSOR__*> resources;
    std::map<UINT, HCURSOR__*> standard;
    HCURSOR current = nullptr;
    bool currentSet = false;
    int showCount = 0;
    bool overrideActive = false;
    QPoint position;
    bool positionKnown = false;
    // Set while the stand-in's own mouse move is delivered.
    bool movingStandIn = false;
    XorMark standIn;
};

// Never freed: the handles stay valid to the end, and the stand-in mark must
// not be destroyed after the windows at exit.
PointerState& state()
{
    static auto* s = new PointerState;
    return *s;
}

void applyShape()
{
    PointerState& s = state();
    if (!s.currentSet && s.showCount >= 0) {
        if (s.overrideActive)
            QGuiApplication::restoreOverrideCursor();
        s.overrideActive = false;
        return;
    }
    const QCursor shape
        = s.showCount < 0 || !s.current ? QCursor(Qt::BlankCursor) : s.current->cursor;
    if (s.overrideActive) {
        // The same cursor again (a click sets it several times) leaves Qt
        // alone; the top of the override stack is what counts, whoever set it.
        if (const QCursor* top = QGuiApplication::overrideCursor(); top && *top == shape)
            return;
        QGuiApplication::changeOverrideCursor(shape);
    } else {
        QGuiApplication::setOverrideCursor(shape);
        s.overrideActive = true;
    }
}

// Hot spots: "id x y" a line.
QPoint hotSpotOf(UINT id)
{
    QFile file(QStringLiteral(":/tessaly/cursors/hotspots.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QPoint(-1, -1);
    while (!file.atEnd()) {
        const QList<QByteArray> fields = file.readLine().simplified().split(' ');
        if (fields.size() == 3 && fields[0].toUInt() == id)
            return QPoint(fields[1].toInt(), fields[2].toInt());
    }
    return QPoint(-1, -1);
}

// A small arrow, its tip at the top-left: a triangle and a slanting tail.
QImage standInShape()
{
    QImage mask(11, 16, QImage::Format_ARGB32);
    mask.fill(0);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x <= y; ++x)
            mask.setPixel(x, y, 0xFF000000);
    for (int y = 11; y < 16; ++y)
        for (int x = y - 8; x <= y - 7; ++x)
            mask.setPixel(x, y, 0xFF000000);
    return mask;
}

WndWidget* windowWidgetAt(QPoint global)
{
    for (QWidget* w = QApplication::widgetAt(global); w; w = w->parentWidget())
        if (auto* wnd = dynamic_cast<WndWidget*>(w))
            return wnd->owner() ? wnd : nullptr;
    return nullptr;
}

} // namespace

HCURSOR LoadCursor(UINT resourceId)
{
    PointerState& s = state();
    if (auto it = s.resources.find(resourceId); it != s.resources.end())
        return it->second;
    const QPixmap image(QStringLiteral(":/tessaly/cursors/%1.png").arg(resourceId));
    if (image.isNull()) {
        // The resources are built in: a shape missing now stays missing,
        // and the commands without one of their own ask at every move.
        s.resources.emplace(resourceId, nullptr);
        return nullptr;
    }
    const QPoint hot = hotSpotOf(resourceId);
    auto* cursor = new HCURSOR__ { QCursor(image, hot.x(), hot.y()) };
    s.resources.emplace(resourceId, cursor);
    return cursor;
}

HCURSOR LoadStandardCursor(UINT id)
{
    static const std::map<UINT, Qt::CursorShape> shapes {
        { IDC_ARROW, Qt::ArrowCursor },
        { IDC_IBEAM, Qt::IBeamCursor },
        { IDC_WAIT, Qt::WaitCursor },
        { IDC_CROSS, Qt::CrossCursor },
        { IDC_UPARROW, Qt::UpArrowCursor },
        { IDC_SIZENWSE, Qt::SizeFDiagCursor },
        { IDC_SIZENESW, Qt::SizeBDiagCursor },
        { IDC_SIZEWE, Qt::SizeHorCursor },
        { IDC_SIZENS, Qt::SizeVerCursor },
        { IDC_SIZEALL, Qt::SizeAllCursor },
        { IDC_NO, Qt::ForbiddenCursor },
        { IDC_HAND, Qt::PointingHandCursor },
        { IDC_APPSTARTING, Qt::BusyCursor },
    };
    auto shape = shapes.find(id);
    if (shape == shapes.end())
        return nullptr;
    PointerState& s = state();
    auto it = s.standard.find(id);
    if (it == s.standard.end())
        it = s.standard.emplace(id, new HCURSOR__ { QCursor(shape->second) }).first;
    return it->second;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    PointerState& s = state();
    const HCURSOR previous = s.current;
    s.current = cursor;
    s.currentSet = true;
    applyShape();
    return previous;
}

HCURSOR GetCursor()
{
    return state().current;
}

int ShowCursor(BOOL show)
{
    PointerState& s = state();
    s.showCount += show ? 1 : -1;
    applyShape();
    return s.showCount;
}

bool CanMovePointer()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

BOOL SetCursorPos(int x, int y)
{
    PointerState& s = state();
    const QPoint global(x, y);
    s.position = global;
    s.positionKnown = true;
    if (CanMovePointer()) {
        // The windowing system reports the move like any other.
        QCursor::setPos(global);
        return TRUE;
    }
    WndWidget* under = windowWidgetAt(global);
    if (under)
        s.standIn.Place(under->owner()->m_hWnd,
            under->mapFromGlobal(global) - under->clientArea().topLeft(), standInShape());
    s.standIn.Show(under != nullptr);

    CWnd* target = CWnd::GetCapture();
    QPointer<QWidget> widget = target ? target->GetWidget() : under;
    if (!widget)
        return TRUE;
    // Delivered from the event loop, as the system would; it must not count
    // as the real pointer moving.
    QTimer::singleShot(0, widget, [widget, global] {
        if (!widget)
            return;
        const QPointF local = widget->mapFromGlobal(QPointF(global));
        QMouseEvent move(QEvent::MouseMove, local, local, QPointF(global), Qt::NoButton,
            QGuiApplication::mouseButtons(), QGuiApplication::keyboardModifiers());
        PointerState& s = state();
        s.movingStandIn = true;
        QCoreApplication::sendEvent(widget, &move);
        s.movingStandIn = false;
    });
    return TRUE;
}

BOOL GetCursorPos(POINT* point)
{
    if (!point)
        return FALSE;
    PointerState& s = state();
    const QPoint p = CanMovePointer() || !s.positionKnown ? QCursor::pos() : s.position;
    *point = POINT { p.x(), p.y() };
    return TRUE;
}

HWND GetStandInPointerWindow()
{
    const XorMark& mark = state().standIn;
    return mark.IsShown() && IsWindow(mark.Window()) ? mark.Window() : nullptr;
}

void NotePointerMoved(QPoint global)
{
    PointerState& s = state();
    if (s.movingStandIn)
        return;
    s.position = global;
    s.positionKnown = true;
    s.standIn.Show(false);
}
