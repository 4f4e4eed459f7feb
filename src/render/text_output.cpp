// Text lines in fitted fonts: the font tag, the text box, the text of text
// entities, attributes and dimensions.
#include "render/text_output.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "geometry/number_format.h"
#include "geometry/vector_math.h"
#include "platform/dc.h"
#include "platform/glyph_outline.h"
#include "render/line_settings.h"
#include "render/polyline.h"
#include "render/render_view.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <string>
#include <unordered_map>

namespace {

constexpr double kPi = 3.1415926535898;
constexpr double kTwoPi = 6.2831853071796;
constexpr double kHalfPi = 1.5707963267949;
// The font height the box is measured at, and the width per byte when
// nothing can be measured.
constexpr LONG kMeasureHeight = -250;
constexpr double kFallbackWidth = 0.8;
// Device font height over the capital height of the box.
constexpr double kCellOverCapital = 1.38;
// A raster font is placed by the top of its cell, this much of its height
// above the baseline.
constexpr double kCellTop = 0.9;
constexpr int kAttributeKind = 15;
// Device sizes and coordinates beyond this are never handed to a font or
// to TextOut.
constexpr double kMostDevice = 1 << 28;
constexpr int kTextKind = 3;

int g_lastFixed = 0;

// One turn is added or subtracted at most, so the result lies in 0 to 2π only for input from -2π
// up to 4π; -π/2 comes back as 3π/2.
double Normalised(double a)
{
    if (a >= kTwoPi)
        a -= kTwoPi;
    if (a < 0.0)
        a += kTwoPi;
    return a;
}

double Distance(const CPoint3D& a, const CPoint3D& b)
{
    double dx = 0.0, dy = 0.0, d = 0.0;
    PointDelta2D(a, b, &dx, &dy, &d);
    return d;
}

// Reads pts[0] and pts[1], so both must be set, and works in world coordinates rather than device
// ones.
double BaselineAngle(const CPoint3D* pts)
{
    double a = 0.0;
    VectorAngle(pts[1].x - pts[0].x, pts[1].y - pts[0].y, &a);
    return Normalised(a);
}

// A face name cut to what the record holds, never inside a UTF-8 character.
void CopyFaceName(const char* face, std::size_t length, char (&out)[LF_FACESIZE])
{
    // One byte is kept for the terminator, which the memset supplies. With LF_FACESIZE at 32, a
    // three-byte character starting at byte 30 would be split at n = 31; face[31] is a
    // continuation byte, so n drops to 30 and the whole character is left out.
    std::size_t n = std::min<std::size_t>(length, LF_FACESIZE - 1);
    if (n < length) {
        // Back off continuation bytes so that the cut falls before a lead byte.
        while (n > 0 && (static_cast<unsigned char>(face[n]) & 0xC0) == 0x80)
            --n;
    }
    std::memset(out, 0, LF_FACESIZE);
    std::memcpy(out, face, n);
}

// Counts characters rather than bytes, because DrawFittedLine divides the line's length by it to
// get an average character width. The loop relies on NextTextCharacter moving p forward.
int CharacterCount(const char* text)
{
    const char* p = text;
    const char* end = text + std::strlen(text);
    int n = 0;
    while (p < end) {
        NextTextCharacter(&p, end);
        ++n;
    }
    return n;
}

// Glyph metrics at the measuring height, kept per font: every text of a
// drawing is measured again at each repaint, and the glyph service loads the
// glyph for each answer.
struct MeasuredFont {
    bool found = false;
    double capital = 0.0;
    std::unordered_map<UINT, short> advances;
};

// Height, width and rotation are left out of the key, so two records differing only in those share
// an entry. That holds because MeasureAtReference sets them to fixed values before each lookup.
// The face name comes last, so its characters cannot be mistaken for a numeric field.
std::string FontKey(const LOGFONT& font)
{
    return std::to_string(font.lfWeight) + '/' + std::to_string(font.lfItalic) + '/'
        + std::to_string(font.lfCharSet) + '/' + std::to_string(font.lfPitchAndFamily) + '/'
        + std::to_string(font.lfOutPrecision) + '/' + font.lfFaceName;
}

// The returned reference stays good while other fonts are added, but a later miss with 64 fonts
// stored clears the table and ends it. Use it before asking for another font. A font that could
// not be measured is stored too, with found false, so it is not queried again.
MeasuredFont& MeasuredFontFor(const LOGFONT& font)
{
    // A handful of fonts serve a drawing; a drawing of very many starts the
    // table afresh rather than let it grow without end.
    constexpr std::size_t kMostFonts = 64;
    static std::unordered_map<std::string, MeasuredFont> fonts;
    std::string key = FontKey(font);
    auto found = fonts.find(key);
    if (found != fonts.end())
        return found->second;
    if (fonts.size() >= kMostFonts)
        fonts.clear();
    MeasuredFont& measured = fonts[std::move(key)];
    GLYPHMETRICS metrics {};
    const MAT2 identity = IdentityMat2();
    // A zero height counts as not found, because ComputeTextBox divides by the capital height.
    measured.found
        = GetGlyphOutline(font, 'H', GGO_METRICS, &metrics, 0, nullptr, &identity) != GDI_ERROR
        && metrics.gmBlackBoxY > 0;
    measured.capital = metrics.gmBlackBoxY;
    return measured;
}

// Advance of the text and black-box height of "H" in the text font record at
// the measuring height; false when the glyph service has no such font.
bool MeasureAtReference(const char* text, double* advance, double* capital)
{
    LOGFONT& record = TextFontRecord();
    // This writes to the shared record itself, so its size and rotation fields are changed after
    // the call. DrawFittedLine copies the record afterwards and sets all four fields anew.
    record.lfHeight = kMeasureHeight;
    record.lfWidth = 0;
    record.lfEscapement = 0;
    record.lfOrientation = 0;
    MeasuredFont& measured = MeasuredFontFor(record);
    if (!measured.found)
        return false;
    *capital = measured.capital;
    MAT2 identity {};
    // ToFixed16(1.0) is 65536, which splits into fraction 0 and value 1. These calls also
    // overwrite the value LastFixed16 returns, leaving it at 0.
    const int one = ToFixed16(1.0);
    const int zero = ToFixed16(0.0);
    identity.eM11 = FIXED { WORD(one & 0xFFFF), short(one >> 16) };
    identity.eM22 = identity.eM11;
    identity.eM12 = FIXED { WORD(zero & 0xFFFF), short(zero >> 16) };
    identity.eM21 = identity.eM12;
    double sum = 0.0;
    const char* p = text;
    const char* end = text + std::strlen(text);
    while (p < end) {
        const UINT code = NextTextCharacter(&p, end);
        auto known = measured.advances.find(code);
        // Only successful answers are stored. One glyph that fails makes the whole measurement
        // fail, and ComputeTextBox then estimates the length from the byte count.
        if (known == measured.advances.end()) {
            GLYPHMETRICS metrics {};
            if (GetGlyphOutline(record, code, GGO_METRICS, &metrics, 0, nullptr, &identity)
                == GDI_ERROR)
                return false;
            known = measured.advances.emplace(code, metrics.gmCellIncX).first;
        }
        sum += known->second;
    }
    *advance = sum;
    return true;
}

// Asking for table 0 with no buffer requests the size of the font's data; GDI answers GDI_ERROR
// for a font that is not TrueType or OpenType.
bool IsTrueTypeFont(const LOGFONT& font)
{
    return GetFontData(font, 0, 0, nullptr, 0) != GDI_ERROR;
}

void DrawBoxOutline(CDC* dc, CViewPort* view, CPoint3D* pts)
{
    // The box holds its two baseline corners first and the two raised ones after, so joining them
    // in that order would cross the middle. Swapping the last two gives a ring, and the fifth
    // point closes it.
    std::swap(pts[2], pts[3]);
    pts[4] = pts[0];
    DrawPolyline(dc, view, pts, 5);
}

// The body of DrawTextLine and DrawLabelText; `roundUp` takes the larger of
// the two font heights the text entity uses.
void DrawFittedLine(CDC* dc, CViewPort* view, const CString& tagged, CPoint3D* pts, int count,
    int kind, bool roundUp)
{
    if (!dc || count < 1)
        return;
    CString text = tagged;
    // The tag must be decoded before the box is computed: measuring reads the shared font record,
    // and the length must cover the visible text alone.
    DecodeFontTag(text, &TextFontRecord());
    int n = count;
    ComputeTextBox(view, kind, text, pts, &n);
    const double angle = BaselineAngle(pts);
    CPoint3D device[4];
    ViewPortOf(view).WorldToDevice(pts, device, 4);
    // Reset only after ComputeTextBox has read it as the justification; done earlier, centred and
    // right-justified texts would come out left-justified.
    CurrentLineSettings().dashPattern = 0;
    double dx = 0.0, dy = 0.0, hd = 0.0, ld = 0.0;
    Delta2D(device[0].x, device[0].y, device[2].x, device[2].y, &dx, &dy, &hd);
    Delta2D(device[0].x, device[0].y, device[1].x, device[1].y, &dx, &dy, &ld);
    const int length = text.GetLength();
    // Nothing visible (a tag alone) has no width to fit: its box stands in.
    if (length == 0) {
        DrawBoxOutline(dc, view, pts);
        return;
    }
    // A text zoomed past any device size, or standing beyond the device's
    // integer range, shows at most its box: no font of that height is made
    // and no coordinate overflows.
    if (!(hd * kCellOverCapital < kMostDevice) || !(ld < kMostDevice)
        || !(std::fabs(device[0].x) < kMostDevice) || !(std::fabs(device[0].y) < kMostDevice)) {
        // The tests above are negated less-than comparisons, so a size or coordinate that is not a
        // number also ends here instead of reaching a conversion to integer.
        DrawBoxOutline(dc, view, pts);
        return;
    }
    const int characters = CharacterCount(text);
    LOGFONT font = TextFontRecord();
    // GDI takes rotation in tenths of a degree, counter-clockwise: an angle of 1 radian gives
    // 572.9, cut to 572.
    font.lfEscapement = font.lfOrientation = LONG(angle * 1800.0 / kPi);
    // A negative height asks GDI for the character height without internal leading. For a device
    // height of 10 the product is 13.8, and the two roundings give 15 with roundUp and 14 without.
    font.lfHeight = roundUp ? -LONG(std::ceil(hd * kCellOverCapital + 0.5))
                            : -LONG(hd * kCellOverCapital + 0.5);
    font.lfWidth = LONG(ld / characters);
    // A box of zero length passes the width test; its width stays 0, which lets GDI choose the
    // width from the font's own proportions.
    if (std::abs(font.lfHeight) < 3 || (font.lfWidth < 2 && ld > 0.0)) {
        DrawBoxOutline(dc, view, pts);
        return;
    }
    const double hp = std::trunc(hd + 0.5);
    CFont fitted;
    if (!fitted.CreateFontIndirect(&font)) {
        DrawBoxOutline(dc, view, pts);
        return;
    }
    CFont* old = dc->SelectObject(&fitted);
    const bool trueType = IsTrueTypeFont(font);
    // The width is fitted in two passes: a first font is made and measured, then its width is
    // scaled by the error. With ld 200 and 10 characters the first width is 20; if the text
    // measures 250, k is 0.8 and the second width is 16.
    if (ld > 0.0) {
        double extent = dc->GetTextExtent(text.GetString(), length).cx;
        if (extent <= 0.0)
            extent = length * hp;
        const double k = ld / extent;
        // The old font goes back first, since GDI objects must not be deleted while selected. It
        // also means the early return below leaves the context with its own font.
        dc->SelectObject(old);
        font.lfWidth = LONG(std::min(ld / characters * k, kMostDevice));
        fitted.DeleteObject();
        if (!fitted.CreateFontIndirect(&font))
            return;
        old = dc->SelectObject(&fitted);
    }
    double x = device[0].x;
    double y = device[0].y;
    // Moves the point from the baseline to the top of the cell, along the text's own upward
    // direction with device y running down. At angle 0 and height 20, x stays and y drops by 18.
    if (!trueType) {
        x -= std::sin(angle) * std::abs(font.lfHeight) * kCellTop;
        y -= std::cos(angle) * std::abs(font.lfHeight) * kCellTop;
    }
    const UINT oldAlign = dc->SetTextAlign(trueType ? (TA_BASELINE | TA_LEFT) : (TA_LEFT | TA_TOP));
    dc->TextOut(int(x + 0.5), int(y + 0.5), text.GetString(), length);
    dc->SetTextAlign(oldAlign);
    dc->SelectObject(old);
}

} // namespace

