// The document's spatial index (see spatial_index.h).
#include "document/spatial_index.h"

#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/draw_entity_scratch.h"
#include "entities/entity.h"
#include "entities/group.h"
#include "entities/smart_line_entity.h"
#include "geometry/type_codes.h"
#include "platform/types.h"

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/point.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <boost/iterator/function_output_iterator.hpp>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <functional>
#include <iterator>
#include <new>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

namespace {

using WorldPoint = bg::model::point<double, 2, bg::cs::cartesian>;
using WorldBox = bg::model::box<WorldPoint>;
using Value = std::pair<WorldBox, int>;
using Tree = bgi::rtree<Value, bgi::quadratic<16>>;

// A screen rectangle lies within the device image of the extents grown by
// the rounding of the corners and the 2 units every rectangle is grown by;
// the question is widened by more than that.
constexpr double kDeviceMargin = 8.0;
// Extents this far out, or a view this far zoomed in, could overflow the
// device integers a screen rectangle is made of: such entities are always
// looked at, such views scan everything.
constexpr double kLargestIndexedCoordinate = 1e7;
constexpr double kLargestScale = 1e4;
constexpr std::size_t kLargeTree = 4096;
// Found entities at least this share of the positions they span are put in
// order by a table of the positions instead of a sort.
constexpr std::size_t kDenseShare = 8;

// Found entities from this many on are sorted by their positions' digits.
constexpr std::size_t kManyFound = 4096;

// Sorts the pairs by position (the largest is `last`); pairs of one position
// end up side by side. Many pairs are sorted by two passes over 16-bit
// digits, which for a repaint of a moved selection of thousands costs a
// tenth of a comparison sort.
void SortByPosition(std::vector<std::pair<std::size_t, int>>& found, std::size_t last)
{
    if (found.size() < kManyFound || last > UINT32_MAX) {
        std::sort(found.begin(), found.end());
        return;
    }
    std::vector<std::pair<std::size_t, int>> other(found.size());
    for (const int shift : { 0, 16 }) {
        std::vector<std::size_t> start(0x10001, 0);
        for (const auto& entry : found)
            ++start[((entry.first >> shift) & 0xFFFF) + 1];
        for (std::size_t digit = 1; digit < start.size(); ++digit)
            start[digit] += start[digit - 1];
        for (const auto& entry : found)
            other[start[(entry.first >> shift) & 0xFFFF]++] = entry;
        found.swap(other);
    }
}

// The ids of `found` (position, id pairs, each position of one id; a pair
// may come twice) in the order of their positions, without a sort when they
// are many for the positions they span. False when a position has two ids.
bool IdsInPositionOrder(std::vector<std::pair<std::size_t, int>>& found, std::vector<int>& ids)
{
    std::size_t last = 0;
    for (const auto& entry : found)
        last = std::max(last, entry.first);
    if (found.empty() || last / kDenseShare >= found.size()) {
        SortByPosition(found, last);
        found.erase(std::unique(found.begin(), found.end()), found.end());
        for (std::size_t i = 1; i < found.size(); ++i)
            if (found[i].first == found[i - 1].first)
                return false;
        ids.reserve(found.size());
        for (const auto& entry : found)
            ids.push_back(entry.second);
        return true;
    }
    std::vector<int> at(last + 1, 0);
    std::vector<bool> taken(last + 1, false);
    std::size_t count = 0;
    for (const auto& [position, id] : found) {
        if (taken[position]) {
            if (at[position] != id)
                return false;
            continue;
        }
        taken[position] = true;
        at[position] = id;
        ++count;
    }
    ids.reserve(count);
    for (std::size_t position = 0; position <= last; ++position)
        if (taken[position])
            ids.push_back(at[position]);
    return true;
}
// The boxes taken since the last packing stay in a tree of their own until
// they are this many and an eighth of all, or the packed tree holds as many
// boxes no longer current as current ones: then both are packed again.
constexpr std::size_t kRecentBeforePacking = 1024;
// A plain list of recent boxes this short is never packed; a longer one is
// after this many questions with no change between them.
constexpr std::size_t kLooseKept = 256;
constexpr std::size_t kQuestionsBeforePacking = 16;

bool Finite(double v)
{
    return std::isfinite(v) && std::fabs(v) <= kLargestIndexedCoordinate;
}

// The extents box of an entity whose screen rectangle is the device image
// of its extents and nothing more; false for every other entity, which is
// then a candidate of every question.
bool IndexedBox(const CEntity& entity, const CGroup& root, WorldBox& box)
{
    // A plain draw entity (nearly every one) is none of the kinds below it.
    if (entity.GetRuntimeClass() != RUNTIME_CLASS(CDrawEntity)) {
        if (!entity.IsKindOf(RUNTIME_CLASS(CDrawEntity))
            || entity.IsKindOf(RUNTIME_CLASS(CSmartLineEntity)))
            return false;
        if (const CRuntimeClass* item = DrawItemEntityClass(); item && entity.IsKindOf(item))
            return false;
    }
    if (entity.GetOwnerGroup() != &root || entity.HasAngle() || entity.GetShadowStyle() != 0
        || entity.HasArrowheads())
        return false;
    CPoint3D low;
    CPoint3D high;
    entity.GetExtents(low, high);
    if (!Finite(low.x) || !Finite(low.y) || !Finite(high.x) || !Finite(high.y) || low.x > high.x
        || low.y > high.y)
        return false;
    box = WorldBox(WorldPoint(low.x, low.y), WorldPoint(high.x, high.y));
    return true;
}

// Whether the outline rectangle a repaint tests (GetScreenRect without
// extents) lies within the device image of the extents: an open polyline's
// outline is its stored points, which its extents hold. A closed entity
// answers with its region (a wide or filled outline reaches past the
// extents' image), a curve with a tessellation made at the view's zoom:
// those are offered to every repaint.
//
// A polyline whose ends meet counts as closed, and its outline rectangle is
// its region's box; with fewer than three points (a line of no length) the
// region is empty, so the rectangle is the empty box at the device origin
// grown by 2 wherever the line is. Drawings hold many such lines, and
// offering each to every repaint made a repaint of a small rectangle walk
// thousands of them.
//
// An indexed entity's outline rectangle: at the device origin (`atOrigin`),
// possibly past its box (`beyond`), or within it (neither). The entity is
// asked whether it is closed once.
void OutlineReach(CEntity& entity, bool& atOrigin, bool& beyond)
{
    const bool line = entity.GetTypeCode() == kLineType;
    const bool closed = line && entity.IsClosed();
    atOrigin = closed && entity.GetPointCount() < 3;
    beyond = !atOrigin && !(line && !closed);
}

// The outline rectangle of the entities at the origin, in device units.
constexpr double kOriginOutlineReach = 2.0;

// How packings are run; empty: each on a thread of its own.
std::function<void(std::function<void()>)>& PackingRunner()
{
    static std::function<void(std::function<void()>)> runner;
    return runner;
}

// A packing of the current boxes into a new tree, made away from the
// user's action: the boxes as they stood when it began go in, the tree
// comes out. It shares nothing with the index while it runs.
struct Packing {
    std::vector<Value> values;
    Tree tree;
    // Set once the tree is made, or could not be (`failed`: memory ran out).
    std::atomic<bool> done { false };
    bool failed = false;

