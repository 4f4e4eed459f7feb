// The output routines the dimension kinds share: the text box with its
// tolerance line, the linear rubber band, a finished text, and arrowheads.
#include "dimension/kd_dim.h"

#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/text_entity.h"
#include "geometry/type_codes.h"
#include "platform/dc.h"
#include "platform/gdi_objects.h"
#include "render/arrowheads.h"
#include "render/polyline.h"
#include "text/kd_text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// The texts a stored text entity holds, terminator excluded.
constexpr int kTaggedTextBytes = 259;
// Below this many device pixels a text shows as its box.
constexpr double kSmallestTextPixels = 3.0;

bool SamePlace(const CPoint3D& a, const CPoint3D& b)
{
    return a.x == b.x && a.y == b.y;
}

} // namespace

void CKdDim::FitTextBox(double baseX, double baseY, double upX, double upY, CPoint3D* box,
    const char* text, int alignment, double mainWidth, double tolerWidth)
{
    box[0] = CPoint3D(baseX, baseY, 0);
    box[1] = CPoint3D(upX, upY, 0);
    // A text of no width carries no tolerance to lengthen it by.
    const double r
        = mainWidth != 0.0 && std::isfinite(tolerWidth / mainWidth) ? tolerWidth / mainWidth : 0.0;
    if (alignment < 0 || alignment > 2)
        return;
    MeasureText(box, 2, text, alignment);
    const double bx = box[1].x - box[0].x, by = box[1].y - box[0].y;
    if (alignment == 0) {
        box[1].x += r * bx, box[1].y += r * by;
        box[2].x += r * bx, box[2].y += r * by;
        return;
    }
    const double share = alignment == 1 ? r / 2.0 : r;
    box[0].x -= share * bx, box[0].y -= share * by;
    if (alignment == 1) {
        box[1].x += share * bx, box[1].y += share * by;
        box[2].x += share * bx, box[2].y += share * by;
    }
    box[3] = CPoint3D(box[0].x + box[2].x - box[1].x, box[0].y + box[2].y - box[1].y, 0);
    box[4] = box[0];
}

void CKdDim::DrawLinearPreview(
    CDC* dc, CPoint3D* points, const char* text, int alignment, double mainWidth, double tolerWidth)
{
    for (int first : { 6, 8 }) {
        if (SamePlace(points[first], points[first + 1]))
            continue;
        CPoint3D piece[2] = { points[first], points[first + 1] };
        DrawPolyline(dc, m_pView, piece, 2);
    }
    const CPoint3D base = points[10], up = points[11];
    FitTextBox(base.x, base.y, up.x, up.y, points, text, alignment, mainWidth, tolerWidth);
    CPoint3D outline[5] = { points[0], points[1], points[2], points[3], points[0] };
    DrawPolyline(dc, m_pView, outline, 5);
}

void CKdDim::DrawDimensionText(CDC* dc, CPoint3D* box, int* count, const char* text)
{
    if (!text || !*text)
        return;
    MeasureText(box, 2, text, m_nTextAlign);
    *count = 4;
    const double height = std::hypot(box[3].x - box[0].x, box[3].y - box[0].y);
    const double zoom = ViewPortOf(m_pView).GetZoomFactor();
    if (zoom > 0.0 && height < kSmallestTextPixels / zoom) {
        box[4] = box[0];
        DrawPolyline(dc, m_pView, box, 5);
        return;
    }
    std::swap(box[2], box[3]);

    const CString kept = m_strStyle;
    m_strStyle = text;
    AppendFontTag(0);
    char tagged[kTaggedTextBytes + 1] = {};
    const std::size_t length
        = std::min<std::size_t>(std::size_t(m_strStyle.GetLength()), kTaggedTextBytes);
    std::memcpy(tagged, m_strStyle.GetString(), length);
    m_strStyle = kept;

    // FIXME: an embedded item draws its dimension texts through the tagged
    // text output DrawTaggedText (mode 3), which is not built yet; until it
    // is, it gets the plain outline text like a drawing window.
    CTextEntity attributes(nullptr);
    m_attr.CopyTo(&attributes, 0);
    attributes.SetDocument(nullptr);
    attributes.SetPointCount(4);
    attributes.SetTypeCode(BYTE(kTextType));
    attributes.SetLineType(static_cast<signed char>(m_nTextAlign));
    CKdText engine(m_pDoc, m_pView, tagged, 0, &attributes, 0, 0);
    // Glyphs filled and outlined in the dimension's colour; what the paint
    // makes of them is no entity's region.
    CTextEntity& params = engine.GetTemplate();
    params.SetFillKind(1);
    params.SetFillColor(m_attr.GetColor(), 0);
    CRgn painted;
    engine.SetTargetRegion(&painted);
    CPen pen(PS_SOLID, 1, m_attr.GetColor());
    CPen* oldPen = dc ? dc->SelectObject(&pen) : nullptr;
    int four = 4;
    engine.DrawPlainText(dc, box, &four, 0, 0, 0, 0);
    if (dc)
        dc->SelectObject(oldPen);
}

int CKdDim::OutputArrow(CDC* dc, const CPoint3D& tail, const CPoint3D& tip, double size)
{
    std::vector<CPoint3D> form { tail, tip, CPoint3D(0, 0, 0), CPoint3D(size, 0, 0) };
    if (!m_bEmit) {
        DrawArrowHead(dc, m_pView, form, 4, m_nArrowType);
        return 1;
    }
    if (!m_pDoc)
        return 0;
    m_attr.SetTypeCode(BYTE(kArrowType));
    m_attr.SetLineType(static_cast<signed char>(m_nArrowType));
    // The document makes every template line-like: the arrow is then given
    // its kind and code back.
    const int id = m_pDoc->GetNextEntityID();
    if (!m_pDoc->AddEntityChunked(&m_attr, "", form.data(), 4))
        return 0;
    m_pDoc->SetEntityType(id, BYTE(kArrowType));
    m_pDoc->SetEntityLineType(id, static_cast<signed char>(m_nArrowType));
    return 1;
}
