// Loading the settings store from its three layers and writing it back.
#include "app/krd_app.h"


#include "app/setting_text.h"
#include "clipart/clip_catalog.h"
#include "document/krd_doc.h"
#include "platform/cstring_qt.h"
#include "platform/profile.h"
#include "platform/resources.h"
#include "ui/dialogs/fill_effects_sheet.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// These section names are shared by the loading and the saving methods, so a key goes back to the
// section it was read from. Changing one of them here cuts the program off from values already
// stored under the old name.
constexpr const char* kDimension = "Dimension";
constexpr const char* kColorOptions = "Color Options";
constexpr const char* kFillModeInfo = "Fill Mode Info";
constexpr const char* kCursorOptions = "Cursor Options";
constexpr const char* kGeneralOptions = "General Options";
constexpr const char* kDrawingOptions = "Drawing Options";
constexpr const char* kGridOptions = "Grid Options";
constexpr const char* kPathOptions = "Path Options";
constexpr const char* kDefaultFont = "Default Font";
constexpr const char* kSmartMouseList = "Smartmouse List";
constexpr const char* kTextList = "Text List";
constexpr const char* kKeywordList = "Keyword List";

// Strings read from the profile hold at most 4,095 bytes, those from the
// defaults file 259.
constexpr int kProfileTextBytes = 4095;
constexpr int kDefaultsTextBytes = 259;

// Keys looked up in ZTDEF.INI first ("Z") and those read from the profile only.
enum Layers { kProfileOnly, kDefaultsFirst };

} // namespace

// The reads of one load: the defaults file for the keys that have it, then
// the profile, which wins.
class LayeredReader {
public:
    // Both files are attached once here, so one reader serves a whole load and is passed on to the
    // helper loaders.
    explicit LayeredReader(const CString& defaultsPath)
        : m_defaults(defaultsPath)
        , m_profile(GetProfilePath())
    {
    }

    // Each layer's result is the fallback of the next. With a built-in of 3, a defaults file that
    // says 2 and a profile without the key, the result is 2; a profile that says 5 gives 5.
    int Int(const char* section, const char* key, int builtIn, Layers layers) const
    {
        int value = builtIn;
        if (layers == kDefaultsFirst)
            value = DefaultsInt(section, key, value);
        return ProfileInt(section, key, value);
    }
    int DefaultsInt(const char* section, const char* key, int def) const
    {
        return int(m_defaults.GetInt(section, key, def));
    }
    int ProfileInt(const char* section, const char* key, int def) const
    {
        return int(m_profile.GetInt(section, key, def));
    }

    // An empty text keeps the value; any other is read as a number.
    void PlainReal(const char* section, const char* key, double& value, Layers layers) const
    {
        // The defaults text is applied before the profile text, so the profile has the last word.
        // The caller must put the built-in number into value beforehand, because two empty texts
        // leave it as it was.
        if (layers == kDefaultsFirst)
            ReadPlainReal(DefaultsText(section, key, ""), value);
        ReadPlainReal(ProfileText(section, key, ""), value);
    }

    // Taken only when the text scans as a number inside the range.
    void RangedReal(const char* section, const char* key, double& value, const RealRange& range,
        Layers layers) const
    {
        // A profile text that is refused leaves the number from the defaults file standing, or the
        // caller's own number if that was refused too.
        if (layers == kDefaultsFirst)
            ReadRangedReal(DefaultsText(section, key, ""), range, value);
        ReadRangedReal(ProfileText(section, key, ""), range, value);
    }

    // The color is both input and output: what the caller holds on entry is the fallback when
    // neither layer supplies a color.
    void Color(const char* section, const char* key, COLORREF& color, Layers layers) const
    {
        if (layers == kDefaultsFirst)
            ReadColorText(DefaultsText(section, key, ""), color);
        ReadColorText(ProfileText(section, key, ""), color);
    }

    // The defaults file's text (or the value) becomes the profile's default.
    CString String(const char* section, const char* key, const CString& value, Layers layers) const
    {
        // The two layers have different length limits: a text from the defaults file is cut to 259
        // bytes before it becomes the fallback for the profile read, which allows 4,095.
        CString text = value;
        if (layers == kDefaultsFirst)
            text = DefaultsText(section, key, text);
        return ProfileText(section, key, text);
    }

    CString DefaultsText(const char* section, const char* key, const CString& def) const
    {
        return CutUtf8(m_defaults.GetString(section, key, def), kDefaultsTextBytes);
    }
    CString ProfileText(const char* section, const char* key, const CString& def) const
    {
        return CutUtf8(m_profile.GetString(section, key, def), kProfileTextBytes);
    }
    // The names of the section's keys, each ended by a NUL.
    CString ProfileKeyNames(const char* section) const
    {
        return m_profile.GetString(section, nullptr, "");
    }

private:
    ProfileSnapshot m_defaults;
    ProfileSnapshot m_profile;
};

