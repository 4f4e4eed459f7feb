// CKdDim set-up, the dimension font and its tag, measuring texts, and the
// style string of the engine's members.
#include "dimension/kd_dim.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/text_entity.h"
#include "geometry/vector_math.h"
#include "platform/glyph_outline.h"
#include "platform/resources.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

// Prepares the dimension engine for one operation and gives its layouts the font, text boxes and
// style strings they work with. The set-up constructor copies the application's dimension settings
// into members, lets the current command's kind override some of them, and ends by splitting the
// font tag off the working text. That text, m_szText, is shared state: the set-up fills it,
// SetupFont cuts it at the tag, and ReadStyle parses it and leaves the prefix in its place. Text
// boxes are measured from glyph metrics in the font SetupFont chose, so that must be settled
// before MeasureText is used. FormatStyle goes the other way and gathers the members into the
// fields WriteDimStyle turns into a string.
IMPLEMENT_DYNCREATE(CKdDim, CObject)

namespace {

constexpr UINT kPlusMinusString = 109;
constexpr const char* kPlusMinus = "\xC2\xB1"; // U+00B1
constexpr double kQuarterTurn = 1.5707963267949;
constexpr double kFullTurn = 6.2831853071796;
// The black box height of this letter stands for the text height when glyph widths are scaled.
constexpr UINT kCapitalH = 'H';
// Width of a character in text heights when the font gives no metrics.
constexpr double kEstimatedWidth = 0.8;

// Copies at most `room` bytes of `text` into `buffer` (which holds room + 1),
// never ending inside a UTF-8 character.
void CopyCut(char* buffer, std::size_t room, const char* text)
{
    std::size_t length = std::strlen(text);
    if (length > room) {
        length = room;
        // text[length] is the first byte left out. While it is a continuation byte the cut would
        // split a character, so the cut moves back to that character's lead byte. With room 31 and
        // a three-byte character at bytes 30 to 32, length goes from 31 to 30 and the whole
        // character is dropped.
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
    }
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
}

// The number of characters (not bytes) of UTF-8 text.
int CountCharacters(const char* text)
{
    int count = 0;
    const char* end = text + std::strlen(text);
    while (text < end) {
        // The loop ends only because this call moves the pointer forward past the character it
        // reads.
        NextTextCharacter(&text, end);
        ++count;
    }
    return count;
}

// The style within the working buffer: the tag (its face cut to 31 bytes)
// stays, the text before it gives way, cut between characters.
std::string FitStyle(const char* style)
{
    std::string text(style);
    if (text.size() <= std::size_t(kDimTextBytes))
        return text;
    const std::size_t mark = text.find(kDimFontMark);
    // Without a tag there is nothing to protect, so the text goes back at full length and the
    // caller's CopyCut shortens it.
    if (mark == std::string::npos)
        return text;
    const std::string tag = text.substr(mark);
    // The mark, ten digits and a face of at most 31 bytes make 42 bytes. A tag of that full length
    // leaves 255 - 42 = 213 bytes for the text before it.
    constexpr std::size_t kTagBytes = 1 + 10 + LF_FACESIZE - 1;
    char cutTag[kTagBytes + 1];
    CopyCut(cutTag, kTagBytes, tag.c_str());
    const std::size_t room = std::size_t(kDimTextBytes) - std::strlen(cutTag);
    char cutText[kDimTextBytes + 1];
    CopyCut(cutText, room, text.substr(0, mark).c_str());
    return std::string(cutText) + cutTag;
}

// A missing position or a byte that is no digit counts as 0, so a short tag can be read without
// checking its length first.
int Digit(const std::string& text, std::size_t at)
{
    return at < text.size() && text[at] >= '0' && text[at] <= '9' ? text[at] - '0' : 0;
}

} // namespace

CKdDim::CKdDim()
    : m_attr(GetAppContext().GetActiveDocument())
{
}