LOGFONT& TextFontRecord()
{
    static LOGFONT record {};
    return record;
}

void DecodeFontTag(CString& text, LOGFONT* out)
{
    GetAppContext().AppendFontTag(text);
    LOGFONT font {};
    const int at = text.Find(kFontTagMarker);
    if (at >= 0) {
        const std::string tag = text.str().substr(std::size_t(at) + 1);
        int digits[kFontTagDigitCount] = {};
        for (int i = 0; i < kFontTagDigitCount && std::size_t(i) < tag.size(); ++i) {
            const char c = tag[std::size_t(i)];
            digits[i] = c >= '0' && c <= '9' ? c - '0' : 0;
        }
        // A tag of 4000001034Arial reads as weight 400, italic 0, character set 1, pitch and
        // family 34, face Arial.
        font.lfWeight = 100 * digits[0] + 10 * digits[1] + digits[2];
        font.lfItalic = BYTE(digits[3]);
        // Three digits can exceed a byte, and the conversion keeps the low eight bits: 300 becomes
        // 44.
        font.lfCharSet = BYTE(100 * digits[4] + 10 * digits[5] + digits[6]);
        font.lfPitchAndFamily = BYTE(100 * digits[7] + 10 * digits[8] + digits[9]);
        if (tag.size() > std::size_t(kFontTagDigitCount))
            CopyFaceName(
                tag.c_str() + kFontTagDigitCount, tag.size() - kFontTagDigitCount, font.lfFaceName);
        text = text.Left(at);
    }
    // A null `out` is allowed and the text is still cut. The record is replaced whole, so nothing
    // of the previous font remains in it.
    if (out)
        *out = font;
}

