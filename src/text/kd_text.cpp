// CKdText set-up, the font suffix, measuring and the plain-text entry
// points.
#include "text/kd_text.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "geometry/number_format.h"
#include "geometry/type_codes.h"
#include "geometry/vector_math.h"
#include "platform/dc.h"
#include "platform/glyph_outline.h"
#include "platform/resources.h"
#include "render/polyline.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <span>
#include <string>

// Prepares one text with its attributes, measures it and passes it to the renderer, which draws it
// or turns it into entities. The constructor takes the attributes from a source entity or the
// application settings, and ParseFontSpec then splits the string into the bare text and a logical
// font. MeasureText works out angle, height and width and, when the caller has fewer than three
// points, the frame as well. It has to run before PrepareBaseline, and DrawText follows only when
// that returns 0. The save and draw flags must be set before those two calls.
IMPLEMENT_DYNCREATE(CKdText, CObject)

namespace {

constexpr char kFontMark = 0x14;
// One byte short of the font's name field, leaving room for the closing zero.
constexpr int kFaceBytes = LF_FACESIZE - 1;
constexpr UINT kCapitalH = 'H';
constexpr int kTextArtCommand = 10110;

// The longest prefix of `text` of at most `room` bytes that ends on a
// character boundary.
std::size_t Utf8Cut(const char* text, std::size_t length, std::size_t room)
{
    if (length <= room)
        return length;
    // text[cut] is the first byte left out; while it is a continuation byte, the cut would split a
    // character. For the bytes 61 C3 A9 and a room of 2, text[2] is A9, so the cut moves back to
    // 1.
    std::size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return cut;
}

// Stops at the first non-digit or at the end of the string, so a short or missing field gives what
// was read so far, or 0.
int Digits(const std::string& s, std::size_t at, std::size_t width)
{
    int value = 0;
    for (std::size_t i = at; i < at + width && i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9')
            break;
        value = value * 10 + (s[i] - '0');
    }
    return value;
}

} // namespace

CKdText::CKdText()
    : m_textEntity(nullptr)
{
}

CKdText::CKdText(CKrdDoc* document, CViewPort* view, const char* text, int entityID,
    CTextEntity* source, int sourceOnly, int measureOnly)
    : m_pView(view)
    , m_pDoc(document)
    , m_textEntity(nullptr)
{
    m_strText = text ? text : "";
    const CAppContext& app = GetAppContext();
    m_dHeight = app.GetTextSize();
    m_dAngle = app.GetTextAngle() * std::numbers::pi / 180.0;
    m_nEntityId = entityID;
    // On this path the face name, bold and italic come from ParseFontSpec alone, and
    // m_bSaveAsVector keeps its default of FALSE.
    if (source && sourceOnly && source->GetPointCount() > 3) {
        source->CopyTo(&m_textEntity, 1);
        m_nAlign = BYTE(source->GetLineType());
    } else {
        if (source) {
            source->CopyTo(&m_textEntity, 1);
            m_nAlign = BYTE(source->GetLineType());
        } else {
            m_textEntity.SetTypeCode(0);
            m_nAlign = app.GetTextAlign();
        }
        app.CopyTextFontName(m_szFaceName, int(sizeof m_szFaceName));
        m_szFaceName[kFaceBytes] = 0;
        LOGFONT current {};
        app.GetCurrentFont(current);
        m_bBold = current.lfWeight == 700;
        m_bItalic = current.lfItalic != 0;
        m_bSaveAsVector = app.GetTextSaveAsVector();
    }
    // A stand-in that carries attributes: no document knows it.
    m_textEntity.SetDocument(nullptr);
    m_bMeasureOnly = measureOnly;
    m_bOnScreen = TRUE;
    // An inside-out box: the first point given to Extend becomes both corners, so no "empty" flag
    // is needed.
    m_ptMin = CPoint3D(1e10, 1e10, 0);
    m_ptMax = CPoint3D(-1e10, -1e10, 0);
    // A negative height asks for the em height rather than the cell height, so glyph measures come
    // in units of 1000 to the em.
    ParseFontSpec(-kEmHeight);
}

CKdText::~CKdText() = default;

