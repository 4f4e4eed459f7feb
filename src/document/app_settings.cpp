// The application settings read from the profile, and the installed ones.
#include "document/app_settings.h"

#include <QCoreApplication>
#include <QDir>

#include "document/color_text.h"
#include "platform/cstring_qt.h"
#include "platform/profile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char* kFillModeInfo = "Fill Mode Info";
constexpr const char* kSmartMouseList = "Smartmouse List";

// While this is null, GetAppSettings falls back to the startup settings. The pointer is borrowed
// and never deleted here.
const CKrdAppSettings* g_installed = nullptr;

// "red green blue", each 0..255; anything else leaves the colour.
void ReadColor(const char* key, COLORREF& color)
{
    ParseColorText(GetProfileString(kFillModeInfo, key, ""), color);
}

// The number of keys the section holds.
int CountKeys(const char* section)
{
    const CString names = GetProfileString(section, nullptr, "");
    int count = 0;
    // Walks the full GetLength, not a C string, because the key names are separated by embedded
    // terminators. Each '\0' closes one name, so "A\0B\0" counts as 2.
    for (int i = 0; i < names.GetLength(); ++i)
        count += names[i] == '\0' ? 1 : 0;
    return count;
}

// The count is read as a number and truncated; entries that are not above 0
// are left out. No list holds more entries than its section has keys, which
// keeps a wild count from running on.
std::vector<int> ReadSmartMouseList()
{
    std::vector<int> list;
    const CString countText = GetProfileString(kSmartMouseList, "nCountList", "");
    // A profile count of 1000000 in a section of 6 keys is cut to 6, so at most 6 lookups follow.
    const double count
        = std::min(std::strtod(countText.GetString(), nullptr), double(CountKeys(kSmartMouseList)));
    for (int n = 0; n < count; ++n) {
        CString key;
        // The width of 4 pads with spaces and is part of the key: entry 7 is "ID   7" and entry 12
        // is "ID  12".
        key.Format("ID%4d", n);
        const int id = int(GetProfileInt(kSmartMouseList, key, -1));
        if (id > 0)
            list.push_back(id);
    }
    return list;
}

CKrdAppSettings MakeStartupSettings()
{
    CKrdAppSettings settings;
    const QDir directory(QCoreApplication::applicationDirPath());
    settings.programDirectory = FromQString(directory.absolutePath());
    settings.defaultsPath = FromQString(directory.filePath("ZTDEF.INI"));
    settings.symbolDirectory = FromQString(directory.filePath("Symbols"));
    // Loading comes last because LoadAppSettings passes the current symbolDirectory as the default
    // for "SymbolDir"; set afterwards, the "Symbols" folder would overwrite the user's choice.
    LoadAppSettings(settings);
    return settings;
}

} // namespace

void LoadAppSettings(CKrdAppSettings& settings)
{
    ReadColor("Current Fill Color", settings.currentFillColor);
    ReadColor("Current Color", settings.currentColor);
    // The present value doubles as the default, so a missing key keeps it. The gradient numbers
    // below work the same way.
    settings.currentFillMode
        = int(GetProfileInt(kFillModeInfo, "Fill Mode", settings.currentFillMode));
    settings.fillPictureName = GetProfileString(kFillModeInfo, "Picture Name", "");
    CKrdAppSettings::Gradient& gradient = settings.gradient;
    const auto readInt
        = [](const char* key, int value) { return int(GetProfileInt(kFillModeInfo, key, value)); };
    gradient.shadingStyle = readInt("ShadingStyle", gradient.shadingStyle);
    gradient.colorType = readInt("ColorType", gradient.colorType);
    // The gradient colours are stored as one whole integer, unlike the "red green blue" text
    // above, so they go through int and back.
    gradient.color1 = COLORREF(readInt("Color1", int(gradient.color1)));
    gradient.color2 = COLORREF(readInt("Color2", int(gradient.color2)));
    gradient.colorPreset = readInt("ColorPreset", gradient.colorPreset);
    gradient.variantType = readInt("VariantType", gradient.variantType);
    gradient.darkness = readInt("Darkness", gradient.darkness);
    settings.smartMousePriority = ReadSmartMouseList();
    settings.symbolDirectory
        = GetProfileString("Path Options", "SymbolDir", settings.symbolDirectory);
}

void SetAppSettings(const CKrdAppSettings* settings)
{
    g_installed = settings;
}

const CKrdAppSettings& GetAppSettings()
{
    // Built on the first call, even when other settings are installed, and kept from then on:
    // later profile edits don't reach it.
    static const CKrdAppSettings startup = MakeStartupSettings();
    return g_installed ? *g_installed : startup;
}

// Every caller gets the same modifiable object, so a value set for one command stays until
// something sets it back.
CKrdFileCommandState& GetFileCommandState()
{
    static CKrdFileCommandState state;
    return state;
}

// Searches in list order, so the first of two equal ids wins. With styles 3 and 5, asking for 9
// returns style 5, whose styleID then differs from the type asked for.
LineStyleRecord CKrdAppSettings::GetCustomLineStyle(int lineType) const
{
    for (const LineStyleRecord& style : lineStyles)
        if (style.styleID == lineType)
            return style;
    if (!lineStyles.empty())
        return lineStyles.back();
    LineStyleRecord style;
    style.styleID = lineType;
    style.lineScale = lineScale;
    // For a smart type this field carries the pattern's scale, so the current line thickness must
    // not leak into it.
    style.lineThickness = IsSmartLineType(lineType) ? 1.0 : lineThickness;
    style.backgroundColor = RGB(255, 255, 255);
    style.foregroundColor = currentColor;
    style.color = currentColor;
    return style;
}
