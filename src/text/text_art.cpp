// Text Art objects on one or two control lines: each character gets a frame
// between the lines (or along the line, the text's height above it) and is
// drawn through the plain-text routine.
#include "text/kd_text.h"

#include "context/view_port.h"
#include "document/krd_doc.h"
#include "document/path_entities.h"
#include "entities/transformed_feedback.h"
#include "geometry/path_mapping.h"
#include "platform/dc.h"
#include "platform/glyph_outline.h"
#include "text/text_path.h"

#include "context/app_context.h"
#include "geometry/type_codes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

int TextPath::Load(CKrdDoc* document, int id, int reverse, int* message)
{
    count = 0;
    return id > 0
        && GetEntityPathPoints(
            id, &count, &start, &table, buffer, 0, reverse, kPlaneLengths, document, message)
        && count >= 2;
}

CPoint3D TextPath::At(double fraction) const
{
    double x = 0;
    double y = 0;
    MapPointAlongPath(count, start, table, buffer, fraction, 0.0, &x, &y, kMapByFraction);
    return CPoint3D(x, y, 0);
}

CPoint3D TextPath::AtLength(double distance, double across) const
{
    double x = 0;
    double y = 0;
    MapPointAlongPath(count, start, table, buffer, distance, across, &x, &y, kMapByLength);
    return CPoint3D(x, y, 0);
}

std::vector<std::pair<double, double>> CKdText::CharacterBases(double spacing)
{
    // Each character measured alone from the pen: its base runs from the pen
    // to the end of its measured frame (down the column for vertical text),
    // and the pen moves on by that length times the spacing.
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
        CPoint3D frame[5] = { CPoint3D(0, 0, 0) };
        int one = 1;
        MeasureText(frame, &one, 1);
        const CPoint3D& reach = m_bVertical ? frame[2] : frame[1];
        const double length = std::hypot(reach.x - frame[0].x, reach.y - frame[0].y);
        bases.emplace_back(pen, pen + length);
        pen += m_bVertical ? length : length * spacing;
    }
    m_nAlign = align;
    std::memcpy(m_szText, text.c_str(), text.size() + 1);
    return bases;
}

namespace {

// The 3-D effect kind of a gradient effect.
constexpr BYTE kGradientEffect = 3;

// The text's characters one at a time.
class Characters {
public:
    explicit Characters(const std::string& text)
    {
        const char* p = text.c_str();
        const char* end = p + text.size();
        while (p < end) {
            const char* from = p;
            NextTextCharacter(&p, end);
            m_list.emplace_back(from, std::size_t(p - from));
        }
    }
    int Count() const { return int(m_list.size()); }
    // Character i in `buffer` alone.
    void Put(int i, char* buffer) const
    {
        const std::string& c = m_list[std::size_t(i)];
        std::memcpy(buffer, c.data(), c.size());
        buffer[c.size()] = 0;
    }

private:
    std::vector<std::string> m_list;
};

// Whether `point` lies to the right of the line from `a` to `b`.
bool RightOf(const CPoint3D& a, const CPoint3D& b, const CPoint3D& point)
{
    return (b.x - a.x) * (point.y - a.y) - (b.y - a.y) * (point.x - a.x) < 0;
}

} // namespace

bool CKdText::FrameOffClip(const CPoint3D* corners, const RECT& clip) const
{
    CPoint3D device[4];
    ViewPortOf(m_pView).WorldToDevice(corners, device, 4);
    double left = device[0].x, right = left, top = device[0].y, bottom = top;
    for (const CPoint3D& p : device) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    // A glyph reaches past its frame (descenders, accents, slant): the
    // frame counts as wider by half its larger side all round.
    const double reach = std::max(right - left, bottom - top) / 2 + 1.0;
    return right + reach < clip.left || left - reach > clip.right || bottom + reach < clip.top
        || top - reach > clip.bottom;
}

double CKdText::SideOfLines(const CPoint3D* first, int firstCount, const CPoint3D& secondStart)
{
    if (firstCount < 2)
        return 0.0;
    return RightOf(first[0], first[firstCount - 1], secondStart) ? 0.11 : 0.0;
}

