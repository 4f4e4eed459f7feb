// The view's side of embedded objects: Insert Object, opening the selected
// object, and the rectangle items drawn on top of the drawing.
#include "commands/dispatch/object_commands.h"
#include "document/krd_doc.h"
#include "items/ole_draw_item.h"
#include "items/rect_item.h"
#include "platform/dc.h"
#include "view/krd_view.h"

namespace {

// Rectangle items are kept in 1/100 inch, y up.
constexpr int kItemUnitsPerInch = 100;

} // namespace

void CKrdView::OnInsertObject()
{
    if (!m_document)
        return;
    m_document->SetActiveView(this);
    RunInsertObject(*m_document, this);
}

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

void CKrdView::DrawRectItems(CDC* dc)
{
    if (!m_document || !dc)
        return;
    const int dpiX = dc->GetDeviceCaps(LOGPIXELSX);
    const int dpiY = dc->GetDeviceCaps(LOGPIXELSY);
    for (std::size_t position = m_document->GetFirstDrawItemPosition(); position != 0;) {
        auto* item = dynamic_cast<CRectItem*>(m_document->GetNextDrawItem(position));
        if (!item)
            continue;
        const CRect rect = item->GetRect();
        CRect device(rect.left * dpiX / kItemUnitsPerInch, -rect.top * dpiY / kItemUnitsPerInch,
            rect.right * dpiX / kItemUnitsPerInch, -rect.bottom * dpiY / kItemUnitsPerInch);
        device.NormalizeRect();
        item->Draw(dc, device);
    }
}
