// The settings of the application object that the document reads, under the
// names CKrdApp gives them. Until the application object exists they are
// read from the profile once, at first use; tests install their own.
#pragma once

#include "entities/line_style.h"
#include "platform/cstring.h"
#include "platform/types.h"

#include <vector>

// The members start at the application's built-in values; the ones that have
// no profile key keep them.
struct CKrdAppSettings {
    // "Fill Mode Info": "Current Color", "Current Fill Color", "Fill Mode",
    // "Picture Name".
    COLORREF currentColor = 0x02000000; // palette-relative black
    COLORREF currentFillColor = 0x02000000;
    int currentFillMode = 1;
    CString fillPictureName;
    // "Fill Mode Info" too: the gradient that a new entity of fill mode 2
    // takes, in the order the application keeps it.
    struct Gradient {
        int shadingStyle = 0; // "ShadingStyle"
        int colorType = 0; // "ColorType"
        COLORREF color1 = 0; // "Color1"
        COLORREF color2 = 0; // "Color2"
        int colorPreset = 0; // "ColorPreset"
        int variantType = 0; // "VariantType"
        int darkness = 0; // "Darkness"
    } gradient;
    signed char lineType = 0;
    float lineThickness = 0.0f;
    // The screen's pixels per inch, the drawing unit of a new drawing.
    double screenPixelsPerInch = 96.0;
    // A third of the screen's pixels per inch.
    float lineScale = 32.0f;
    int arrowHeadType = 4;
    double arrowHeadSize = 4.0;
    double textSize = 16.0;
    // The command id of the running snap mode, 0 for none.
    int currentSnapCommand = 0;
    int paperOrientation = 2; // 1 portrait, 2 landscape
    // "Smartmouse List": command ids of the snap modes, in priority order.
    std::vector<int> smartMousePriority;
    // The program's directory, without a trailing separator, and ZTDEF.INI
    // in it.
    CString programDirectory;
    CString defaultsPath;
    // The folder of symbol drawings ("Path Options", "SymbolDir"); the
    // program's "Symbols" folder when the profile names none.
    CString symbolDirectory;
    // The smart-line style drawings merged into every new or opened drawing.
    std::vector<CString> smartLineStyles;
    // The application's line styles, looked up by style id.
    std::vector<LineStyleRecord> lineStyles;

    COLORREF GetCurrentColor() const { return currentColor; }
    COLORREF GetCurrentFillColor() const { return currentFillColor; }
    int GetCurrentFillMode() const { return currentFillMode; }
    const CString& GetFillPictureName() const { return fillPictureName; }
    const Gradient& GetGradient() const { return gradient; }
    signed char GetLineType() const { return lineType; }
    float GetLineThickness() const { return lineThickness; }
    float GetLineScale() const { return lineScale; }
    int GetArrowHeadType() const { return arrowHeadType; }
    double GetArrowHeadSize() const { return arrowHeadSize; }
    double GetTextSize() const { return textSize; }
    int GetCurrentSnapCommand() const { return currentSnapCommand; }
    int GetDrawingPrintOption() const { return paperOrientation; }
    const CString& GetDefaultsPath() const { return defaultsPath; }
    const CString& GetProgramDirectory() const { return programDirectory; }
    const CString& GetSymbolDir() const { return symbolDirectory; }
    const std::vector<CString>& GetSmartLineStyles() const { return smartLineStyles; }
    // The style whose id is the line type, else the last one. Without any
    // style the current line settings stand in: the current colour, white
    // bands, and a smart type's pattern at scale 1.
    LineStyleRecord GetCustomLineStyle(int lineType) const;
};

// Reads the keys the program profile holds for these settings over the
// values they have; a missing or unreadable key leaves its value.
void LoadAppSettings(CKrdAppSettings& settings);

// The settings documents read from now on; null restores the ones read from
// the profile. Not owned; must outlive the installation.
void SetAppSettings(const CKrdAppSettings* settings);
const CKrdAppSettings& GetAppSettings();

// The application's file-command state: what its New and Open commands and
// the save commands set for the length of one command, beside the settings
// above, which stay fixed.
struct CKrdFileCommandState {
    BOOL fileOpening = FALSE; // while File New or File Open runs
    int saveOption = 0; // non-zero: a save writes a copy, not the file
    int saveDouble = 0;
    BOOL saveSelectedOnly = FALSE;
};

// The one state of the running program; tests reset it with a fresh value.
CKrdFileCommandState& GetFileCommandState();
