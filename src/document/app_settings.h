// The settings of the application object that the document reads, under the
// names CKrdApp gives them. Until the application object exists the program
// runs on the start-up values below; tests install their own.
#pragma once

#include "platform/cstring.h"
#include "platform/types.h"

#include <vector>

struct CKrdAppSettings {
    COLORREF currentColor = 0x02000000; // palette-relative black
    COLORREF currentFillColor = 0x02000000;
    int currentFillMode = 0;
    CString fillPictureName;
    signed char lineType = 0;
    float lineThickness = 0.0f;
    float lineScale = 1.0f;
    int arrowHeadType = 0;
    double arrowHeadSize = 1.0;
    double textSize = 12.0;
    int paperOrientation = 1; // 2 landscape
    // The screen's pixels per inch, the drawing unit of a new drawing.
    double screenPixelsPerInch = 96.0;
    // Command ids of the active snap modes.
    std::vector<int> smartMousePriority;
    // ZTDEF.INI beside the program.
    CString defaultsPath;

    COLORREF GetCurrentColor() const { return currentColor; }
    COLORREF GetCurrentFillColor() const { return currentFillColor; }
    int GetCurrentFillMode() const { return currentFillMode; }
    const CString& GetFillPictureName() const { return fillPictureName; }
    signed char GetLineType() const { return lineType; }
    float GetLineThickness() const { return lineThickness; }
    float GetLineScale() const { return lineScale; }
    int GetArrowHeadType() const { return arrowHeadType; }
    double GetArrowHeadSize() const { return arrowHeadSize; }
    double GetTextSize() const { return textSize; }
    int GetDrawingPrintOption() const { return paperOrientation; }
    const CString& GetDefaultsPath() const { return defaultsPath; }
};

// The settings documents read from now on; null restores the start-up
// values. Not owned; must outlive the installation.
void SetAppSettings(const CKrdAppSettings* settings);
const CKrdAppSettings& GetAppSettings();
