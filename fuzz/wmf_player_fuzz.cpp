// Feeds arbitrary bytes to the metafile player as a Windows metafile, and,
// when they start as a placeable file, as the metafile behind its header
// (see metafile_play_check.h).
#include "metafile_play_check.h"
#include "raster/placeable_metafile.h"

#include <cstddef>
#include <cstdint>

// A metafile names any font face; fontconfig keeps what it looked up for
// each new name for the rest of the run, which is no leak of ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20))
        return 0;
    CMetafile metafile;
    if (metafile.SetWindowsBits(data, size))
        fuzz_support::PlayEveryWay(metafile, size);
    PlaceableMetafile placeable;
    if (ReadPlaceableMetafileBytes(data, size, placeable)
        && metafile.SetWindowsBits(placeable.bits.data(), placeable.bits.size(), &placeable.header))
        fuzz_support::PlayEveryWay(metafile, size);
    return 0;
}
