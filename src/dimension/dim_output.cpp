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
#include "render/text_output.h"
#include "text/kd_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// The texts a stored text entity holds, terminator excluded.
constexpr int kTaggedTextBytes = 259;
// Below this many device pixels a text shows as its box.
constexpr double kSmallestTextPixels = 3.0;

// Exact comparison is enough for collapsed pieces, whose two ends are assigned the same value. The
// z coordinate is ignored.
bool SamePlace(const CPoint3D& a, const CPoint3D& b)
{
    return a.x == b.x && a.y == b.y;
}

} // namespace

// Measures the main text and then lengthens its box along the base line by the tolerance width.
// The box needs five slots, with corners running bottom left, bottom right, top right, top left.
void CKdDim::FitTextBox(double baseX, double baseY, double upX, double upY, CPoint3D* box,
    const char* text, int alignment, double mainWidth, double tolerWidth)
{
    box[0] = CPoint3D(baseX, baseY, 0);
    box[1] = CPoint3D(upX, upY, 0);
    // A text of no width carries no tolerance to lengthen it by.
    const double r
        = mainWidth != 0.0 && std::isfinite(tolerWidth / mainWidth) ? tolerWidth / mainWidth : 0.0;
    // An unknown alignment leaves only the base point and the height end in the box.
    if (alignment < 0 || alignment > 2)
        return;
    MeasureText(box, 2, text, alignment);
    // The base vector is taken before any corner moves, since every shift is a share of the
    // measured length.
    const double bx = box[1].x - box[0].x, by = box[1].y - box[0].y;
    if (alignment == 0) {
        box[1].x += r * bx, box[1].y += r * by;
        box[2].x += r * bx, box[2].y += r * by;
        return;
    }
    // With a main width of 10 and a tolerance of 4, r is 0.4. Centred text grows by 2 at each end,
    // right-aligned text by 4 at its left, and left-aligned text by 4 at its right, handled above.
    const double share = alignment == 1 ? r / 2.0 : r;
    box[0].x -= share * bx, box[0].y -= share * by;
    if (alignment == 1) {
        box[1].x += share * bx, box[1].y += share * by;
        box[2].x += share * bx, box[2].y += share * by;
    }
    // The top left corner is rebuilt from the other three so that the box stays a parallelogram
    // after the shift.
    box[3] = CPoint3D(box[0].x + box[2].x - box[1].x, box[0].y + box[2].y - box[1].y, 0);
    box[4] = box[0];
}

void CKdDim::DrawLinearPreview(
    CDC* dc, CPoint3D* points, const char* text, int alignment, double mainWidth, double tolerWidth)
{
    for (int first : { 6, 8 }) {
        // Pieces hidden by the layout flags arrive as two equal points.
        if (SamePlace(points[first], points[first + 1]))
            continue;
        CPoint3D piece[2] = { points[first], points[first + 1] };
        DrawPolyline(dc, m_pView, piece, 2);
    }
    const CPoint3D base = points[10], up = points[11];
    // The points array doubles as the text box here, which overwrites its leading slots with
    // corners.
    FitTextBox(base.x, base.y, up.x, up.y, points, text, alignment, mainWidth, tolerWidth);
    CPoint3D outline[5] = { points[0], points[1], points[2], points[3], points[0] };
    DrawPolyline(dc, m_pView, outline, 5);
}

void CKdDim::DrawTextBoxOutline(CDC* dc, const CPoint3D& base, const CPoint3D& up, const char* text,
    double mainWidth, double tolerWidth)
{
    CPoint3D box[5];
    FitTextBox(base.x, base.y, up.x, up.y, box, text, m_nTextAlign, mainWidth, tolerWidth);
    box[4] = box[0];
    DrawPolyline(dc, m_pView, box, 5);
}

