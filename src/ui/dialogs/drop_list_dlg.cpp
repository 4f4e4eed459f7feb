/*
 * Shows a small owner-drawn grid of pictures and turns a pick into a posted command or a callback.
 * OpenDropListCommand chooses the option set for a command, creates the window, records it in a
 * single slot and places it at the mouse. A selection change in the list then either runs the
 * handler or hides the pop-up and posts the matching command. Losing the focus only hides the
 * window, so the object stays alive until its window is destroyed, which recording the next pop-up
 * does; from then on pointers to the old one are invalid.
 */
#include "ui/dialogs/drop_list_dlg.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "geometry/draw_3d_frame.h"
#include "platform/dc.h"
#include "platform/dialog_controls.h"
#include "platform/gdi_objects.h"
#include "platform/sys_colors.h"
#include "platform/wnd.h"

#include <QAbstractScrollArea>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include <memory>

namespace {

constexpr const char* kTemplate = "DROPLIST";
constexpr int kListInset = 8;

// The one pop-up of the documents and the document it belongs to. The
// pop-up deletes itself with its window, so the slot keeps only the window.
struct PopupSlot {
    const CKrdDoc* document = nullptr;
    HWND popup = nullptr;
};
PopupSlot& Slot()
{
    static PopupSlot slot;
    return slot;
}

void RecordPopup(const CKrdDoc* document, CDropListDlg* popup)
{
    PopupSlot& slot = Slot();
    if (CWnd* previous = CWnd::FromHandle(slot.popup))
        previous->DestroyWindow();
    slot.popup = popup ? popup->GetSafeHwnd() : nullptr;
    slot.document = document;
}

CRect ScreenRect()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return CRect(0, 0, 1024, 768);
    const QRect r = screen->geometry();
    // QRect's right and bottom are the last pixels inside, CRect's lie one past them: a screen
    // 1920 wide from 0 has right() 1919 and gives 1920 here.
    return CRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
}

} // namespace

// A column count of zero or less becomes 1, because OnInitDialog divides by it.
CDropListDlg::CDropListDlg(std::vector<WORD> commands, int count, int columns, int bitmapId,
    int cellWidth, int cellHeight, int pictureWidth, int pictureHeight, Handler handler,
    CWnd* parent)
    : CDialog(kTemplate, parent)
    , m_commands(std::move(commands))
    , m_bitmapId(bitmapId)
    , m_cellWidth(cellWidth)
    , m_cellHeight(cellHeight)
    , m_pictureWidth(pictureWidth)
    , m_pictureHeight(pictureHeight)
    , m_count(count)
    , m_columns(columns > 0 ? columns : 1)
    , m_handler(std::move(handler))
{
    OnNotification(IDC_LIST, LBN_SELCHANGE, [this] { OnChoice(); });
    OnNotification(IDC_LIST, LBN_KILLFOCUS, [this] { Hide(); });
}

BOOL CDropListDlg::CreateList()
{
    return Create(kTemplate, nullptr);
}

int CDropListDlg::GetChoice() const
{
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_LIST));
    return list ? list->GetCurSel() : -1;
}

BOOL CDropListDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_LIST));
    if (!list)
        return TRUE;
    list->SetItemHeight(0, UINT(m_cellHeight));
    list->SetColumnWidth(m_cellWidth);
    list->ResetContent();
    for (int k = 0; k < m_count; ++k)
        list->SetItemData(list->AddString(""), std::uintptr_t(k));
    // Rounded up, so a part-filled row gets its height: 9 cells in 3 columns give 3 rows, 4 in 4
    // give 1. With 32-pixel cells the latter makes the list 132 by 36 and the window 148 by 52.
    const int rows = (m_count + m_columns - 1) / m_columns;
    const int width = m_cellWidth * m_columns + 4;
    const int height = rows * m_cellHeight + 4;
    // All the cells fit: the list never scrolls.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(list->GetControlWidget())) {
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    list->MoveWindow(kListInset, kListInset, width, height);
    CRect window;
    GetWindowRect(&window);
    MoveWindow(window.left, window.top, width + 2 * kListInset, height + 2 * kListInset);
    list->ShowWindow(SW_SHOW);
    list->SetFocus();
    // FALSE tells the dialog code that the focus was already placed, here on the list.
    return FALSE;
}

void CDropListDlg::OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis)
{
    if (id != IDC_LIST || !mis) {
        CDialog::OnMeasureItem(id, mis);
        return;
    }
    mis->itemWidth = UINT(m_cellWidth);
    mis->itemHeight = UINT(m_cellHeight);
}

