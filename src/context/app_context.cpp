// The settings' built-in values, the accessors with more than one line, and
// the installed application.
#include "context/app_context.h"

#include <algorithm>
#include <cstring>

namespace {

// Built on the first call, not at program start, so it is ready for a caller that runs during
// static initialisation. There is one instance, so a setting changed on it is still changed the
// next time it answers.
CAppContext& BuiltInContext()
{
    static CAppContext context;
    return context;
}

// Null means that GetAppContext falls back to the built-in instance. The pointer is not owned, and
// the context's destructor does not reset it, so call SetAppContext(nullptr) or install another
// context before destroying the installed one.
CAppContext* g_context = nullptr;

// The four unit codes and their units-per-inch factors.
constexpr double kUnitFactors[] = { 1.0, 0.0254, 2.54, 25.4 };

} // namespace

// Every kind starts from the DimTextKeys initialisers, precision 3 among them; angular alone is
// changed, to 1.
std::array<DimTextKeys, kDimKindCount> AppSettings::MakeDimTextDefaults()
{
    std::array<DimTextKeys, kDimKindCount> keys {};
    keys[kDimAngular].precision = 1;
    return keys;
}

std::array<DimAffixKeys, kDimKindCount> AppSettings::MakeDimAffixDefaults()
{
    static const char* const kNames[]
        = { "None", "Custom1", "Custom2", "Custom3", "Custom4", "Custom5" };
    std::array<DimAffixKeys, kDimKindCount> keys {};
    // All kinds get the same names first, and the symbols below then overwrite single slots, so
    // this order matters. The bound 6 matches both the name table and the arrays in DimAffixKeys.
    for (DimAffixKeys& kind : keys) {
        for (int n = 0; n < 6; ++n) {
            kind.prefix[size_t(n)] = kNames[n];
            kind.suffix[size_t(n)] = kNames[n];
        }
    }
    // Slot 0 is what preIndex and sufIndex select at their initial 0, so a diameter starts with
    // its sign as prefix, whereas a linear dimension starts on "None". The bytes are UTF-8.
    keys[kDimDiameter].prefix[0] = "\xC3\x98"; // Ø
    keys[kDimDiameter].prefix[1] = "S\xC3\x98";
    keys[kDimRadius].prefix[0] = "R";
    keys[kDimRadius].prefix[1] = "SR";
    keys[kDimChamfer].suffix[0] = "x45\xC2\xB0";
    keys[kDimChamfer].suffix[1] = "C";
    return keys;
}

LOGFONT AppSettings::MakeDefaultLogFont()
{
    LOGFONT font {};
    font.lfWeight = 400;
    font.lfClipPrecision = 16;
    font.lfQuality = 1;
    font.lfPitchAndFamily = 34;
    std::strcpy(font.lfFaceName, "Arial");
    return font;
}

// The exact comparison works because SetUnitCode stores these same constants. Any other factor
// given to SetMeasureUnit reads back as code 0, just as 1.0 does.
int CAppContext::GetUnitCode() const
{
    for (int code = 1; code < 4; ++code) {
        if (unitsPerInch == kUnitFactors[code])
            return code;
    }
    return 0;
}

void CAppContext::SetUnitCode(int code)
{
    if (code >= 0 && code < 4)
        unitsPerInch = kUnitFactors[code];
}

// Bit 0 is bold and bit 1 italic: style 3 gives weight 700 with italic, style 0 clears both. A
// value outside 0 to 3 leaves the font as it was.
void CAppContext::SetDefaultFontStyle(int style)
{
    if (style < 0 || style > 3)
        return;
    defaultFont.lfWeight = (style & 1) ? 700 : 400;
    defaultFont.lfItalic = (style & 2) ? 1 : 0;
}

namespace {

// Copies at most size - 1 bytes, never ending inside a UTF-8 character.
void CopyCut(const CString& text, char* buffer, int size)
{
    if (!buffer || size <= 0)
        return;
    std::size_t length = std::min(std::size_t(text.GetLength()), std::size_t(size - 1));
    // Looks at the first byte left out: if it is a continuation byte (10xxxxxx), the cut falls
    // inside a character and moves back to its start. With the bytes 41 C3 98 and size 3, length
    // goes from 2 to 1 and only "A" is copied.
    if (length < std::size_t(text.GetLength()))
        while (length > 0 && (static_cast<unsigned char>(text.GetString()[length]) & 0xC0) == 0x80)
            --length;
    std::memcpy(buffer, text.GetString(), length);
    buffer[length] = '\0';
}

} // namespace

void CAppContext::CopyTextContent(char* buffer, int size) const
{
    CopyCut(textContent, buffer, size);
}

void CAppContext::CopyPulloutText(char* buffer, int size) const
{
    CopyCut(pulloutText, buffer, size);
}

void CAppContext::CopyTextFontName(char* buffer, int size) const
{
    if (size <= 0)
        return;
    const size_t length = std::min(std::strlen(defaultFont.lfFaceName), size_t(size - 1));
    std::memcpy(buffer, defaultFont.lfFaceName, length);
    buffer[length] = '\0';
}

// Clears this object's own array. A derived class that returns another mask from GetSelectTypeMask
// must override this as well.
void CAppContext::ClearTypeMask()
{
    std::fill(std::begin(selectTypeMask), std::end(selectTypeMask), BYTE(0));
}

