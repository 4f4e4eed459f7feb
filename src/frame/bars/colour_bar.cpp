// The colour bar's buttons, their pictures, picks and the Edit Color dialog.
#include "frame/bars/colour_bar.h"

#include "context/app_context.h"
#include "frame/bars/bar_support.h"
#include "frame/main_frame.h"
#include "platform/resources.h"
#include "ui/dialogs/styles/edit_color_dlg.h"

#include <QAction>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

namespace {

// Sends a double click on a colour button to its bar (after the click has
// been delivered: the dialog has a loop of its own).
class DoubleClickWatch : public QObject {
public:
    // The bar is kept as a handle and looked up at each use, not held as a pointer. WatchButtons
    // passes the button as parent, so the watch is deleted with its button.
    DoubleClickWatch(HWND bar, int index, QObject* parent)
        : QObject(parent)
        , m_bar(bar)
        , m_index(index)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonDblClick
            || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return QObject::eventFilter(watched, event);
        auto* bar = dynamic_cast<CKdColorBar*>(CWnd::FromHandle(m_bar));
        if (bar && bar->AcceptsClick()) {
            const HWND self = m_bar;
            const int index = m_index;
            // With this watch as the context, the call is dropped if the watch is destroyed before
            // the timer fires. The bar is looked up again inside because it too may have gone by
            // then.
            QTimer::singleShot(0, this, [self, index] {
                if (auto* target = dynamic_cast<CKdColorBar*>(CWnd::FromHandle(self)))
                    target->EditColour(index);
            });
        }
        return true; // the second click of the pair is no pick
    }

private:
    HWND m_bar;
    int m_index;
};

} // namespace

BOOL CKdColorBar::CreateColourBar(CFrameWnd* parent, DWORD style)
{
    UINT ids[kColours];
    for (int i = 0; i < kColours; ++i)
        ids[i] = kFirstColourCommand + UINT(i);
    // The buttons must exist before LoadBarBitmap runs, since painting and watching both walk the
    // bar's button count.
    if (!CreateEx(parent, TBSTYLE_FLAT, style, RECT {}, kBarId) || !SetButtons(ids, kColours))
        return FALSE;
    SetWindowText("Color");
    return LoadBarBitmap();
}

BOOL CKdColorBar::LoadBarBitmap()
{
    SIZE button {};
    SIZE image {};
    GetToolbarButtonSizes(&button, &image);
    SetSizes(button, image);
    SetBarStyle(GetBarStyle() | CBRS_GRIPPER);
    // PaintColours masks its colours to 24 bits, so none can equal this value. Every button that
    // has an action is therefore drawn again at the new size, even if its colour is unchanged.
    for (int i = 0; i < kColours; ++i)
        m_shown[i] = COLORREF(-1);
    PaintColours();
    WatchButtons();
    return TRUE;
}

COLORREF CKdColorBar::GetShownColour(int index) const
{
    return index >= 0 && index < kColours ? m_shown[index] : 0;
}

void CKdColorBar::PaintColours()
{
    const CMainFrame* frame = GetMainFrame();
    if (!frame)
        return;
    const CSize size = GetImageSize();
    for (int i = 0; i < kColours && i < GetCount(); ++i) {
        const COLORREF colour = frame->GetPaletteColor(EntryOfButton(i)) & 0xFFFFFF;
        QAction* action = GetButtonAction(i);
        // A button without an action is skipped before its colour is recorded, so a later pass
        // still paints it.
        if (!action || colour == m_shown[i])
            continue;
        m_shown[i] = colour;
        // The colour in a black frame, a pixel of the button face round it.
        QPixmap picture(size.cx, size.cy);
        picture.fill(Qt::transparent);
        {
            // The inner block ends the painter before the pixmap is made into an icon.
            QPainter p(&picture);
            // drawRect with a one-pixel pen reaches one pixel past the rectangle's width and
            // height. In a 16 x 15 image the frame covers columns 1 to 14 and rows 1 to 13,
            // leaving one clear pixel on each side.
            const QRect cell(1, 1, size.cx - 3, size.cy - 3);
            p.fillRect(cell, QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
            p.setPen(Qt::black);
            p.drawRect(cell);
        }
        action->setIcon(QIcon(picture));
    }
}

void CKdColorBar::OnUpdateCmdUI(CFrameWnd*, BOOL)
{
    // Palette changes made elsewhere reach the buttons through this pass; a button whose colour is
    // unchanged costs only a comparison.
    PaintColours();
}

void CKdColorBar::WatchButtons()
{
    // The flag is set only once a button widget was found, so a call made too early does not
    // prevent a later one from installing the filters.
    if (m_watched)
        return;
    for (int i = 0; i < kColours && i < GetCount(); ++i)
        if (QWidget* button = GetButtonWidget(i)) {
            button->installEventFilter(new DoubleClickWatch(GetSafeHwnd(), i, button));
            m_watched = true;
        }
}

void CKdColorBar::Pressed(int index)
{
    CMainFrame* frame = GetMainFrame();
    if (!frame || index < 0 || index >= kColours)
        return;
    // The palettes' picks: the cell's colour, for the lines or (Shift) the fill.
    const bool fill = QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
    // The message carries the button's index, not its colour. SendMessage returns after the frame
    // has handled it, so the bar update that follows comes after the pick.
    frame->SendMessage(
        fill ? CMainFrame::kFillColourPickMessage : CMainFrame::kLineColourPickMessage,
        WPARAM(index), 0);
    // The Command bar's swatches show the new colours at once.
    frame->DelayUpdateBarsCmdUI();
}

void CKdColorBar::EditColour(int index)
{
    CMainFrame* frame = GetMainFrame();
    if (!frame || index < 0 || index >= kColours)
        return;
    CEditColorDlg dialog(0, frame);
    // The earlier modal state is put back after the dialog, not simply cleared, so an outer modal
    // state survives. While it is set, a right click on a bar only beeps.
    const BOOL wasModal = frame->SetModalActive(TRUE);
    const int answer = dialog.DoModal();
    frame->SetModalActive(wasModal);
    if (answer != IDOK)
        return;
    // The palette must change before PaintColours, which reads each button's colour back from the
    // frame. Any answer but OK returns above and leaves the palette and the current colour alone.
    frame->SetPaletteColor(EntryOfButton(index), dialog.m_colour);
    GetAppContext().SetCurrentColor(dialog.m_colour);
    PaintColours();
    Invalidate(TRUE);
    UpdateWindow();
}
