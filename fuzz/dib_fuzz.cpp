// Feeds arbitrary bytes to the packed-DIB reader; whatever it accepts is
// written back out and read again, which must succeed.
#include "platform/dib.h"

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20))
        return 0;
    QImage image = PackedDibToImage(data, size);
    if (image.isNull() || qint64(image.width()) * image.height() > (1 << 16))
        return 0;
    int bitCount = image.format() == QImage::Format_Indexed8 ? 8 : 24;
    std::vector<BYTE> again = PackedDibFromImage(image, bitCount);
    if (again.empty() || PackedDibToImage(again).isNull())
        std::abort();
    return 0;
}