namespace {

void WriteInt(const char* section, const char* key, int value)
{
    WriteProfileInt(section, key, value);
}

// Colors written here are stored as text, the form LayeredReader::Color reads. The two gradient
// colors do not come this way; they are stored as plain integers.
void WriteColor(const char* section, const char* key, COLORREF color)
{
    WriteProfileString(section, key, FormatColorText(color));
}

// The dimension kinds' infixes: of the text keys, and of the prefix, suffix
// and tolerance keys (none for the pull-out kind).
constexpr const char* kTextInfix[kDimKindCount]
    = { "", "A", "Ar", "Ch", "Co", "Rp", "Pr", "Pu", "Di", "Ra" };
// Both tables are indexed by dimension kind and must stay in the same order. Their spellings
// differ for the same kind, such as "Ar" against "AR" and "Di" against "D", so one cannot stand in
// for the other. An empty infix is a kind whose keys have none, while a null one means the kind
// has no such keys at all.
constexpr const char* kAffixInfix[kDimKindCount]
    = { "", "A", "AR", "CH", "CO", "RP", "PR", nullptr, "D", "R" };

// Builds a profile key from three parts: "Dim", "Ar" and "TextFormat" give "DimArTextFormat". The
// infix must not be null, so callers skip the null entry of kAffixInfix before they come here.
CString Key(const char* first, const char* infix, const char* last)
{
    CString key;
    key.Format("%s%s%s", first, infix, last);
    return key;
}

// The "Path Options" keys in PathKey order.
constexpr const char* kPathKeys[kPathKeyCount]
    = { "DrawingDir", "SymbolDir", "ClipArtDir", "BmpDir", "2DPicFillDir", "3DTextureDir",
          "HTMLDir", "WMFDir", "ViewDir", "MacroDir", "PlexscriptDir", "ExecutableDir",
          "MatListDir", "DXFDir", "WPGDir", "HPGLDir", "TextDir", "IGESDir", "DWGDir" };

// One slash is always put between the parts, so the folder should come without a trailing one. A
// slash at the end of name is kept, which is how the texture folders get theirs.
CString Joined(const CString& folder, const char* name)
{
    return folder + "/" + name;
}

} // namespace

