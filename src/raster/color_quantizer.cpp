// The octree colour quantizer and the indexed sections made from its table.
#include "raster/color_quantizer.h"

#include "platform/dc.h"
#include "raster/dib_image.h"

#include <algorithm>
#include <limits>

namespace {

// Builds a palette by sorting colours into an octree whose leaves add up the pixels that reach
// them, and maps pixels to the nearest palette entry. AddColor merges nodes as soon as there are
// more leaves than allowed, so the tree stays small while a picture is read, and GetColorTable
// averages the leaves. Nodes come from blocks and are reused through a free list. That list and
// the lists of reducible nodes are threaded through the same `next` field, so a node may be in
// only one of them at a time.
constexpr std::size_t kNodesPerBlock = 4096;

// The leftmost pixel sits in the highest bits: at 1 bit, x = 10 is byte 1 shifted right by 5; at 4
// bits, an even x takes the upper half of the byte.
int PixelIndexOf(const BYTE* row, int x, WORD bits)
{
    switch (bits) {
    case 1:
        return (row[x / 8] >> (7 - x % 8)) & 1;
    case 4:
        return x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F;
    default:
        return row[x];
    }
}

} // namespace

// At least one colour is allowed, as merging can never get below one leaf. The depth stays within
// the 8 bits that a component has to choose children by.
CColorQuantizer::CColorQuantizer(UINT maxColors, UINT colorBits)
    : m_maxColors(std::max(1u, maxColors))
    , m_colorBits(std::clamp(colorBits, 1u, 8u))
{
}

CColorQuantizer::~CColorQuantizer() = default;

// Nodes of the last level become leaves and are counted; the others join the list of their level,
// where MergeDeepestNode looks for them. Adding a block moves no existing node, so pointers into
// the tree stay good.
CColorQuantizer::Node* CColorQuantizer::NewNode(UINT level)
{
    Node* node = m_free;
    if (node) {
        m_free = node->next;
        *node = Node {};
    } else {
        if (m_blocks.empty() || m_blockUsed == kNodesPerBlock) {
            m_blocks.push_back(std::make_unique<Node[]>(kNodesPerBlock));
            m_blockUsed = 0;
        }
        node = &m_blocks.back()[m_blockUsed++];
    }
    if (level == m_colorBits) {
        node->leaf = true;
        ++m_leafCount;
    } else {
        node->next = m_reducible[level];
        m_reducible[level] = node;
    }
    return node;
}

void CColorQuantizer::FreeNode(Node* node)
{
    for (Node* child : node->children)
        if (child)
            FreeNode(child);
    node->next = m_free;
    m_free = node;
}

void CColorQuantizer::AddColor(BYTE red, BYTE green, BYTE blue)
{
    const DWORD key = DWORD(red) << 16 | DWORD(green) << 8 | blue | 0x01000000;
    Node* node = nullptr;
    if (m_lastLeaf && key == m_lastColor) {
        node = m_lastLeaf;
    } else {
        Node** slot = &m_root;
        for (UINT level = 0;; ++level) {
            if (!*slot)
                *slot = NewNode(level);
            node = *slot;
            if (node->leaf)
                break;
            // One bit of each component, highest first, picks the child: for (200, 100, 50), level
            // 0 reads 1, 0, 0 and takes child 4, and level 1 reads 1, 1, 0 and takes child 6. A
            // merged node ends the walk early.
            const int shift = 7 - int(level);
            const int index
                = ((red >> shift) & 1) << 2 | ((green >> shift) & 1) << 1 | ((blue >> shift) & 1);
            slot = &node->children[std::size_t(index)];
        }
    }
    ++node->pixels;
    node->red += red;
    node->green += green;
    node->blue += blue;
    m_lastLeaf = node;
    m_lastColor = key;
    // One merge may not be enough: a node with a single child becomes a leaf without lowering the
    // count.
    while (m_leafCount > m_maxColors) {
        MergeDeepestNode();
        // The remembered leaf may just have been freed for reuse, so the shortcut for repeated
        // colours must not return to it.
        m_lastLeaf = nullptr;
    }
}

