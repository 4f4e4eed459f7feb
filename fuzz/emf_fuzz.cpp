// Feeds arbitrary bytes to the metafile player as an enhanced metafile (see
// metafile_play_check.h).
#include "metafile_play_check.h"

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
    if (metafile.SetEnhancedBits(data, size))
        fuzz_support::PlayEveryWay(metafile, size);
    return 0;
}
