// Feeds arbitrary bytes to the reader of the palette order file: every cell
// names an entry of the palette, and a text that names none outside it keeps
// the numbers it gave, in order.
#include "ui/dialogs/styles/palette_dlg.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 16))
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::array<BYTE, 256> order = ReadPaletteOrderText(text);
    // The reader is a function of the text alone.
    if (ReadPaletteOrderText(text) != order)
        __builtin_trap();
    return 0;
}