    void Run() noexcept
    {
        try {
            Tree(values.begin(), values.end()).swap(tree);
        } catch (const std::bad_alloc&) {
            failed = true;
        }
        std::vector<Value>().swap(values);
        done.store(true, std::memory_order_release);
    }
};

} // namespace

struct CSpatialIndex::Impl {
    static constexpr std::uint32_t kNoPosition = UINT32_MAX;
    // An erased entity is a candidate of no question (kErased) until it is
    // brought back.
    enum Kind : std::uint8_t { kUnknown, kIndexed, kAlways, kErased };
    static Kind KindOf(const CEntity& entity, const CGroup& owner, WorldBox& box)
    {
        if (entity.IsErased())
            return kErased;
        return IndexedBox(entity, owner, box) ? kIndexed : kAlways;
    }
    // What the index knows of an id: its box, whether it is in the tree or
    // offered always, and its position in the root's member list.
    struct Slot {
        WorldBox box;
        std::uint32_t position = kNoPosition;
        Kind kind = kUnknown;
        // An indexed entity whose outline rectangle may reach past its box.
        bool outlineBeyond = false;
        // ... and when it does, the rectangle lies at the device origin.
        bool outlineAtOrigin = false;
        // An indexed box held by the packed tree, not the recent one.
        bool inPacked = false;
        // Changed since the recent tree was last brought up to date.
        bool recentPending = false;
        // Its box or kind changed since the packing under way began.
        bool changedWhilePacking = false;
        // The last taking of changed ids that took this one.
        std::uint32_t takenIn = 0;
    };
    // The mark fits in the slot's padding: a million slots stay as large.
    static_assert(sizeof(Slot) <= sizeof(WorldBox) + 16);
    // The boxes as last packed all at once, and those taken since. A box of
    // the packed tree whose entity changed or left stays there, no longer
    // current (its slot no longer says packed), until the next packing:
    // removing one of a million boxes cost more than all else a changed
    // entity asks of the index.
    Tree packed;
    Tree recent;
    std::size_t stale = 0;
    // The indexed boxes that are not in the packed tree: what the recent
    // tree holds once brought up to date.
    std::size_t recentHeld = 0;
    // The recent tree is brought up to date only when a question asks the
    // trees: the ids changed since (each once) and the boxes of theirs it
    // still holds. The selection's questions ask only for the root's order,
    // and a drop asks them many times while its entities change.
    std::vector<int> recentTouched;
    std::vector<Value> recentRemoved;
    // Recent boxes kept in a plain list beside the recent tree: a change of
    // thousands (a selection dropped) puts them there instead of packing a
    // tree that the next change would pack again, and a question looks at
    // each. After a number of questions with no change between them they
    // are packed into the recent tree.
    std::vector<Value> loose;
    WorldBox looseBounds;
    std::size_t looseQuestions = 0;
    // Slots by id: the usual dense ids in a vector, far ones in a map (an id
    // is in one of them only).
    std::vector<Slot> dense;
    std::unordered_map<int, Slot> sparse;
    // Root members that are candidates of every question.
    std::unordered_set<int> always;
    // Indexed root members that are candidates of every outline question,
    // and those that are candidates of the outline questions that reach the
    // device origin.
    std::unordered_set<int> outlineBeyond;
    std::unordered_set<int> outlineAtOrigin;
    std::vector<int> changed;
    // Counts the takings of changed ids (see TakeChanged).
    std::uint32_t takings = 0;
    const CGroup* root = nullptr;
    bool built = false;
    bool usable = false;
    std::uint64_t reorders = 0;
    std::size_t size = 0;
    // The packing under way, if any, its thread (when it has one of its
    // own), and the ids whose boxes or kinds changed since it began: their
    // boxes in the new tree are no longer current once it is taken.
    std::shared_ptr<Packing> packing;
    std::thread packer;
    std::vector<int> changedWhilePacking;

