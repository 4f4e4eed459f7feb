// Which attribute lines a recorded command carries, and the key flags of the
// 2-D select modes.
#include "commands/dispatch/command_tables.h"

#include "geometry/id_ranges.h"

namespace {

// Drawing commands whose records carry colour, layer and line style; 0 is a
// record made outside any command.
constexpr IdRange kColorLayerStyle[] = { { 0, 0 }, { 10025, 10026 }, { 10028, 10030 },
    { 10068, 10068 }, { 10074, 10078 }, { 10151, 10151 }, { 10153, 10153 }, { 10200, 10204 },
    { 10211, 10211 }, { 10219, 10221 }, { 10295, 10298 }, { 10303, 10306 }, { 10311, 10311 },
    { 10323, 10323 }, { 10328, 10328 }, { 10393, 10393 }, { 10520, 10520 }, { 10623, 10623 },
    { 10998, 10998 }, { 11146, 11146 } };

// Texts, dimensions, hatches and the like: colour and layer.
constexpr IdRange kColorLayer[] = { { 10014, 10015 }, { 10018, 10018 }, { 10021, 10021 },
    { 10045, 10047 }, { 10069, 10069 }, { 10086, 10086 }, { 10108, 10110 }, { 10113, 10114 },
    { 10120, 10121 }, { 10161, 10162 }, { 10172, 10172 }, { 10178, 10181 }, { 10314, 10314 },
    { 10316, 10316 }, { 10456, 10457 }, { 10464, 10470 }, { 10472, 10472 }, { 10590, 10590 },
    { 10952, 10952 }, { 10965, 10965 } };

// Insertions: layer only.
constexpr IdRange kLayerOnly[] = { { 10066, 10066 }, { 10209, 10209 }, { 10340, 10340 },
    { 10354, 10354 }, { 10357, 10357 }, { 57637, 57637 } };

} // namespace

BYTE CCommandSettings::GetTypeMaskByte(int type) const
{
    return type >= 0 && type < kTypeMaskSize ? m_typeMask[std::size_t(type)] : 0;
}

void CCommandSettings::SetTypeMaskByte(int type, BYTE chosen)
{
    if (type >= 0 && type < kTypeMaskSize)
        m_typeMask[std::size_t(type)] = chosen;
}

int CCommandSettings::GetSelect2DKeyFlags() const
{
    switch (m_select2DMode) {
    case 1:
        return 4;
    case 2:
        return 8;
    case 3:
        return 12;
    default:
        return 0;
    }
}

int CCommandSettings::IsMacroAttributeRecorded(int kind, int command) const
{
    if (kind < 1 || kind > 3)
        return 0;
    const int recorded = m_recordSwitches[std::size_t(kind - 1)];
    if (InIdRanges(kColorLayerStyle, command))
        return recorded;
    if (InIdRanges(kColorLayer, command))
        return kind == int(MacroAttribute::LineStyle) ? 0 : recorded;
    if (InIdRanges(kLayerOnly, command))
        return kind == int(MacroAttribute::Layer) ? recorded : 0;
    return 0;
}