int CKdText::ParseFontSpec(int height)
{
    std::string whole(static_cast<const char*>(m_strText));
    // A text without a suffix gets one here, first from the application's font tag and, if that
    // adds no mark, from the current font. m_strText therefore holds text and suffix together from
    // now on.
    if (whole.find(kFontMark) == std::string::npos) {
        CString tagged(whole.c_str());
        GetAppContext().AppendFontTag(tagged);
        whole = static_cast<const char*>(tagged);
        if (whole.find(kFontMark) == std::string::npos) {
            LOGFONT current {};
            GetAppContext().GetCurrentFont(current);
            EncodeTextFont(whole, current);
        }
    }
    m_strText = whole.c_str();
    const std::size_t mark = whole.find(kFontMark);
    std::string spec = mark == std::string::npos ? std::string() : whole.substr(mark + 1);
    // The face name runs to the end of the suffix, so a line end left there would become part of
    // it.
    if (!spec.empty() && (spec.back() == '\r' || spec.back() == '\n'))
        spec.pop_back();
    // A text read from a file may be longer than the engine holds: it is
    // cut between characters, never copied past the buffer.
    const std::size_t textLength = mark == std::string::npos ? whole.size() : mark;
    // At most 255 bytes are kept for layout; m_strText still has the full text.
    const std::size_t kept = Utf8Cut(whole.c_str(), textLength, sizeof m_szText - 1);
    std::memcpy(m_szText, whole.c_str(), kept);
    m_szText[kept] = 0;

    m_logFont = LOGFONT {};
    m_logFont.lfHeight = height;
    m_logFont.lfWidth = 0;
    // Fixed columns: weight in 0 to 2, italic in 3, character set in 4 to 6, face name from 10 on.
    // "7001000" gives weight 700, italic 1 and character set 0.
    m_logFont.lfWeight = Digits(spec, 0, 3);
    m_logFont.lfItalic = BYTE(Digits(spec, 3, 1));
    m_logFont.lfCharSet = BYTE(Digits(spec, 4, 3));
    m_logFont.lfPitchAndFamily = 4;
    m_logFont.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    m_logFont.lfClipPrecision = 0x30;
    const std::string face = spec.size() > 10 ? spec.substr(10) : std::string();
    const std::size_t faceLength = Utf8Cut(face.c_str(), face.size(), kFaceBytes);
    // The zero fill supplies the terminator, as the copy below brings only the name's bytes.
    std::memset(m_logFont.lfFaceName, 0, sizeof m_logFont.lfFaceName);
    std::memcpy(m_logFont.lfFaceName, face.c_str(), faceLength);
    std::memset(m_szFaceName, 0, sizeof m_szFaceName);
    std::memcpy(m_szFaceName, face.c_str(), faceLength);
    m_bBold = m_logFont.lfWeight == 700;
    m_bItalic = m_logFont.lfItalic;
    return 1;
}

void CKdText::BuildFontSpec()
{
    std::string whole(static_cast<const char*>(m_strText));
    if (whole.empty() || whole.find(kFontMark) != std::string::npos)
        return;
    GetAppContext().GetCurrentFont(m_logFont);
    // The object's own face name replaces the current font's before encoding; the other attributes
    // stay those of the current font.
    std::memcpy(m_logFont.lfFaceName, m_szFaceName, sizeof m_logFont.lfFaceName);
    m_logFont.lfFaceName[kFaceBytes] = 0;
    EncodeTextFont(whole, m_logFont);
    m_strText = whole.c_str();
}

// The records are the entity's points, one for each index. Without a document or an entity, or
// with an index out of range, the neutral (1, 1) stays.
CPoint3D CKdText::CharacterRecord(int index) const
{
    CPoint3D record(1.0, 1.0, 0.0);
    if (m_pDoc) {
        const CEntity* entity = m_pDoc->GetEntity(m_nEntityId);
        if (entity && index >= 0 && index < entity->GetPointCount())
            m_pDoc->GetEntityPointRange(m_nEntityId, index, &record, 1);
    }
    return record;
}

void CKdText::Report(const char* text) const
{
    if (!m_bSaveMode)
        return;
    AfxMessageBox(text, MB_OK);
}

void CKdText::Report(UINT stringId) const
{
    if (!m_bSaveMode)
        return;
    AfxMessageBox(stringId, MB_OK);
}

void CKdText::Extend(const CPoint3D& point)
{
    m_ptMin.x = std::min(m_ptMin.x, point.x);
    m_ptMin.y = std::min(m_ptMin.y, point.y);
    m_ptMax.x = std::max(m_ptMax.x, point.x);
    m_ptMax.y = std::max(m_ptMax.y, point.y);
}