// Most members serve as their own built-in value: the current content is passed as the fallback
// and then overwritten. They must therefore hold sensible values before the call, and
// defaultsPath, programDirectory, charsetMode and m_screen must be set as well, since the defaults
// worked out here depend on them.
void CKrdApp::LoadSettings()
{
    const LayeredReader read(defaultsPath);

    pointSelect = read.Int("Select Mode", "PointSelect", pointSelect, kProfileOnly);
    LoadTextList(read, kTextList, "TextList%02d", textList);

    // The reset comes before the font keys are read, so a missing key falls back to the font for
    // the current charsetMode and not to what an earlier load left behind.
    ResetDefaultFont();
    const CString face = read.ProfileText(kDefaultFont, "FaceName", "");
    if (!face.IsEmpty()) {
        // One byte of the face name field is kept for the closing NUL, and the cut does not split
        // a UTF-8 character.
        const CString cut = CutUtf8(face, LF_FACESIZE - 1);
        // The whole field is cleared first; otherwise a short name copied over a longer one would
        // keep the tail of the old name.
        std::memset(defaultFont.lfFaceName, 0, sizeof defaultFont.lfFaceName);
        std::memcpy(defaultFont.lfFaceName, cut.GetString(), size_t(cut.GetLength()));
    }
    // The stored integer is narrowed to a byte, so only its low eight bits count.
    defaultFont.lfCharSet
        = BYTE(read.Int(kDefaultFont, "CharSet", defaultFont.lfCharSet, kProfileOnly));
    defaultFont.lfPitchAndFamily = BYTE(
        read.Int(kDefaultFont, "PitchAndFamily", defaultFont.lfPitchAndFamily, kProfileOnly));

    const char* unit = "Unit of Measurement";
    // The unit passes through SetUnitCode once per layer. The second call takes GetUnitCode as its
    // fallback, so without a profile key the unit set from the defaults file, or 0, stays in
    // force.
    SetUnitCode(read.DefaultsInt(unit, "Unit", 0));
    SetUnitCode(read.ProfileInt(unit, "Unit", GetUnitCode()));

    defaultTile = read.Int("Default Tile", "Tile", defaultTile, kProfileOnly);
    saveParam = read.Int(kGeneralOptions, "SaveParam", saveParam, kProfileOnly);
    selectAsCreated = read.Int(kGeneralOptions, "SelectAsCreated", selectAsCreated, kProfileOnly);
    geographicAngle = read.Int(kGeneralOptions, "GeographicAngle", geographicAngle, kDefaultsFirst);
    coordPrec = read.Int(kGeneralOptions, "CoordPrec", coordPrec, kDefaultsFirst);
    anglePrec = read.Int(kGeneralOptions, "AnglePrec", anglePrec, kDefaultsFirst);
    coordFormat = read.Int(kGeneralOptions, "CoordFormat", coordFormat, kDefaultsFirst);
    angleFormat = read.Int(kGeneralOptions, "AngleFormat", angleFormat, kDefaultsFirst);

    // These modes are kept as short, so the integer read from the store is narrowed to 16 bits.
    dimBaseType = short(read.Int(kDimension, "DimBaseType", dimBaseType, kDefaultsFirst));
    dimExtendType = short(read.Int(kDimension, "DimExtendType", dimExtendType, kDefaultsFirst));
    dimProgressType
        = short(read.Int(kDimension, "DimProgressType", dimProgressType, kDefaultsFirst));
    dimDiameterType
        = short(read.Int(kDimension, "DimDiameterType", dimDiameterType, kDefaultsFirst));
    dimRadiusType = short(read.Int(kDimension, "DimRadiusType", dimRadiusType, kDefaultsFirst));
    dimLineType = short(read.Int(kDimension, "DimLineType", dimLineType, kDefaultsFirst));
    dashBeforeFraction
        = read.Int(kDrawingOptions, "DashBeforeFraction", dashBeforeFraction, kDefaultsFirst);
    dashAfterFeet = read.Int(kDrawingOptions, "DashAfterFeet", dashAfterFeet, kDefaultsFirst);

    LoadTextList(read, kKeywordList, "KeywordList%02d", keywordList);

    read.Color(kFillModeInfo, "Current Fill Color", currentFillColor, kProfileOnly);
    read.Color(kFillModeInfo, "Current Color", currentColor, kProfileOnly);
    currentFillMode = read.Int(kFillModeInfo, "Fill Mode", currentFillMode, kProfileOnly);
    fillPictureName = read.ProfileText(kFillModeInfo, "Picture Name", "");
    // The fill settings have no entry in the defaults file's layer; each falls back to the value
    // the member holds now.
    const auto fillInt = [&](const char* key, int value) {
        return read.Int(kFillModeInfo, key, value, kProfileOnly);
    };
    gradient.shadingStyle = fillInt("ShadingStyle", gradient.shadingStyle);
    gradient.colorType = fillInt("ColorType", gradient.colorType);
    // The gradient colors travel as integers in both directions, with a cast on each side, to
    // match the way SaveColors writes them.
    gradient.color1 = COLORREF(fillInt("Color1", int(gradient.color1)));
    gradient.color2 = COLORREF(fillInt("Color2", int(gradient.color2)));
    gradient.colorPreset = fillInt("ColorPreset", gradient.colorPreset);
    gradient.variantType = fillInt("VariantType", gradient.variantType);
    gradient.darkness = fillInt("Darkness", gradient.darkness);

    LoadDimensionSettings(read);

    dragBitmap = read.Int(kGeneralOptions, "DragBitmap", dragBitmap, kDefaultsFirst);
    // The same limits guard the fixed cursor size and both cursor steps.
    const RealRange cursorRange { 1e-5, 1e10, true, true };
    read.RangedReal(
        kCursorOptions, "FixedCursorSize", fixedCursorSize, cursorRange, kDefaultsFirst);
    fixedCursor = read.Int(kCursorOptions, "FixedCursor", fixedCursor, kDefaultsFirst);
    crosshair = read.Int(kCursorOptions, "Crosshair", crosshair, kDefaultsFirst);
    cursorStepMode = read.Int(kCursorOptions, "CursorStepMode", cursorStepMode, kDefaultsFirst);
    // Each step is taken by itself when both numbers scan.
    for (const CString& text : { read.DefaultsText(kCursorOptions, "CursorSteps", ""),
             read.ProfileText(kCursorOptions, "CursorSteps", "") }) {
        // The defaults text is handled first and the profile text second, so a valid profile step
        // replaces the earlier one. With "10 0" the large step becomes 10, while the small one
        // keeps its value because 0 lies outside the range. A text with fewer than two numbers
        // changes neither.
        double steps[2] = {};
        if (ScanReals(text, steps, 2) != 2)
            continue;
        if (cursorRange.Contains(steps[0]))
            largeCursorStep = steps[0];
        if (cursorRange.Contains(steps[1]))
            smallCursorStep = steps[1];
    }
    read.Color(kColorOptions, "PaperColor", paperColor, kDefaultsFirst);
    read.Color(kColorOptions, "PointColor", pointColor, kDefaultsFirst);
    read.Color(kColorOptions, "RubberColor", rubberColor, kDefaultsFirst);
    read.Color(kColorOptions, "2dCursorColor", cursorColor, kDefaultsFirst);
    read.Color(kColorOptions, "SelectionColor", selectionColor, kDefaultsFirst);
    read.Color(kColorOptions, "SelectPointColor", selectPointColor, kDefaultsFirst);
    read.Color(kColorOptions, "GridColor", gridColor, kDefaultsFirst);
    read.Color(kColorOptions, "InlineColor", inlineColor, kDefaultsFirst);
    read.Color(kColorOptions, "OutlineColor", outlineColor, kDefaultsFirst);

    // The paths are profile-only, and their defaults are worked out from the program and documents
    // folders.
    LoadPaths(read);

    read.RangedReal(
        "Zoom Setting", "InOut", zoomInOut, { 1e-5, 1.0, false, false }, kDefaultsFirst);
    read.RangedReal("Parallel Lines", "Distance", parallelDistance, { 1e-10, 1e10, false, false },
        kDefaultsFirst);

    // The screen decides only when the profile has no key: a width of 1024 gives large buttons,
    // 640 gives small ones.
    largeButtons = read.Int("Toolbar Button", "Size", m_screen.width >= 800 ? 1 : 0, kProfileOnly);
    // Without a stored choice, a color count of 0 to 2 selects the plain buttons. A negative count
    // is not treated as few colors and gives color buttons.
    colorButtons = read.Int("Toolbar Button", "Color",
        m_screen.colors >= 0 && m_screen.colors <= 2 ? 0 : 1, kProfileOnly);
    // This has to follow the reading of largeButtons, from which all the button sizes are derived.
    SetButtonMetrics();

    // The option records are not read from the store. Every load puts them back to the start
    // state, in which the first record has 1 as its first value and the others have 0.
    optionRecords = {};
    for (size_t i = 0; i < optionRecords.size(); ++i)
        optionRecords[i].values[0] = i == 0 ? 1 : 0;
}