// Takes a node from the deepest level that still has inner nodes, so its children are all leaves.
// Merging higher up would free inner nodes that are still linked in their level's list.
void CColorQuantizer::MergeDeepestNode()
{
    UINT level = m_colorBits - 1;
    while (level > 0 && !m_reducible[level])
        --level;
    Node* node = m_reducible[level];
    if (!node)
        return;
    m_reducible[level] = node->next;
    node->next = nullptr;
    UINT children = 0;
    for (Node*& child : node->children) {
        if (!child)
            continue;
        node->red += child->red;
        node->green += child->green;
        node->blue += child->blue;
        node->pixels += child->pixels;
        FreeNode(child);
        child = nullptr;
        ++children;
    }
    node->leaf = true;
    // The children's leaves give way to one: merging 3 children lowers the count by 2.
    m_leafCount -= children - 1;
}

// Adds to whatever the tree already holds, so several sections can share one palette. A section
// without pixels or with another depth is refused before anything is added.
BOOL CColorQuantizer::CollectColors(const CDibSection& section)
{
    const WORD bits = section.GetBitCount();
    const BYTE* pixels = section.GetBits();
    if (!pixels || (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return FALSE;
    const int width = section.GetSize().cx;
    const int height = section.GetSize().cy;
    const std::size_t stride = section.GetStride();
    const std::vector<RGBQUAD>& colors = section.GetColorTable();
    for (int y = 0; y < height; ++y) {
        const BYTE* row = pixels + stride * std::size_t(y);
        switch (bits) {
        case 24:
            for (int x = 0; x < width; ++x, row += 3)
                AddColor(row[2], row[1], row[0]);
            break;
        case 32:
            for (int x = 0; x < width; ++x, row += 4)
                AddColor(row[2], row[1], row[0]);
            break;
        case 16:
            // 5-5-5: the high bits of each component.
            for (int x = 0; x < width; ++x, row += 2) {
                const unsigned value = unsigned(row[0]) | unsigned(row[1]) << 8;
                // Five bits fill only the top of a byte, so full white, 0x7FFF, is added as 248,
                // 248, 248.
                AddColor(BYTE((value & 0x7C00) >> 7), BYTE((value & 0x03E0) >> 2),
                    BYTE((value & 0x001F) << 3));
            }
            break;
        default:
            for (int x = 0; x < width; ++x) {
                const std::size_t index = std::size_t(PixelIndexOf(row, x, bits));
                // A pixel whose index lies beyond the colour table counts as black.
                const RGBQUAD c = index < colors.size() ? colors[index] : RGBQUAD {};
                AddColor(c.rgbRed, c.rgbGreen, c.rgbBlue);
            }
            break;
        }
    }
    return TRUE;
}

// Visits the leaves depth first, with `index` shared by the whole recursion so that they fill the
// table without gaps. The averages are rounded down: two pixels with reds 10 and 11 give 10.
void CColorQuantizer::FillColorTable(const Node* node, RGBQUAD* table, UINT& index) const
{
    if (!node)
        return;
    if (node->leaf) {
        const UINT n = std::max(1u, node->pixels);
        RGBQUAD& entry = table[index++];
        entry.rgbRed = BYTE(node->red / n);
        entry.rgbGreen = BYTE(node->green / n);
        entry.rgbBlue = BYTE(node->blue / n);
        entry.rgbReserved = 0;
        return;
    }
    for (const Node* child : node->children)
        FillColorTable(child, table, index);
}

// The caller's array needs room for one entry per leaf, which after AddColor is at most the number
// of colours allowed.
void CColorQuantizer::GetColorTable(RGBQUAD* table) const
{
    UINT index = 0;
    if (table)
        FillColorTable(m_root, table, index);
}

std::vector<RGBQUAD> CColorQuantizer::GetColorTable() const
{
    std::vector<RGBQUAD> table(m_leafCount);
    GetColorTable(table.data());
    return table;
}

namespace {

// The square of the distance orders colours just as the distance would, without a root.
long Distance(const RGBQUAD& c, BYTE red, BYTE green, BYTE blue)
{
    const long dr = long(c.rgbRed) - red;
    const long dg = long(c.rgbGreen) - green;
    const long db = long(c.rgbBlue) - blue;
    return dr * dr + dg * dg + db * db;
}

} // namespace

int FindNearestColor(const RGBQUAD* table, int count, BYTE red, BYTE green, BYTE blue)
{
    if (!table || count <= 0)
        return -1;
    int best = 0;
    long bestDistance = std::numeric_limits<long>::max();
    for (int i = 0; i < count; ++i) {
        const long d = Distance(table[i], red, green, blue);
        // Only a strictly smaller distance wins, so among equals the lowest index stays.
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

CNearestColorMap::CNearestColorMap(const RGBQUAD* table, int count)
    : m_table(table && count > 0 ? table : nullptr, table && count > 0 ? table + count : nullptr)
    , m_cacheKeys(std::size_t(1) << 16, 0)
    , m_cacheValues(std::size_t(1) << 16, 0)
{
    m_byRed.resize(m_table.size());
    for (std::size_t i = 0; i < m_byRed.size(); ++i)
        m_byRed[i] = int(i);
    // Sorts indices rather than entries, so that a result still refers to the caller's table.
    std::stable_sort(m_byRed.begin(), m_byRed.end(), [this](int a, int b) {
        return m_table[std::size_t(a)].rgbRed < m_table[std::size_t(b)].rgbRed;
    });
}

int CNearestColorMap::Find(BYTE red, BYTE green, BYTE blue)
{
    if (m_table.empty())
        return -1;
    const DWORD key = DWORD(red) << 16 | DWORD(green) << 8 | blue | 0x01000000;
    // Different colours can share a slot. The full key is compared before a value is used, and a
    // newer colour simply replaces the older one. The bit above the colour keeps black's key from
    // matching a slot that is still 0.
    const std::size_t slot = ((key * 2654435761u) >> 16) & 0xFFFF;
    if (m_cacheKeys[slot] == key)
        return m_cacheValues[slot];
    // Outwards from the entries of the nearest red: an entry whose red alone
    // is farther than the best found cannot win (ties go to the lower index).
    const auto start = std::lower_bound(m_byRed.begin(), m_byRed.end(), int(red),
        [this](int entry, int r) { return int(m_table[std::size_t(entry)].rgbRed) < r; });
    int best = -1;
    long bestDistance = std::numeric_limits<long>::max();
    auto consider = [&](int entry) {
        const long d = Distance(m_table[std::size_t(entry)], red, green, blue);
        // Entries arrive in order of red, not of index, so ties are settled here to give the same
        // answer as FindNearestColor.
        if (d < bestDistance || (d == bestDistance && entry < best)) {
            bestDistance = d;
            best = entry;
        }
    };
    auto up = start;
    auto down = start;
    bool upOpen = up != m_byRed.end();
    bool downOpen = down != m_byRed.begin();
    // With reds 10, 90, 100 and 200 and a wanted red of 95, the first pass measures 100 and 90. If
    // the best is then 25, the next pass closes both sides unmeasured, since 200 is off by 11025
    // in red alone and 10 by 7225.
    while (upOpen || downOpen) {
        if (upOpen) {
            const long dr = long(m_table[std::size_t(*up)].rgbRed) - red;
            // An equal distance does not close the side, as an entry there may still tie and have
            // the lower index.
            if (dr * dr > bestDistance) {
                upOpen = false;
            } else {
                consider(*up);
                upOpen = ++up != m_byRed.end();
            }
        }
        if (downOpen) {
            const long dr = long(m_table[std::size_t(*(down - 1))].rgbRed) - red;
            if (dr * dr > bestDistance) {
                downOpen = false;
            } else {
                consider(*(down - 1));
                downOpen = --down != m_byRed.begin();
            }
        }
    }
    m_cacheKeys[slot] = key;
    m_cacheValues[slot] = short(best);
    return best;
}

std::unique_ptr<CDibSection> CreateIndexedSection(
    const CDibSection& source, const RGBQUAD* table, int count, WORD bitCount)
{
    auto indexed = std::make_unique<CDibSection>();
    indexed->Create(source.GetSize().cx, source.GetSize().cy, bitCount);
    if (!indexed->IsValid())
        return nullptr;
    indexed->SetColorTable(table, count);
    const WORD sourceBits = source.GetBitCount();
    // Sources of other depths, or an empty table, still get a section back with the table set, but
    // no pixel is mapped.
    if ((sourceBits != 24 && sourceBits != 32) || !source.GetBits() || count <= 0)
        return indexed;
    // One map serves the whole picture, so colours found in one row are answered from the cache in
    // later ones.
    CNearestColorMap map(table, count);
    const int width = source.GetSize().cx;
    const int height = source.GetSize().cy;
    const std::size_t step = sourceBits / 8;
    for (int y = 0; y < height; ++y) {
        const BYTE* from = source.GetBits() + source.GetStride() * std::size_t(y);
        BYTE* to = indexed->GetBits() + indexed->GetStride() * std::size_t(y);
        for (int x = 0; x < width; ++x, from += step) {
            const int index = map.Find(from[2], from[1], from[0]);
            if (bitCount == 8)
                to[x] = BYTE(index);
            else
                indexed->SetPixelIndex(x, y, index);
        }
    }
    return indexed;
}
