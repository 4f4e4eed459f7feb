// Feeds arbitrary bytes to the metafile reader as a placeable metafile held
// in memory (see import_fuzz_check.h).
#include "exchange/import/wmf_reader.h"
#include "import_fuzz_check.h"

// A metafile names any font face; fontconfig keeps what it looked up for
// each new name for the rest of the run, which is no leak of ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return FuzzPictureImport(data, size, &CKdImport::ImportWmfBytes,
        { kLineType, kEllipseType, kTextType, kTextArtType, kBackArcType, kEllipseArcType,
            kCircleArcType, kHatchType },
        kMaxWmfPoints);
}