int CKdText::CreateTextArt(
    int code, float thickness, int records, const std::vector<ControlLine>& lines)
{
    if (!m_pDoc || records < 1)
        return 0;
    BuildFontSpec();
    m_textEntity.SetTypeCode(BYTE(kTextArtType));
    m_textEntity.SetLineThickness(thickness);
    m_textEntity.SetLineType(static_cast<signed char>(code));
    m_textEntity.SetFillColor(m_textEntity.GetColor(), 0);
    const std::vector<CPoint3D> scale(std::size_t(records), CPoint3D(1.0, 1.0, 0.0));
    const int id = m_pDoc->GetNextEntityID();
    if (!m_pDoc->AddTextEntity(&m_textEntity, m_strText, scale.data(), records))
        return 0;
    auto* art = dynamic_cast<CTextEntity*>(m_pDoc->GetEntity(id));
    if (!art)
        return 0;
    if (GetAppContext().GetTextArtFillOption() == 0)
        art->SetFillKind(1);
    art->SetFillColor(m_textEntity.GetColor(), 0);
    for (const ControlLine& line : lines) {
        if (line.points.size() < 2)
            continue;
        CDrawEntity member;
        m_textEntity.CopyTo(&member, 0);
        member.SetDocument(nullptr);
        member.SetTypeCode(BYTE(line.kind + kMemberTypeOffset));
        member.SetLineThickness(0.0f);
        member.SetLineType(0);
        member.SetGroupKey(0);
        m_pDoc->AddTextDrawEntity(&member, "", line.points.data(), int(line.points.size()), art);
    }
    art->RecalcExtents(1, 0);
    if (m_pView)
        m_pView->RedrawEntity(id);
    return id;
}

int CKdText::LineTextFit(CDC* dc, int firstID, int secondID, int draw, int hitRegion, float spacing)
{
    TextPath bottom;
    TextPath top;
    auto reversed = [&](int id, int end) {
        // An elliptic arc as a control line runs against its picked end.
        const bool arc = m_pDoc && m_pDoc->GetEntityType(id) == kEllipseArcType + kMemberTypeOffset;
        return (end == 2) != arc ? 1 : 0;
    };
    if (!LoadLayoutPath(bottom, firstID, reversed(firstID, m_nPickedEnd1))
        || !LoadLayoutPath(top, secondID, reversed(secondID, m_nPickedEnd2)))
        return 0;
    const std::string text(m_szText);
    m_dAngle = 0;
    const std::vector<std::pair<double, double>> bases = CharacterBases(spacing);
    const int characters = int(bases.size());
    if (characters <= 0)
        return draw ? 1 : 0;
    const double last = bases.back().second;
    if (!(last > 0))
        return 0;
    if (!draw) {
        ControlLine low { kLineType, {} };
        ControlLine high { kLineType, {} };
        for (const auto& base : bases) {
            low.points.push_back(bottom.At(base.first / last));
            high.points.push_back(top.At(base.first / last));
        }
        low.points.push_back(bottom.At(1.0));
        high.points.push_back(top.At(1.0));
        const double side
            = SideOfLines(low.points.data(), int(low.points.size()), high.points.front());
        return CreateTextArt(0, float(2.0 + side), characters, { low, high }) ? 1 : 0;
    }
    const int outline = m_textEntity.GetFillKind() == 0 ? 1 : 0;
    const Characters list(text);
    const int drawn = std::min(characters, list.Count());
    if (m_pCounts)
        m_pCounts->assign(std::size_t(drawn) + 1, 0);
    // Painting on screen (not on a printer), a character whose frame lies
    // off the context's clip box is left out (not for the glyph region, nor
    // for the 3-D effect, which reaches beyond the frame).
    RECT clip {};
    const bool clipped = dc && m_bOnScreen && !dc->IsPrinting() && !hitRegion && !m_bMeasureOnly
        && !m_bBitmapEffects && dc->GetClipBox(&clip) != ERROR && clip.right > clip.left
        && clip.bottom > clip.top;
    for (int step = 0; step < drawn; ++step) {
        const int i = m_bReverse ? drawn - 1 - step : step;
        list.Put(i, m_szText);
        const auto& base = bases[std::size_t(i)];
        const double a = base.first / last;
        const double b = base.second / last;
        CPoint3D corners[5];
        if (m_bVertical) {
            corners[0] = bottom.At(b);
            corners[1] = top.At(b);
            corners[2] = bottom.At(a);
            corners[3] = top.At(a);
        } else {
            corners[0] = bottom.At(a);
            corners[1] = bottom.At(b);
            corners[2] = top.At(a);
            corners[3] = top.At(b);
        }
        if (clipped && FrameOffClip(corners, clip))
            continue;
        int four = 4;
        const int before = m_pDoc ? m_pDoc->GetNextEntityID() : 0;
        DrawPlainText(dc, corners, &four, m_bOnScreen ? 0 : 1, outline, 1, hitRegion);
        if (m_pCounts) {
            (*m_pCounts)[0] += 1;
            (*m_pCounts)[std::size_t(i) + 1] = m_pDoc ? m_pDoc->GetNextEntityID() - before : 0;
        }
    }
    std::memcpy(m_szText, text.c_str(), text.size() + 1);
    return 1;
}

