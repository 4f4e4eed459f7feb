// CDrawItem: numbering, the base record and the frame rectangle.
#include "items/draw_item.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "items/draw_item_entity.h"
#include "platform/archive.h"

#include <algorithm>
#include <climits>

IMPLEMENT_SERIAL(CDrawItem, CDocItem, VERSIONABLE_SCHEMA | 5)

namespace {

int s_schemaOverride = -1;

} // namespace

int CDrawItem::LoadingSchema()
{
    return s_schemaOverride >= 0 ? s_schemaOverride : CEntity::GetLoadingSchema();
}

CDrawItem::CurrentSchemaScope::CurrentSchemaScope()
    : m_previous(s_schemaOverride)
{
    s_schemaOverride = INT_MAX;
}

CDrawItem::CurrentSchemaScope::~CurrentSchemaScope()
{
    s_schemaOverride = m_previous;
}

CDrawItem::CDrawItem(CKrdDoc* document)
{
    if (document)
        document->AddDrawItem(this);
}

CDrawItem::~CDrawItem()
{
    if (CKrdDoc* document = GetDrawingDocument())
        document->RemoveDrawItem(this);
}

CKrdDoc* CDrawItem::GetDrawingDocument() const
{
    return dynamic_cast<CKrdDoc*>(GetDocument());
}

CKrdDoc* CDrawItem::ArchiveDocument(CArchive& ar)
{
    if (auto* document = dynamic_cast<CKrdDoc*>(ar.m_pDocument))
        return document;
    return GetAppContext().GetActiveDocument();
}

void CDrawItem::JoinDocument(CKrdDoc* document)
{
    if (document && !GetDocument())
        document->AddDrawItem(this);
}

void CDrawItem::Serialize(CArchive& ar)
{
    if (ar.IsLoading())
        JoinDocument(ArchiveDocument(ar));
    if (!HasBaseRecord())
        return;
    if (ar.IsStoring()) {
        ar << UINT(kRecordMarker) << UINT(m_dwItemNumber);
        SerializeHeader(ar);
        return;
    }
    UINT marker = 0;
    UINT number = 0;
    ar >> marker;
    if (marker != kRecordMarker)
        AfxThrowArchiveException(CArchiveException::genericException);
    ar >> number;
    m_dwItemNumber = number;
    SerializeHeader(ar);
}

int CDrawItem::CreateContents()
{
    m_dwItemNumber = GetNewItemId();
    return 1;
}

DWORD CDrawItem::GetNewItemId()
{
    DWORD largest = 0;
    if (const CKrdDoc* document = GetDrawingDocument()) {
        std::size_t position = document->GetFirstDrawItemPosition();
        while (position != 0) {
            const auto* item = dynamic_cast<const CDrawItem*>(document->GetNextDrawItem(position));
            if (item && item != this)
                largest = std::max(largest, item->m_dwItemNumber);
        }
    }
    return largest + 1;
}

CString CDrawItem::GetItemName() const
{
    CString name;
    name.Format("DrawItem %lu", static_cast<unsigned long>(m_dwItemNumber));
    return name;
}

int CDrawItem::Draw(CDrawItemEntity* entity, CDC* dc, CViewPort* view)
{
    (void)entity, (void)dc, (void)view;
    return 0;
}

CRect CDrawItem::GetItemRect(CDrawItemEntity* entity, CViewPort* view)
{
    if (!entity || entity->GetPointCount() < 3)
        return CRect();
    const CPoint3D corners[2] = { entity->FramePoint(0), entity->FramePoint(2) };
    POINT device[2] {};
    ViewPortOf(view).WorldToDevicePoints(corners, device, 2);
    CRect rect(device[0].x, device[0].y, device[1].x, device[1].y);
    rect.NormalizeRect();
    return rect;
}
