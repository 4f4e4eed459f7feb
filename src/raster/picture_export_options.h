// The choices that steer how a rendered picture of the drawing is written to
// a BMP, GIF, JPEG or PNG file: resolution, colour translation,
// anti-aliasing, colour depth, the JPEG encoder's settings, and the GIF and
// PNG background, transparency and interlace. Plain data: the option
// dialogs (ui/dialogs/image_output_setup_dlg.h) fill it, the writers
// (raster/image_writers.h) and the drawing export read it.
#pragma once

#include "platform/types.h"

#include <memory>

// Format codes.
enum PictureFormat : int {
    kPictureFormatBmp = 1,
    kPictureFormatGif = 2,
    kPictureFormatJpeg = 4,
    kPictureFormatPng = 8,
};

struct CPictureExportOptions {
    CPictureExportOptions() = default;
    CPictureExportOptions(const CPictureExportOptions& other);
    CPictureExportOptions& operator=(const CPictureExportOptions& other);

    int format = -1; // 1 BMP, 2 GIF, 4 JPEG, 8 PNG
    int resolutionMode = 0; // 0 screen, 1 printer, 2 customResolution
    int colorTranslation = 0; // 0 normal, 1 inverse, 2 grey scale
    int customResolution = -1; // pixels per inch with resolution mode 2
    BOOL antiAliasing = 1;
    int colorDepth = 0; // 0, 1, 2, 3: 1, 4, 8, 24 bits (BMP, PNG)
    BOOL jpegColor = 0; // 1 YCC colour, 0 monochrome
    BOOL jpegCustomQuality = 0;
    BOOL jpegProgressive = 0;
    int jpegQuality = 0; // percent
    BOOL backgroundUserDefined = 0; // GIF, PNG
    BOOL transparentColorOn = 0; // GIF, PNG
    BOOL interlaced = 0; // GIF, PNG
    int background[3] = { 0, 0, 0 }; // red, green, blue
    int transparent[3] = { 0, 0, 0 };

    // 1, 4, 8 or 24 for colour depth 0 to 3; -1 for any other value.
    int GetBitsPerPixel() const;
    // The JPEG encoder's words ("-grayscale ", "-quality N ",
    // "-progressive ") in the object's own buffer, or null (nothing
    // allocated) when the format is not JPEG.
    const char* BuildOptionString();

    COLORREF BackgroundColor() const;
    COLORREF TransparentColor() const;

private:
    std::unique_ptr<char[]> m_optionString; // 260 characters once built
};

// The format of a file by its real extension (after the last "." of its
// name, any case): ".png" PNG, ".jpg", ".jpeg", ".jpe" and ".jfif" JPEG,
// ".gif" GIF, anything else a Windows bitmap.
int PictureFormatForPath(const char* path);