void ComputeTextBox(CViewPort* view, int kind, const char* text, CPoint3D* pts, int* count)
{
    // Callers turn away counts below 1, because pts[0] is read whatever the count.
    const int n = std::min(*count, 4);
    if (n >= 4)
        return;
    const LineSettings& settings = CurrentLineSettings();
    const CAppContext& app = GetAppContext();
    double angle = 0.0;
    if (n >= 2)
        angle = BaselineAngle(pts);
    else
        angle
            = (kind == kAttributeKind ? settings.lineThickness : app.GetTextAngle()) * kPi / 180.0;
    double height = 0.0;
    double length = 0.0;
    if (n >= 3) {
        // Both distances are taken before the corners are rewritten. Only the distance to p2
        // survives: the corner is rebuilt at a right angle to the baseline.
        height = Distance(pts[0], pts[2]);
        length = Distance(pts[0], pts[1]);
    } else {
        height = kind == kAttributeKind ? settings.dashUnit : app.GetTextSize();
        const CViewPort& port = ViewPortOf(view);
        double advance = 0.0, capital = 0.0;
        // The height is turned into device units, the measured advance is scaled by the same
        // ratio, and the result is turned back into world units. If height 5 spans 50 device
        // units, the capital is 180 and the advance 900, the text is 250 device units long, or 25
        // in the world. Slots 3 and 4 serve as scratch, hence the room for five points.
        if (MeasureAtReference(text, &advance, &capital)) {
            pts[3] = CPoint3D(0.0, height, 0.0);
            pts[4] = CPoint3D(0.0, 0.0, 0.0);
            CPoint3D device[2];
            port.WorldToDevice(&pts[3], device, 2);
            const double hd = Distance(device[0], device[1]);
            const double r = hd / capital;
            pts[3] = CPoint3D(advance * r, 0.0, 0.0);
            pts[4] = CPoint3D(0.0, 0.0, 0.0);
            CPoint3D world[2];
            port.DeviceToWorld(&pts[3], world, 2);
            length = Distance(world[0], world[1]);
        } else {
            // The estimate goes by bytes and is rounded to a whole world unit: 4 bytes at height 5
            // give 16.
            length = std::trunc(double(std::strlen(text)) * (height * kFallbackWidth) + 0.5);
        }
    }
    const double dx = std::cos(angle), dy = std::sin(angle);
    const double ux = std::cos(angle + kHalfPi), uy = std::sin(angle + kHalfPi);
    // The given point stays put as the left end, middle or right end, also when two or three
    // points were given. With p0 at x = 10, length 6 and angle 0, centring runs from 7 to 13 and
    // right justification from 4 to 10.
    switch (settings.dashPattern) {
    case 1:
        pts[1] = CPoint3D(pts[0].x + dx * length / 2.0, pts[0].y + dy * length / 2.0, 0.0);
        pts[0] = CPoint3D(pts[1].x - dx * length, pts[1].y - dy * length, 0.0);
        break;
    case 2:
        pts[1] = pts[0];
        pts[0] = CPoint3D(pts[1].x - dx * length, pts[1].y - dy * length, 0.0);
        break;
    default:
        pts[1] = CPoint3D(pts[0].x + dx * length, pts[0].y + dy * length, 0.0);
        break;
    }
    pts[2] = CPoint3D(pts[0].x + ux * height, pts[0].y + uy * height, 0.0);
    pts[3] = CPoint3D(pts[1].x + ux * height, pts[1].y + uy * height, 0.0);
    for (int i = 0; i < 4; ++i)
        pts[i].z = 0.0;
    *count = 4;
}

