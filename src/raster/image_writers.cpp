// The BMP, GIF, JPEG and PNG writers of a DIB section.
#include "raster/image_writers.h"

#include "platform/atomic_file.h"
#include "platform/dc.h"
#include "raster/color_quantizer.h"
#include "raster/dib_image.h"

#include <jpeglib.h>
#include <png.h>
#ifdef TESSALY_HAVE_GIFLIB
#include <gif_lib.h>
#endif

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kEncoderDefaultQuality = 75;

// Runs `write` on an open stream of a temporary beside `path`, renamed over
// `path` once it succeeded and was closed.
template <typename Write> bool WriteThroughStream(const char* path, int* osError, Write write)
{
    if (!path || !*path) {
        if (osError)
            *osError = EINVAL;
        return false;
    }
    return WriteFileAtomically(
               path,
               [&write](const char* temporary) -> BOOL {
                   FILE* out = std::fopen(temporary, "wb");
                   if (!out)
                       return FALSE;
                   const bool ok = write(out);
                   // The stream is closed whatever `write` answered, and the close counts too:
                   // stdio may hold back the last bytes until then, so a full disk can show up
                   // first at fclose.
                   const bool closed = std::fclose(out) == 0;
                   return ok && closed ? TRUE : FALSE;
               },
               osError)
        != FALSE;
}

void Put16(std::vector<BYTE>& out, unsigned value)
{
    out.push_back(BYTE(value & 0xFF));
    out.push_back(BYTE(value >> 8 & 0xFF));
}

void Put32(std::vector<BYTE>& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(BYTE(value >> (8 * i) & 0xFF));
}

// A packed BMP file of an indexed or 24-bit section: `colors` entries of
// its table (0 for 24 bits).
bool WriteBmpFile(const char* path, const CDibSection& section, int colors, int* osError)
{
    const WORD bits = section.GetBitCount();
    const CSize size = section.GetSize();
    const std::uint32_t imageSize = std::uint32_t(section.GetStride() * std::size_t(size.cy));
    // 14 bytes of file header, 40 of info header and four a table entry: 54 for 24 bits, 62 for
    // two colours, 1078 for 256. The Put calls below must add up to this number.
    const std::uint32_t offset = 14 + 40 + 4 * std::uint32_t(colors);
    std::vector<BYTE> head;
    head.reserve(offset);
    Put16(head, 0x4D42);
    Put32(head, offset + imageSize);
    Put16(head, 0);
    Put16(head, 0);
    Put32(head, offset);
    Put32(head, 40);
    Put32(head, std::uint32_t(size.cx));
    // A positive height declares the rows bottom-up, the order the section holds them in, so the
    // pixels can go out in one piece, padding included.
    Put32(head, std::uint32_t(size.cy));
    Put16(head, 1);
    Put16(head, bits);
    Put32(head, 0); // BI_RGB
    Put32(head, imageSize);
    Put32(head, 0);
    Put32(head, 0);
    Put32(head, std::uint32_t(colors));
    Put32(head, 0);
    const std::vector<RGBQUAD>& table = section.GetColorTable();
    for (int i = 0; i < colors; ++i) {
        // A table shorter than `colors` is filled up with black, so that the head keeps the length
        // `offset` promises.
        const RGBQUAD c = std::size_t(i) < table.size() ? table[std::size_t(i)] : RGBQUAD {};
        head.push_back(c.rgbBlue);
        head.push_back(c.rgbGreen);
        head.push_back(c.rgbRed);
        head.push_back(0);
    }
    return WriteThroughStream(path, osError, [&](FILE* out) {
        return std::fwrite(head.data(), 1, head.size(), out) == head.size()
            && std::fwrite(section.GetBits(), 1, imageSize, out) == imageSize;
    });
}

bool Refuse(int* osError, int reason)
{
    if (osError)
        *osError = reason;
    return false;
}

// The section's colours, at most `most`, and its indexed copy at `bits`.
struct Quantized {
    std::vector<RGBQUAD> table;
    std::unique_ptr<CDibSection> indexed;
};