// Two points or more set the angle from the base line. Three or more are a finished frame, from
// which only the size is read, leaving the points untouched. With fewer, the text is measured from
// its glyphs and the frame is written to points[0..4].
void CKdText::MeasureText(CPoint3D* points, int* count, int perCharacter)
{
    const int n = std::min(*count, 4);
    if (n >= 2) {
        double angle = 0;
        VectorAngle(points[1].x - points[0].x, points[1].y - points[0].y, &angle);
        // Brings the angle into 0 up to 2 pi by one turn at most: -pi/2 becomes 3 pi/2.
        if (angle >= 2 * std::numbers::pi)
            angle -= 2 * std::numbers::pi;
        else if (angle < 0)
            angle += 2 * std::numbers::pi;
        m_dAngle = angle;
    }
    if (n >= 3) {
        double dx = 0, dy = 0, height = 0, width = 0;
        // points[2] stands above points[0], not diagonally opposite. With 8 along the base and 2
        // upwards, the height is 2 and the width 8; vertical text swaps them.
        PointDelta2D(points[0], points[2], &dx, &dy, &height);
        PointDelta2D(points[0], points[1], &dx, &dy, &width);
        m_dHeight = m_bVertical ? width : height;
        m_dWidth = m_bVertical ? height : width;
        return;
    }
    // An attribute entity keeps its text height as line scale and its angle in degrees as line
    // thickness, as SaveAttribute writes them. This angle overrides one taken from two points.
    if (m_textEntity.GetTypeCode() == kAttributeType) {
        m_dHeight = m_textEntity.GetLineScale();
        m_dAngle = m_textEntity.GetLineThickness() * std::numbers::pi / 180.0;
    }
    const CViewPort& view = ViewPortOf(m_pView);
    CPoint3D up[2] = { CPoint3D(0, m_dHeight, 0), CPoint3D(0, 0, 0) };
    CPoint3D device[2];
    view.WorldToDevice(up, device, 2);
    const double hDev = std::hypot(device[0].x - device[1].x, device[0].y - device[1].y);

    // Measuring uses an upright font of weight 400, whatever the text's own weight. m_logFont
    // keeps this form afterwards, while m_bBold still tells whether the text is bold.
    LOGFONT reference = m_logFont;
    reference.lfHeight = -kEmHeight;
    reference.lfWidth = 0;
    reference.lfWeight = 400;
    reference.lfEscapement = 0;
    reference.lfOrientation = 0;
    m_logFont = reference;
    const MAT2 identity = IdentityMat2();
    GLYPHMETRICS h {};
    // The size of a capital H, which ties font units to the text height: m_dHeight is the height
    // of an H, not of the em. It stays 0 when the font gives no outline for H.
    double reach = 0;
    if (GetGlyphOutline(reference, kCapitalH, GGO_NATIVE, nullptr, 0, nullptr, &identity) > 0
        && GetGlyphOutline(reference, kCapitalH, GGO_METRICS, &h, 0, nullptr, &identity)
            != GDI_ERROR)
        reach = m_bVertical ? h.gmBlackBoxX : h.gmBlackBoxY;
    long long sum = 0;
    if (reach > 0) {
        const char* p = m_szText;
        const char* end = p + std::strlen(p);
        // The index moves on even past a character without metrics, so the later ones keep their
        // own records.
        for (int index = 0; p < end; ++index) {
            const UINT code = NextTextCharacter(&p, end);
            GLYPHMETRICS m {};
            if (GetGlyphOutline(reference, code, GGO_METRICS, &m, 0, nullptr, &identity)
                == GDI_ERROR)
                continue;
            double box = m.gmBlackBoxY;
            // A space has no black box, so its advance stands in for its height.
            if (m_bVertical && code == ' ')
                box = m.gmCellIncX;
            if (!m_bVertical && !perCharacter) {
                sum += m.gmCellIncX;
            } else if (!m_bVertical) {
                const CPoint3D r = CharacterRecord(index);
                // r.x stretches the advance and r.y adds spacing in parts of the H: an advance of
                // 600 with record (1.5, 1.5) and an H of 700 gives 900 + 350 = 1250.
                sum += (long long)(m.gmCellIncX * r.x + reach * (r.y - 1));
            } else if (!perCharacter) {
                sum += (long long)(box * 1.2);
            } else {
                const CPoint3D r = CharacterRecord(index);
                // The gap is 0.4 of the H's width times r.y: a box of 700 with record (1, 1) and
                // an H 500 wide gives 900.
                sum += (long long)(box * r.x + 0.4 * r.y * reach);
            }
        }
    }
    if (reach > 0 && sum != 0) {
        // Device units for each font unit: an H of 700 shown 14 high gives 0.02, so a sum of 2000
        // is 40 wide on the device before it is turned back into drawing units.
        const double scale = hDev / reach;
        CPoint3D across[2] = { CPoint3D(double(sum) * scale, 0, 0), CPoint3D(0, 0, 0) };
        CPoint3D world[2];
        view.DeviceToWorld(across, world, 2);
        m_dWidth = std::hypot(world[0].x - world[1].x, world[0].y - world[1].y);
    } else {
        // No outline of H or nothing to measure: as wide as a font of
        // average letters would make it.
        m_dWidth = std::trunc(double(std::strlen(m_szText)) * 0.8 * m_dHeight + 0.5);
    }

    // Vertical text runs its height along the base, matching the swap made for a finished frame,
    // and its other side lies a quarter turn the opposite way.
    const double along = m_bVertical ? m_dHeight : m_dWidth;
    const double acrossLength = m_bVertical ? m_dWidth : m_dHeight;
    const double upAngle = m_dAngle + (m_bVertical ? -1 : 1) * std::numbers::pi / 2;
    const CPoint3D d(std::cos(m_dAngle), std::sin(m_dAngle), 0);
    const CPoint3D u(std::cos(upAngle), std::sin(upAngle), 0);
    auto add = [](const CPoint3D& a, const CPoint3D& v, double k) {
        return CPoint3D(a.x + v.x * k, a.y + v.y * k, a.z);
    };
    // points[0] arrives as the insertion point. At x = 10 with a length of 6 and angle 0,
    // alignment 1 spans 7 to 13, alignment 2 spans 4 to 10, and otherwise 10 to 16. points[1] is
    // set first because points[0] is then overwritten.
    if (m_nAlign == 1) {
        points[1] = add(points[0], d, along / 2);
        points[0] = add(points[1], d, -along);
    } else if (m_nAlign == 2) {
        points[1] = points[0];
        points[0] = add(points[1], d, -along);
    } else {
        points[1] = add(points[0], d, along);
    }
    // Both upper corners are in base order, start then end, so the four points do not form a ring.
    points[2] = add(points[0], u, acrossLength);
    points[3] = add(points[1], u, acrossLength);
    points[4] = points[0];
}

