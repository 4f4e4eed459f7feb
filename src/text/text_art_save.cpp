// Text Art objects made from a typed text and up to four points: the frame,
// the per-character records, and the control lines of one, two (in the
// shape of the chosen style) or four lines.
#include "text/kd_text.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "geometry/type_codes.h"
#include "platform/dc.h"

#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

// Builds a Text Art object in stages: the given points become a four-corner frame, the text entity
// is stored with one record per byte, and control lines are then added to it as members. In the
// frame P0 to P1 is the lower edge and P2 to P3 the upper one, with P2 over P0. TextArtShape picks
// the pair of lines for a style from that frame, using Bent and Raised for the points. The text
// entity must be in the document before its members, which are added to it.
struct Offset {
    double fraction;
    double rise;
};

// From `a` to `b` through points at fractions of the way in x, raised from
// `a`'s height.
std::vector<CPoint3D> Bent(const CPoint3D& a, const CPoint3D& b, std::initializer_list<Offset> at)
{
    // The rise counts from a's height, not from the chord: from (0, 0) to (10, 4), an offset of
    // 0.25 and 2 gives (2.5, 2). Both end points are kept exactly.
    std::vector<CPoint3D> points { a };
    for (const Offset& o : at)
        points.emplace_back(a.x + o.fraction * (b.x - a.x), a.y + o.rise, a.z);
    points.push_back(b);
    return points;
}

CPoint3D Raised(const CPoint3D& p, double rise)
{
    return CPoint3D(p.x, p.y + rise, p.z);
}

} // namespace

