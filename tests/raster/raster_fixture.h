// Shared helpers of the raster tests: a Qt application for the image
// plug-ins, a canvas device context over an image, and packed-DIB builders.
#pragma once

#include "platform/dc.h"
#include "platform/global_memory.h"
#include "platform/types.h"

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace raster_test {

inline void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "test_raster";
    static char* argv[] = { name, nullptr };
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
        new QGuiApplication(argc, argv);
    }
}

struct Canvas {
    Canvas(int width, int height, QRgb fill)
        : image(width, height, QImage::Format_RGB32)
    {
        image.fill(fill);
        dc.AttachImage(&image);
    }
    QImage image;
    CDC dc;
};

inline void Put32(std::vector<BYTE>& d, std::size_t at, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        d[at + i] = BYTE(v >> (8 * i));
}
inline void Put16(std::vector<BYTE>& d, std::size_t at, WORD v)
{
    d[at] = BYTE(v);
    d[at + 1] = BYTE(v >> 8);
}

// A packed DIB with a 40-byte header of `width` x `height` at `bits` bits,
// a full colour table for 8 bits or fewer (grey ramp), zero pixels.
inline std::vector<BYTE> InfoDib(int width, int height, WORD bits)
{
    const std::size_t colors = bits <= 8 ? std::size_t(1) << bits : 0;
    const std::size_t stride = (std::size_t(bits) * std::size_t(width) + 31) / 32 * 4;
    std::vector<BYTE> d(40 + 4 * colors + stride * std::size_t(height < 0 ? -height : height));
    Put32(d, 0, 40);
    Put32(d, 4, DWORD(width));
    Put32(d, 8, DWORD(height));
    Put16(d, 12, 1);
    Put16(d, 14, bits);
    for (std::size_t i = 0; i < colors; ++i) {
        const BYTE v = BYTE(i * 255 / (colors - 1));
        d[40 + 4 * i] = d[41 + 4 * i] = d[42 + 4 * i] = v;
    }
    return d;
}

inline HGLOBAL BlockOf(const std::vector<BYTE>& bytes)
{
    HGLOBAL block = GlobalAlloc(GHND, bytes.size());
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    return block;
}

inline std::vector<BYTE> BytesOf(HGLOBAL block)
{
    const std::size_t size = GlobalSize(block);
    std::vector<BYTE> out(size);
    std::memcpy(out.data(), GlobalLock(block), size);
    GlobalUnlock(block);
    return out;
}

// A picture with a distinct colour in each quadrant.
inline QImage Quadrants(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y,
                x < width / 2 ? (y < height / 2 ? qRgb(200, 0, 0) : qRgb(0, 200, 0))
                              : (y < height / 2 ? qRgb(0, 0, 200) : qRgb(250, 250, 0)));
    return image;
}

} // namespace raster_test
