// The CEntity part of the archive, and the schema of the entity object being
// loaded that all entity classes share.
#include "entities/entity.h"

#include "context/app_context.h"
#include "document/krd_doc.h"
#include "entities/archive_fields.h"
#include "platform/archive.h"
#include "platform/document.h"

#include <algorithm>

namespace {

// Bytes of one stored point: x, y and z.
constexpr ULONGLONG kStoredPointSize = 24;
// The gradient style that stores its angle.
constexpr int kAngleGradient = 6;
// The first schema that stores the radial gradient's centre and parameter.
constexpr int kRadialSchema = 5;

CKrdDoc* LoadingDocument(const CArchive& ar)
{
    CDocument* document = ar.m_pDocument;
    if (document && document->IsKindOf(RUNTIME_CLASS(CKrdDoc)))
        return static_cast<CKrdDoc*>(document);
    return GetAppContext().GetActiveDocument();
}

} // namespace

int CEntity::s_loadingSchema = -1;
std::optional<int> CEntity::s_storedId;

void CEntity::TakeObjectSchema(CArchive& ar)
{
    s_loadingSchema = int(ar.GetObjectSchema());
}

void CEntity::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // Written a run of fixed-size fields at a time, as they are read.
        const short pointCount = std::max<short>(m_pointCount, 0);
        archive_fields::Write(ar, m_id, m_color, m_lineThickness, m_lineScale, m_groupKey,
            m_typeCode, pointCount, m_layer, m_mark, m_lineType, m_fillKind);
        ar << m_fillName;
        archive_fields::Write(ar, m_reserved[0], m_reserved[1], m_fill.gradientStyle,
            m_fill.colorMode, m_fill.firstColor, m_fill.secondColor, m_fill.preset, m_fill.variant,
            m_fill.shade, m_fill.radialX, m_fill.radialY, m_fill.radialParameter);
        if (m_fill.gradientStyle == kAngleGradient)
            ar << m_fill.angle;
        archive_fields::Write(ar, m_extentsMin.x, m_extentsMin.y, m_extentsMin.z, m_extentsMax.x,
            m_extentsMax.y, m_extentsMax.z);
        constexpr int kPointsAtOnce = 64;
        BYTE bytes[kPointsAtOnce * kStoredPointSize];
        for (int first = 0; first < pointCount; first += kPointsAtOnce) {
            const int count = std::min(kPointsAtOnce, pointCount - first);
            for (int i = 0; i < count; ++i) {
                BYTE* at = bytes + std::size_t(i) * kStoredPointSize;
                const CPoint3D& p = PointAt(first + i);
                archive_fields::Encode(at, p.x);
                archive_fields::Encode(at + 8, p.y);
                archive_fields::Encode(at + 16, p.z);
            }
            ar.Write(bytes, UINT(std::size_t(count) * kStoredPointSize));
        }
        ar << m_name << m_ownerID << m_hyperlink;
        return;
    }

    // The stored id is dropped: the entity takes the document's next id, and
    // the document's reader advances it.
    // Fixed-size fields are read a run at a time: a drawing of many small
    // entities is mostly these.
    m_pDocument = LoadingDocument(ar);
    int storedID = 0;
    archive_fields::Read(ar, storedID, m_color, m_lineThickness, m_lineScale, m_groupKey,
        m_typeCode, m_pointCount, m_layer, m_mark, m_lineType, m_fillKind);
    m_id = m_pDocument ? m_pDocument->GetNextEntityID() : kUnassignedEntityID;
    if (!s_storedId)
        s_storedId = storedID;
    ar >> m_fillName;
    archive_fields::Read(ar, m_reserved[0], m_reserved[1], m_fill.gradientStyle, m_fill.colorMode,
        m_fill.firstColor, m_fill.secondColor, m_fill.preset, m_fill.variant, m_fill.shade);
    if (s_loadingSchema >= kRadialSchema)
        archive_fields::Read(ar, m_fill.radialX, m_fill.radialY, m_fill.radialParameter);
    if (m_fill.gradientStyle == kAngleGradient)
        ar >> m_fill.angle;
    archive_fields::Read(ar, m_extentsMin.x, m_extentsMin.y, m_extentsMin.z, m_extentsMax.x,
        m_extentsMax.y, m_extentsMax.z);
    NoteExtentsChanged();

    // The count comes from the file: refuse it before allocating anything.
    if (m_pointCount < 0)
        AfxThrowArchiveException(CArchiveException::genericException);
    if (ULONGLONG(m_pointCount) * kStoredPointSize > ar.GetRemainingLength())
        AfxThrowArchiveException(CArchiveException::endOfFile);
    m_points.assign(std::size_t(m_pointCount), CPoint3D());
    constexpr std::size_t kPointsAtOnce = 64;
    BYTE bytes[kPointsAtOnce * kStoredPointSize];
    for (std::size_t first = 0; first < m_points.size(); first += kPointsAtOnce) {
        const std::size_t count = std::min(kPointsAtOnce, m_points.size() - first);
        archive_fields::ReadBytes(ar, bytes, count * kStoredPointSize);
        for (std::size_t i = 0; i < count; ++i) {
            const BYTE* at = bytes + i * kStoredPointSize;
            CPoint3D& p = m_points[first + i];
            p.x = archive_fields::Decode<double>(at);
            p.y = archive_fields::Decode<double>(at + 8);
            p.z = archive_fields::Decode<double>(at + 16);
        }
    }
    ar >> m_name >> m_ownerID >> m_hyperlink;
}
