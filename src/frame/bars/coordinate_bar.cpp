// The coordinate bar: its fields and layer list, the locks a typed field
// sets in the current view, and the point the locks give.
#include "frame/bars/coordinate_bar.h"

#include "context/app_context.h"
#include "document/krd_doc.h"
#include "frame/bars/bar_support.h"
#include "frame/main_frame.h"
#include "geometry/number_format.h"
#include "platform/resources.h"
#include "ui/framework/edit_value.h"
#include "view/krd_view.h"

#include <QApplication>
#include <QFont>
#include <QMouseEvent>
#include <QWidget>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr double kMostLength = 10000000000.0;
constexpr double kPi = 3.1415926535898;
// Three decimals; feet and inch marks; the value written back.
constexpr int kFieldPrecision = 3;
constexpr int kFieldFlags = kEditFeetInches | kEditWriteBack;
// The angle: its notations and compass letters, the value written back.
constexpr int kAngleFieldFlags = kEditBearing | kEditWriteBack;
constexpr int kDroppedListHeight = 150;
// The drawing's length units that carry a mark of their own.
constexpr int kCentimetres = 1;
constexpr int kMillimetres = 2;

CKrdView* CurrentView()
{
    CMainFrame* frame = GetMainFrame();
    return frame ? dynamic_cast<CKrdView*>(frame->GetCurrentView()) : nullptr;
}

} // namespace

CCoordinateBar::CCoordinateBar() = default;
CCoordinateBar::~CCoordinateBar()
{
    if (m_hWnd)
        DestroyWindow();
}

BOOL CCoordinateBar::CreateFieldControls()
{
    const DialogTemplate* t = GetTemplate();
    m_polar = t && t->id == kPolarTemplate;
    const int fields = m_polar ? 2 : 4;
    // The template holds hidden places; the bar's own controls take them.
    auto place = [this](UINT id, CRect& rect) {
        CWnd* placeholder = GetDlgItem(int(id));
        if (!placeholder)
            return false;
        placeholder->GetWindowRect(&rect);
        ScreenToClient(&rect);
        placeholder->DestroyWindow();
        return true;
    };
    for (int i = 0; i < fields; ++i) {
        CRect rect;
        const UINT id = kFieldX + UINT(i);
        if (place(id, rect))
            m_fields[std::size_t(i)].Create(
                WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_RIGHT, rect,
                this, id);
    }
    CRect list;
    if (place(kLayerList, list)) {
        list.bottom += kDroppedListHeight;
        m_layers.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_OWNERDRAWFIXED
                | CBS_DROPDOWNLIST,
            list, this, kLayerList);
        CRect field;
        if (m_fields[0].GetSafeHwnd()) {
            m_fields[0].GetClientRect(&field);
            m_layers.SetItemHeight(-1, UINT(std::max(1, field.Height() - 1)));
        }
    }
    // A thin 12-pixel face of the program's default font for every child.
    QFont font(QString::fromUtf8(LoadStringOr(102, "Arial").GetString()));
    font.setPixelSize(12);
    font.setWeight(QFont::Thin);
    for (QWidget* child : GetWidget()->findChildren<QWidget*>())
        child->setFont(font);
    // Tab order: the layer list, then the fields in turn.
    QWidget* previous = m_layers.GetSafeHwnd() ? m_layers.GetWidget() : nullptr;
    for (int i = 0; i < fields; ++i) {
        QWidget* w = m_fields[std::size_t(i)].GetSafeHwnd()
            ? m_fields[std::size_t(i)].GetWidget()
            : nullptr;
        if (previous && w)
            QWidget::setTabOrder(previous, w);
        if (w)
            previous = w;
    }
    return TRUE;
}

CKdEdit* CCoordinateBar::GetField(UINT id)
{
    const int fields = m_polar ? 2 : 4;
    if (id < kFieldX || id >= kFieldX + UINT(fields))
        return nullptr;
    CKdEdit& field = m_fields[id - kFieldX];
    return field.GetSafeHwnd() ? &field : nullptr;
}

