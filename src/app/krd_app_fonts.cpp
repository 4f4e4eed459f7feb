// Choosing the current font by its face name, the font tag of text strings
// and taking a picked dimension's style over as the current dimension
// settings.
#include "app/krd_app.h"

#include "dimension/dim_style.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "platform/cstring_qt.h"
#include "platform/gdi_objects.h"

#include <QFontDatabase>

#include <cctype>
#include <cmath>
#include <cstring>

namespace {

constexpr char kFontTagMark = 20;
constexpr int kFontTagDigits = 10; // weight 3, italic 1, charset 3, pitch 3
constexpr int kMaxTaggedText = 254;

// The number the `count` digits at `at` spell, or -1 when one is no digit.
int Digits(const CString& text, int at, int count)
{
    int value = 0;
    for (int i = at; i < at + count; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!std::isdigit(c))
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Code n of a dimension style string: its character minus 40.
int Code(const CString& style, int n)
{
    return static_cast<unsigned char>(style[n]) - 40;
}

double Distance(const CPoint3D& a, const CPoint3D& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Ends the text at the first `mark`, when there is one.
void CutAt(CString& text, char mark)
{
    const int at = text.Find(mark);
    if (at >= 0)
        text = text.Left(at);
}

// Puts the name into the font's face name field, cut to what the field
// holds (whole characters) and the rest of the field cleared.
void SetFaceName(LOGFONT& font, const CString& name)
{
    const CString face = CutUtf8(name, LF_FACESIZE - 1);
    std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
    std::memcpy(font.lfFaceName, face.GetString(), size_t(face.GetLength()));
}

// A font family the font list offers.
struct FontFamily {
    CString faceName;
    bool outline = false; // drawn from outlines, as TrueType faces are
    BYTE charSet = ANSI_CHARSET;
    BYTE pitchAndFamily = VARIABLE_PITCH;
};

// Answers whether the enumeration goes on: a family of the face name that
// is an outline font becomes the current font's, and the walk stops there.
bool FontFaceEnumProc(const FontFamily& family, const CString& name, LOGFONT& current, bool& found)
{
    if (!family.outline || family.faceName != name)
        return true;
    current.lfCharSet = family.charSet;
    current.lfPitchAndFamily = family.pitchAndFamily;
    SetFaceName(current, family.faceName);
    found = true;
    return false;
}

FontFamily DescribeFamily(const QString& name)
{
    FontFamily family;
    family.faceName = FromQString(name);
    family.outline = QFontDatabase::isSmoothlyScalable(name);
    const QList<QFontDatabase::WritingSystem> systems = QFontDatabase::writingSystems(name);
    if (!systems.contains(QFontDatabase::Latin))
        family.charSet = systems.contains(QFontDatabase::Symbol) ? SYMBOL_CHARSET : DEFAULT_CHARSET;
    family.pitchAndFamily
        = QFontDatabase::isFixedPitch(name) ? BYTE(FIXED_PITCH | FF_MODERN) : VARIABLE_PITCH;
    return family;
}

} // namespace

void CKrdApp::SetCurrentFontFace(const CString& name)
{
    // The families are those of the drawing's window; without one there is
    // nothing to choose from.
    CKrdDoc* document = GetCurrentDocument();
    if (!document || !document->GetActiveView())
        return;
    LOGFONT font = defaultFont;
    bool found = false;
    for (const QString& family : QFontDatabase::families()) {
        if (!FontFaceEnumProc(DescribeFamily(family), name, font, found))
            break;
    }
    if (found)
        SetDefaultFont(font);
}

void CKrdApp::AppendFontTag(CString& text) const
{
    if (text.Find(kFontTagMark) >= 0)
        return;
    CString tag;
    tag.Format("%c%03d%d%03d%03d%s", kFontTagMark, int(defaultFont.lfWeight) % 1000,
        defaultFont.lfItalic ? 1 : 0, int(defaultFont.lfCharSet), int(defaultFont.lfPitchAndFamily),
        defaultFont.lfFaceName);
    if (text.GetLength() + tag.GetLength() > kMaxTaggedText)
        text = CutUtf8(text, kMaxTaggedText - tag.GetLength());
    text += tag;
}

void CKrdApp::ApplyFontTag(const CString& text)
{
    const int at = text.Find(kFontTagMark);
    // A tag too short to hold its digits is not read.
    if (at < 0 || text.GetLength() - at - 1 < kFontTagDigits)
        return;
    const int weight = Digits(text, at + 1, 3);
    const int italic = Digits(text, at + 4, 1);
    const int charset = Digits(text, at + 5, 3);
    if (weight < 0 || italic < 0 || charset < 0)
        return;
    SetDefaultFontStyle((italic ? 2 : 0) + (weight > 400 ? 1 : 0));
    defaultFont.lfCharSet = BYTE(charset);
    SetFaceName(defaultFont, text.Mid(at + 1 + kFontTagDigits));
}

void CKrdApp::TakeDimArrowStyle(const CEntity& dimension, const CString& style)
{
    const bool linear = dimension.GetTypeCode() == 'K';
    if (style.GetLength() < (linear ? 7 : 2))
        return;
    dimArrowType = Code(style, 1);
    dimArrowSize = dimension.GetLineScale();
    if (linear)
        dimLinePosition = Code(style, 6);
}

void CKrdApp::TakeDimExtensionStyle(
    const CEntity& dimension, const CString& style, const CPoint3D* points)
{
    dimExtType = style.Find('\x06') >= 0 ? 2 : 1;
    // Point indexes: the reference distance, the gap, the overshoot (-1 none)
    // and the extension length.
    struct Rule {
        int d0, d1, g0, g1, o0, o1, l0, l1;
    };
    Rule rule {};
    switch (dimension.GetTypeCode()) {
    case 'K':
        rule = { 10, 11, 0, 2, 3, 7, 2, 3 };
        break;
    case 'J':
        rule = { 7, 8, 0, 3, 1, 4, 3, 4 };
        break;
    case 'M':
        rule = { 9, 10, 7, 3, 1, 4, 3, 4 };
        break;
    case 'Q':
        rule = { 4, 5, 1, 2, -1, -1, 2, 3 };
        break;
    default:
        return;
    }
    const int needed
        = std::max({ rule.d0, rule.d1, rule.g0, rule.g1, rule.o0, rule.o1, rule.l0, rule.l1 }) + 1;
    if (!points || dimension.GetPointCount() < needed)
        return;
    const double reference = Distance(points[rule.d0], points[rule.d1]);
    // A dimension whose reference points coincide gives no ratio.
    if (reference == 0.0)
        return;
    if (dimExtType == 1) {
        dimExtGap = Distance(points[rule.g0], points[rule.g1]) / reference;
        if (rule.o0 >= 0)
            dimExtOverShoot = Distance(points[rule.o0], points[rule.o1]) / reference;
    } else {
        dimExtLength = Distance(points[rule.l0], points[rule.l1]) / reference;
    }
}

void CKrdApp::TakeDimTextStyle(
    const CEntity& dimension, const CString& style, const CPoint3D* points)
{
    const int type = dimension.GetTypeCode();
    const int count = dimension.GetPointCount();
    if (style.GetLength() < 6 || !points)
        return;
    int h0 = 0, h1 = 0;
    DimKind kind = kDimLinear;
    switch (type) {
    case 'K':
        kind = kDimLinear;
        h0 = 10, h1 = 11;
        break;
    case 'J':
        kind = kDimAngular;
        h0 = 7, h1 = 8;
        break;
    case 'M':
        kind = kDimArcLength;
        h0 = 9, h1 = 10;
        break;
    case 'Q':
        kind = kDimCoordinate;
        h0 = 4, h1 = 5;
        break;
    case 'O':
        kind = kDimProgressive;
        h0 = 7, h1 = 8;
        break;
    case 'N':
        kind = kDimRadiusProgressive;
        h0 = 5, h1 = 6;
        break;
    case 'P':
    case 'L':
        kind = kDimChamfer;
        h0 = count - 2, h1 = count - 1;
        break;
    default:
        return;
    }
    if (h0 < 0 || count <= std::max(h0, h1))
        return;
    DimTextKeys& keys = dimText[kind];
    keys.precision = Code(style, 0);
    keys.format = Code(style, 2);
    if (kind == kDimLinear) {
        keys.location = 3 * Code(style, 3) + Code(style, 4) - 4;
        keys.orientation = Code(style, 5);
    } else if (kind == kDimRadiusProgressive) {
        keys.orientation = Code(style, 3);
    } else {
        if (kind != kDimCoordinate)
            keys.location = Code(style, 3);
        keys.orientation = Code(style, 4);
    }
    const double height = Distance(points[h0], points[h1]);
    dimTextSize = height == textSize ? 0.0 : height;
}

void CKrdApp::TakeDimTolerance(const CEntity& dimension, CString& style)
{
    DimAffixKeys& keys = dimAffix[kDimLinear];
    keys.tolerType = 0;
    // The size digits sit where the dimension's kind puts them; a string
    // too short to hold them leaves the size.
    const DimStyleRead read = ReadDimStyle(char(dimension.GetTypeCode()), style);
    if (read.hasTolerSize)
        dimTolerSize = read.tolerSize;
    for (const char mark : { '\x14', '\x07', '\x06', '\x05' })
        CutAt(style, mark);
    const int four = style.Find('\x04');
    if (four >= 0) {
        if (read.tolerance.Left(2) == "\xC2\xB1") {
            keys.tolerType = 1;
            keys.toler1 = read.tolerance;
        } else {
            keys.tolerType = 2;
            keys.toler2D = read.tolerance;
        }
        style = style.Left(four);
    }
    if (read.found & (1 << 3))
        keys.toler2U = read.upper;
}

void CKrdApp::TakeDimAffixes(const CEntity&, CString& style)
{
    DimAffixKeys& keys = dimAffix[kDimLinear];
    keys.preIndex = 0;
    keys.sufIndex = 0;
    for (const char mark : { '\x14', '\x07', '\x06', '\x05', '\x04', '\x03' })
        CutAt(style, mark);
    const auto indexOf = [](const std::array<CString, 6>& list, const CString& text) {
        for (int n = 1; n < 6; ++n) {
            if (list[size_t(n)] == text)
                return n;
        }
        return 0;
    };
    const int two = style.Find('\x02');
    if (two >= 0) {
        keys.sufIndex = indexOf(keys.suffix, style.Mid(two + 1));
        style = style.Left(two);
    }
    const int one = style.Find('\x01');
    if (one >= 0)
        keys.preIndex = indexOf(keys.prefix, style.Mid(one + 1));
}