CKdDim::CKdDim(CKrdDoc* document, CViewPort* view, const char* style, CDrawEntity* attributes)
    : m_pView(view)
    , m_pDoc(document)
    , m_attr(document)
{
    CAppContext& app = GetAppContext();
    // A stored style longer than the buffer (only a file can hold one) is
    // cut between characters, before its font tag, which it keeps.
    CopyCut(m_szText, kDimTextBytes, FitStyle(style ? style : "").c_str());
    // The full style is kept here, tag included and uncut. Only the copy in m_szText is fitted to
    // the buffer and later loses its tag.
    m_strStyle = style ? style : "";

    if (attributes)
        attributes->CopyTo(&m_attr, 0);
    else
        m_attr.SetTypeCode(0);
    // A stand-in that carries attributes: no document knows it.
    m_attr.SetDocument(nullptr);

    const double unit = document ? document->GetDrawingUnit() : 1.0;
    m_dTextHeight = app.GetDimTextSize() * unit;
    // A product of 0, from the size or from the unit, would leave text without height, so the
    // general text size takes over.
    if (m_dTextHeight == 0.0)
        m_dTextHeight = app.GetTextSize();

    app.CopyTextFontName(m_szFaceName, int(sizeof m_szFaceName));
    m_szFaceName[LF_FACESIZE - 1] = '\0';

    m_nCommand = document ? document->GetCurrentCommand() : 0;
    m_wLayoutFlags = 0;

    // These are the general settings. They must be loaded before LoadKindSettings, which replaces
    // them for kinds with their own prefixes, suffixes and tolerances and leaves them standing for
    // linear dimensions and other commands.
    m_nPrefix = app.GetDimPreIndex();
    m_nSuffix = app.GetDimSufIndex();
    // The lists are pointers into the application's settings, not copies. The engine does not own
    // them, and a change to an entry there shows here.
    m_pPrefixList = app.GetDimPrefixList();
    m_pSuffixList = app.GetDimSuffixList();
    m_nTolerType = app.GetDimTolerType();
    m_strToler1 = app.GetDimToler1();
    m_strTolerUpper = app.GetDimToler2U();
    m_strTolerLower = app.GetDimToler2D();

    LoadKindSettings();

    m_dTolerSize = app.GetDimTolerSize();
    m_nExtType = app.GetDimExtType();
    m_dExtGap = app.GetDimExtGap();
    m_dExtLength = app.GetDimExtLength();
    m_dExtOvershoot = app.GetDimExtOvershoot();
    m_nTextAlign = app.GetTextAlign();
    m_nLinePosition = app.GetDimLinePosition();
    m_wDirection = WORD(app.GetDimDirectionMode());
    m_nArrowType = app.GetDimArrowType();
    m_dArrowSize = app.GetDimArrowSize();
    m_nExtraArrow = 0;
    m_bStatic = app.GetStaticDimension();

    // The sign is the character itself, whatever the string table holds.
    CString sign;
    if (!LoadString(kPlusMinusString, sign) || sign.IsEmpty())
        sign = kPlusMinus;
    // The member has 8 bytes, so at most 7 bytes of the sign are kept, plus the terminator.
    CopyCut(m_szPlusMinus, sizeof m_szPlusMinus - 1, sign);

    m_bEmit = 0;
    // This comes last because the pullout and balloon commands may have replaced m_szText in
    // LoadKindSettings, and the tag is looked for in whatever text stands there now. It also
    // overwrites the face name copied from the application above.
    SetupFont(-1000);
}

CKdDim::~CKdDim() = default;