std::vector<ControlLine> TextArtShape(int style, const CPoint3D* p, bool vertical)
{
    const double W = double(float(p[1].x - p[0].x));
    const double H = double(float(p[2].y - p[0].y));
    // Bends scale with at least 0.3 of the width, so a long low frame still curves visibly: W = 10
    // and H = 1 give h = 3, while H = 5 stays 5.
    const double h = H > 0.3 * W ? H : 0.3 * W;
    const CPoint3D& P0 = p[0];
    const CPoint3D& P1 = p[1];
    const CPoint3D& P2 = p[2];
    const CPoint3D& P3 = p[3];
    // Both helpers take the lower line first and the upper second; they differ in the line kind
    // alone.
    auto curves = [](std::vector<CPoint3D> b, std::vector<CPoint3D> t) {
        return std::vector<ControlLine> { { kCurveType, std::move(b) },
            { kCurveType, std::move(t) } };
    };
    auto lines = [](std::vector<CPoint3D> b, std::vector<CPoint3D> t) {
        return std::vector<ControlLine> { { kLineType, std::move(b) },
            { kLineType, std::move(t) } };
    };
    const double mid01 = (P0.x + P1.x) / 2;
    const double mid23 = (P2.x + P3.x) / 2;
    switch (style) {
    case 1:
    case 2: {
        // The sign mirrors the shape: style 1 arches both lines up by 0.8 h at the middle, style 2
        // sags them by as much.
        const double k = style == 1 ? 1 : -1;
        return curves(Bent(P0, P1,
                          { { 0.2, k * 0.5 * h }, { 0.4, k * 0.75 * h }, { 0.5, k * 0.8 * h },
                              { 0.6, k * 0.75 * h }, { 0.8, k * 0.5 * h } }),
            Bent(P2, P3,
                { { 0.2, k * 0.5 * h }, { 0.4, k * 0.75 * h }, { 0.5, k * 0.8 * h },
                    { 0.6, k * 0.75 * h }, { 0.8, k * 0.5 * h } }));
    }
    case 3:
        // A flat base under a gable. With P0 at height 0 and H = 4, the upper line starts and ends
        // at 1 and peaks at 8; style 4 is the same turned upside down.
        return lines(
            { P0, P1 }, { Raised(P0, H / 4), CPoint3D(mid23, P2.y + H, P2.z), Raised(P1, H / 4) });
    case 4:
        return lines({ Raised(P2, -H / 4), CPoint3D(mid01, P0.y - H, P0.z), Raised(P3, -H / 4) },
            { P2, P3 });
    case 5:
    case 6: {
        // Style 5 bulges both lines outward. Style 6 pinches them: at the middle they stand at 0.4
        // H and 0.6 H, leaving a fifth of the height.
        const double k = style == 5 ? 1 : -1;
        return curves(
            Bent(P0, P1,
                { { 0.25, -k * 0.25 * H }, { 0.5, -k * 0.4 * H }, { 0.75, -k * 0.25 * H } }),
            Bent(P2, P3, { { 0.25, k * 0.25 * H }, { 0.5, k * 0.4 * H }, { 0.75, k * 0.25 * H } }));
    }
    case 7:
        return curves({ P0, P1 },
            Bent(P2, P3, { { 0.25, -0.25 * H }, { 0.5, -0.5 * H }, { 0.75, -0.25 * H } }));
    case 8:
        return curves(
            Bent(P0, P1, { { 0.25, 0.25 * H }, { 0.5, 0.5 * H }, { 0.75, 0.25 * H } }), { P2, P3 });
    case 9:
        // Both lines are pushed outward by 0.75 h and run level between a quarter and three
        // quarters of the width.
        return lines(Bent(P0, P1, { { 0.25, -0.75 * h }, { 0.75, -0.75 * h } }),
            Bent(P2, P3, { { 0.25, 0.75 * h }, { 0.75, 0.75 * h } }));
    case 10:
        // The text narrows to the right: the left side grows by h at both ends, the right side
        // shrinks to the band from 0.4 H to 0.6 H. Style 11 swaps the sides.
        return lines(
            { Raised(P0, -h), Raised(P1, 0.4 * H) }, { Raised(P2, h), Raised(P3, -0.4 * H) });
    case 11:
        return lines(
            { Raised(P0, 0.4 * H), Raised(P1, -h) }, { Raised(P2, -0.4 * H), Raised(P3, h) });
    case 12:
        // Both lines get the same rises, so the text slants while the distance between them stays
        // as it was.
        return lines({ Raised(P0, -H), Raised(P1, H) }, { Raised(P2, -H), Raised(P3, H) });
    case 13:
        return lines({ Raised(P0, H), Raised(P1, -H) }, { Raised(P2, H), Raised(P3, -H) });
    case 14:
    case 15: {
        const double k = style == 14 ? 1 : -1;
        // One full wave, through zero at the middle; both lines follow it in step, and k decides
        // whether the crest or the trough comes first.
        auto wave = [&](const CPoint3D& a, const CPoint3D& b) {
            return Bent(a, b,
                { { 0.1, k * 0.2 * h }, { 0.25, k * 0.25 * h }, { 0.4, k * 0.2 * h }, { 0.5, 0 },
                    { 0.6, -k * 0.2 * h }, { 0.75, -k * 0.25 * h }, { 0.9, -k * 0.2 * h } });
        };
        return curves(wave(P0, P1), wave(P2, P3));
    }
    default:
        // The plain shape, also for the numbers the gallery does not use.
        if (vertical)
            return curves({ P0, P2 }, { P1, P3 });
        return curves({ P0, P1 }, { P2, P3 });
    }
}

namespace {

CanvasTypingProbe g_canvasTyping = nullptr;

} // namespace

void SetCanvasTypingProbe(CanvasTypingProbe probe)
{
    g_canvasTyping = probe;
}