// Expects the base point and height end in the first two of five box slots, and fills in the rest.
// An empty text returns before the box or the count is changed.
void CKdDim::DrawDimensionText(CDC* dc, CPoint3D* box, int* count, const char* text)
{
    if (!text || !*text)
        return;
    MeasureText(box, 2, text, m_nTextAlign);
    *count = 4;
    const double height = std::hypot(box[3].x - box[0].x, box[3].y - box[0].y);
    const double zoom = ViewPortOf(m_pView).GetZoomFactor();
    // At zoom 2, text less than 1.5 drawing units high is shown as its outline only.
    if (zoom > 0.0 && height < kSmallestTextPixels / zoom) {
        box[4] = box[0];
        DrawPolyline(dc, m_pView, box, 5);
        return;
    }
    // The text output takes the top left corner before the top right, unlike the outline order
    // used above.
    std::swap(box[2], box[3]);

    // AppendFontTag works on m_strStyle, so the member is borrowed for the text and restored once
    // the tagged copy is taken.
    const CString kept = m_strStyle;
    m_strStyle = text;
    AppendFontTag(0);
    char tagged[kTaggedTextBytes + 1] = {};
    // A longer text is cut, and the zeroed buffer, one byte larger than the limit, keeps it
    // terminated.
    const std::size_t length
        = std::min<std::size_t>(std::size_t(m_strStyle.GetLength()), kTaggedTextBytes);
    std::memcpy(tagged, m_strStyle.GetString(), length);
    m_strStyle = kept;

    // An embedded item writes its texts through the tagged text output, in
    // the font of their tags fitted to their boxes: the dimension's too, in
    // its colour.
    if (m_pDoc && m_pDoc->GetEmbeddedDrawing()) {
        if (!dc)
            return;
        const COLORREF oldColor = dc->SetTextColor(m_attr.GetColor());
        const int oldMode = dc->SetBkMode(TRANSPARENT);
        DrawLabelText(dc, m_pView, CString(tagged), box, 4, kTextType);
        dc->SetBkMode(oldMode);
        dc->SetTextColor(oldColor);
        return;
    }
    CTextEntity attributes(nullptr);
    m_attr.CopyTo(&attributes, 0);
    attributes.SetDocument(nullptr);
    attributes.SetPointCount(4);
    attributes.SetTypeCode(BYTE(kTextType));
    // For a text entity the line type field carries the alignment.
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
    // The old pen must go back before the local pen is destroyed, as a GDI object may not be
    // deleted while selected.
    if (dc)
        dc->SelectObject(oldPen);
}

int CKdDim::OutputArrow(CDC* dc, const CPoint3D& tail, const CPoint3D& tip, double size)
{
    const CPoint3D form[4] = { tail, tip, CPoint3D(0, 0, 0), CPoint3D(size, 0, 0) };
    return OutputArrowForm(dc, form, false);
}

int CKdDim::OutputArrowForm(CDC* dc, const CPoint3D* form, bool skipEqualEnds)
{
    std::vector<CPoint3D> points(form, form + 4);
    // Equal ends are skipped only when drawing. When emitting, the arrow entity is added all the
    // same.
    if (!m_bEmit && skipEqualEnds && SamePlace(form[0], form[1]))
        return 1;
    return OutputArrowPolyline(dc, points);
}

int CKdDim::OutputArrowPolyline(CDC* dc, std::vector<CPoint3D>& points)
{
    const int count = int(points.size());
    if (!m_bEmit) {
        DrawArrowHead(dc, m_pView, points, count, m_nArrowType);
        return 1;
    }
    if (!m_pDoc)
        return 0;
    m_attr.SetTypeCode(BYTE(kArrowType));
    m_attr.SetLineType(static_cast<signed char>(m_nArrowType));
    // The document makes every template line-like: the arrow is then given
    // its kind and code back.
    const int id = m_pDoc->GetNextEntityID();
    // The id is read before the call because adding the entity uses it up; read afterwards, it
    // would name the next one.
    if (!m_pDoc->AddEntityChunked(&m_attr, "", points.data(), count))
        return 0;
    m_pDoc->SetEntityType(id, BYTE(kArrowType));
    m_pDoc->SetEntityLineType(id, static_cast<signed char>(m_nArrowType));
    return 1;
}

