// Defaults, comparison, merging and font conversion of the format records.
#include "text/rich/formats.h"

#include "platform/archive.h"
#include "platform/dc.h"
#include "platform/resources.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

// Fills, compares, merges and stores the character and paragraph format records, and turns a
// character record into a LOGFONT. dwMask governs them: Merge copies what the other record's mask
// covers and adds that mask to its own, IsEqual compares only what the common mask covers, and
// ToLogFont reads a field only when the mask allows it. Serialize moves the records as raw memory,
// so the asserts pin the field offsets; shifting a field would change how stored bytes are read.
static_assert(std::is_standard_layout_v<CTCharFormat>);
static_assert(std::is_standard_layout_v<CTParaFormat>);
static_assert(offsetof(CTCharFormat, szFaceName) == 26);
static_assert(offsetof(CTCharFormat, wWeight) == 60);
static_assert(offsetof(CTCharFormat, bReserved1) == 83);
static_assert(offsetof(CTParaFormat, rgxTabs) == 28);
static_assert(offsetof(CTParaFormat, dySpaceBefore) == 156);
static_assert(offsetof(CTParaFormat, wBorders) == 186);

namespace {

// Copies at most 31 bytes of `face` into the 32-byte `out`, never ending
// inside a multi-byte character, and pads with NULs.
void CopyFace(char (&out)[LF_FACESIZE], const char* face)
{
    std::size_t n = face ? strnlen(face, LF_FACESIZE - 1) : 0;
    // Only 31 bytes followed by a further byte count as a cut, so a 31-byte name stays whole. This
    // reads face[31], so the source needs a terminator or 32 readable bytes.
    if (face && n == LF_FACESIZE - 1 && face[n] != '\0') {
        // Cut: step back over the continuation bytes of a character split
        // by the cut, and over its lead byte.
        std::size_t k = n;
        // With a three-byte character in bytes 30 to 32, face[31] is a continuation byte; k steps
        // back to the lead byte at 30, and bytes 0 to 29 are kept.
        while (k > 0 && (static_cast<unsigned char>(face[k]) & 0xC0) == 0x80)
            --k;
        n = std::min(n, k);
    }
    // Leftovers of a longer name would make equal faces differ where records are compared as raw
    // bytes.
    std::memset(out, 0, sizeof out);
    if (n > 0)
        std::memcpy(out, face, n);
}

} // namespace

void CTCharFormat::SetFaceName(const char* face)
{
    CopyFace(szFaceName, face);
}

void CTCharFormat::SetDefault(UINT faceId)
{
    // Masking the effects while setting only CFE_AUTOCOLOR defines a new run as not bold, italic,
    // underlined or struck out, rather than leaving that open.
    dwMask = CFM_SIZE | CFM_COLOR | CFM_OFFSET | CFM_FACE | CFM_CHARSET | CFM_BOLD | CFM_ITALIC
        | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED;
    dwEffects = CFE_AUTOCOLOR;
    yHeight = 200;
    yOffset = 0;
    crTextColor = 0;
    bCharSet = 1; // DEFAULT_CHARSET
    bPitchAndFamily = 0;
    CString face;
    LoadString(faceId, face);
    SetFaceName(face.GetString());
}

void CTCharFormat::Merge(const CTCharFormat& other)
{
    const DWORD mask = other.dwMask;
    dwMask |= mask;
    for (DWORD bit : { CFE_BOLD, CFE_ITALIC, CFE_UNDERLINE, CFE_STRIKEOUT }) {
        // The effect bits and their mask bits coincide.
        if (mask & bit)
            dwEffects = (dwEffects & ~bit) | (other.dwEffects & bit);
    }
    if (mask & CFM_CHARSET)
        bCharSet = other.bCharSet;
    if (mask & CFM_COLOR) {
        crTextColor = other.crTextColor;
        // The automatic-colour flag travels with the colour; otherwise an explicit colour could
        // arrive with the flag still set.
        dwEffects = (dwEffects & ~CFE_AUTOCOLOR) | (other.dwEffects & CFE_AUTOCOLOR);
    }
    if (mask & CFM_FACE) {
        // A record read from an archive may lack a terminator in its 32 bytes; the extra zero byte
        // supplies one.
        char face[LF_FACESIZE + 1] = {};
        std::memcpy(face, other.szFaceName, LF_FACESIZE);
        SetFaceName(face);
    }
    if (mask & CFM_OFFSET)
        yOffset = other.yOffset;
    if (mask & CFM_SIZE)
        yHeight = other.yHeight;
}