void DrawTextLine(
    CDC* dc, CViewPort* view, const CString& text, CPoint3D* pts, const CEntity& entity, int count)
{
    // The entity supplies only its type code, which decides where ComputeTextBox takes the angle
    // and height from.
    DrawFittedLine(dc, view, text, pts, std::min(count, 10), entity.GetTypeCode(), true);
}

void DrawLabelText(
    CDC* dc, CViewPort* view, const CString& text, CPoint3D* pts, int count, int kind)
{
    DrawFittedLine(dc, view, text, pts, count, kind, false);
}

void DrawEntityAttributeText(
    CDC* dc, CViewPort* view, const CString& text, const CPoint3D* pts, const CEntity& entity)
{
    const int count = entity.GetPointCount();
    if (!dc || text.IsEmpty() || count < 1)
        return;
    // The view's document decides first and the entity's own stands in for it; with neither, the
    // text is drawn.
    CKrdDoc* document = ViewDocument(view);
    if (!document)
        document = entity.GetDocument();
    if (document && !document->GetShowAttribute())
        return;
    std::string expanded = text.str();
    if (count > 2)
        ExpandTextFieldCodes(expanded, std::span<const CPoint3D>(pts + 1, std::size_t(count - 1)));
    // A local box gives the five slots the drawing needs and keeps the entity's points unchanged.
    CPoint3D box[5] = { pts[0] };
    const COLORREF oldColor = dc->SetTextColor(CurrentLineSettings().drawColour);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    DrawLabelText(dc, view, CString(expanded), box, 1, kAttributeKind);
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldColor);
}