// Builds the font that applies when the profile names none. The structure is cleared first, which
// also supplies the NUL after the copied face name.
void CKrdApp::ResetDefaultFont()
{
    defaultFont = {};
    defaultFont.lfWeight = 400;
    defaultFont.lfClipPrecision = 16;
    defaultFont.lfQuality = 1;
    const CString face = CutUtf8(LoadStringOr(102, "Arial"), LF_FACESIZE - 1);
    std::memcpy(defaultFont.lfFaceName, face.GetString(), size_t(face.GetLength()));
    // The mode picks character set and pitch together. Modes 1 and 2 differ in the character set
    // alone, and any other value takes the default branch.
    switch (charsetMode) {
    case 1:
        defaultFont.lfCharSet = 136;
        defaultFont.lfPitchAndFamily = 17;
        break;
    case 2:
        defaultFont.lfCharSet = 128;
        defaultFont.lfPitchAndFamily = 17;
        break;
    default:
        defaultFont.lfCharSet = 0;
        defaultFont.lfPitchAndFamily = 34;
        break;
    }
}

// Derives the toolbar sizes from largeButtons and must run again whenever that flag changes. In
// both sizes the image is 7 units smaller than its button each way, as in 31 by 30 against 24 by
// 23, so the two pairs should be changed together.
void CKrdApp::SetButtonMetrics()
{
    if (largeButtons) {
        buttonSize = CSize(31, 30);
        buttonImageSize = CSize(24, 23);
    } else {
        buttonSize = CSize(23, 22);
        buttonImageSize = CSize(16, 15);
    }
    // The factors are written as reals to avoid integer division: a button height of 30 gives 18
    // and one of 22 gives 13.2.
    ribbonHeight = buttonSize.cy * 3.0 / 5.0;
}