int CKdDim::OutputLine(CDC* dc, const CPoint3D& from, const CPoint3D& to)
{
    CPoint3D piece[2] = { from, to };
    if (!m_bEmit) {
        DrawPolyline(dc, m_pView, piece, 2);
        return 1;
    }
    if (!m_pDoc)
        return 0;
    // m_attr is shared by all the output routines, so the type, line type and thickness are set
    // again here. An arrow emitted earlier leaves its own type and style in them.
    m_attr.SetTypeCode(BYTE(kLineType));
    m_attr.SetLineType(0);
    m_attr.SetLineThickness(0.0f);
    return m_pDoc->AddEntityChunked(&m_attr, "", piece, 2) ? 1 : 0;
}

// When emitting, the tagged text is stored with its four measured corners, and 0 means there is no
// document or the add failed.
int CKdDim::OutputText(CDC* dc, const CPoint3D& base, const CPoint3D& up, const char* text)
{
    CPoint3D box[5] = { base, up };
    if (!m_bEmit) {
        int count = 5;
        DrawDimensionText(dc, box, &count, text);
        return 1;
    }
    if (!m_pDoc)
        return 0;
    MeasureText(box, 2, text, m_nTextAlign + 8);
    // Stored as bottom-left, bottom-right, top-left, top-right.
    const CPoint3D corners[4] = { box[0], box[1], box[3], box[2] };
    const CString kept = m_strStyle;
    m_strStyle = text;
    AppendFontTag(1);
    const CString tagged = m_strStyle;
    m_strStyle = kept;
    m_attr.SetTypeCode(BYTE(kTextType));
    m_attr.SetLineType(static_cast<signed char>(m_nTextAlign));
    m_attr.SetLineThickness(0.0f);
    return m_pDoc->AddTextEntity(&m_attr, tagged, corners, 4) ? 1 : 0;
}

// Measures the text upright from the origin and returns the length of its base line. Null or empty
// text and a height that is not above zero give 0.
double CKdDim::TextWidth(const char* text, double height)
{
    if (!text || !*text || !(height > 0.0))
        return 0.0;
    CPoint3D box[5] = { CPoint3D(0, 0, 0), CPoint3D(0, height, 0) };
    MeasureText(box, 2, text, 0);
    return std::hypot(box[1].x - box[0].x, box[1].y - box[0].y);
}

CString CKdDim::AffixNumber(const char* number, bool firstPrefix, bool firstSuffix) const
{
    const auto entry = [](const CString* list, int index, int first) {
        // Entry 0 is used only when the matching first flag is set, so index 0 otherwise adds
        // nothing. A missing list or an index outside the six entries also gives an empty affix.
        return list && index >= first && index < 6 ? list[index] : CString();
    };
    return entry(m_pPrefixList, m_nPrefix, firstPrefix ? 0 : 1) + number
        + entry(m_pSuffixList, m_nSuffix, firstSuffix ? 0 : 1);
}

// Joins prefix, number and suffix, so m_szText must already hold the prefix when this is called.
std::string CKdDim::StoredText(
    const std::string& number, const DimStyleRead& read, bool spaceBeforeSymmetric) const
{
    std::string text(m_szText); // the prefix
    text += number;
    text += read.suffix.GetString();
    const std::size_t sign = std::strlen(m_szPlusMinus);
    // Only a tolerance that begins with the plus-minus sign joins the main text. The length test
    // matters because comparing zero characters would match everything.
    if (sign > 0 && std::strncmp(read.tolerance.GetString(), m_szPlusMinus, sign) == 0)
        text += std::string(spaceBeforeSymmetric ? " " : "") + read.tolerance.GetString();
    // This space parts the number from the deviations, as ComposeText does when it measures them.
    if (!read.upper.IsEmpty())
        text += ' ';
    return text;
}