    Impl() = default;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl()
    {
        if (packer.joinable())
            packer.join();
    }

    Slot* Find(int id)
    {
        if (id > 0 && std::size_t(id) < dense.size())
            return &dense[std::size_t(id)];
        auto it = sparse.find(id);
        return it != sparse.end() ? &it->second : nullptr;
    }

    // An id joins the vector when it is no further than a few times the
    // number of root members; the vector takes in the map's slots it grows
    // over.
    Slot& Get(int id)
    {
        if (id > 0 && std::size_t(id) < dense.size())
            return dense[std::size_t(id)];
        if (id > 0 && std::size_t(id) < 4 * size + 4096) {
            dense.resize(std::max(std::size_t(id) + 1, dense.size() + dense.size() / 2));
            for (auto it = sparse.begin(); it != sparse.end();) {
                if (std::size_t(it->first) < dense.size()) {
                    dense[std::size_t(it->first)] = it->second;
                    it = sparse.erase(it);
                } else {
                    ++it;
                }
            }
            return dense[std::size_t(id)];
        }
        return sparse[id];
    }

    // Takes the entity's present box and kind.
    void Take(int id, Slot& slot, CEntity& entity, const CGroup& owner)
    {
        WorldBox box(WorldPoint(0.0, 0.0), WorldPoint(0.0, 0.0));
        const Kind kind = KindOf(entity, owner, box);
        bool atOrigin = false;
        bool beyond = false;
        if (kind == kIndexed)
            OutlineReach(entity, atOrigin, beyond);
        if (slot.kind == kind && slot.outlineBeyond == beyond && slot.outlineAtOrigin == atOrigin
            && (kind != kIndexed || bg::equals(slot.box, box)))
            return;
        Drop(id, slot);
        if (kind == kIndexed) {
            Touch(id, slot);
            ++recentHeld;
        } else if (kind == kAlways) {
            always.insert(id);
        }
        slot.kind = kind;
        slot.box = box;
        slot.outlineBeyond = beyond;
        slot.outlineAtOrigin = atOrigin;
        if (beyond)
            outlineBeyond.insert(id);
        if (atOrigin)
            outlineAtOrigin.insert(id);
    }