void CTCharFormat::ToLogFont(LOGFONT& lf, int zoom, int* offset, int escapement) const
{
    const int dpiY = GetScreenDpi();
    lf.lfHeight = 0;
    if (dwMask & CFM_SIZE) {
        // Twips become pixels, negative so that GDI takes the character height and not the cell
        // height. The fraction is dropped before zooming: 200 twips at 96 dpi give -13, and zoom
        // 200 makes that -26.
        int h = -int(std::int64_t(yHeight) * dpiY / 1440);
        lf.lfHeight = MulDiv(h, zoom, 100);
    }
    if (offset && (dwMask & CFM_OFFSET))
        *offset = MulDiv(int(std::int64_t(yOffset) * dpiY / 1440), zoom, 100);
    lf.lfWidth = 0;
    lf.lfEscapement = escapement;
    lf.lfOrientation = escapement;
    // Weight and italic are taken only when the mask defines both; with one alone, both stay 0.
    if ((dwMask & CFM_BOLD) && (dwMask & CFM_ITALIC)) {
        lf.lfWeight = (dwEffects & CFE_BOLD) ? 700 : 400;
        lf.lfItalic = (dwEffects & CFE_ITALIC) ? 1 : 0;
    } else {
        lf.lfWeight = 0;
        lf.lfItalic = 0;
    }
    const DWORD lines = CFM_UNDERLINE | CFM_STRIKEOUT | CFM_COLOR;
    if ((dwMask & lines) == lines) {
        lf.lfUnderline = (dwEffects & CFE_UNDERLINE) ? 1 : 0;
        lf.lfStrikeOut = (dwEffects & CFE_STRIKEOUT) ? 1 : 0;
    } else {
        lf.lfUnderline = 0;
        lf.lfStrikeOut = 0;
    }
    // Without the mask bit the caller's value stays, which is why `lf` must come in zeroed.
    if (dwMask & CFM_CHARSET)
        lf.lfCharSet = bCharSet;
    lf.lfOutPrecision = 0;
    lf.lfClipPrecision = 0;
    lf.lfQuality = 0;
    if (dwMask & CFM_FACE) {
        lf.lfPitchAndFamily = bPitchAndFamily;
        std::memcpy(lf.lfFaceName, szFaceName, LF_FACESIZE);
        lf.lfFaceName[LF_FACESIZE - 1] = '\0';
    } else {
        lf.lfPitchAndFamily = 0;
        std::memset(lf.lfFaceName, 0, LF_FACESIZE);
    }
}

void CTCharFormat::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.Write(this, sizeof(CTCharFormat));
    } else if (ar.Read(this, sizeof(CTCharFormat)) != sizeof(CTCharFormat)) {
        AfxThrowArchiveException(CArchiveException::endOfFile);
    }
}

CTParaFormat::CTParaFormat()
{
    // Indents and tabs stay undefined, so merging a fresh record resets only alignment and
    // numbering.
    dwMask = PFM_ALIGNMENT | PFM_NUMBERING;
    wAlignment = PFA_LEFT;
    wNumbering = 0;
}

BOOL CTParaFormat::IsEqual(const CTParaFormat& other) const
{
    if (dwMask != other.dwMask)
        return FALSE;
    if ((dwMask & (PFM_STARTINDENT | PFM_OFFSETINDENT)) && dxStartIndent != other.dxStartIndent)
        return FALSE;
    if ((dwMask & PFM_RIGHTINDENT) && dxRightIndent != other.dxRightIndent)
        return FALSE;
    if ((dwMask & PFM_OFFSET) && dxOffset != other.dxOffset)
        return FALSE;
    if ((dwMask & PFM_ALIGNMENT) && wAlignment != other.wAlignment)
        return FALSE;
    if (dwMask & PFM_TABSTOPS) {
        if (cTabCount != other.cTabCount)
            return FALSE;
        // The count may come from stored bytes, so it is clamped before it is used to walk the
        // 32-entry array.
        int n = std::clamp<int>(cTabCount, 0, MAX_TAB_STOPS);
        if (!std::equal(rgxTabs, rgxTabs + n, other.rgxTabs))
            return FALSE;
    }
    if ((dwMask & PFM_NUMBERING) && wNumbering != other.wNumbering)
        return FALSE;
    return TRUE;
}

void CTParaFormat::Merge(const CTParaFormat& other)
{
    // Only what the other record defines is taken: a paragraph that is
    // centred together with others keeps its own bullet and indents.
    const DWORD mask = other.dwMask;
    dwMask |= mask;
    if (mask & (PFM_STARTINDENT | PFM_OFFSETINDENT))
        dxStartIndent = other.dxStartIndent;
    if (mask & PFM_RIGHTINDENT)
        dxRightIndent = other.dxRightIndent;
    if (mask & PFM_OFFSET)
        dxOffset = other.dxOffset;
    if (mask & PFM_ALIGNMENT)
        wAlignment = other.wAlignment;
    if (mask & PFM_TABSTOPS) {
        cTabCount = other.cTabCount;
        int n = std::clamp<int>(cTabCount, 0, MAX_TAB_STOPS);
        std::copy(other.rgxTabs, other.rgxTabs + n, rgxTabs);
    }
    if (mask & PFM_NUMBERING)
        wNumbering = other.wNumbering;
}

void CTParaFormat::Serialize(CArchive& ar)
{
    // Reading replaces the whole record, cbSize included; a short read throws with the record
    // possibly partly overwritten.
    if (ar.IsStoring()) {
        ar.Write(this, sizeof(CTParaFormat));
    } else if (ar.Read(this, sizeof(CTParaFormat)) != sizeof(CTParaFormat)) {
        AfxThrowArchiveException(CArchiveException::endOfFile);
    }
}