// Reads the field, not the virtual GetSelect2DMode, so a derived class that keeps the mode
// elsewhere must override this too.
int CAppContext::GetSelect2DKeyFlags() const
{
    switch (select2DMode) {
    case 1:
        return 4;
    case 2:
        return 8;
    case 3:
        return 12;
    default:
        return 0;
    }
}

void SetAppContext(CAppContext* context)
{
    g_context = context;
}

CAppContext& GetAppContext()
{
    return g_context ? *g_context : BuiltInContext();
}

LineStyleRecord CAppContext::GetCustomLineStyle(int lineType) const
{
    // The first match wins if an id occurs twice; SetCustomLineStyle searches the same way, so
    // both reach the same record.
    for (const LineStyleRecord& style : lineStyles)
        if (style.styleID == lineType)
            return style;
    if (!lineStyles.empty())
        return lineStyles.back();
    LineStyleRecord style;
    style.styleID = lineType;
    style.lineScale = lineScale;
    style.lineThickness = IsSmartLineType(lineType) ? 1.0 : lineThickness;
    style.backgroundColor = RGB(255, 255, 255);
    style.foregroundColor = currentColor;
    style.color = currentColor;
    return style;
}

void CAppContext::SetCustomLineStyle(const LineStyleRecord& style, int lineType)
{
    for (LineStyleRecord& kept : lineStyles)
        if (kept.styleID == lineType) {
            // The whole record is replaced, styleID included, so a style carrying a different id
            // is no longer found under lineType.
            kept = style;
            return;
        }
}

int CAppContext::StartCommand(CKrdDoc&, WORD, int)
{
    return 0;
}

int CAppContext::ReadCommandRibbon(CKrdDoc&, WORD, WORD*, int*, int, WORD*, int*)
{
    return 1;
}

void CAppContext::UpdateCursor(WORD, int)
{
}

void CAppContext::SetCommandRibbonAngle(CKrdDoc&, double)
{
}

// Which dimension family's text settings a text parameter of a dimension
// command writes.
DimKind DimensionFamily(WORD command, WORD parameter)
{
    // These values index the four rows below, so a new column needs an entry at the same position
    // in every row.
    enum Column {
        kAngle,
        kProgressive,
        kRadiusProgressive,
        kArc,
        kChamfer,
        kDiaRadius,
        kCoordinate,
        kOther
    };
    Column column = kOther;
    switch (command) {
    case 10121:
        column = kAngle;
        break;
    case 10161:
        column = kProgressive;
        break;
    case 10162:
        column = kRadiusProgressive;
        break;
    case 10172:
        column = kArc;
        break;
    case 10178:
        column = kChamfer;
        break;
    case 10179:
    case 10180:
        column = kDiaRadius;
        break;
    case 10181:
        column = kCoordinate;
        break;
    default:
        break;
    }
    using Row = std::array<DimKind, 8>;
    static constexpr Row kFormat { kDimAngular, kDimProgressive, kDimRadiusProgressive,
        kDimArcLength, kDimChamfer, kDimLinear, kDimCoordinate, kDimLinear };
    static constexpr Row kPrecision { kDimLinear, kDimProgressive, kDimRadiusProgressive,
        kDimArcLength, kDimChamfer, kDimChamfer, kDimCoordinate, kDimLinear };
    static constexpr Row kLocation { kDimAngular, kDimProgressive, kDimLinear, kDimArcLength,
        kDimChamfer, kDimChamfer, kDimLinear, kDimLinear };
    static constexpr Row kOrientation { kDimLinear, kDimLinear, kDimLinear, kDimLinear, kDimChamfer,
        kDimChamfer, kDimCoordinate, kDimLinear };
    // The same command can land in different families: 10181 is column 6, which gives
    // kDimCoordinate for format 41071 but kDimLinear for location 41058.
    switch (parameter) {
    case 41071:
        return kFormat[column];
    case 41059:
        return kPrecision[column];
    case 41058:
        return kLocation[column];
    default:
        return kOrientation[column];
    }
}

void CAppContext::ReportCommandFailure()
{
}

CAppContext::~CAppContext()
{
    StopMacroRecording();
}

void CAppContext::StartMacroRecording(std::FILE* file)
{
    // Closes any earlier recording before its pointer is overwritten. For that reason `file` must
    // not be the stream already held. A null file just ends the recording.
    StopMacroRecording();
    macroRecording.file = file;
    macroRecording.recording = file ? 1 : 0;
    macroRecording.paused = 0;
}

void CAppContext::StopMacroRecording()
{
    if (macroRecording.file)
        std::fclose(macroRecording.file);
    // Clearing the pointer makes a second call harmless, which matters because the destructor
    // calls this again after an explicit stop.
    macroRecording.file = nullptr;
    macroRecording.recording = 0;
    macroRecording.paused = 0;
}

int CAppContext::RunPointEntryDialog(WORD, TypedPoint&)
{
    return 2; // IDCANCEL
}

BOOL CAppContext::RunDialogCommand(CKrdDoc&, WORD)
{
    return FALSE;
}

BOOL CAppContext::PromptOpenDrawing(CString&, UINT, DWORD)
{
    return FALSE;
}

BOOL CAppContext::PromptSaveDrawing(CString&, UINT, DWORD)
{
    return FALSE;
}

void CAppContext::AddToRecentFileList(const char*)
{
}

BOOL CAppContext::SaveForeignCopy(CKrdDoc&, const char*)
{
    return FALSE;
}

int CAppContext::ReadSymbolRecords(
    CDC*, CViewPort*, std::intptr_t, const char*, CPoint3D*, int, int)
{
    return 0;
}