    // Notes a change of an id the recent tree may hold: the first since the
    // tree was brought up to date keeps the box the tree holds (the slot
    // tells it until then).
    void Touch(int id, Slot& slot)
    {
        if (slot.recentPending)
            return;
        slot.recentPending = true;
        recentTouched.push_back(id);
        if (slot.kind == kIndexed && !slot.inPacked)
            recentRemoved.emplace_back(slot.box, id);
    }

    void Drop(int id, Slot& slot)
    {
        if (packing && !slot.changedWhilePacking) {
            slot.changedWhilePacking = true;
            changedWhilePacking.push_back(id);
        }
        if (slot.kind == kIndexed && slot.inPacked) {
            ++stale;
        } else if (slot.kind == kIndexed) {
            Touch(id, slot);
            --recentHeld;
        } else if (slot.kind == kAlways) {
            always.erase(id);
        }
        if (slot.outlineBeyond)
            outlineBeyond.erase(id);
        if (slot.outlineAtOrigin)
            outlineAtOrigin.erase(id);
        slot.kind = kUnknown;
        slot.inPacked = false;
        slot.outlineBeyond = false;
        slot.outlineAtOrigin = false;
    }

    // Places the root's members: positions afresh, members that left
    // dropped, new ones noted. Packs the tree when it is empty.
    void Place(CKrdDoc& document, const CGroup& owner)
    {
        BringRecentUpToDate();
        const std::vector<int>& ids = owner.GetMemberIDs();
        size = ids.size();
        usable = size < kNoPosition;
        for (Slot& slot : dense)
            slot.position = kNoPosition;
        for (auto& [id, slot] : sparse)
            slot.position = kNoPosition;
        const bool pack = packed.empty() && recent.empty() && always.empty() && !packing;
        std::vector<Value> values;
        for (std::size_t i = 0; i < ids.size() && usable; ++i) {
            const int id = ids[i];
            if (id <= 0)
                continue;
            Slot& slot = Get(id);
            if (slot.position != kNoPosition) {
                usable = false;
                break;
            }
            slot.position = std::uint32_t(i);
            if (slot.kind != kUnknown)
                continue;
            CEntity* entity = document.GetEntity(id);
            if (!entity)
                continue;
            entity->SetIndexStale(false);
            if (!pack) {
                Take(id, slot, *entity, owner);
                continue;
            }
            slot.kind = KindOf(*entity, owner, slot.box);
            slot.inPacked = slot.kind == kIndexed;
            slot.outlineAtOrigin = false;
            slot.outlineBeyond = false;
            if (slot.kind == kIndexed)
                OutlineReach(*entity, slot.outlineAtOrigin, slot.outlineBeyond);
            if (slot.kind == kIndexed)
                values.emplace_back(slot.box, id);
            else if (slot.kind == kAlways)
                always.insert(id);
            if (slot.outlineBeyond)
                outlineBeyond.insert(id);
            if (slot.outlineAtOrigin)
                outlineAtOrigin.insert(id);
        }
        if (pack)
            Tree(values.begin(), values.end()).swap(packed);
        // Members that left the list leave the index.
        for (std::size_t id = 0; id < dense.size(); ++id)
            if (dense[id].kind != kUnknown && dense[id].position == kNoPosition)
                Drop(int(id), dense[id]);
        for (auto& [id, slot] : sparse)
            if (slot.kind != kUnknown && slot.position == kNoPosition)
                Drop(id, slot);
    }

