// Feeds arbitrary bytes to the BMP file reader; whatever it accepts must
// paint, write back out as a BMP file and read again.
#include "platform/dc.h"
#include "platform/file.h"
#include "raster/dib_image.h"
#include "raster/dib_utils.h"

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// The DIB handle returned by the reader belongs to this function, so every path past the null test
// ends in GlobalFree.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20))
        return 0;
    CMemFile file(data, UINT(size));
    HGLOBAL dib = ReadDibFile(file);
    if (!dib)
        return 0;
    if (CheckDibBlock(dib) != DibProblem::kOk)
        std::abort();
    const void* header = GlobalLock(dib);
    // Both sizes are copied while the block is locked, because the header pointer may not be used
    // after GlobalUnlock.
    const LONG width = GetDibWidth(header);
    const LONG height = GetDibHeight(header);
    GlobalUnlock(dib);
    // Bounds the painting work: 256 by 256 is 65,536 pixels and still runs, 257 by 256 is skipped.
    if (std::int64_t(width) * (height < 0 ? -height : height) <= (1 << 16)) {
        QImage target(16, 16, QImage::Format_RGB32);
        CDC dc;
        dc.AttachImage(&target);
        const RECT to { 0, 0, 16, 16 };
        const RECT from { -3, -3, width + 3, 40 };
        PaintDib(&dc, &to, dib, &from);
        DrawDib(&dc, dib, &to, TRUE, RGB(0, 0, 0));
        CMemFile out;
        const BOOL written = WriteDibFile(dib, out);
        if (written) {
            // Writing leaves the position at the end, so reading must start over from the
            // beginning.
            out.SeekToBegin();
            HGLOBAL again = ReadDibFile(out);
            if (!again)
                std::abort();
            GlobalFree(again);
        }
    }
    GlobalFree(dib);
    return 0;
}