void CKdText::DrawPlainText(
    CDC* dc, CPoint3D* points, int* count, int save, int outline, int perCharacter, int hitRegion)
{
    if (!dc && !save && !hitRegion)
        return;
    MeasureText(points, count, perCharacter);
    *count = 4;
    // Saving takes precedence over hit testing, and a hit test alone sets neither mode.
    if (save)
        m_bSaveMode = TRUE;
    else if (!hitRegion)
        m_bDrawMode = TRUE;
    // A non-zero result means the text is too small to draw, so nothing is rendered.
    if (PrepareBaseline(dc, points, 4))
        return;
    DrawText(dc, points, outline, perCharacter, hitRegion);
}

int CKdText::SaveAttribute(CDC* dc, CPoint3D* points, int* count)
{
    if (!m_szText[0] || !points || !count || *count < 1)
        return 0;
    // Set before the work starts, as Report stays silent outside save mode.
    m_bSaveMode = TRUE;
    // A group key keeps the text an attribute even with save-as-vector on. m_strText is stored, so
    // the font suffix and the uncut text go with it.
    if (!m_bSaveAsVector || m_textEntity.GetGroupKey()) {
        m_textEntity.SetTypeCode(BYTE(kAttributeType));
        m_textEntity.SetLineScale(float(m_dHeight));
        m_textEntity.SetLineType(static_cast<signed char>(m_nAlign));
        m_textEntity.SetLineThickness(float(m_dAngle * 180.0 / std::numbers::pi));
        return m_pDoc && m_pDoc->AddEntityChunked(&m_textEntity, m_strText, points, *count) ? 1 : 0;
    }
    if (*count > 2) {
        std::string text(m_szText);
        ExpandTextFieldCodes(text, std::span<const CPoint3D>(points + 1, std::size_t(*count - 1)));
        // Expanded codes can be longer than the codes themselves, so the text is cut to the buffer
        // once more.
        const std::size_t kept = Utf8Cut(text.c_str(), text.size(), sizeof m_szText - 1);
        std::memcpy(m_szText, text.c_str(), kept);
        m_szText[kept] = 0;
    }
    // The outlines stand at the insertion point, in a frame of their own.
    CPoint3D frame[5] = { points[0] };
    // A count of one makes MeasureText build a frame at the angle already held; the caller's
    // further points would be read as a frame. The local array also keeps the caller's points
    // unchanged.
    int one = 1;
    MeasureText(frame, &one, 0);
    // Text too small to draw still counts as done.
    if (PrepareBaseline(dc, frame, 4))
        return 1;
    DrawText(dc, frame, 1, 0, 0);
    return 1;
}

void CKdText::DrawTextFrame(CDC* dc, CPoint3D* points, int* count)
{
    if (!m_szText[0] || *count < 1)
        return;
    // Only this command takes the vertical setting from the application; otherwise the object's
    // own flag holds.
    if (m_pDoc && m_pDoc->GetCurrentCommand() == kTextArtCommand)
        m_bVertical = GetAppContext().GetVerticalText();
    MeasureText(points, count, 0);
    *count = 4;
    // Turns the base-ordered corners into a ring; without the swap the polyline would cross
    // itself.
    std::swap(points[2], points[3]);
    // Closes the ring here because MeasureText does not write points[4] when it is given three or
    // more points.
    points[4] = points[0];
    DrawPolyline(dc, m_pView, points, 5);
}

// Copies the values, so the caller's array need not outlive the call.
void CKdText::SetEffectMatrix(const double matrix[4][4])
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m_matEffect[r][c] = matrix[r][c];
}
