// The character and paragraph format records of formatted text. Both keep
// the byte layout of the rich-edit records they mirror (84 and 188 bytes),
// because they are exchanged with the format bars and stored as raw bytes.
#pragma once

#include "platform/gdi_objects.h"
#include "platform/types.h"

#include <cstddef>
#include <cstdint>

class CArchive;

// Which attributes a character format defines.
constexpr DWORD CFM_BOLD = 0x00000001;
constexpr DWORD CFM_ITALIC = 0x00000002;
constexpr DWORD CFM_UNDERLINE = 0x00000004;
constexpr DWORD CFM_STRIKEOUT = 0x00000008;
constexpr DWORD CFM_PROTECTED = 0x00000010;
constexpr DWORD CFM_CHARSET = 0x08000000;
constexpr DWORD CFM_OFFSET = 0x10000000;
constexpr DWORD CFM_FACE = 0x20000000;
constexpr DWORD CFM_COLOR = 0x40000000;
constexpr DWORD CFM_SIZE = 0x80000000;

// Character effects.
constexpr DWORD CFE_BOLD = 0x00000001;
constexpr DWORD CFE_ITALIC = 0x00000002;
constexpr DWORD CFE_UNDERLINE = 0x00000004;
constexpr DWORD CFE_STRIKEOUT = 0x00000008;
constexpr DWORD CFE_AUTOCOLOR = 0x40000000;

// Which attributes a paragraph format defines.
constexpr DWORD PFM_STARTINDENT = 0x00000001;
constexpr DWORD PFM_RIGHTINDENT = 0x00000002;
constexpr DWORD PFM_OFFSET = 0x00000004;
constexpr DWORD PFM_ALIGNMENT = 0x00000008;
constexpr DWORD PFM_TABSTOPS = 0x00000010;
constexpr DWORD PFM_NUMBERING = 0x00000020;
constexpr DWORD PFM_OFFSETINDENT = 0x80000000;
// The three bits a bulleted paragraph carries.
constexpr DWORD PFM_BULLETBITS = PFM_STARTINDENT | PFM_OFFSET | PFM_NUMBERING;

constexpr WORD PFA_LEFT = 1;
constexpr WORD PFA_RIGHT = 2;
constexpr WORD PFA_CENTER = 3;
constexpr WORD PFA_JUSTIFY = 11;

constexpr int MAX_TAB_STOPS = 32;

// String-table id of the face every new run starts with.
constexpr UINT IDS_DEFAULT_RICH_FACE = 129;

class CTCharFormat {
public:
    CTCharFormat() = default;
    CTCharFormat(const CTCharFormat& other) = default;
    CTCharFormat& operator=(const CTCharFormat& other) = default;
    ~CTCharFormat() = default;

    // The format of a new run; the face is string `faceId` of the string table.
    void SetDefault(UINT faceId = IDS_DEFAULT_RICH_FACE);
    // Takes over every attribute the other record defines.
    void Merge(const CTCharFormat& other);
    // Fills `lf` (passed zeroed) for drawing at `zoom` percent of natural
    // size on the screen; `offset`, when given and the offset is defined,
    // receives the base-line offset in pixels (positive raises).
    void ToLogFont(LOGFONT& lf, int zoom, int* offset = nullptr, int escapement = 0) const;
    // The 84 bytes as they stand.
    void Serialize(CArchive& ar);
    // Copies `face` into szFaceName, cut to 31 bytes at a character boundary.
    void SetFaceName(const char* face);

    UINT cbSize = 84;
    DWORD dwMask {};
    DWORD dwEffects {};
    LONG yHeight {};
    LONG yOffset {};
    COLORREF crTextColor {};
    BYTE bCharSet {};
    BYTE bPitchAndFamily {};
    char szFaceName[LF_FACESIZE] {};
    WORD wPadding {};
    WORD wWeight {};
    std::int16_t sSpacing {};
    COLORREF crBackColor {};
    DWORD lcid {};
    DWORD dwReserved {};
    std::int16_t sStyle {};
    WORD wKerning {};
    BYTE bUnderlineType {};
    BYTE bAnimation {};
    BYTE bRevAuthor {};
    BYTE bReserved1 {};
};

class CTParaFormat {
public:
    CTParaFormat();
    CTParaFormat(const CTParaFormat& other) = default;
    CTParaFormat& operator=(const CTParaFormat& other) = default;
    ~CTParaFormat() = default;

    void SetSize() { cbSize = sizeof(CTParaFormat); }
    // Equal masks and equal values of every attribute they define.
    BOOL IsEqual(const CTParaFormat& other) const;
    // Takes over every attribute the other record defines.
    void Merge(const CTParaFormat& other);
    // The 188 bytes as they stand.
    void Serialize(CArchive& ar);
    // Whether the mask holds the three bits of a bulleted paragraph.
    bool HasBulletBits() const { return (dwMask & PFM_BULLETBITS) == PFM_BULLETBITS; }

    UINT cbSize = 188;
    DWORD dwMask {};
    WORD wNumbering {};
    WORD wEffects {};
    LONG dxStartIndent {};
    LONG dxRightIndent {};
    LONG dxOffset {};
    WORD wAlignment {};
    std::int16_t cTabCount {};
    LONG rgxTabs[MAX_TAB_STOPS] {};
    LONG dySpaceBefore {};
    LONG dySpaceAfter {};
    LONG dyLineSpacing {};
    std::int16_t sStyle {};
    BYTE bLineSpacingRule {};
    BYTE bOutlineLevel {};
    WORD wShadingWeight {};
    WORD wShadingStyle {};
    WORD wNumberingStart {};
    WORD wNumberingStyle {};
    WORD wNumberingTab {};
    WORD wBorderSpace {};
    WORD wBorderWidth {};
    WORD wBorders {};
};

static_assert(sizeof(CTCharFormat) == 84);
static_assert(sizeof(CTParaFormat) == 188);