// The quantizer first settles the table from the whole section, then CreateIndexedSection maps the
// pixels onto it. The table may come out shorter than `most`, so callers size their palettes by
// table.size(). `most` has to fit `bits`: 16 for 4, 256 for 8.
bool Quantize(const CDibSection& section, UINT most, WORD bits, Quantized& out)
{
    CColorQuantizer quantizer(most, 8);
    if (!quantizer.CollectColors(section))
        return false;
    out.table = quantizer.GetColorTable();
    out.indexed = CreateIndexedSection(section, out.table.data(), int(out.table.size()), bits);
    return out.indexed != nullptr;
}

// The rows top-down as RGB bytes.
void RowAsRgb(const CDibSection& section, int topRow, BYTE* rgb)
{
    const int width = section.GetSize().cx;
    // Memory row 0 is the bottom of the picture: of 10 rows, topRow 0 reads memory row 9. The
    // stride steps over the padding at the row ends, which width * 3 would not.
    const BYTE* from
        = section.GetBits() + section.GetStride() * std::size_t(section.GetSize().cy - 1 - topRow);
    for (int x = 0; x < width; ++x, from += 3, rgb += 3) {
        rgb[0] = from[2];
        rgb[1] = from[1];
        rgb[2] = from[0];
    }
}

// `manager` must stay the first member: libjpeg hands JpegErrorExit a pointer to the
// jpeg_error_mgr alone, which is cast back to the whole structure to reach `jump`.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg expects this handler not to return, and its stock one ends the process. The jump lands
// at the setjmp in EncodeJpeg.
void JpegErrorExit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

void JpegQuiet(j_common_ptr, int)
{
}

bool EncodeJpeg(FILE* out, const CDibSection& section, bool grey, int quality, bool progressive)
{
    const int width = section.GetSize().cx;
    const int height = section.GetSize().cy;
    // Allocated before setjmp, so that a jump out of libjpeg skips no destructor and the return in
    // the error branch frees the row as usual.
    std::vector<BYTE> row(std::size_t(width) * 3);
    jpeg_compress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JpegErrorExit;
    error.manager.emit_message = JpegQuiet;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, out);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults follow from in_color_space, which must be set before; grey, quality and
    // progression come after, as this call would overwrite them. jpeg_simple_progression builds
    // its scans from the number of components, so it follows the change to greyscale.
    jpeg_set_defaults(&info);
    if (grey)
        jpeg_set_colorspace(&info, JCS_GRAYSCALE);
    jpeg_set_quality(&info, quality, TRUE);
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        RowAsRgb(section, int(info.next_scanline), row.data());
        JSAMPROW rows[1] = { row.data() };
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

void PngErrorExit(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void PngQuiet(png_structp, png_const_charp)
{
}

// `rows` top-down, each `channels` bytes a pixel (3: RGB, 1: palette index).
bool EncodePng(FILE* out, int width, int height, const std::vector<BYTE*>& rows, int channels,
    const std::vector<png_color>& palette, const std::vector<png_byte>& alphas,
    const png_color_16* transparentRgb, bool interlace)
{
    png_structp png
        = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngErrorExit, PngQuiet);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // A libpng error in the calls below comes back here. `png` and `info` got their values before
    // the setjmp and keep them, so they are still defined after the jump.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
        channels == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_PALETTE,
        interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
        PNG_FILTER_TYPE_DEFAULT);
    // A palette image has an alpha for its entries, an RGB image one colour whose exact matches
    // are transparent. Both belong before png_write_info, which writes those chunks ahead of the
    // pixels.
    if (channels == 1) {
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
        if (!alphas.empty())
            png_set_tRNS(png, info, alphas.data(), int(alphas.size()), nullptr);
    } else if (transparentRgb) {
        png_set_tRNS(png, info, nullptr, 0, transparentRgb);
    }
    png_write_info(png, info);
    // Adam7 needs seven passes over the picture, made inside this call, which is why it takes
    // pointers to the complete set of rows.
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

