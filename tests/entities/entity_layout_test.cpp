// Where the entity keeps what a drawing pass reads for every entity: the
// walk, the clip test and the drawing of a line read these members, and at a
// million entities each further cache line read is a further miss per line.
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/group.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Befriended by CEntity to read its members' offsets.
struct EntityLayoutProbe {
    struct Member {
        const char* name;
        std::size_t offset;
        std::size_t size;
    };
    static std::vector<Member> HotMembers();
};

// CEntity is not standard-layout (it has a vtable); GCC gives the offsets of
// such a class without virtual bases as the layout has them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define TESSALY_HOT_MEMBER(m)                                                                      \
    Member                                                                                         \
    {                                                                                              \
#m, offsetof(CEntity, m), sizeof(CEntity::m)                                               \
    }

std::vector<EntityLayoutProbe::Member> EntityLayoutProbe::HotMembers()
{
    return {
        // The walk: id map, erased flag, owner (CGroup::DeviceTransformReuse).
        TESSALY_HOT_MEMBER(m_pDocument),
        TESSALY_HOT_MEMBER(m_id),
        TESSALY_HOT_MEMBER(m_ownerID),
        TESSALY_HOT_MEMBER(m_erased),
        // The pass's own tests: layer, selection mark.
        TESSALY_HOT_MEMBER(m_layer),
        TESSALY_HOT_MEMBER(m_mark),
        // The clip test: type, points, arrowheads, shadow, angle.
        TESSALY_HOT_MEMBER(m_typeCode),
        TESSALY_HOT_MEMBER(m_pointCount),
        TESSALY_HOT_MEMBER(m_points),
        TESSALY_HOT_MEMBER(m_startArrowhead),
        TESSALY_HOT_MEMBER(m_endArrowhead),
        TESSALY_HOT_MEMBER(m_arrowheadSize),
        TESSALY_HOT_MEMBER(m_shadowStyle),
        TESSALY_HOT_MEMBER(m_angle),
        // The drawing: line settings, region cache state, fill and effect.
        TESSALY_HOT_MEMBER(m_color),
        TESSALY_HOT_MEMBER(m_lineThickness),
        TESSALY_HOT_MEMBER(m_lineScale),
        TESSALY_HOT_MEMBER(m_lineType),
        TESSALY_HOT_MEMBER(m_inProgress),
        TESSALY_HOT_MEMBER(m_regionValid),
        TESSALY_HOT_MEMBER(m_fillKind),
        TESSALY_HOT_MEMBER(m_effectKind),
        TESSALY_HOT_MEMBER(m_patternName),
    };
}

#undef TESSALY_HOT_MEMBER
#pragma GCC diagnostic pop

namespace {

constexpr std::size_t kCacheLine = 64;
constexpr std::size_t kHotBytes = 2 * kCacheLine;

TEST(EntityLayout, WhatThePassReadsLiesInTheFirstTwoCacheLines)
{
    for (const EntityLayoutProbe::Member& m : EntityLayoutProbe::HotMembers()) {
        SCOPED_TRACE(m.name);
        // Past the vtable pointer, and wholly before the third line.
        EXPECT_GE(m.offset, sizeof(void*));
        EXPECT_LE(m.offset + m.size, kHotBytes);
    }
}

} // namespace
