// CDrawEntity: construction, archive part, extents over the points and the
// text read.
#include "entities/draw_entity.h"

#include "entities/group.h"
#include "geometry/type_codes.h"
#include "platform/archive.h"

#include <algorithm>
#include <climits>
#include <cstring>

IMPLEMENT_SERIAL(CDrawEntity, CEntity, VERSIONABLE_SCHEMA | 5)

namespace {

// The symbol kind stores its file name as its text.
constexpr int kSymbolTypeCode = 26;
// Schemas from which the shadow offset and reference point, then the
// arrowheads, travel in this part.
constexpr int kReferencePointSchema = 1;
constexpr int kArrowheadSchema = 3;

} // namespace

CDrawEntity::CDrawEntity(CKrdDoc* document)
    : CEntity(document)
{
    // A fresh entity draws its wide lines filled.
    m_patternName[0] = 1;
}

void CDrawEntity::SetPatternName(const char* name)
{
    std::memcpy(m_patternName.data(), name, m_patternName.size());
}

int CDrawEntity::GetPointFlags(int index) const
{
    if (index < 0 || index >= int(m_points.size()))
        return 0;
    // A value read from a file may be anything; NaN fails both tests.
    const double flags = m_points[std::size_t(index)].flag;
    return flags >= INT_MIN && flags <= INT_MAX ? int(flags) : 0;
}

void CDrawEntity::SetPointFlags(int index, int flags)
{
    if (index >= 0 && index < int(m_points.size()))
        m_points[std::size_t(index)].flag = flags;
}

void CDrawEntity::CopyTemplateFrom(CEntity& source)
{
    source.CopyTo(this, 0);
    m_mark = source.GetMark();
    m_angle = source.GetAngle();
    if (!source.IsKindOf(RUNTIME_CLASS(CDrawEntity)))
        return;
    const auto& other = static_cast<const CDrawEntity&>(source);
    m_fillColors = other.m_fillColors;
    m_patternName = other.m_patternName;
    m_hatchScale = other.m_hatchScale;
    m_hatchAngle = other.m_hatchAngle;
    m_gradientX = other.m_gradientX;
    m_gradientY = other.m_gradientY;
    m_effectKind = other.m_effectKind;
    m_effectColors = other.m_effectColors;
    m_effectValue = other.m_effectValue;
    m_effectOffsetX = other.m_effectOffsetX;
    m_effectOffsetY = other.m_effectOffsetY;
    m_effectOption = other.m_effectOption;
    m_smartLineColors = other.m_smartLineColors;
}

void CDrawEntity::Serialize(CArchive& ar)
{
    if (ar.IsLoading())
        TakeObjectSchema(ar);
    CEntity::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_fillColors[0] << m_fillColors[1];
        for (char c : m_patternName)
            ar << c;
        ar << m_hatchScale << m_hatchAngle << m_effectKind << m_effectColors[0] << m_effectColors[1]
           << m_effectValue << m_effectOffsetX << m_effectOffsetY << WORD(m_effectOption)
           << m_smartLineColors[0] << m_smartLineColors[1] << m_text << m_shadowStyle
           << m_shadowColor << m_shadowOffset << m_referencePoint.x << m_referencePoint.y
           << m_referencePoint.z << m_angle << m_startArrowhead << m_endArrowhead
           << m_arrowheadSize;
        return;
    }
    WORD option = 0;
    ar >> m_fillColors[0] >> m_fillColors[1];
    for (char& c : m_patternName)
        ar >> c;
    ar >> m_hatchScale >> m_hatchAngle >> m_effectKind >> m_effectColors[0] >> m_effectColors[1]
        >> m_effectValue >> m_effectOffsetX >> m_effectOffsetY >> option >> m_smartLineColors[0]
        >> m_smartLineColors[1] >> m_text >> m_shadowStyle >> m_shadowColor;
    m_effectOption = option;
    const int schema = GetLoadingSchema();
    if (schema >= kReferencePointSchema) {
        ar >> m_shadowOffset >> m_referencePoint.x >> m_referencePoint.y >> m_referencePoint.z
            >> m_angle;
    }
    if (schema >= kArrowheadSchema)
        ar >> m_startArrowhead >> m_endArrowhead >> m_arrowheadSize;
}

void CDrawEntity::RecalcExtents(BYTE propagate, BYTE)
{
    if (m_pointCount <= 0)
        return;
    SetInvertedExtents();
    for (int i = 0; i < m_pointCount; ++i)
        ExtendExtents(PointAt(i));
    m_frameMin = m_extentsMin;
    m_frameMax = m_extentsMax;
    CGroup* owner = GetOwnerGroup();
    if (propagate && !IsInCookieCut() && m_ownerID > 0 && owner && owner->GetOwnsMembers())
        owner->GrowExtentsBy(this);
}

void CDrawEntity::GetText(int* length, char* buffer)
{
    if (!length)
        return;
    int copied = 0;
    if (IsTextBearingType(m_typeCode) || m_typeCode == kSymbolTypeCode) {
        copied = std::clamp(m_text.GetLength(), 0, std::max(*length, 0));
        std::memcpy(buffer, m_text.GetString(), std::size_t(copied));
    }
    *length = copied;
    buffer[copied] = '\0';
}