std::unique_ptr<CDibSection> HalveSection(const CDibSection& section)
{
    if (!section.IsValid() || section.GetBitCount() != 24)
        return nullptr;
    const int width = section.GetSize().cx / 2;
    const int height = section.GetSize().cy / 2;
    auto half = std::make_unique<CDibSection>();
    half->Create(width, height, 24);
    if (!half->IsValid())
        return nullptr;
    const std::size_t stride = section.GetStride();
    for (int y = 0; y < height; ++y) {
        const BYTE* low = section.GetBits() + stride * std::size_t(2 * y);
        const BYTE* high = low + stride;
        BYTE* to = half->GetBits() + half->GetStride() * std::size_t(y);
        // The weights add up to 6, so the result fits a byte: all four pixels at 255 give 1530 / 6
        // = 255, and 255 in the first alone gives 510 / 6 = 85. Both sections are walked in memory
        // order, so the output is bottom-up like the input.
        for (int x = 0; x < width; ++x, low += 6, high += 6)
            for (int c = 0; c < 3; ++c)
                *to++ = BYTE((2 * low[c] + low[c + 3] + high[c] + 2 * high[c + 3]) / 6);
    }
    return half;
}

bool SaveSectionBmp(const CDibSection& section, const char* path, int bits, int* osError)
{
    if (!section.IsValid() || section.GetBitCount() != 24)
        return Refuse(osError, EINVAL);
    // Above 23 the section goes out as it is, 0 and 1 become black and white, 2 to 4 become 4 bits
    // and 5 to 23 become 8 bits.
    if (bits > 23)
        return WriteBmpFile(path, section, 0, osError);
    if (bits < 0)
        return Refuse(osError, EINVAL);
    if (bits <= 1) {
        // Two colours, black and white: each pixel takes the nearer.
        const RGBQUAD mono[2] = { { 0, 0, 0, 0 }, { 255, 255, 255, 0 } };
        std::unique_ptr<CDibSection> indexed = CreateIndexedSection(section, mono, 2, 1);
        return indexed ? WriteBmpFile(path, *indexed, 2, osError) : Refuse(osError, ENOMEM);
    }
    const WORD rounded = bits <= 4 ? 4 : 8;
    Quantized q;
    if (!Quantize(section, 1u << rounded, rounded, q))
        return Refuse(osError, EINVAL);
    return WriteBmpFile(path, *q.indexed, int(q.table.size()), osError);
}

bool CanWriteGif()
{
#ifdef TESSALY_HAVE_GIFLIB
    return true;
#else
    return false;
#endif
}