BOOL CCoordinateBar::Holds(const CWnd* wnd) const
{
    for (const CWnd* w = wnd; w; w = w->GetParent())
        if (w == this)
            return TRUE;
    return FALSE;
}

double CCoordinateBar::ReadLength(UINT field, double minimum) const
{
    auto* self = const_cast<CCoordinateBar*>(this);
    CKdEdit* edit = self->GetField(field);
    CKrdView* view = CurrentView();
    CKrdDoc* doc = view ? view->GetDocument() : nullptr;
    if (!edit || !doc)
        return 0.0;
    // The read-out writes the drawing's unit mark after a plain number
    // ("cm", "mm", else the inch mark); such a number reads as itself, in
    // drawing units, not as a length in feet and inches.
    const std::string_view mark = doc->GetLengthUnit() == kCentimetres ? "cm"
        : doc->GetLengthUnit() == kMillimetres                         ? "mm"
                                                                       : "\"";
    CString text;
    edit->GetWindowText(text);
    std::string held = text.GetString();
    while (!held.empty() && std::isspace(static_cast<unsigned char>(held.back())))
        held.pop_back();
    if (held.size() > mark.size()) {
        std::string number = held.substr(0, held.size() - mark.size());
        std::string end = held.substr(number.size());
        for (char& c : end)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        char* stop = nullptr;
        std::strtod(number.c_str(), &stop);
        if (end == mark && stop != number.c_str() && *stop == '\0')
            edit->SetWindowText(number.c_str());
    }
    double value = 0.0;
    // A text that does not read, or a value outside the range, counts as 0
    // and the field shows it.
    ReadEditValue(edit, minimum, kMostLength, &value, 0.0, kNoWrap, doc->GetDrawingUnit(),
        kFieldPrecision, kFieldFlags);
    return value;
}

double CCoordinateBar::ReadAngle()
{
    CKdEdit* edit = GetField(kFieldY);
    if (!edit)
        return 0.0;
    // The angle as the read-out writes it reads back: in each of its
    // notations (degrees, grads, radians, degrees-minutes-seconds, bearings),
    // and clockwise from north when angles are shown so.
    CString text;
    edit->GetWindowText(text);
    const std::string readable = AngleTextToRead(text.GetString());
    if (readable != text.GetString())
        edit->SetWindowText(readable.c_str());
    double a = 0.0;
    ReadEditValue(edit, 0.0, 360.0, &a, 0.0, kNoWrap, 1.0, kFieldPrecision, kAngleFieldFlags);
    if (!GetAppContext().IsMathematicalAngle()) {
        a = 450.0 - a;
        if (a >= 360.0)
            a -= 360.0;
    }
    return a;
}

void CCoordinateBar::ApplyLockedCoordinates(double* x, double* y) const
{
    CKrdView* view = CurrentView();
    CKrdDoc* doc = view ? view->GetDocument() : nullptr;
    if (!doc || !x || !y)
        return;
    const CPoint3D origin = *doc->GetOriginPoint();
    CPoint3D base;
    if (!doc->GetCommandLastPoint(&base))
        base = origin;
    auto* self = const_cast<CCoordinateBar*>(this);
    if (!m_polar) {
        if (view->IsLockX())
            *x = origin.x + ReadLength(kFieldX, -kMostLength);
        if (view->IsLockY())
            *y = origin.y + ReadLength(kFieldY, -kMostLength);
        if (view->IsLockDX())
            *x = base.x + ReadLength(kFieldDX, -kMostLength);
        if (view->IsLockDY())
            *y = base.y + ReadLength(kFieldDY, -kMostLength);
        return;
    }
    double d = 0.0;
    double a = 0.0;
    if (view->IsLockDistance())
        d = ReadLength(kFieldX, 0.0);
    if (view->IsLockAngle())
        a = self->ReadAngle();
    if (!view->IsLockDistance() || !view->IsLockAngle())
        return;
    const double r = a * kPi / 180.0;
    *x = base.x + d * std::cos(r);
    *y = base.y + d * std::sin(r);
}