// Maps m_nCommand to a settings kind and copies that kind's values over the general ones. It needs
// m_nCommand set and m_wLayoutFlags cleared beforehand. Pullouts and balloons have no kind: they
// load their own text and return early, as does a command that is not listed, so the table lookups
// below are reached only with a real kind.
void CKdDim::LoadKindSettings()
{
    CAppContext& app = GetAppContext();
    DimKind kind = kDimKindCount;
    switch (m_nCommand) {
    case kDimLinearCommand:
    case kDimExtendedCommand:
        kind = kDimLinear;
        break;
    case kDimDistanceOnlyCommand:
        kind = kDimLinear;
        m_wLayoutFlags = 15;
        break;
    case kDimBaselineCommand:
        kind = kDimLinear;
        m_dLineOffset = app.GetDimLineOffset();
        break;
    case kDimAngularCommand:
        kind = kDimAngular;
        break;
    case kDimArcCommand:
        kind = kDimArcLength;
        break;
    case kDimProgressiveCommand:
        kind = kDimProgressive;
        break;
    case kDimCoordinateCommand:
        kind = kDimCoordinate;
        break;
    case kDimRadiusProgressiveCommand:
        kind = kDimRadiusProgressive;
        break;
    case kDimChamferCommand:
        kind = kDimChamfer;
        break;
    case kDimDiameterCommand:
        kind = kDimDiameter;
        break;
    case kDimRadiusCommand:
        kind = kDimRadius;
        break;
    case kDimPulloutCommand:
        m_nTextOrientation = app.GetDimPuTextOrientation();
        m_nTextLocation = app.GetDimPuTextLocation();
        m_strPullout = app.GetPulloutText().GetString();
        // The buffer takes only the first 255 bytes at most; the line above keeps the whole text.
        CopyCut(m_szText, kDimTextBytes, app.GetPulloutText());
        return;
    case kDimBalloonCommand:
        m_dBalloonSize = app.GetBalloonSize();
        CopyCut(m_szText, kDimTextBytes, app.GetTextContent());
        return;
    default:
        return;
    }
    const DimTextKeys& text = app.dimText[kind];
    // A precision from a file may be anything; the formatter takes -7 to 15.
    m_nPrecision = ClampDimPrecision(text.precision);
    m_nFormat = text.format;
    m_nTextOrientation = text.orientation;
    // These two kinds have no text location; FormatStyle likewise does not write m_nTextLocation
    // for them.
    if (kind != kDimCoordinate && kind != kDimRadiusProgressive)
        m_nTextLocation = text.location;
    // Linear dimensions use the general prefix, suffix and tolerance settings, which the
    // constructor has already loaded.
    if (kind == kDimLinear)
        return;
    DimAffixKeys& affix = app.dimAffix[kind];
    m_nPrefix = affix.preIndex;
    m_nSuffix = affix.sufIndex;
    m_pPrefixList = affix.prefix.data();
    m_pSuffixList = affix.suffix.data();
    m_nTolerType = affix.tolerType;
    m_strToler1 = affix.toler1;
    m_strTolerUpper = affix.toler2U;
    m_strTolerLower = affix.toler2D;
}

int CKdDim::SetupFont(int height)
{
    std::string text(m_szText);
    // Text without a tag is given one first, so that the rest of the routine has a single case to
    // handle: splitting at the mark.
    if (text.find(kDimFontMark) == std::string::npos) {
        CString tagged(text.c_str());
        GetAppContext().AppendFontTag(tagged);
        text = tagged.GetString();
        // An application without fonts: the current font all the same.
        if (text.find(kDimFontMark) == std::string::npos) {
            LOGFONT current {};
            GetAppContext().GetCurrentFont(current);
            EncodeTextFont(text, current);
        }
    }
    const std::size_t mark = text.find(kDimFontMark);
    const std::string tag = text.substr(mark + 1);
    // The room is the mark's own position, so the copy stops just before the tag and the mark is
    // not copied.
    CopyCut(m_szText, std::min<std::size_t>(kDimTextBytes, mark), text.c_str());

    // The text engine's reading of the tag: weight, italic, character set
    // and the face cut between characters; the pitch is the tag's own.
    std::string tagged = text.substr(mark);
    LOGFONT font {};
    DecodeTextFont(&font, tagged, height);
    std::string digits = tag;
    if (!digits.empty() && (digits.back() == '\r' || digits.back() == '\n'))
        digits.pop_back();
    // After the mark come three digits of weight, one of italic, three of character set and three
    // of pitch, so the pitch is at offsets 7 to 9. The digits 034 give 0 * 100 + 3 * 10 + 4 = 34.
    font.lfPitchAndFamily = BYTE(Digit(digits, 7) * 100 + Digit(digits, 8) * 10 + Digit(digits, 9));
    m_logFont = font;
    // The whole array is cleared and at most 31 bytes are copied into it, so the name stays
    // terminated.
    std::memset(m_szFaceName, 0, sizeof m_szFaceName);
    std::memcpy(m_szFaceName, font.lfFaceName, strnlen(font.lfFaceName, LF_FACESIZE - 1));
    return 1;
}

// Works on m_strStyle, not on the working text. An existing tag is kept, so a second call adds
// nothing.
void CKdDim::AppendFontTag(int refresh)
{
    if (m_strStyle.IsEmpty() || m_strStyle.Find(kDimFontMark) >= 0)
        return;
    if (refresh)
        GetAppContext().GetCurrentFont(m_logFont);
    // The reader finds the fields by fixed offsets, so the weight must fit three digits; a value
    // of 1000 would push the later fields one place along.
    const int weight = std::clamp(int(m_logFont.lfWeight), 0, 999);
    CString tag;
    // Weight 400, upright, character set 129 and pitch 34 give the mark followed by 4000129034 and
    // the face name.
    tag.Format("%c%03d%d%03d%03d%s", kDimFontMark, weight, m_logFont.lfItalic ? 1 : 0,
        int(m_logFont.lfCharSet), int(m_logFont.lfPitchAndFamily), m_szFaceName);
    m_strStyle += tag;
}