// Outputs the main text, then the upper and lower deviations stacked at its right edge.
// m_nTextAlign is changed on the way and not restored: it ends as 0 with deviations and as the
// stored alignment without.
int CKdDim::OutputStoredText(
    CDC* dc, CPoint3D base, CPoint3D up, const std::string& text, const DimStyleRead& read)
{
    const double ht = std::hypot(up.x - base.x, up.y - base.y);
    // The base line runs along the up direction turned a quarter clockwise.
    const double dx = ht > 0.0 ? (up.y - base.y) / ht : 1.0;
    const double dy = ht > 0.0 ? -(up.x - base.x) / ht : 0.0;
    const bool deviations = !read.upper.IsEmpty();
    // The longer deviation sets the width (the lower one on a tie).
    const CString& wider
        = read.upper.GetLength() > read.tolerance.GetLength() ? read.upper : read.tolerance;
    const double tolerWidth = deviations ? TextWidth(wider, ht) * read.tolerSize : 0.0;
    if (deviations && (read.align == 1 || read.align == 2)) {
        // The main text moves back to make room for the deviations. With a deviation width of 4,
        // centred text shifts by 2 and right-aligned text by 4, matching the box of FitTextBox.
        const double back = read.align == 1 ? tolerWidth / 2.0 : tolerWidth;
        base = CPoint3D(base.x - back * dx, base.y - back * dy, 0);
        up = CPoint3D(up.x - back * dx, up.y - back * dy, 0);
    }
    m_nTextAlign = read.align;
    if (!OutputText(dc, base, up, text.c_str()))
        return 0;
    if (!deviations)
        return 1;
    CPoint3D box[5] = { base, up };
    MeasureText(box, 2, text.c_str(), m_nTextAlign);
    // Corners 1 and 2 are the right edge, so the deviations start halfway up the end of the main
    // text.
    const CPoint3D middle((box[1].x + box[2].x) / 2.0, (box[1].y + box[2].y) / 2.0, 0);
    double ux = box[1].x - box[0].x, uy = box[1].y - box[0].y;
    const double along = std::hypot(ux, uy);
    // A text measured with no length falls back on the direction taken from the height vector.
    if (along > 0.0)
        ux /= along, uy /= along;
    else
        ux = dx, uy = dy;
    const double nx = -uy, ny = ux;
    const auto at
        = [&](double k) { return CPoint3D(middle.x + k * ht * nx, middle.y + k * ht * ny, 0); };
    const double size = read.tolerSize;
    // Both deviations start at the same edge, so they are left aligned whatever the main text
    // uses.
    m_nTextAlign = 0;
    // Offsets are in text heights from the middle. With size 0.5 and height 10, the upper
    // deviation spans 2 to 7 and the lower one -7 to -2, each 5 high.
    if (!OutputText(dc, at(0.2), at(size + 0.2), read.upper))
        return 0;
    return OutputText(dc, at(-(size + 0.2)), at(-0.2), read.tolerance);
}

// A static dimension is broken into separate entities by calling the draw function at once.
// Otherwise one entity is stored with its points and style, to be drawn from them later.
int CKdDim::StoreDimension(CDC* dc, const CString& style, CPoint3D* points, int count, BYTE type,
    int (CKdDim::*draw)(CDC*, CPoint3D*, int))
{
    m_attr.SetLineThickness(0.0f);
    if (m_bStatic) {
        // The style takes the place of the composed text in m_szText before the draw function
        // runs, cut to the buffer if too long.
        std::snprintf(m_szText, sizeof m_szText, "%s", style.GetString());
        return (this->*draw)(dc, points, count);
    }
    m_strStyle = style;
    AppendFontTag(1);
    // The arrow ratio travels in the line scale, where DrawLinear looks for it when it is not
    // emitting.
    m_attr.SetLineScale(float(m_dArrowSize));
    m_attr.SetTypeCode(type);
    return m_pDoc && m_pDoc->AddEntityChunked(&m_attr, m_strStyle, points, count) ? 1 : 0;
}