    // Takes the changed ids' present boxes and kinds. An id noted again
    // (a moved entity and its saved copy are each noted twice by a drop) is
    // taken once: nothing changes it between its notes here, so a second
    // taking would find nothing changed.
    void TakeChanged(CKrdDoc& document, const CGroup& root, const std::vector<int>& changed)
    {
        if (++takings == 0) {
            // Marks of a taking four billion ago could pass for this one's.
            for (Slot& slot : dense)
                slot.takenIn = 0;
            for (auto& [id, slot] : sparse)
                slot.takenIn = 0;
            takings = 1;
        }
        for (const int id : changed) {
            Slot* slot = Find(id);
            if (slot && slot->takenIn == takings)
                continue;
            CEntity* entity = document.GetEntity(id);
            if (entity)
                entity->SetIndexStale(false);
            if (!slot)
                continue;
            slot->takenIn = takings;
            if (entity && slot->position != kNoPosition)
                Take(id, *slot, *entity, root);
            else
                Drop(id, *slot);
        }
    }

    // Puts the changed boxes in the recent tree before a question asks the
    // trees, or packs both trees again when that is worth it. When the boxes
    // that enter and leave the recent tree are many beside it (a selection
    // of thousands moved), the tree is packed afresh from its unchanged
    // boxes and the new ones instead of a removal and an insertion for each.
    void BringRecentUpToDate()
    {
        if (TakePacking() || recentTouched.empty())
            return;
        std::vector<Value> removed;
        removed.swap(recentRemoved);
        std::vector<Value> added;
        added.reserve(recentTouched.size());
        for (const int id : recentTouched) {
            const Slot* slot = Find(id);
            if (slot->kind == kIndexed && !slot->inPacked)
                added.emplace_back(slot->box, id);
        }
        // An id has one recent box at most; the changed ids' boxes leave.
        if (!loose.empty())
            std::erase_if(loose, [this](const Value& v) { return Find(v.second)->recentPending; });
        // A removal and an insertion cost about eight times what a box costs
        // a packing.
        const std::size_t moves = added.size() + removed.size();
        if (recent.size() + added.size() > 8 * moves) {
            for (const Value& v : removed)
                recent.remove(v);
            for (const Value& v : added)
                recent.insert(v);
        } else {
            // Many changed: the recent boxes go to the plain list; when the
            // changed ones are all the tree holds (the same selection moved
            // again) there is nothing to take from it.
            if (removed.size() < recent.size())
                for (const Value& v : recent)
                    if (!Find(v.second)->recentPending)
                        loose.push_back(v);
            Tree().swap(recent);
            loose.insert(loose.end(), added.begin(), added.end());
        }
        for (const int id : recentTouched)
            Find(id)->recentPending = false;
        recentTouched.clear();
        LooseTakenAfresh();
    }

    // The plain list was made anew: its bounds are taken again, and its
    // questions counted from none.
    void LooseTakenAfresh()
    {
        looseQuestions = 0;
        if (loose.empty())
            return;
        bg::envelope(loose.front().first, looseBounds);
        for (const Value& v : loose)
            bg::expand(looseBounds, v.first);
    }

    // Whether a box the packed tree found is its entity's current one.
    bool Current(const Value& v)
    {
        const Slot* slot = Find(v.second);
        return slot && slot->kind == kIndexed && slot->inPacked;
    }

    // A question asks the trees: the plain list is packed into the recent
    // tree after enough questions to pay for it.
    void NoteQuestion()
    {
        if (loose.size() < kLooseKept || ++looseQuestions < kQuestionsBeforePacking)
            return;
        std::vector<Value> values(recent.begin(), recent.end());
        values.insert(values.end(), loose.begin(), loose.end());
        Tree(values.begin(), values.end()).swap(recent);
        std::vector<Value>().swap(loose);
    }