bool SaveSectionGif(const CDibSection& section, const char* path,
    const CPictureExportOptions& options, int* osError)
{
#ifdef TESSALY_HAVE_GIFLIB
    if (!section.IsValid() || section.GetBitCount() != 24)
        return Refuse(osError, EINVAL);
    Quantized q;
    if (!Quantize(section, 256, 8, q))
        return Refuse(osError, EINVAL);
    const int count = int(q.table.size());
    // Stays -1 when the option is off or when no table entry equals the key exactly after
    // quantizing; the file then has no transparency. The first of several equal entries wins.
    int transparentIndex = -1;
    if (options.transparentColorOn) {
        const COLORREF key = options.TransparentColor();
        for (int i = 0; i < count && transparentIndex < 0; ++i) {
            const RGBQUAD& c = q.table[std::size_t(i)];
            if (RGB(c.rgbRed, c.rgbGreen, c.rgbBlue) == key)
                transparentIndex = i;
        }
    }
    const int width = q.indexed->GetSize().cx;
    const int height = q.indexed->GetSize().cy;
    // Top-down rows, in the order of the passes when interlaced.
    std::vector<int> order;
    // giflib writes the lines as they come and does not sort them into passes. For 10 rows the
    // order is 0 8, then 4, then 2 6, then 1 3 5 7 9.
    if (options.interlaced) {
        static constexpr int kStart[] = { 0, 4, 2, 1 };
        static constexpr int kStep[] = { 8, 8, 4, 2 };
        for (int pass = 0; pass < 4; ++pass)
            for (int y = kStart[pass]; y < height; y += kStep[pass])
                order.push_back(y);
    } else {
        for (int y = 0; y < height; ++y)
            order.push_back(y);
    }
    // GifMakeMapObject accepts powers of two only: 5 colours get a map of 8, a single colour one
    // of 2.
    int mapSize = 2;
    while (mapSize < count)
        mapSize *= 2;
    return WriteThroughStream(path, osError, [&](FILE* out) {
        // giflib closes the descriptor it writes to: it gets one of its own.
        const int fd = dup(fileno(out));
        if (fd < 0)
            return false;
        int error = 0;
        GifFileType* gif = EGifOpenFileHandle(fd, &error);
        if (!gif) {
            close(fd);
            return false;
        }
        ColorMapObject* map = GifMakeMapObject(mapSize, nullptr);
        bool ok = map != nullptr;
        if (ok) {
            for (int i = 0; i < count; ++i) {
                const RGBQUAD& c = q.table[std::size_t(i)];
                map->Colors[i] = { c.rgbRed, c.rgbGreen, c.rgbBlue };
            }
            // Transparency belongs to the 89a version, which must be chosen before
            // EGifPutScreenDesc writes the signature. The control extension in turn has to precede
            // the image it applies to.
            EGifSetGifVersion(gif, transparentIndex >= 0);
            ok = EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK;
        }
        if (ok && transparentIndex >= 0) {
            GraphicsControlBlock control {};
            control.DisposalMode = DISPOSAL_UNSPECIFIED;
            control.TransparentColor = transparentIndex;
            GifByteType extension[4];
            const std::size_t length = EGifGCBToExtension(&control, extension);
            ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension) == GIF_OK;
        }
        if (ok)
            ok = EGifPutImageDesc(gif, 0, 0, width, height, options.interlaced != 0, nullptr)
                == GIF_OK;
        std::vector<GifPixelType> line(std::size_t(std::max(width, 1)));
        for (std::size_t i = 0; ok && i < order.size(); ++i) {
            const int memoryRow = height - 1 - order[i];
            const BYTE* from
                = q.indexed->GetBits() + q.indexed->GetStride() * std::size_t(memoryRow);
            std::copy(from, from + width, line.begin());
            ok = EGifPutLine(gif, line.data(), width) == GIF_OK;
        }
        if (map)
            GifFreeMapObject(map);
        // The close stands first in the expression so that it runs also when `ok` is false; it
        // frees `gif`, closes the duplicated descriptor and can itself fail.
        return EGifCloseFile(gif, &error) == GIF_OK && ok;
    });
#else
    (void)section, (void)path, (void)options;
    return Refuse(osError, ENOTSUP);
#endif
}

bool SaveSectionJpeg(
    const CDibSection& section, const char* path, CPictureExportOptions& options, int* osError)
{
    if (!section.IsValid() || section.GetBitCount() != 24)
        return Refuse(osError, EINVAL);
    // The encoder's words, as its command line would take them.
    const int format = options.format;
    // The option string is built while the format reads JPEG, whatever the caller has set, and the
    // caller's value is put back straight after. Because of this passing change `options` cannot
    // be const.
    options.format = kPictureFormatJpeg;
    const char* words = options.BuildOptionString();
    options.format = format;
    bool grey = false;
    bool progressive = false;
    int quality = kEncoderDefaultQuality;
    std::istringstream in(words ? words : "");
    // Unknown words are passed over. `-quality` takes the next word as its number: 150 becomes
    // 100, a word without digits 0, and a `-quality` at the very end leaves the default.
    for (std::string word; in >> word;) {
        if (word == "-grayscale") {
            grey = true;
        } else if (word == "-progressive") {
            progressive = true;
        } else if (word == "-quality" && in >> word) {
            quality = std::clamp(std::atoi(word.c_str()), 0, 100);
        }
    }
    return WriteThroughStream(path, osError,
        [&](FILE* out) { return EncodeJpeg(out, section, grey, quality, progressive); });
}