// Works in two stages: the prefix and suffix texts are first filled with built-in ones, then the
// stored keys are read with those texts as fallbacks. Unlike most of LoadSettings, the numbers
// here start from fixed built-ins, so a repeated load does not carry over earlier values.
void CKrdApp::LoadDimensionSettings(const LayeredReader& read)
{
    static const char* const kNames[]
        = { "None", "Custom1", "Custom2", "Custom3", "Custom4", "Custom5" };
    // Every kind gets the same six texts for prefix and suffix alike, taken from string resources
    // 120 to 125 or from the names above if a resource cannot be had.
    for (int n = 0; n < 6; ++n) {
        const CString text = LoadStringOr(UINT(120 + n), kNames[n]);
        for (DimAffixKeys& kind : dimAffix) {
            kind.prefix[size_t(n)] = text;
            kind.suffix[size_t(n)] = text;
        }
    }
    // The special texts for diameter, radius and chamfer replace entries 0 and 1 and must come
    // after the loop, which would otherwise overwrite them. The escaped bytes are UTF-8.
    dimAffix[kDimDiameter].prefix[0] = LoadStringOr(64233, "\xC3\x98");
    dimAffix[kDimDiameter].prefix[1] = LoadStringOr(64234, "S\xC3\x98");
    dimAffix[kDimRadius].prefix[0] = LoadStringOr(64235, "R");
    dimAffix[kDimRadius].prefix[1] = LoadStringOr(64236, "SR");
    dimAffix[kDimChamfer].suffix[0] = LoadStringOr(64231, "x45\xC2\xB0");
    dimAffix[kDimChamfer].suffix[1] = LoadStringOr(64232, "C");

    dimLinePosition = read.Int(kDimension, "DimLinePosition", 0, kDefaultsFirst);
    // The built-in is assigned before each real is read because PlainReal leaves its value alone
    // on an empty text. Dropping the assignment would let an earlier value show through.
    dimArrowSize = 1.0;
    read.PlainReal(kDimension, "DimArrowSize", dimArrowSize, kDefaultsFirst);
    dimArrowType = read.Int(kDimension, "DimArrowType", 4, kDefaultsFirst);
    dimLineOffset = 2.0;
    read.PlainReal(kDimension, "DimLineOffset", dimLineOffset, kDefaultsFirst);
    dimExtType = read.Int(kDimension, "DimExtType", 1, kDefaultsFirst);
    dimExtOverShoot = 0.5;
    read.PlainReal(kDimension, "DimExtOverShoot", dimExtOverShoot, kDefaultsFirst);
    dimExtGap = 1.0;
    read.PlainReal(kDimension, "DimExtGap", dimExtGap, kDefaultsFirst);
    dimExtLength = 2.0;
    read.PlainReal(kDimension, "DimExtLength", dimExtLength, kDefaultsFirst);

    for (int kind = 0; kind < kDimKindCount; ++kind) {
        DimTextKeys& keys = dimText[size_t(kind)];
        const char* infix = kTextInfix[kind];
        // Not every kind has every key. The pull-out kind has no format or precision, and the
        // coordinate and progressive radius kinds have no location; the fields left out are not
        // touched here.
        const bool hasFormatAndPrecision = kind != kDimPullOut;
        const bool hasLocation = kind != kDimCoordinate && kind != kDimRadiusProgressive;
        if (hasFormatAndPrecision)
            keys.format = read.Int(kDimension, Key("Dim", infix, "TextFormat"), 0, kDefaultsFirst);
        if (hasLocation)
            keys.location
                = read.Int(kDimension, Key("Dim", infix, "TextLocation"), 0, kDefaultsFirst);
        keys.orientation
            = read.Int(kDimension, Key("Dim", infix, "TextOrientation"), 0, kDefaultsFirst);
        // Angular dimensions start with a precision of 1, the other kinds with 3.
        if (hasFormatAndPrecision)
            keys.precision = read.Int(kDimension, Key("Dim", infix, "TextPrecision"),
                kind == kDimAngular ? 1 : 3, kDefaultsFirst);
    }
    dimTextSize = 0.0;
    read.PlainReal(kDimension, "DimTextSize", dimTextSize, kDefaultsFirst);

    for (int kind = 0; kind < kDimKindCount; ++kind) {
        const char* infix = kAffixInfix[kind];
        // The pull-out kind has no affix or tolerance keys, so it keeps the texts filled in at the
        // start of this method.
        if (!infix)
            continue;
        DimAffixKeys& keys = dimAffix[size_t(kind)];
        const CString prefix = Key("Dim", infix, "Prefix");
        const CString suffix = Key("Dim", infix, "Suffix");
        // The number is appended to the ready-made stem, so the angular kind reads DimAPrefix0 to
        // DimAPrefix5 and the matching suffix keys.
        for (int n = 0; n < 6; ++n) {
            CString key;
            key.Format("%s%d", prefix.GetString(), n);
            // The text already in the slot is the fallback, so the resource text survives when
            // neither layer has the key.
            keys.prefix[size_t(n)]
                = read.String(kDimension, key, keys.prefix[size_t(n)], kDefaultsFirst);
            key.Format("%s%d", suffix.GetString(), n);
            keys.suffix[size_t(n)]
                = read.String(kDimension, key, keys.suffix[size_t(n)], kDefaultsFirst);
        }
        keys.preIndex = read.Int(kDimension, Key("Dim", infix, "PreIndex"), 0, kDefaultsFirst);
        keys.sufIndex = read.Int(kDimension, Key("Dim", infix, "SufIndex"), 0, kDefaultsFirst);
        // Tolerances are kept as text and not as numbers, which preserves what was typed, such as
        // the leading plus sign of the upper one.
        keys.toler1 = read.String(kDimension, Key("Dim", infix, "Toler1"), "0.01", kDefaultsFirst);
        keys.toler2U
            = read.String(kDimension, Key("Dim", infix, "Toler2U"), "+0.01", kDefaultsFirst);
        keys.toler2D
            = read.String(kDimension, Key("Dim", infix, "Toler2D"), "-0.01", kDefaultsFirst);
        keys.tolerType = read.Int(kDimension, Key("Dim", infix, "TolerType"), 0, kDefaultsFirst);
    }
    dimTolerSize = 0.5;
    read.PlainReal(kDimension, "DimTolerSize", dimTolerSize, kDefaultsFirst);
}

// Fills the list without gaps: if keys 00 and 02 have text and 01 is empty, the texts land in
// slots 0 and 1 and count becomes 2. The format must take exactly one integer; "TextList%02d"
// gives TextList00 for the first key.
void CKrdApp::LoadTextList(
    const LayeredReader& read, const char* section, const char* format, TextListBlock& list) const
{
    // Only the slots below count are valid afterwards. Those above it are not cleared and may
    // still hold earlier text.
    list.count = 0;
    for (int i = 0; i < TextListBlock::kSlots; ++i) {
        CString key;
        key.Format(format, i);
        // A text longer than its slot is cut at a character boundary.
        const CString text
            = CutUtf8(read.ProfileText(section, key, ""), TextListBlock::kSlotSize - 1);
        if (text.IsEmpty())
            continue;
        char* slot = list.texts[list.count];
        // Clearing the slot supplies the closing NUL, since the text was cut to leave at least one
        // byte free.
        std::memset(slot, 0, TextListBlock::kSlotSize);
        std::memcpy(slot, text.GetString(), size_t(text.GetLength()));
        ++list.count;
    }
}