    // Begins a packing of the current boxes of both trees into one when the
    // recent boxes have grown many or the packed tree holds many boxes no
    // longer current, unless one is under way.
    //
    // A packing of a million boxes takes about half a second: made here, it
    // stalled the drop of a large selection that brought the recent boxes
    // to an eighth of all, one drop in a dozen. It runs aside instead, and
    // the trees answer as they are until it is done; only the gathering of
    // the boxes and the taking of the tree are left to the question.
    void PackWhenWorthIt()
    {
        const std::size_t current = packed.size() - stale + recentHeld;
        if (packing || ((recentHeld <= std::max(kRecentBeforePacking, current / 8)) && stale <= current))
            return;
        auto next = std::make_shared<Packing>();
        next->values.reserve(current);
        for (std::size_t id = 0; id < dense.size(); ++id)
            if (dense[id].kind == kIndexed)
                next->values.emplace_back(dense[id].box, int(id));
        for (const auto& [id, slot] : sparse)
            if (slot.kind == kIndexed)
                next->values.emplace_back(slot.box, id);
        packing = next;
        if (const auto& runner = PackingRunner()) {
            runner([next] { next->Run(); });
            return;
        }
        try {
            packer = std::thread([next] { next->Run(); });
        } catch (const std::system_error&) {
            // No thread to be had: the packing is made here.
            next->Run();
        }
    }

    // Takes the tree of a packing that is done: the boxes it holds whose
    // entities did not change since it began are current there, and the
    // others' current boxes make up the recent ones afresh. True when it
    // did; otherwise a packing begins when worth it.
    bool TakePacking()
    {
        if (!packing || !packing->done.load(std::memory_order_acquire)) {
            PackWhenWorthIt();
            return false;
        }
        if (packer.joinable())
            packer.join();
        Tree taken;
        taken.swap(packing->tree);
        const bool failed = packing->failed;
        packing.reset();
        if (failed) {
            // The trees as they are still answer; the changes since were
            // noted in them as well.
            for (const int id : changedWhilePacking)
                Find(id)->changedWhilePacking = false;
            std::vector<int>().swap(changedWhilePacking);
            return false;
        }
        for (const int id : recentTouched)
            Find(id)->recentPending = false;
        recentTouched.clear();
        recentRemoved.clear();
        std::size_t inPacked = 0;
        const auto place = [&](Slot& slot) {
            slot.inPacked = slot.kind == kIndexed && !slot.changedWhilePacking;
            inPacked += slot.inPacked ? 1 : 0;
        };
        for (Slot& slot : dense)
            place(slot);
        for (auto& [id, slot] : sparse)
            place(slot);
        std::vector<Value>().swap(loose);
        for (const int id : changedWhilePacking) {
            Slot* slot = Find(id);
            slot->changedWhilePacking = false;
            if (slot->kind == kIndexed)
                loose.emplace_back(slot->box, id);
        }
        std::vector<int>().swap(changedWhilePacking);
        packed.swap(taken);
        Tree().swap(recent);
        stale = packed.size() - inPacked;
        recentHeld = loose.size();
        LooseTakenAfresh();
        return true;
    }
};

CSpatialIndex::CSpatialIndex()
    : m_impl(std::make_unique<Impl>())
{
}

CSpatialIndex::~CSpatialIndex() = default;

bool CSpatialIndex::NoteChanged(int id)
{
    if (!m_impl->built)
        return false;
    m_impl->changed.push_back(id);
    return true;
}

void CSpatialIndex::Reset()
{
    m_impl = std::make_unique<Impl>();
}

void CSpatialIndex::SetPackingRunner(std::function<void(std::function<void()>)> runner)
{
    PackingRunner() = std::move(runner);
}

void CSpatialIndex::Sync(CKrdDoc& document, const CGroup& root)
{
    SyncPositions(document, root);
    std::vector<int> changed;
    changed.swap(m_impl->changed);
    m_impl->TakeChanged(document, root, changed);
}

