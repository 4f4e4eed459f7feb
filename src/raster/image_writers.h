// The image file writers of a rendered picture held in a 24-bit DIB
// section: BMP at 1, 4, 8 and 24 bits (our own writer), GIF through giflib
// (interlaced or not, with a transparent colour), JPEG through libjpeg
// (quality, progressive, grey) and PNG through libpng (24-bit RGB or 8-bit
// indexed, interlaced or not, with a transparent colour). Formats of fewer
// than 24 bits go through the octree quantizer (raster/color_quantizer.h).
//
// Every writer replaces the file whole (WriteFileAtomically): a failure
// leaves the file there as it was and no temporary behind. The writers
// answer false on failure with the reason in `osError` (an errno value:
// EINVAL for a section they cannot read, ENOTSUP for a format this build
// cannot write).
#pragma once

#include "raster/picture_export_options.h"

#include <memory>

class CDibSection;

// Half the size: every output byte is (2 a + b + c + 2 d) / 6 of the four
// pixels a (x, r), b (x + 1, r), c (x, r + 1), d (x + 1, r + 1); an odd last
// column and row are dropped. Null for a section that is not 24 bits or
// smaller than 2 x 2.
std::unique_ptr<CDibSection> HalveSection(const CDibSection& section);

// The file of the format (1 BMP, 2 GIF, 4 JPEG, 8 PNG) with the options;
// with anti-aliasing the section is halved first. false for any other
// format (EINVAL).
bool ExportSectionImage(const CDibSection& section, const char* path, int format,
    CPictureExportOptions& options, int* osError = nullptr);

// BMP at 1, 4, 8 or 24 bits a pixel.
bool SaveSectionBmp(const CDibSection& section, const char* path, int bits, int* osError = nullptr);
// GIF: at most 256 colours; the interlace flag and the transparent colour
// (when the table holds it exactly) of the options.
bool SaveSectionGif(const CDibSection& section, const char* path,
    const CPictureExportOptions& options, int* osError = nullptr);
// JPEG from the words of the options' option string: grey, quality (75
// without one), progressive.
bool SaveSectionJpeg(const CDibSection& section, const char* path, CPictureExportOptions& options,
    int* osError = nullptr);
// PNG: 24-bit RGB at colour depth 3, else 8-bit indexed of at most 2, 16 or
// 256 colours; interlaced (Adam7) by the options' flag; the transparent
// colour as the file's transparency.
bool SaveSectionPng(const CDibSection& section, const char* path,
    const CPictureExportOptions& options, int* osError = nullptr);

// Whether this build writes GIF files (giflib was found).
bool CanWriteGif();
