// The octree colour quantizer: reduces the colours of a DIB section to a
// table of at most a given number, merging the deepest, newest branches of
// the colour tree first; and the indexed section made from such a table.
#pragma once

#include "platform/dib.h"
#include "platform/types.h"

#include <array>
#include <memory>
#include <vector>

class CDibSection;

class CColorQuantizer {
public:
    // At most `maxColors` colours (at least 1), leaves `colorBits` levels
    // down (1 to 8; every caller passes 8).
    CColorQuantizer(UINT maxColors, UINT colorBits);
    virtual ~CColorQuantizer();
    CColorQuantizer(const CColorQuantizer&) = delete;
    CColorQuantizer& operator=(const CColorQuantizer&) = delete;

    // Adds every pixel of the section (1, 4, 8, 24 or 32 bits a pixel);
    // FALSE, nothing added, for any other depth or an empty section.
    BOOL CollectColors(const CDibSection& section);
    // One pixel.
    void AddColor(BYTE red, BYTE green, BYTE blue);
    UINT GetColorCount() const { return m_leafCount; }
    // Fills `table` (at least GetColorCount entries): the leaves depth
    // first, children in index order, each the mean of its pixels.
    void GetColorTable(RGBQUAD* table) const;
    std::vector<RGBQUAD> GetColorTable() const;

private:
    struct Node {
        bool leaf = false;
        UINT pixels = 0;
        UINT red = 0;
        UINT green = 0;
        UINT blue = 0;
        std::array<Node*, 8> children {};
        Node* next = nullptr; // the reducible list of its level
    };
    Node* NewNode(UINT level);
    void FreeNode(Node* node);
    void MergeDeepestNode();
    void FillColorTable(const Node* node, RGBQUAD* table, UINT& index) const;

    Node* m_root = nullptr;
    UINT m_leafCount = 0;
    std::array<Node*, 9> m_reducible {};
    UINT m_maxColors;
    UINT m_colorBits;
    // The nodes live here; freed ones are taken again first.
    std::vector<std::unique_ptr<Node[]>> m_blocks;
    std::size_t m_blockUsed = 0;
    Node* m_free = nullptr;
    // The leaf the last pixel went to, while no merge has happened since.
    Node* m_lastLeaf = nullptr;
    DWORD m_lastColor = 0;
};

// The index of the table entry nearest to the colour (squared distance over
// red, green and blue; the first of equals wins), -1 for an empty table.
int FindNearestColor(const RGBQUAD* table, int count, BYTE red, BYTE green, BYTE blue);

// Nearest-colour look-ups against one table, answered as FindNearestColor
// answers them, faster for many pixels.
class CNearestColorMap {
public:
    CNearestColorMap(const RGBQUAD* table, int count);
    int Find(BYTE red, BYTE green, BYTE blue);

private:
    std::vector<RGBQUAD> m_table;
    std::vector<int> m_byRed; // entry indices sorted by red, then index
    std::vector<DWORD> m_cacheKeys;
    std::vector<short> m_cacheValues;
};

// A new section of the source's size and `bitCount` (1, 4 or 8) whose
// colour table is `table` and whose pixels, for a 24- or 32-bit source, are
// the nearest entries (FindNearestColor); another source leaves them 0.
// Null when the section cannot be made.
std::unique_ptr<CDibSection> CreateIndexedSection(
    const CDibSection& source, const RGBQUAD* table, int count, WORD bitCount);