void CDropListDlg::OnDrawItem(int id, LPDRAWITEMSTRUCT dis)
{
    if (id != IDC_LIST || !dis || !dis->pDC) {
        CDialog::OnDrawItem(id, dis);
        return;
    }
    CDC* dc = dis->pDC;
    const CRect rect(dis->rcItem);
    dc->FillSolidRect(&rect, GetSysColor(COLOR_BTNFACE));
    const QImage strip(QStringLiteral(":/tessaly/bitmaps/%1.png").arg(m_bitmapId));
    CBitmap bitmap;
    CDC memory;
    if (!strip.isNull() && bitmap.CreateFromImage(strip) && memory.CreateCompatibleDC(dc)) {
        CBitmap* old = memory.SelectObject(&bitmap);
        const int k = int(dis->itemData);
        // The picture is centred in its cell: 23 by 24 in a 32 by 32 cell leaves 4 pixels at left
        // and top. Cell 2 copies from x = 46 of the strip.
        dc->BitBlt(rect.left + (m_cellWidth - m_pictureWidth) / 2,
            rect.top + (m_cellHeight - m_pictureHeight) / 2, m_pictureWidth, m_pictureHeight,
            &memory, k * m_pictureWidth, 0, SRCCOPY);
        // The bitmap must be out of the DC before it is destroyed at the end of the block.
        memory.SelectObject(old);
    }
    const UINT state = (dis->itemState & ODS_SELECTED) ? UINT(kFramePressed) : 0u;
    Draw3DFrame(dc, rect.left, rect.top, rect.right, rect.bottom, state, 2);
}

void CDropListDlg::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    Draw3DFrame(&dc, client.left, client.top, client.right, client.bottom, 0, 2);
}

void CDropListDlg::OnChoice()
{
    if (m_handler) {
        m_handler(*this);
        return;
    }
    const int choice = GetChoice();
    Hide();
    // The third Mirror picture has index 2 and posts 10935; -1 and indexes beyond the commands
    // post nothing.
    if (choice >= 0 && choice < int(m_commands.size()))
        GetFrameContext().PostCommand(m_commands[std::size_t(choice)], 0);
}

void CDropListDlg::Hide()
{
    ShowWindow(SW_HIDE);
}

void CDropListDlg::PostNcDestroy()
{
    delete this;
}

CDropListDlg* GetDocumentPopup(const CKrdDoc* document)
{
    const PopupSlot& slot = Slot();
    return slot.document == document ? dynamic_cast<CDropListDlg*>(CWnd::FromHandle(slot.popup))
                                     : nullptr;
}

BOOL OpenDropListCommand(CKrdDoc& document, WORD command)
{
    CDropListDlg* popup = nullptr;
    switch (command) {
    case 10941:
    case 10942:
    case 10943:
    case 10968:
    case 11212:
        popup = new CDropListDlg(
            std::vector<WORD> { 10932, 10936, 10935, 10939 }, 4, 4, 4357, 32, 32, 23, 24);
        break;
    case 10995:
        popup = new CDropListDlg(std::vector<WORD> { 10996, 10997 }, 2, 2, 5383, 32, 32, 23, 24);
        break;
    case 10867:
        // The view direction new 3-D objects are tilted by: the picker's
        // cell (row by row), where the list runs down its columns.
        popup = new CDropListDlg({}, 9, 3, 4359, 32, 32, 23, 24, [](CDropListDlg& list) {
            const int k = list.GetChoice();
            // The list numbers its cells down the columns: k = 5 is column 1, row 2, and becomes 2
            // * 3 + 1 = 7.
            if (k >= 0 && k < 9)
                GetFrameContext().Set3DDirection((k % 3) * 3 + k / 3);
            list.ShowWindow(SW_HIDE);
        });
        break;
    default:
        return FALSE;
    }
    CDropListDlg* list = popup;
    if (!list->CreateList()) {
        delete list;
        return TRUE;
    }
    RecordPopup(&document, list);
    // Near the mouse, kept on the screen.
    CRect own;
    list->GetWindowRect(&own);
    const QPoint at = QCursor::pos();
    const CRect screen = ScreenRect();
    // The right and bottom limits come first and the left and top ones last, so a pop-up larger
    // than the screen keeps its top left corner visible. With the mouse at 1900 on a 1920 screen a
    // window 148 wide starts at 1772.
    int left = std::min(at.x(), screen.right - own.Width());
    int top = std::min(at.y(), screen.bottom - own.Height());
    left = std::max(left, screen.left);
    top = std::max(top, screen.top);
    list->MoveWindow(left, top, own.Width(), own.Height());
    list->ShowWindow(SW_SHOW);
    // The list needs the focus for a later click elsewhere to reach it as LBN_KILLFOCUS and hide
    // the pop-up.
    if (CWnd* cells = list->GetDlgItem(CDropListDlg::IDC_LIST))
        cells->SetFocus();
    return TRUE;
}