// Adds up the advance widths in an unrotated font of height 1000, scales the sum by the wanted
// device height over the height of a capital H, and converts the result to world units through the
// view.
double CKdDim::MeasureWidth(const char* text, double deviceHeight) const
{
    LOGFONT font = m_logFont;
    font.lfHeight = -1000;
    font.lfWidth = 0;
    font.lfEscapement = 0;
    font.lfOrientation = 0;
    const MAT2 identity = IdentityMat2();
    GLYPHMETRICS h {};
    if (GetGlyphOutline(font, kCapitalH, GGO_METRICS, &h, 0, nullptr, &identity) == GDI_ERROR
        || h.gmBlackBoxY == 0) {
        // No metrics, or an H without height to scale by.
        return std::trunc(double(CountCharacters(text)) * kEstimatedWidth * m_dTextHeight + 0.5);
    }
    long long sum = 0;
    const char* end = text + std::strlen(text);
    for (const char* p = text; p < end;) {
        const UINT code = NextTextCharacter(&p, end);
        GLYPHMETRICS m {};
        // A character whose metrics cannot be had adds no width.
        if (GetGlyphOutline(font, code, GGO_METRICS, &m, 0, nullptr, &identity) != GDI_ERROR)
            sum += m.gmCellIncX;
    }
    // With an H 700 units high, advances adding up to 2100 and a device height of 50, the width is
    // 2100 * 50 / 700 = 150 device units. Fractions are rounded up.
    const double deviceWidth = std::ceil(double(sum) * deviceHeight / double(h.gmBlackBoxY));
    const CViewPort& view = ViewPortOf(m_pView);
    // Two points are converted and subtracted so that the view's origin drops out and only the
    // length remains.
    const CPoint3D device[2] = { CPoint3D(deviceWidth, 0, 0), CPoint3D(0, 0, 0) };
    CPoint3D world[2];
    view.DeviceToWorld(device, world, 2);
    return std::hypot(world[0].x - world[1].x, world[0].y - world[1].y);
}

// Turns the base and up points into a closed box: start and end of the base line, end and start of
// the top line, then the first corner again. The array must hold five points, and the first two
// are overwritten.
void CKdDim::MeasureText(CPoint3D* points, int mode, const char* text, int alignment)
{
    (void)mode; // every caller gives the base and up points
    if (alignment >= 8)
        alignment -= 8;
    const double ux = points[1].x - points[0].x, uy = points[1].y - points[0].y;
    double angle = 0.0;
    VectorAngle(ux, uy, &angle);
    // The text runs a quarter turn clockwise from the up vector. An up vector of (0, 5) has angle
    // pi/2, which gives angle 0 and text along positive x.
    angle -= kQuarterTurn;
    if (angle < 0.0)
        angle += kFullTurn;

    const CViewPort& view = ViewPortOf(m_pView);
    CPoint3D device[2];
    view.WorldToDevice(points, device, 2);
    // The height is taken in device units while points 0 and 1 still hold the base and up points;
    // the branches below may overwrite them.
    const double deviceHeight = std::hypot(device[1].x - device[0].x, device[1].y - device[0].y);

    std::string measured(text ? text : "");
    const std::size_t tag = measured.find(kDimFontMark);
    if (tag != std::string::npos)
        measured.resize(tag);
    const double width = measured.empty() ? 0.0 : MeasureWidth(measured.c_str(), deviceHeight);

    const double dx = std::cos(angle), dy = std::sin(angle);
    // These are references into the array, so the order of the assignments in each branch matters:
    // a corner is read before it is replaced.
    CPoint3D& p0 = points[0];
    CPoint3D& p1 = points[1];
    CPoint3D& p2 = points[2];
    CPoint3D& p3 = points[3];
    const auto at
        = [](const CPoint3D& p, double x, double y) { return CPoint3D(p.x + x, p.y + y, 0); };
    if (alignment == 1) {
        // With base (0, 0), up (0, 5) and width 10, p2 becomes (5, 5) and p1 (5, 0). Mirroring p1
        // about the old base gives p0 = (-5, 0), and p3 is (-5, 5).
        const double half = width / 2.0;
        p2 = at(p1, half * dx, half * dy);
        p1 = at(p2, -ux, -uy);
        p0 = CPoint3D(2 * p0.x - p1.x, 2 * p0.y - p1.y, 0);
        p3 = at(p0, ux, uy);
    } else if (alignment == 2) {
        // The given points become the end side of the box. The up point must move to p2 before p1
        // takes the base, and p0 changes only after that.
        p2 = p1;
        p1 = p0;
        p0 = at(p1, -width * dx, -width * dy);
        p3 = at(p0, ux, uy);
    } else {
        // Alignment 0, and whatever is neither 1 nor 2, keeps the base point as the start and
        // extends the box forward from it.
        p3 = p1;
        p2 = at(p1, width * dx, width * dy);
        p1 = at(p2, -ux, -uy);
    }
    points[4] = points[0];
}