void DrawTextBoxOutline(CDC* dc, CViewPort* view, const CString& text, CPoint3D* pts, int count)
{
    if (text.IsEmpty() || count < 1)
        return;
    // Decoding cuts the tag off its argument, so a copy is used and the caller's text keeps its
    // tag.
    CString visible = text;
    DecodeFontTag(visible, &TextFontRecord());
    int n = count;
    ComputeTextBox(view, kTextKind, visible, pts, &n);
    DrawBoxOutline(dc, view, pts);
}

void DrawFittedTextOutlines(CDC* dc, CViewPort* view, const CString& text, CPoint3D* pts, int count)
{
    if (count < 1)
        return;
    CString visible = text;
    DecodeFontTag(visible, &TextFontRecord());
    int n = count;
    ComputeTextBox(view, kTextKind, visible, pts, &n);
    DrawTextOutlinesInBox(dc, view, visible, pts, n, kOutlineDraw);
}

void DrawArcTextOutlines(CDC* dc, CViewPort* view, const CString& text, CPoint3D* pts, int count)
{
    if (count < 1)
        return;
    CString visible = text;
    // No box is completed here: the points go on as given, and decoding is needed to set the
    // shared font record as well as to cut the tag.
    DecodeFontTag(visible, &TextFontRecord());
    DrawTextOutlinesOnArc(dc, view, visible, pts, count, kOutlineDraw);
}

int ToFixed16(double v)
{
    // Every conversion replaces the kept value, including those made while measuring text, so read
    // LastFixed16 right after the call it belongs to.
    g_lastFixed = DoubleToFixed16(v);
    return g_lastFixed;
}

int LastFixed16()
{
    return g_lastFixed;
}

int IsOutsideGdiRange(const POINT* points, int count)
{
    for (int i = 0; i < count; ++i) {
        // Widened first so that adding or subtracting 10 cannot overflow at the ends of the
        // integer range. Coordinates from -32758 to 32757 pass; 32758 already returns 1.
        const long long x = points[i].x;
        const long long y = points[i].y;
        if (x - 10 < -32768 || x + 10 > 32767 || y - 10 < -32768 || y + 10 > 32767)
            return 1;
    }
    return 0;
}