// Writes slot i under key number i, so a list that was loaded with gaps is stored closed up.
void CKrdApp::SaveTextList(const char* section, const char* format, const TextListBlock& list) const
{
    // The stored count is forced into the range of the slots before it is used as a loop limit and
    // an index.
    const int count = std::clamp(int(list.count), 0, TextListBlock::kSlots);
    for (int i = 0; i < count; ++i) {
        CString key;
        key.Format(format, i);
        const char* slot = list.texts[i];
        // The length is bounded by the slot size, so a slot filled to its last byte without a NUL
        // is not read past its end.
        const size_t length = strnlen(slot, TextListBlock::kSlotSize);
        WriteProfileString(section, key, CString(slot, int(length)));
    }
}

void CKrdApp::LoadPaths(const LayeredReader& read)
{
    const CString program = programDirectory;
    CString documents
        = FromQString(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    // If the system reports no documents folder, the home folder is used as the default for
    // drawings.
    if (documents.IsEmpty())
        documents = FromQString(QDir::homePath());
    for (int key = 0; key < kPathKeyCount; ++key) {
        // Every path starts from the program folder; drawings, symbols and clip art have defaults
        // of their own. These apply when the profile has no entry for the key.
        CString def = program;
        if (key == kDrawingDir)
            def = documents;
        else if (key == kSymbolDir)
            def = Joined(program, "Symbols");
        else if (key == kClipArtDir)
            def = Joined(program, "Clipart");
        paths[size_t(key)] = read.ProfileText(kPathOptions, kPathKeys[key], def);
    }
    // The texture folders are not stored but derived, so this must follow the loop that sets the
    // executable folder. If that is "/opt/app", the first becomes "/opt/app/TEXTURE/".
    textureFolder = Joined(paths[kExecutableDir], "TEXTURE/");
    texture3DFolder = Joined(paths[kExecutableDir], "TEXTURE3D/");
}

// Writes all the paths, including those that still hold a default. From then on the profile's
// entry is used, even if the program folder would give a different default.
void CKrdApp::SavePaths() const
{
    for (int key = 0; key < kPathKeyCount; ++key)
        WriteProfileString(kPathOptions, kPathKeys[key], paths[size_t(key)]);
}

void CKrdApp::LoadSmartMouseList()
{
    smartMousePriority.clear();
    const ProfileSnapshot profile(GetProfilePath());
    // The count is read as text and parsed because SaveSmartMouseList writes it padded, for
    // instance " 3". An empty text is meant to leave the list empty.
    const double wanted = ParseLeadingReal(profile.GetString(kSmartMouseList, "nCountList", ""));
    // A count beyond the section's keys cannot be met; reading stops there.
    const CString names = profile.GetString(kSmartMouseList, nullptr, "");
    // Each key name ends in a NUL, so counting NULs over the full length counts the keys.
    // nCountList is itself one of them, so this is an upper limit and not the exact number of
    // entries. The limit is applied before the conversion to int, so a huge count such as 1e300
    // cannot overflow it.
    const int keys
        = int(std::count(names.GetString(), names.GetString() + names.GetLength(), '\0'));
    // The count is the number's whole part: "2.5" names two entries.
    const int count = wanted >= 1.0 ? int(std::min(std::trunc(wanted), double(keys))) : 0;
    for (int n = 0; n < count; ++n) {
        CString key;
        // The number is padded with spaces to four places: entry 0 is "ID   0" and entry 12 is "ID
        // 12". The format must stay the same as in SaveSmartMouseList, or no entry will be found.
        key.Format("ID%4d", n);
        // A missing entry reads as -1 and is dropped, as is any id that is not positive, so the
        // list may end up shorter than the count.
        const int id = int(profile.GetInt(kSmartMouseList, key, -1));
        if (id > 0)
            smartMousePriority.push_back(id);
    }
}

void CKrdApp::SaveSmartMouseList() const
{
    // The batch object lives until the method returns, so the count and all the entries are
    // written within its lifetime.
    ProfileWriteBatch list;
    CString count;
    count.Format("%2d", int(smartMousePriority.size()));
    WriteProfileString(kSmartMouseList, "nCountList", count);
    for (size_t n = 0; n < smartMousePriority.size(); ++n) {
        CString key;
        key.Format("ID%4d", int(n));
        WriteInt(kSmartMouseList, key, smartMousePriority[n]);
    }
}

void CKrdApp::SaveDimensionModes() const
{
    WriteInt(kDimension, "DimBaseType", dimBaseType);
    WriteInt(kDimension, "DimExtendType", dimExtendType);
    WriteInt(kDimension, "DimProgressType", dimProgressType);
    WriteInt(kDimension, "DimDiameterType", dimDiameterType);
    WriteInt(kDimension, "DimRadiusType", dimRadiusType);
    WriteInt(kDimension, "DimLineType", dimLineType);
}

// The two cursor steps are written in either case; the size and the mode switches are added only
// when all is set.
void CKrdApp::SaveCursorOptions(bool all) const
{
    if (all) {
        WriteProfileString(kCursorOptions, "FixedCursorSize", FormatExponent(fixedCursorSize));
        WriteInt(kCursorOptions, "FixedCursor", fixedCursor);
        WriteInt(kCursorOptions, "Crosshair", crosshair);
        WriteInt(kCursorOptions, "CursorStepMode", cursorStepMode);
    }
    // Both steps share one key, the large one first, separated by a space. LoadSettings scans them
    // back in that order and needs both numbers.
    WriteProfileString(kCursorOptions, "CursorSteps",
        FormatExponent(largeCursorStep) + " " + FormatExponent(smallCursorStep));
}

void CKrdApp::SaveGridOptions() const
{
    // The grid settings belong to the active document. Without one nothing is written, and the
    // stored values stay as they are.
    const CKrdDoc* doc = GetActiveDocument();
    if (!doc)
        return;
    WriteInt(kGridOptions, "DisplayGrid", doc->GetShowGrid());
    WriteInt(kGridOptions, "DisplayGridType", doc->GetGridType());
    WriteInt(kGridOptions, "DisplayGridFixed", doc->GetGridFixed());
    WriteInt(kGridOptions, "SnapGridPixel", doc->GetSnapGridPixels());
    WriteInt(kGridOptions, "GridSpaceType", doc->GetGridSpaceType());
}

void CKrdApp::SaveDrawingOptions() const
{
    const CKrdDoc* doc = GetActiveDocument();
    if (doc) {
        WriteColor(kDrawingOptions, "DimColor", doc->GetDimensionColor());
        WriteInt(kDrawingOptions, "DimColorCurrent", doc->GetDimColorCurrent());
        WriteInt(kDrawingOptions, "DimLayer", doc->GetDimensionLayer());
        WriteInt(kDrawingOptions, "DimLayerCurrent", doc->GetDimLayerCurrent());
    }
    // The two dash settings belong to the application and are written even without a document,
    // which is why the document's values are handled in two separate blocks around them.
    WriteInt(kDrawingOptions, "DashBeforeFraction", dashBeforeFraction);
    WriteInt(kDrawingOptions, "DashAfterFeet", dashAfterFeet);
    if (!doc)
        return;
    WriteColor(kDrawingOptions, "TextColor", doc->GetTextColor());
    WriteInt(kDrawingOptions, "TextColorCurrent", doc->GetTextColorCurrent());
    WriteInt(kDrawingOptions, "TextLayer", doc->GetTextLayer());
    WriteInt(kDrawingOptions, "TextLayerCurrent", doc->GetTextLayerCurrent());
    WriteColor(kDrawingOptions, "AttrColor", doc->GetAttrColor());
    WriteInt(kDrawingOptions, "AttrColorCurrent", doc->GetAttrColorCurrent());
    WriteInt(kDrawingOptions, "AttrLayer", doc->GetAttrLayer());
    WriteInt(kDrawingOptions, "AttrLayerCurrent", doc->GetAttrLayerCurrent());
    WriteInt(kDrawingOptions, "ShowAttribute", doc->GetShowAttribute());
}

void CKrdApp::SaveColors() const
{
    WriteColor(kColorOptions, "PaperColor", paperColor);
    WriteColor(kColorOptions, "PointColor", pointColor);
    WriteColor(kColorOptions, "RubberColor", rubberColor);
    WriteColor(kColorOptions, "2dCursorColor", cursorColor);
    WriteColor(kColorOptions, "SelectionColor", selectionColor);
    WriteColor(kColorOptions, "SelectPointColor", selectPointColor);
    WriteColor(kColorOptions, "GridColor", gridColor);
    WriteColor(kColorOptions, "InlineColor", inlineColor);
    WriteColor(kColorOptions, "OutlineColor", outlineColor);
    WriteColor(kFillModeInfo, "Current Fill Color", currentFillColor);
    WriteColor(kFillModeInfo, "Current Color", currentColor);
    WriteInt(kFillModeInfo, "Fill Mode", currentFillMode);
    WriteProfileString(kFillModeInfo, "Picture Name", fillPictureName);
    WriteInt(kFillModeInfo, "ShadingStyle", gradient.shadingStyle);
    WriteInt(kFillModeInfo, "ColorType", gradient.colorType);
    // Written as integers and not as color text, because LoadSettings reads these two keys as
    // integers.
    WriteInt(kFillModeInfo, "Color1", int(gradient.color1));
    WriteInt(kFillModeInfo, "Color2", int(gradient.color2));
    WriteInt(kFillModeInfo, "ColorPreset", gradient.colorPreset);
    WriteInt(kFillModeInfo, "VariantType", gradient.variantType);
    WriteInt(kFillModeInfo, "Darkness", gradient.darkness);
}

void CKrdApp::RemoveLastClipArtFind() const
{
    // The file has to go first, since rmdir removes only an empty folder. If other files remain
    // the folder stays, and a failure of either step is ignored.
    QFile::remove(ToQString(GetSearchTablePath()));
    QDir().rmdir(ToQString(GetClipArtCatalogFolder() + kSearchCategory));
}

// Each bit selects one group of settings, and bits can be combined; 0x4 and 0x80 select nothing
// here. A group whose bit is missing keeps what the profile already holds.
void CKrdApp::SaveSettings(int flags)
{
    ProfileWriteBatch settings;
    if (flags & 0x100)
        SaveDimensionModes();
    if (flags & 0x1)
        SaveCursorOptions(false);
    if (flags & 0x2)
        SaveGridOptions();
    // This bit covers everything 0x1 does and adds the other cursor settings. With both set, the
    // steps are written twice with the same values.
    if (flags & 0x8)
        SaveCursorOptions(true);
    if (flags & 0x10)
        WriteInt("Select Mode", "PointSelect", pointSelect);
    if (flags & 0x200)
        SaveDrawingOptions();
    if (flags & 0x20)
        SaveColors();
    if (flags & 0x40)
        SavePaths();
    if (flags & 0x400)
        SaveTextList(kTextList, "TextList%02d", textList);
    // Besides the keyword list, this bit also deletes the result of the last clip art search, so
    // it does more than write settings.
    if (flags & 0x800) {
        SaveTextList(kKeywordList, "KeywordList%02d", keywordList);
        RemoveLastClipArtFind();
    }
}

void CKrdApp::SaveExitSettings()
{
    ProfileWriteBatch settings;
    // 0xD70 is 0x800 + 0x400 + 0x100 + 0x40 + 0x20 + 0x10: keywords with the clip art clean-up,
    // texts, dimension modes, paths, colors and point selection. The cursor, grid and drawing
    // options are not part of it.
    SaveSettings(0xD70);
    WriteProfileString("Zoom Setting", "InOut", FormatFixed(zoomInOut, 6));
    WriteInt("Toolbar Button", "Size", largeButtons);
    WriteInt("Toolbar Button", "Color", colorButtons);
    WriteProfileString(kDefaultFont, "FaceName", defaultFont.lfFaceName);
    WriteInt(kDefaultFont, "CharSet", defaultFont.lfCharSet);
    WriteInt(kDefaultFont, "PitchAndFamily", defaultFont.lfPitchAndFamily);
    WriteInt("Unit of Measurement", "Unit", GetUnitCode());
    WriteInt("What New Dlg", "IsCheck", whatNewCheck);
    SaveSmartLineStyles();
    SaveSmartMouseList();
    // The spacings are raised to at least 0.5 in the members themselves, so 0.25 becomes 0.5 in
    // memory as well as in the profile. This is why the method is not const.
    xGridSpaceFixed = std::max(xGridSpaceFixed, 0.5);
    yGridSpaceFixed = std::max(yGridSpaceFixed, 0.5);
    WriteProfileString(kGridOptions, "XGridSpaceFixed", FormatFixed(xGridSpaceFixed, 2));
    WriteProfileString(kGridOptions, "YGridSpaceFixed", FormatFixed(yGridSpaceFixed, 2));
}

// These values come from the profile alone, without the defaults file, and have their built-ins
// here: 1 for the check, .5 for both grid spacings and 8 for the ruler.
void CKrdApp::LoadLateSettings()
{
    whatNewCheck = int(GetProfileInt("What New Dlg", "IsCheck", 1));
    xGridSpaceFixed = ParseLeadingReal(GetProfileString(kGridOptions, "XGridSpaceFixed", ".5"));
    yGridSpaceFixed = ParseLeadingReal(GetProfileString(kGridOptions, "YGridSpaceFixed", ".5"));
    rulerDivision = int(GetProfileInt("Ruler", "Division", 8));
}

WindowPlacement CKrdApp::ReadWindowPlacement(const std::vector<CRect>& screens) const
{
    const char* section = "Window Size";
    // With no list of screens, the size in m_screen stands in as a single screen at the origin.
    const CRect first = screens.empty() ? CRect(0, 0, m_screen.width, m_screen.height) : screens[0];
    WindowPlacement placement;
    // Missing keys give a rectangle at 0, 0 with the first screen's size, so a 1920 by 1080 screen
    // yields 0, 0, 1920, 1080.
    const CRect stored(int(GetProfileInt(section, "Left", 0)),
        int(GetProfileInt(section, "Top", 0)), int(GetProfileInt(section, "Right", first.Width())),
        int(GetProfileInt(section, "Bottom", first.Height())));
    // The stored rectangle may come from a different arrangement of screens, so it is fitted to
    // the present ones before use.
    placement.normal
        = ClampToScreens(stored, screens.empty() ? std::vector<CRect> { first } : screens);
    // Any nonzero number counts as set. Without stored keys the window starts maximized and not
    // minimized.
    placement.minimized = GetProfileInt(section, "Icon", 0) != 0;
    placement.maximized = GetProfileInt(section, "Max", 1) != 0;
    return placement;
}

FillEffectDefaults CKrdApp::GetFillEffectDefaults() const
{
    // The values come from the static members of the gradient page and not from the gradient
    // member that LoadSettings fills. They are passed by position, so their order must match
    // FillEffectDefaults.
    return { CGradientPage::s_nShadingStyle, CGradientPage::s_nColorType, CGradientPage::s_crColor1,
        CGradientPage::s_crColor2, CGradientPage::s_nColorPreset };
}
