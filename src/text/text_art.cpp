// Text Art objects on one or two control lines: each character gets a frame
// between the lines (or along the line, the text's height above it) and is
// drawn through the plain-text routine.
#include "text/kd_text.h"

#include "context/view_port.h"
#include "document/krd_doc.h"
#include "document/path_entities.h"
#include "geometry/path_mapping.h"
#include "platform/dc.h"
#include "platform/glyph_outline.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace {

// One path and its length table in a buffer of its own.
struct Path {
    std::vector<CPoint3D> buffer;
    int count = 0;
    int start = 0;
    int table = 0;
    bool Load(CKrdDoc* document, int id, int reverse)
    {
        int message = 0;
        return id > 0
            && GetEntityPathPoints(
                id, &count, &start, &table, buffer, 0, reverse, kPlaneLengths, document, &message)
            && count >= 2;
    }
    CPoint3D At(double fraction) const
    {
        double x = 0;
        double y = 0;
        MapPointAlongPath(count, start, table, buffer, fraction, 0.0, &x, &y, kMapByFraction);
        return CPoint3D(x, y, 0);
    }
};

} // namespace

std::vector<std::pair<double, double>> CKdText::CharacterBases(double spacing)
{
    // Each character measured alone from the pen: its base runs from the pen
    // to the end of its measured frame, and the pen moves on by that length
    // times the spacing.
    const std::string text(m_szText);
    std::vector<std::pair<double, double>> bases;
    double pen = 0;
    const char* p = text.c_str();
    const char* end = p + text.size();
    const int align = m_nAlign;
    m_nAlign = 0;
    while (p < end) {
        const char* from = p;
        NextTextCharacter(&p, end);
        std::memcpy(m_szText, from, std::size_t(p - from));
        m_szText[p - from] = 0;
        CPoint3D frame[5] = { CPoint3D(pen, 0, 0) };
        int one = 1;
        MeasureText(frame, &one, 1);
        bases.emplace_back(pen, frame[1].x);
        pen += (frame[1].x - pen) * spacing;
    }
    m_nAlign = align;
    std::memcpy(m_szText, text.c_str(), text.size() + 1);
    return bases;
}

int CKdText::LineTextFit(CDC* dc, int firstID, int secondID, int hitRegion, float spacing)
{
    Path bottom;
    Path top;
    if (!bottom.Load(m_pDoc, firstID, m_nPickedEnd1 == 2)
        || !top.Load(m_pDoc, secondID, m_nPickedEnd2 == 2))
        return 0;
    const std::string text(m_szText);
    m_dAngle = 0;
    const std::vector<std::pair<double, double>> bases = CharacterBases(spacing);
    const int characters = int(bases.size());
    if (characters <= 0)
        return 1;
    const double last = bases.back().second;
    if (!(last > 0))
        return 0;
    const BYTE fillKind = m_textEntity.GetFillKind();
    const int outline = fillKind == 0 ? 1 : 0;
    const char* p = text.c_str();
    const char* end = p + text.size();
    for (int i = 0; i < characters && p < end; ++i) {
        const char* from = p;
        NextTextCharacter(&p, end);
        std::memcpy(m_szText, from, std::size_t(p - from));
        m_szText[p - from] = 0;
        const double a = bases[std::size_t(i)].first / last;
        const double b = bases[std::size_t(i)].second / last;
        CPoint3D corners[5] = { bottom.At(a), bottom.At(b), top.At(a), top.At(b) };
        int four = 4;
        DrawPlainText(dc, corners, &four, m_bOnScreen ? 0 : 1, outline, 1, hitRegion);
    }
    std::memcpy(m_szText, text.c_str(), text.size() + 1);
    return 1;
}

int CKdText::LineText(CDC* dc, int pathID, int hitRegion)
{
    Path path;
    if (!path.Load(m_pDoc, pathID, m_nPickedEnd1 == 2))
        return 0;
    const std::string text(m_szText);
    m_dAngle = 0;
    const double height = m_dHeight;
    const std::vector<std::pair<double, double>> bases = CharacterBases(1.0);
    const int characters = int(bases.size());
    const double last = characters > 0 ? bases.back().second : 0.0;
    if (characters <= 0 || !(last > 0))
        return characters <= 0 ? 1 : 0;
    // Fitted to the line: the height scales with the line's length over the
    // text's.
    const double length = path.buffer[std::size_t(path.table + path.count - 1)].x;
    const double scaled = height * length / last;
    const int outline = m_textEntity.GetFillKind() == 0 ? 1 : 0;
    const double turn = m_bOtherSide ? -std::numbers::pi / 2 : std::numbers::pi / 2;
    const char* p = text.c_str();
    const char* end = p + text.size();
    for (int i = 0; i < characters && p < end; ++i) {
        const char* from = p;
        NextTextCharacter(&p, end);
        std::memcpy(m_szText, from, std::size_t(p - from));
        m_szText[p - from] = 0;
        CPoint3D corners[5] = { path.At(bases[std::size_t(i)].first / last),
            path.At(bases[std::size_t(i)].second / last) };
        const double angle
            = std::atan2(corners[1].y - corners[0].y, corners[1].x - corners[0].x) + turn;
        const CPoint3D up(scaled * std::cos(angle), scaled * std::sin(angle), 0);
        corners[2] = CPoint3D(corners[0].x + up.x, corners[0].y + up.y, 0);
        corners[3] = CPoint3D(corners[1].x + up.x, corners[1].y + up.y, 0);
        int four = 4;
        DrawPlainText(dc, corners, &four, m_bOnScreen ? 0 : 1, outline, 1, hitRegion);
    }
    std::memcpy(m_szText, text.c_str(), text.size() + 1);
    m_dHeight = height;
    return 1;
}

void CKdText::DrawNewText(CDC* dc, int entityID, CTextEntity& data, int paperColor, int shadow,
    int hitRegion, float spacing)
{
    (void)shadow;
    data.SetLineType(0);
    data.SetLineScale(0.0f);
    if (!dc && !hitRegion && m_bOnScreen)
        return;
    m_dAngle = 0;
    m_nAlign = 0;
    m_nPaperColor = paperColor;
    m_bVertical = FALSE;
    m_bContourEffect = FALSE;
    m_bFrameEffect = FALSE;
    if (!m_bOnScreen)
        m_bSaveAsVector = TRUE;
    m_nPickedEnd1 = 1;
    m_nPickedEnd2 = 1;
    CEntity* art = m_pDoc ? m_pDoc->GetEntity(entityID) : nullptr;
    if (!art)
        return;
    const float thickness = data.GetLineThickness();
    const int lines = thickness >= 0 ? int(thickness) : 0;
    m_bOtherSide = thickness - float(lines) > 1e-6f;
    if (hitRegion && !m_pTargetRegion) {
        if (CRgn* own = art->GetScreenRegion())
            own->SetRectRgn(0, 0, 0, 0);
    }
    if (lines == 1)
        LineText(dc, GetTextArtMemberID(*m_pDoc, *art, 1), hitRegion);
    else if (lines == 2)
        LineTextFit(dc, GetTextArtMemberID(*m_pDoc, *art, 1), GetTextArtMemberID(*m_pDoc, *art, 2),
            hitRegion, spacing);
}