void CSpatialIndex::SyncPositions(CKrdDoc& document, const CGroup& root)
{
    Impl& d = *m_impl;
    const std::vector<int>& ids = root.GetMemberIDs();
    if (d.built && d.root != &root) {
        m_impl = std::make_unique<Impl>();
        SyncPositions(document, root);
        return;
    }
    if (!d.built || d.reorders != root.GetMemberReorders() || ids.size() < d.size) {
        // The list changed other than at its end: every position is taken
        // afresh, and only the members that came or went change the tree.
        d.Place(document, root);
        d.built = true;
        d.root = &root;
        d.reorders = root.GetMemberReorders();
    } else {
        for (std::size_t i = d.size; i < ids.size() && d.usable; ++i) {
            const int id = ids[i];
            if (id <= 0)
                continue;
            Impl::Slot& slot = d.Get(id);
            if (slot.position != Impl::kNoPosition || i >= Impl::kNoPosition) {
                d.usable = false;
                break;
            }
            slot.position = std::uint32_t(i);
            d.changed.push_back(id);
        }
        d.size = ids.size();
    }
}

bool CSpatialIndex::Candidates(
    CKrdDoc& document, CViewPort* view, const CRect& device, std::vector<int>& ids, bool outlines)
{
    ids.clear();
    CGroup* root = document.GetRootGroup();
    double map[6];
    if (!root || !view || !root->GetPlainDeviceMap(view, map))
        return false;
    // A screen rectangle spans the images of the extents' two corners only,
    // which in a turned view is not the image of the extents: such views
    // are scanned whole.
    const bool straight = (map[1] == 0.0 && map[3] == 0.0) || (map[0] == 0.0 && map[4] == 0.0);
    if (!straight)
        return false;
    const double det = map[0] * map[4] - map[1] * map[3];
    const double scale
        = std::max({ std::fabs(map[0]), std::fabs(map[1]), std::fabs(map[3]), std::fabs(map[4]) });
    if (!std::isfinite(det) || std::fabs(det) < 1e-12 || !(scale <= kLargestScale))
        return false;
    Sync(document, *root);
    Impl& d = *m_impl;
    if (!d.usable)
        return false;
    // The question's corners taken back to the world.
    const double left = std::min(device.left, device.right) - kDeviceMargin;
    const double right = std::max(device.left, device.right) + kDeviceMargin;
    const double top = std::min(device.top, device.bottom) - kDeviceMargin;
    const double bottom = std::max(device.top, device.bottom) + kDeviceMargin;
    double lowX = HUGE_VAL, lowY = HUGE_VAL, highX = -HUGE_VAL, highY = -HUGE_VAL;
    for (const double x : { left, right }) {
        for (const double y : { top, bottom }) {
            const double u = x - map[2];
            const double v = y - map[5];
            const double wx = (map[4] * u - map[1] * v) / det;
            const double wy = (map[0] * v - map[3] * u) / det;
            lowX = std::min(lowX, wx);
            highX = std::max(highX, wx);
            lowY = std::min(lowY, wy);
            highY = std::max(highY, wy);
        }
    }
    if (!std::isfinite(lowX) || !std::isfinite(lowY) || !std::isfinite(highX)
        || !std::isfinite(highY))
        return false;
    const bool nearOrigin = left <= kOriginOutlineReach && right >= -kOriginOutlineReach
        && top <= kOriginOutlineReach && bottom >= -kOriginOutlineReach;
    return Query(document, lowX, lowY, highX, highY, ids, outlines, outlines && nearOrigin);
}

bool CSpatialIndex::CandidatesNear(
    CKrdDoc& document, double x, double y, double tolerance, std::vector<int>& ids)
{
    ids.clear();
    CGroup* root = document.GetRootGroup();
    if (!root || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(tolerance)
        || tolerance < 0.0)
        return false;
    Sync(document, *root);
    if (!m_impl->usable)
        return false;
    // A little wider than the tolerance, so that the rounding of the test
    // the search makes never leaves out what it would take.
    const double reach = tolerance + 1e-9 * (tolerance + std::fabs(x) + std::fabs(y) + 1.0);
    return Query(document, x - reach, y - reach, x + reach, y + reach, ids, false, false);
}

