// Feeds arbitrary bytes to the HP-GL reader as a plot file held in memory
// (see import_fuzz_check.h).
#include "exchange/import/hpgl_reader.h"
#include "import_fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return FuzzPictureImport(data, size, &CKdImport::ImportHpglBytes,
        { kLineType, kEllipseType, kTextType, kBackArcType, kEllipseArcType, kCircleArcType,
            kHatchType },
        kMaxHpglPoints);
}