void CCoordinateBar::MoveToLockedPoint(CKrdView& view) const
{
    CKrdDoc* doc = view.GetDocument();
    CPoint3D p = view.GetCurrentPoint();
    ApplyLockedCoordinates(&p.x, &p.y);
    if (doc && !doc->IsCursorHidden())
        view.MoveCursorToPoint(p);
}

void CCoordinateBar::FieldEdited(UINT field)
{
    CKrdView* view = CurrentView();
    if (!view)
        return;
    if (m_polar) {
        if (field == kFieldX)
            view->SetLockDistance(1);
        else if (field == kFieldY)
            view->SetLockAngle(1);
    } else {
        // X excludes DX, and Y excludes DY.
        switch (field) {
        case kFieldX:
            view->SetLockX(1)->SetLockDX(0);
            break;
        case kFieldY:
            view->SetLockY(1)->SetLockDY(0);
            break;
        case kFieldDX:
            view->SetLockDX(1)->SetLockX(0);
            break;
        case kFieldDY:
            view->SetLockDY(1)->SetLockY(0);
            break;
        default:
            return;
        }
    }
    const bool any = m_polar
        ? view->IsLockDistance() || view->IsLockAngle()
        : view->IsLockX() || view->IsLockY() || view->IsLockDX() || view->IsLockDY();
    if (any)
        MoveToLockedPoint(*view);
}

void CCoordinateBar::LockFromFocus()
{
    CKrdView* view = CurrentView();
    CWnd* focus = CWnd::GetFocus();
    if (!view || !focus)
        return;
    UINT field = 0;
    for (UINT id = kFieldX; id <= kFieldDY; ++id)
        if (CKdEdit* edit = GetField(id); edit && (focus == edit || focus->GetParent() == edit))
            field = id;
    if (!field)
        return;
    if (m_polar) {
        view->SetLockDistance(1);
        view->SetLockAngle(1);
    } else {
        const bool absolute = field == kFieldX || field == kFieldY;
        if (!view->IsLockX() && !view->IsLockDX()) {
            if (absolute)
                view->SetLockX(1);
            else
                view->SetLockDX(1);
        }
        if (!view->IsLockY() && !view->IsLockDY()) {
            if (absolute)
                view->SetLockY(1);
            else
                view->SetLockDY(1);
        }
    }
    // The cursor follows the typed values with a move of the view that
    // carries no keys and no position of its own.
    QWidget* widget = view->GetWidget();
    if (!widget)
        return;
    CPoint client(0, 0);
    view->ClientToScreen(&client);
    const QPoint global(client.x, client.y);
    const QPoint local = widget->mapFromGlobal(global);
    QApplication::postEvent(widget,
        new QMouseEvent(QEvent::MouseMove, QPointF(local), QPointF(global), Qt::NoButton,
            Qt::NoButton, Qt::NoModifier));
}

LRESULT CCoordinateBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case kFieldLeftAfterTyping:
        FieldEdited(UINT(wParam));
        return 0;
    case WM_COMMAND:
        // Entering the layer list remembers its choice for Esc.
        if (LOWORD(DWORD(wParam)) == kLayerList && HIWORD(DWORD(wParam)) == CBN_SETFOCUS)
            if (CMainFrame* frame = GetMainFrame())
                frame->EnterLayerCombo();
        break;
    case WM_MEASUREITEM:
        if (wParam == kLayerList && m_layers.GetSafeHwnd()) {
            m_layers.MeasureLayerItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
            return TRUE;
        }
        break;
    case WM_DRAWITEM:
        if (wParam == kLayerList && m_layers.GetSafeHwnd()) {
            m_layers.DrawLayerItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
            return TRUE;
        }
        break;
    default:
        break;
    }
    return CDialogBar::WindowProc(message, wParam, lParam);
}

void CCoordinateBar::OnRButtonDown(UINT, CPoint point)
{
    ShowToolbarsMenu(this, point);
}
