// The picture export options record.
#include "raster/picture_export_options.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

namespace {
// Includes the closing zero. The three options together need fewer than 50 characters.
constexpr std::size_t kOptionStringSize = 260;
}

// Written out because the unique_ptr member rules out a generated copy. The new object starts
// without a buffer.
CPictureExportOptions::CPictureExportOptions(const CPictureExportOptions& other)
{
    *this = other;
}

// Fields are copied by name, so a field added to the record must be added here too, or copies
// silently keep their old value.
CPictureExportOptions& CPictureExportOptions::operator=(const CPictureExportOptions& other)
{
    // Without this test, assigning an object to itself would free the string a caller may still
    // hold.
    if (this == &other)
        return *this;
    format = other.format;
    resolutionMode = other.resolutionMode;
    colorTranslation = other.colorTranslation;
    customResolution = other.customResolution;
    antiAliasing = other.antiAliasing;
    colorDepth = other.colorDepth;
    jpegColor = other.jpegColor;
    jpegCustomQuality = other.jpegCustomQuality;
    jpegProgressive = other.jpegProgressive;
    jpegQuality = other.jpegQuality;
    backgroundUserDefined = other.backgroundUserDefined;
    transparentColorOn = other.transparentColorOn;
    interlaced = other.interlaced;
    std::copy(std::begin(other.background), std::end(other.background), background);
    std::copy(std::begin(other.transparent), std::end(other.transparent), transparent);
    // The buffer is the object's own: a copy builds its string again.
    m_optionString.reset();
    return *this;
}

int CPictureExportOptions::GetBitsPerPixel() const
{
    switch (colorDepth) {
    case 0:
        return 1;
    case 1:
        return 4;
    case 2:
        return 8;
    case 3:
        return 24;
    default:
        return -1;
    }
}

// The pointer lasts until the object is assigned to or destroyed, and the next JPEG call rewrites
// the same buffer. Monochrome with custom quality 75 and progressive on gives "-grayscale -quality
// 75 -progressive ".
const char* CPictureExportOptions::BuildOptionString()
{
    if (format != kPictureFormatJpeg)
        return nullptr;
    if (!m_optionString)
        m_optionString = std::make_unique<char[]>(kOptionStringSize);
    // Clearing the whole buffer ends the new text with a zero and removes the tail of a longer
    // earlier one.
    std::memset(m_optionString.get(), 0, kOptionStringSize);
    std::string text;
    if (!jpegColor)
        text += "-grayscale ";
    if (jpegCustomQuality)
        text += "-quality " + std::to_string(jpegQuality) + " ";
    if (jpegProgressive)
        text += "-progressive ";
    // At most 259 characters are copied, which keeps the last zero in place.
    std::memcpy(m_optionString.get(), text.data(), std::min(text.size(), kOptionStringSize - 1));
    return m_optionString.get();
}

namespace {
// The limit comes before the cast, which would otherwise wrap 300 to 44.
BYTE Component(int value)
{
    return BYTE(std::clamp(value, 0, 255));
}
} // namespace

// Gives the stored colour whatever backgroundUserDefined says; testing that switch is left to the
// caller.
COLORREF CPictureExportOptions::BackgroundColor() const
{
    return RGB(Component(background[0]), Component(background[1]), Component(background[2]));
}

COLORREF CPictureExportOptions::TransparentColor() const
{
    return RGB(Component(transparent[0]), Component(transparent[1]), Component(transparent[2]));
}

int PictureFormatForPath(const char* path)
{
    if (!path)
        return kPictureFormatBmp;
    // Only the part after the last separator of either style is searched, so the dot in
    // "a.png/file" is not taken for an extension.
    const char* name = path;
    for (const char* at = path; *at; ++at)
        if (*at == '/' || *at == '\\')
            name = at + 1;
    const char* dot = std::strrchr(name, '.');
    if (!dot)
        return kPictureFormatBmp;
    // A name that ends in a dot gives an empty extension, which falls through to the bitmap
    // format.
    std::string extension(dot + 1);
    // Blanks after the name are not part of it.
    while (!extension.empty() && (extension.back() == ' ' || extension.back() == '\t'))
        extension.pop_back();
    const char* e = extension.c_str();
    if (strcasecmp(e, "png") == 0)
        return kPictureFormatPng;
    if (strcasecmp(e, "jpg") == 0 || strcasecmp(e, "jpeg") == 0 || strcasecmp(e, "jpe") == 0
        || strcasecmp(e, "jfif") == 0)
        return kPictureFormatJpeg;
    if (strcasecmp(e, "gif") == 0)
        return kPictureFormatGif;
    return kPictureFormatBmp;
}
