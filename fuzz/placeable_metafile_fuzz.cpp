// Feeds arbitrary bytes to the placeable metafile reader; whatever it
// accepts must lie within the bytes given and say its size in whole words.
#include "raster/placeable_metafile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PlaceableMetafile read;
    if (!ReadPlaceableMetafileBytes(data, size, read))
        return 0;
    if (read.bits.size() < kMetafileHeaderBytes || read.bits.size() > size - kPlaceableHeaderBytes
        || read.bits.size() % 2 != 0
        || read.width != int(read.header.right) - int(read.header.left))
        std::abort();
    return 0;
}