// `points` needs room for four entries, since the frame is written back into it and `count`
// becomes 4.
void CKdText::SaveTextArt(
    CDC* dc, CPoint3D* points, int* count, int firstLine, int secondLine, float spacing)
{
    if (!m_szText[0] || !points || !count || *count < 1 || !m_pDoc)
        return;
    ParseFontSpec(-kEmHeight);
    CAppContext& app = GetAppContext();
    m_bVertical = app.GetVerticalText() ? TRUE : FALSE;
    // A vertical text typed on the canvas was shown centred on its point:
    // its column moves left by half its width.
    if (m_bVertical && *count == 1 && g_canvasTyping && g_canvasTyping(m_pDoc)) {
        // Measures a copy, because points[0] has to be shifted before the real frame is measured
        // from it below.
        CPoint3D frame[5] = { points[0] };
        int one = 1;
        MeasureText(frame, &one, 0);
        points[0].x -= (frame[1].x - frame[0].x) / 2;
        points[0].y -= (frame[1].y - frame[0].y) / 2;
    }
    if (*count < 3) {
        MeasureText(points, count, 0);
    } else if (*count == 3) {
        // Completes the parallelogram: (0, 0), (10, 0) and (2, 4) give (12, 4).
        points[3] = CPoint3D(points[2].x + points[1].x - points[0].x,
            points[2].y + points[1].y - points[0].y, points[2].z + points[1].z - points[0].z);
        m_nAlign = 0;
    } else {
        m_nAlign = 0;
    }
    *count = 4;
    m_bSaveMode = TRUE;
    // Here the text is drawn in save mode instead of stored as a Text Art object, and DrawText is
    // called only when PrepareBaseline returns zero.
    if (m_bSaveAsVector && !m_textEntity.GetGroupKey()) {
        if (!PrepareBaseline(dc, points, 4))
            DrawText(dc, points, 1, 0, 0);
        return;
    }
    const int lineCount = app.GetControlLineCount();
    // The thickness field carries the number of control lines, and the branches below test it;
    // counts other than 1 and 4 become 2.
    const float thickness = lineCount == 1 ? 1.0f : lineCount == 4 ? 4.0f : 2.0f;
    BuildFontSpec();
    m_textEntity.SetTypeCode(BYTE(kTextArtType));
    m_textEntity.SetLineType(static_cast<signed char>(m_bVertical ? kVerticalTextCode : 0));
    m_textEntity.SetLineThickness(thickness);
    m_textEntity.SetFillColor(m_textEntity.GetColor(), 0);
    const int n = int(std::strlen(m_szText));
    const double s = spacing;
    // Each record holds the same width factor: n = 5 at spacing 1.5 gives 1.4. The empty-text test
    // at the top keeps n from being 0.
    const std::vector<CPoint3D> records(std::size_t(n), CPoint3D(((n - 1) * s + 1) / n, 1.0, 0.0));
    // Read before the entity is added, as this is how the new object is found again afterwards.
    const int id = m_pDoc->GetNextEntityID();
    if (!m_pDoc->AddTextEntity(&m_textEntity, m_strText, records.data(), n))
        return;
    auto* art = dynamic_cast<CTextEntity*>(m_pDoc->GetEntity(id));
    if (!art)
        return;
    art->SetCharacterSpacing(spacing);
    if (app.GetTextArtFillOption() == 0)
        art->SetFillKind(1);
    art->SetFillColor(m_textEntity.GetColor(), 0);

    const CPoint3D* P = points;
    std::vector<ControlLine> lines;
    if (thickness == 1.0f) {
        lines.push_back({ kCurveType, { P[0], m_bVertical ? P[2] : P[1] } });
    } else if (thickness == 4.0f) {
        // The first pair runs along the reading direction, the second across it, so a vertical
        // text swaps the pairs.
        if (m_bVertical)
            lines = { { kCurveType, { P[0], P[2] } }, { kCurveType, { P[1], P[3] } },
                { kCurveType, { P[0], P[1] } }, { kCurveType, { P[2], P[3] } } };
        else
            lines = { { kCurveType, { P[0], P[1] } }, { kCurveType, { P[2], P[3] } },
                { kCurveType, { P[0], P[2] } }, { kCurveType, { P[1], P[3] } } };
    } else if (firstLine > 0 && secondLine > 0) {
        // Existing entities serve as the control lines here; `lines` stays empty and the loop
        // below adds no members.
        CEntity* first = m_pDoc->GetEntity(firstLine);
        CEntity* second = m_pDoc->GetEntity(secondLine);
        if (first && second)
            art->AttachControlLines(first, second, P[0]);
    } else {
        const int style = GetFrameContext().GetTextArtStyle();
        art->SetTextArtFlags(style);
        lines = TextArtShape(style, P, m_bVertical != FALSE);
    }
    for (const ControlLine& line : lines) {
        CDrawEntity member;
        // The copy brings over the text's attributes along with its type, thickness and line type,
        // so those three are set anew for a control line.
        m_textEntity.CopyTo(&member, 0);
        member.SetDocument(nullptr);
        member.SetTypeCode(BYTE(line.kind + kMemberTypeOffset));
        member.SetLineThickness(0.0f);
        member.SetLineType(0);
        m_pDoc->AddTextDrawEntity(&member, "", line.points.data(), int(line.points.size()), art);
    }
    art->SetLineThickness(thickness);
    // Extents are computed once the members are in, and the redraw follows them.
    art->RecalcExtents(1, 0);
    if (m_pView)
        m_pView->RedrawEntity(id);
}
