// The preview reader.
#include "frame/main_frame_preview.h"

#include "platform/compound_file.h"
#include "platform/cstring.h"
#include "platform/dib.h"
#include "platform/resources.h"

#include <QImage>

#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kBmpFileHeader = 14;

} // namespace

BOOL ReadPreviewDib(const char* path, HGLOBAL* dib)
{
    if (!dib)
        return FALSE;
    *dib = nullptr;
    if (!path || !*path)
        return FALSE;
    // A reader opens the file for reading only: a file that is not a
    // drawing is refused, never converted, and no stream is ever added.
    CCompoundFileReader reader;
    if (!reader.Open(path))
        return FALSE;
    CString name;
    if (!LoadString(179, name) || name.IsEmpty())
        name = "PREVIEW";
    std::vector<BYTE> bytes;
    if (!reader.ReadStream(name, bytes) || bytes.size() <= kBmpFileHeader || bytes[0] != 'B'
        || bytes[1] != 'M')
        return FALSE;
    const BYTE* packed = bytes.data() + kBmpFileHeader;
    const std::size_t size = bytes.size() - kBmpFileHeader;
    if (PackedDibToImage(packed, size).isNull())
        return FALSE;
    const HGLOBAL block = GlobalAlloc(GHND, size);
    void* data = GlobalLock(block);
    if (!data) {
        GlobalFree(block);
        return FALSE;
    }
    std::memcpy(data, packed, size);
    GlobalUnlock(block);
    *dib = block;
    return TRUE;
}