bool CSpatialIndex::OrderInRoot(CKrdDoc& document, std::vector<int>& ids, bool* reordered)
{
    if (reordered)
        *reordered = false;
    CGroup* root = document.GetRootGroup();
    if (!root)
        return false;
    // Only the positions matter here: the changed boxes wait for a question
    // that asks the trees.
    SyncPositions(document, *root);
    Impl& d = *m_impl;
    if (!d.usable)
        return false;
    // Ids given out in the order of their positions (a drawing's entities
    // added one after another) need no sort.
    bool ordered = true;
    std::uint32_t last = 0;
    for (const int id : ids) {
        const Impl::Slot* slot = d.Find(id);
        if (!slot || slot->position == Impl::kNoPosition)
            return false;
        ordered = ordered && slot->position >= last;
        last = slot->position;
    }
    if (ordered)
        return true;
    std::vector<std::pair<std::uint32_t, int>> placed;
    placed.reserve(ids.size());
    for (const int id : ids)
        placed.emplace_back(d.Find(id)->position, id);
    std::sort(placed.begin(), placed.end());
    for (std::size_t i = 0; i < placed.size(); ++i)
        ids[i] = placed[i].second;
    if (reordered)
        *reordered = true;
    return true;
}

bool CSpatialIndex::OfferedAlways(CKrdDoc& document, std::vector<int>& ids)
{
    ids.clear();
    CGroup* root = document.GetRootGroup();
    if (!root)
        return false;
    Sync(document, *root);
    if (!m_impl->usable)
        return false;
    ids.assign(m_impl->always.begin(), m_impl->always.end());
    return true;
}

bool CSpatialIndex::Query(CKrdDoc& document, double lowX, double lowY, double highX,
    double highY, std::vector<int>& ids, bool outlines, bool atOrigin)
{
    Impl& d = *m_impl;
    d.BringRecentUpToDate();
    d.NoteQuestion();
    const WorldBox query(WorldPoint(lowX, lowY), WorldPoint(highX, highY));
    // A question that takes in everything a large tree holds is answered by
    // the whole walk, which has no long list to sort.
    if (d.packed.size() - d.stale + d.recentHeld >= kLargeTree
        && (d.packed.empty() || bg::covered_by(d.packed.bounds(), query))
        && (d.recent.empty() || bg::covered_by(d.recent.bounds(), query))
        && (d.loose.empty() || bg::covered_by(d.looseBounds, query)))
        return false;
    std::vector<std::pair<std::size_t, int>> found;
    bool placed = true;
    const auto take = [&](int id) {
        const Impl::Slot* slot = d.Find(id);
        if (!slot || slot->position == Impl::kNoPosition) {
            placed = false;
            return;
        }
        found.emplace_back(slot->position, id);
    };
    d.packed.query(bgi::intersects(query),
        boost::iterators::make_function_output_iterator([&](const Value& v) {
            if (d.Current(v))
                take(v.second);
        }));
    d.recent.query(bgi::intersects(query),
        boost::iterators::make_function_output_iterator([&](const Value& v) { take(v.second); }));
    for (const Value& v : d.loose)
        if (bg::intersects(query, v.first))
            take(v.second);
    for (const int id : d.always)
        take(id);
    if (outlines)
        for (const int id : d.outlineBeyond)
            take(id);
    if (atOrigin)
        for (const int id : d.outlineAtOrigin)
            take(id);
    // Every id the index holds is in the root's list; should one not be,
    // the whole walk answers.
    if (!placed)
        return false;
    // An entity the tree found may be among those offered always too.
    if (!IdsInPositionOrder(found, ids)) {
        ids.clear();
        return false;
    }
    // An erased entity is no candidate: every walk and search that asks
    // passes over it. Erasing one tells the index (SetErased), which takes
    // it out of the trees at the next question; a flag set for a moment
    // without it (EraseFromViews) is caught here. The flags are read in the
    // root's order, which is about the order the entities were made in, and
    // so in memory: read in the trees' order, each was a cache miss (a third
    // of a Zoom In over a million lines).
    std::erase_if(ids, [&](int id) {
        const CEntity* entity = document.GetEntity(id);
        return entity && entity->IsErased();
    });
    return true;
}
