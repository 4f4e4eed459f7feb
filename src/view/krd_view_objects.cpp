// The view's side of embedded objects: Insert Object, opening the selected
// object, and the rectangle items drawn on top of the drawing.
#include "commands/dispatch/object_commands.h"
#include "commands/exec/exec_clipboard.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "items/ole_draw_item.h"
#include "items/rect_item.h"
#include "platform/clipboard.h"
#include "platform/cmd_target.h"
#include "platform/dc.h"
#include "platform/resources.h"
#include "view/krd_view.h"
#include "view/paste_special_dlg.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <memory>
#include <vector>

namespace {

// Rectangle items are kept in 1/100 inch, y up.
constexpr int kItemUnitsPerInch = 100;
// The screen's pixels an inch, as the view's device context gives them.
constexpr int kScreenDpi = 96;
constexpr UINT kFailedToCreateObject = 40003;

enum class PasteForm { Drawing, Picture, Text };

// The forms the clipboard's data can be pasted in, the drawing first.
std::vector<std::pair<PasteForm, CString>> PasteForms()
{
    // The order matters beyond the display: OnPasteSpecial builds the dialog's names from this
    // list, and the index chosen there picks the form from it again.
    std::vector<std::pair<PasteForm, CString>> forms;
    if (IsClipboardFormatAvailable(GetNativeClipboardFormat()))
        forms.emplace_back(PasteForm::Drawing, CString("Tessaly Drawing"));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data && data->hasImage())
        forms.emplace_back(PasteForm::Picture, CString("Picture (object)"));
    if (data && data->hasText())
        forms.emplace_back(PasteForm::Text, CString("Text (object)"));
    return forms;
}

// The clipboard's picture as PNG bytes, or its text; empty when gone.
std::vector<BYTE> ClipboardBytes(PasteForm form)
{
    // The clipboard is read again here, after the dialog has closed. Its contents may have changed
    // since PasteForms looked, and a form that is gone gives no bytes.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QByteArray bytes;
    if (data && form == PasteForm::Picture) {
        const QImage image = qvariant_cast<QImage>(data->imageData());
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // A failed save may already have written part of the PNG, so the bytes are dropped and the
        // caller sees the same empty result as for a missing picture.
        if (image.isNull() || !image.save(&buffer, "PNG"))
            bytes.clear();
    } else if (data && form == PasteForm::Text) {
        bytes = data->text().toUtf8();
    }
    return std::vector<BYTE>(bytes.begin(), bytes.end());
}

} // namespace

void CKrdView::OnInsertObject()
{
    if (!m_document)
        return;
    m_document->SetActiveView(this);
    RunInsertObject(*m_document, this);
}

// TRUE means that a selected embedded object was found and handed on. It does not tell whether
// opening it succeeded.
BOOL CKrdView::OpenSelectedObject()
{
    if (!m_document)
        return FALSE;
    auto* entity = dynamic_cast<COleDrawEntity*>(
        m_document->FindSelectedEntityOfClass(RUNTIME_CLASS(COleDrawEntity)));
    if (!entity)
        return FALSE;
    OpenEmbeddedObject(entity);
    return TRUE;
}

// OnDraw calls this after copying the picture to the window and lifting the clip, so the items lie
// over the drawing.
void CKrdView::DrawRectItems(CDC* dc)
{
    if (!m_document || !dc)
        return;
    const int dpiX = kScreenDpi;
    const int dpiY = kScreenDpi;
    // GetNextDrawItem moves the position on before the type is checked, so skipping an item of
    // another class cannot stall the loop. Position 0 ends it.
    for (std::size_t position = m_document->GetFirstDrawItemPosition(); position != 0;) {
        auto* item = dynamic_cast<CRectItem*>(m_document->GetNextDrawItem(position));
        if (!item)
            continue;
        const CRect rect = item->GetRect();
        // Hundredths of an inch become pixels and y changes sign: left 100 and top -50 give 100 *
        // 96 / 100 = 96 and 50 * 96 / 100 = 48. Integer division drops the fraction.
        CRect device(rect.left * dpiX / kItemUnitsPerInch, -rect.top * dpiY / kItemUnitsPerInch,
            rect.right * dpiX / kItemUnitsPerInch, -rect.bottom * dpiY / kItemUnitsPerInch);
        // Turning y over can leave top below bottom, so the edges are put in order before the item
        // draws.
        device.NormalizeRect();
        item->Draw(dc, device);
    }
}

void CKrdView::OnUpdatePasteSpecial(CCmdUI* cmdUI)
{
    if (cmdUI)
        cmdUI->Enable(m_document && !PasteForms().empty());
}

void CKrdView::OnPasteSpecial()
{
    if (!m_document)
        return;
    const auto forms = PasteForms();
    if (forms.empty())
        return;
    std::vector<CString> names;
    for (const auto& form : forms)
        names.push_back(form.second);
    CPasteSpecialDlg dialog(names, this);
    CFrameContext& frame = GetFrameContext();
    // The earlier state is kept and put back, not simply cleared, so a modal state set by a caller
    // outlasts this dialog.
    const BOOL wasModal = frame.SetModalActive(TRUE);
    const int answer = dialog.DoModal();
    frame.SetModalActive(wasModal);
    // A negative choice must stop here, because the choice is used below as an unsigned index into
    // the forms.
    if (answer != IDOK || dialog.GetChoice() < 0)
        return;
    CKrdDoc& document = *m_document;
    document.SetActiveView(this);
    const PasteForm form = forms[std::size_t(dialog.GetChoice())].first;
    // Everything pasted goes where the drawing cursor stands.
    const CPoint3D at = m_currentPoint;
    if (form == PasteForm::Drawing) {
        if (PasteNativeDrawing(document, &at, 1))
            RedrawAllAndFeedback();
        return;
    }
    const CPoint scroll = GetScrollPosition();
    const CRect client = GetClientRect();
    // The unique_ptr owns the item until the release below, so a failure on the way destroys it.
    auto item = std::make_unique<CRectItem>(&document, scroll, client.CenterPoint());
    const std::vector<BYTE> bytes = ClipboardBytes(form);
    if (bytes.empty()
        || !item->CreateFromData(
            bytes, CString(form == PasteForm::Picture ? "Picture.png" : "Text.txt"))) {
        // The item goes first, so that no half-made one is left while the message box runs its
        // event loop.
        item.reset();
        const BOOL modal = frame.SetModalActive(TRUE);
        AfxMessageBox(kFailedToCreateObject, MB_OK);
        frame.SetModalActive(modal);
        return;
    }
    item->UpdateExtent();
    POINT device {};
    WorldToDevicePoints(&at, &device, 1);
    // This reverses the conversion in DrawRectItems: device 96, 48 becomes 100, -50.
    item->m_ptPos = CPoint(int(device.x * kItemUnitsPerInch / kScreenDpi),
        int(-device.y * kItemUnitsPerInch / kScreenDpi));
    AvoidItemOverlap(document, *item);
    item.release();
    document.SetModifiedFlag(TRUE);
    // No damage is recorded here, so a paint can copy the kept picture and draw the items over it.
    Invalidate(FALSE);
}