CString CKdDim::FormatStyle(char kind) const
{
    DimStyleFields fields;
    fields.codes[0] = m_nPrecision;
    fields.codes[1] = m_nArrowType;
    fields.codes[2] = m_nFormat;
    if (kind == kDimLinearKind) {
        const int location = m_nTextLocation;
        const bool known = location >= 0 && location <= 8;
        // The nine locations are split into a row and a column, each from 1 to 3: location 5 gives
        // 5 / 3 + 1 = 2 and 5 % 3 + 1 = 3. A location out of range is written as 1 and 1.
        fields.codes[3] = known ? location / 3 + 1 : 1;
        fields.codes[4] = known ? location % 3 + 1 : 1;
        fields.codes[5] = m_nTextOrientation;
        fields.codes[6] = m_nLinePosition;
        fields.codes[7] = m_nReserved[0];
        fields.codes[8] = m_nReserved[1];
        fields.codes[9] = m_nReserved[2];
        fields.codes[10] = 0;
        fields.codes[11] = m_nExtraArrow;
    } else {
        const bool noLocation = kind == kDimCoordinateKind || kind == kDimRadiusProgressiveKind;
        fields.codes[3] = noLocation ? 0 : m_nTextLocation;
        // In a coordinate dimension this code records the leader's direction instead of a text
        // location: 1 along x, otherwise 0.
        if (kind == kDimCoordinateKind && m_bHorizontalLeader)
            fields.codes[3] = 1;
        fields.codes[4] = m_nTextOrientation;
    }
    fields.tolerSize = m_dTolerSize;
    const auto entry = [](const CString* list, int index) {
        // A missing list or an index outside 0 to 5 yields an empty text.
        return list && index >= 0 && index < 6 ? list[index] : CString();
    };
    // Index 0 normally means no prefix, but for radial dimensions entry 0 is written too. The
    // suffix of a chamfer is treated the same way below.
    if (m_nPrefix != 0 || kind == kDimRadialKind)
        fields.prefix = entry(m_pPrefixList, m_nPrefix);
    if (m_nSuffix != 0 || kind == kDimChamferKind)
        fields.suffix = entry(m_pSuffixList, m_nSuffix);
    fields.tolerType = m_nTolerType;
    fields.plusMinus = m_szPlusMinus;
    fields.toler1 = m_strToler1;
    fields.tolerUpper = m_strTolerUpper;
    fields.tolerLower = m_strTolerLower;
    fields.align = m_nTextAlign;
    fields.extType = m_nExtType;
    fields.extGap = m_dExtGap;
    return WriteDimStyle(kind, fields);
}

// Call this once per loaded text, after SetupFont has removed the tag. The last step replaces the
// style in m_szText with its prefix alone, so a second call would parse the prefix as if it were a
// style. The suffix, deviations and remaining codes are only in the returned value.
DimStyleRead CKdDim::ReadStyle(char kind)
{
    DimStyleRead read = ReadDimStyle(kind, m_szText);
    m_dTolerSize = read.tolerSize;
    m_nTextAlign = read.align;
    m_nPrecision = read.precision;
    m_nArrowType = read.arrowType;
    m_nFormat = read.format;
    CopyCut(m_szText, kDimTextBytes, read.prefix);
    return read;
}