int CKdText::LineText(CDC* dc, int pathID, int keepSize, int draw, int hitRegion)
{
    TextPath path;
    if (!LoadLayoutPath(path, pathID, m_nPickedEnd1 == 2 ? 1 : 0))
        return 0;
    const std::string text(m_szText);
    m_dAngle = 0;
    const double length = path.Length();
    if (!draw && !keepSize) {
        // Fitted to the path: as much higher as the path is longer than
        // the text at its size.
        CPoint3D frame[5] = { CPoint3D(0, 0, 0) };
        int one = 1;
        const int align = m_nAlign;
        m_nAlign = 0;
        MeasureText(frame, &one, 0);
        m_nAlign = align;
        const CPoint3D& reach = m_bVertical ? frame[2] : frame[1];
        const double measured = std::hypot(reach.x - frame[0].x, reach.y - frame[0].y);
        if (measured > 0)
            m_dHeight = m_dHeight * length / measured;
    }
    const double height = m_dHeight;
    const std::vector<std::pair<double, double>> bases = CharacterBases(1.0);
    const int characters = int(bases.size());
    const double last = characters > 0 ? bases.back().second : 0.0;
    if (characters <= 0 || !(last > 0))
        return characters <= 0 && draw ? 1 : 0;
    auto place = [&](double along) {
        return keepSize && !draw ? path.AtLength(along) : path.At(along / last);
    };
    if (!draw) {
        ControlLine line { kLineType, {} };
        for (const auto& base : bases)
            line.points.push_back(place(base.first));
        line.points.push_back(place(last));
        return CreateTextArt(0, 1.0f, characters, { line }) ? 1 : 0;
    }
    // Drawn on its control line, the text is fitted to it: the height
    // scales with the line's length over the text's.
    const double scaled = height * length / last;
    const int outline = m_textEntity.GetFillKind() == 0 ? 1 : 0;
    const double turn = m_bOtherSide ? -std::numbers::pi / 2 : std::numbers::pi / 2;
    const Characters list(text);
    for (int i = 0; i < characters && i < list.Count(); ++i) {
        list.Put(i, m_szText);
        const auto& base = bases[std::size_t(i)];
        CPoint3D corners[5] = { place(base.first), place(base.second) };
        const double angle
            = std::atan2(corners[1].y - corners[0].y, corners[1].x - corners[0].x) + turn;
        const CPoint3D up(scaled * std::cos(angle), scaled * std::sin(angle), 0);
        corners[2] = CPoint3D(corners[0].x + up.x, corners[0].y + up.y, 0);
        corners[3] = CPoint3D(corners[1].x + up.x, corners[1].y + up.y, 0);
        if (m_bVertical) {
            const CPoint3D c0 = corners[0], c1 = corners[1], c2 = corners[2], c3 = corners[3];
            corners[0] = c1;
            corners[1] = c3;
            corners[2] = c0;
            corners[3] = c2;
        }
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
    // The code keeps the vertical band and the ends the lines were picked
    // at; the contour and frame effects stay off.
    const int code = static_cast<unsigned char>(data.GetLineType());
    data.SetLineType(0);
    data.SetLineScale(0.0f);
    if (!dc && !hitRegion && m_bOnScreen)
        return;
    m_dAngle = 0;
    m_nAlign = 0;
    m_nPaperColor = paperColor;
    const int ends = code % 10;
    m_bVertical = code % kOutlineBand - ends == kVerticalTextCode ? TRUE : FALSE;
    m_bContourEffect = FALSE;
    m_bFrameEffect = FALSE;
    // A gradient 3-D effect pointing left (a vertical text's: up) is drawn
    // from the last character on, so that each covers the effect of the
    // one after it.
    m_bReverse = data.Get3DEffect() == kGradientEffect
        ? (m_bVertical ? data.Get3DEffectOffsetY() > 0 : data.Get3DEffectOffsetX() <= 0)
        : FALSE;
    if (m_pCounts)
        m_pCounts->assign(1, 0);
    if (!m_bOnScreen)
        m_bSaveAsVector = TRUE;
    CEntity* art = m_pDoc ? m_pDoc->GetEntity(entityID) : nullptr;
    if (!art)
        return;
    // A 3-D effect is pushed away from the middle of the object.
    const BYTE effect = data.Get3DEffect();
    m_bBitmapEffects = FALSE;
    if (effect >= 1 && effect <= 4) {
        CPoint3D low, high;
        m_pDoc->GetEntityExtents(entityID, &low, &high);
        const CPoint3D middle((low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2);
        MakeEntityOffsetTransform(data, middle, m_matEffect);
        m_bBitmapEffects = m_bEffectPass && dc && !hitRegion ? TRUE : FALSE;
    }
    if (m_bEffectPass && !m_bBitmapEffects)
        return;
    const float thickness = data.GetLineThickness();
    const int lines = thickness >= 0 ? int(thickness) : 0;
    m_bOtherSide = thickness - float(lines) > 1e-6f;
    if (lines == 2) {
        m_nPickedEnd1 = ((ends >> 1) & 1) + 1;
        m_nPickedEnd2 = (ends & 1) + 1;
    } else {
        m_nPickedEnd1 = (ends & 1) + 1;
        m_nPickedEnd2 = 1;
    }
    if (hitRegion && !m_pTargetRegion) {
        if (CRgn* own = art->GetScreenRegion())
            own->SetRectRgn(0, 0, 0, 0);
    }
    if (lines == 1)
        LineText(dc, GetTextArtMemberID(*m_pDoc, *art, 1), 0, 1, hitRegion);
    else if (lines == 2)
        LineTextFit(dc, GetTextArtMemberID(*m_pDoc, *art, 1), GetTextArtMemberID(*m_pDoc, *art, 2),
            1, hitRegion, spacing);
    else if (lines == 4) {
        int ids[4];
        for (int i = 0; i < 4; ++i)
            ids[i] = GetTextArtMemberID(*m_pDoc, *art, i + 1);
        LayoutTextPatch(dc, nullptr, ids, 1, hitRegion);
    }
    // The shadow pass: the object's shadow from its own glyph region, over
    // what was drawn; the text is drawn again over it.
    if (shadow && dc && !hitRegion && m_bOnScreen) {
        art->MakeRegionCurrent(m_pView);
        art->RenderShadow(dc, m_pView, paperColor, nullptr);
    }
}

void CKdText::DrawNewTextEffect(
    CDC* dc, int entityID, CTextEntity& data, int paperColor, float spacing)
{
    m_bEffectPass = TRUE;
    DrawNewText(dc, entityID, data, paperColor, 0, 0, spacing);
    m_bEffectPass = FALSE;
    m_bBitmapEffects = FALSE;
}

int CKdText::LoadLayoutPath(TextPath& path, int id, int reverse)
{
    int message = 0;
    if (path.Load(m_pDoc, id, reverse, &message))
        return 1;
    if (message)
        Report(UINT(message));
    return 0;
}