bool SaveSectionPng(const CDibSection& section, const char* path,
    const CPictureExportOptions& options, int* osError)
{
    if (!section.IsValid() || section.GetBitCount() != 24)
        return Refuse(osError, EINVAL);
    const int width = section.GetSize().cx;
    const int height = section.GetSize().cy;
    const int bits = options.GetBitsPerPixel();
    const bool interlace = options.interlaced != 0;
    const COLORREF key = options.TransparentColor();
    std::vector<BYTE*> rows(static_cast<std::size_t>(height));
    if (bits < 0)
        return Refuse(osError, EINVAL);
    if (bits > 23) {
        // `rows` points into this buffer, so it has to live until WriteThroughStream has returned.
        std::vector<BYTE> pixels(std::size_t(width) * 3 * std::size_t(height));
        for (int y = 0; y < height; ++y) {
            rows[std::size_t(y)] = pixels.data() + std::size_t(width) * 3 * std::size_t(y);
            RowAsRgb(section, y, rows[std::size_t(y)]);
        }
        png_color_16 transparent {};
        transparent.red = GetRValue(key);
        transparent.green = GetGValue(key);
        transparent.blue = GetBValue(key);
        return WriteThroughStream(path, osError, [&](FILE* out) {
            return EncodePng(out, width, height, rows, 3, {}, {},
                options.transparentColorOn ? &transparent : nullptr, interlace);
        });
    }
    Quantized q;
    // The depth limits the colours, but the copy is at 8 bits, because EncodePng takes one byte a
    // pixel: depth 4 gives at most 16 colours in byte-wide indexes.
    if (!Quantize(section, 1u << bits, 8, q))
        return Refuse(osError, EINVAL);
    std::vector<png_color> palette;
    std::vector<png_byte> alphas;
    for (const RGBQUAD& c : q.table)
        palette.push_back({ c.rgbRed, c.rgbGreen, c.rgbBlue });
    if (palette.empty())
        palette.push_back({ 0, 0, 0 });
    if (options.transparentColorOn) {
        // The table up to its last transparent entry: 0 there, opaque elsewhere.
        std::size_t last = 0;
        for (std::size_t i = 0; i < q.table.size(); ++i)
            if (RGB(q.table[i].rgbRed, q.table[i].rgbGreen, q.table[i].rgbBlue) == key)
                last = i + 1;
        // A key found at entry 2 of five gives 255, 255, 0; readers take the entries past the end
        // as opaque. Without a match the list stays empty and no transparency is written.
        for (std::size_t i = 0; i < last; ++i)
            alphas.push_back(
                RGB(q.table[i].rgbRed, q.table[i].rgbGreen, q.table[i].rgbBlue) == key ? 0 : 255);
    }
    // Row pointers in reverse order make the bottom-up section top-down without copying a pixel;
    // `q` must therefore outlive the write.
    for (int y = 0; y < height; ++y)
        rows[std::size_t(y)]
            = q.indexed->GetBits() + q.indexed->GetStride() * std::size_t(height - 1 - y);
    return WriteThroughStream(path, osError, [&](FILE* out) {
        return EncodePng(out, width, height, rows, 1, palette, alphas, nullptr, interlace);
    });
}

bool ExportSectionImage(const CDibSection& section, const char* path, int format,
    CPictureExportOptions& options, int* osError)
{
    std::unique_ptr<CDibSection> half;
    const CDibSection* source = &section;
    // `half` owns the smaller section until the writer has returned, `source` only borrows it. A
    // section that cannot be halved is refused and not written at full size.
    if (options.antiAliasing) {
        half = HalveSection(section);
        if (!half)
            return Refuse(osError, EINVAL);
        source = half.get();
    }
    switch (format) {
    case kPictureFormatBmp:
        return SaveSectionBmp(*source, path, options.GetBitsPerPixel(), osError);
    case kPictureFormatGif:
        return SaveSectionGif(*source, path, options, osError);
    case kPictureFormatJpeg:
        return SaveSectionJpeg(*source, path, options, osError);
    case kPictureFormatPng:
        return SaveSectionPng(*source, path, options, osError);
    default:
        return Refuse(osError, EINVAL);
    }
}
