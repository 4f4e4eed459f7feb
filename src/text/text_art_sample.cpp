// The Text Art dialog's work on its sample and on the recent-text list.
#include "text/text_art_sample.h"

#include "context/app_context.h"
#include "entities/text_entity.h"
#include "geometry/matrix4.h"

#include <QString>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

// Fits a Text Art object to a character spacing by scaling its points in x, and keeps the
// recent-text list in a fixed row of slots. The scale factor comes from the number of characters
// before the font mark, and the style bit and stored spacing are set beside it.
// ApplyCharacterSpacing takes the object as unspaced, so a second call would stretch it again;
// ChangeCharacterSpacing divides the old factor out first. The list runs from oldest in slot 0 to
// newest in slot count - 1.
int CountCharactersBeforeFont(const std::string& text)
{
    const std::size_t end = std::min(text.find(kTextFontMark), text.size());
    int count = 0;
    for (std::size_t i = 0; i < end; ++i) {
        // Continuation bytes of UTF-8 do not start a character.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            ++count;
    }
    return count;
}

double SpacingStretchFactor(int n, float spacing)
{
    if (n <= 0)
        return 1.0;
    // Only the n - 1 gaps scale: 5 characters at 1.5 give (4 x 1.5 + 1) / 5 = 1.4, and a single
    // character gives 1 at any spacing.
    return ((n - 1) * double(spacing) + 1.0) / n;
}

bool IsCustomSpacing(float spacing)
{
    return std::fabs(spacing - 1.0f) > FLT_EPSILON;
}

namespace {

// The object's lines stretched in x by `factor` about the first point of
// its second member.
void StretchAboutSecondLine(CTextEntity& text, double factor)
{
    CPoint3D p;
    text.GetSecondChildFirstPoint(&p);
    CMatrix4 toOrigin;
    toOrigin.SetTranslation(-p.x, -p.y, -p.z);
    CMatrix4 scale;
    scale.SetScale(factor, 1.0, 1.0);
    CMatrix4 back;
    back.SetTranslation(p.x, p.y, p.z);
    // The product works from right to left: move the point to the origin, scale x, move back. The
    // anchor point therefore stays where it is.
    text.TransformPoints((back * scale) * toOrigin, 1, 1);
}

void MarkSpacing(CTextEntity& text, float spacing)
{
    const int flags = text.GetTextArtFlags();
    text.SetTextArtFlags(
        IsCustomSpacing(spacing) ? flags | kTextArtSpacingBit : flags & ~kTextArtSpacingBit);
}

} // namespace

void ChangeCharacterSpacing(CTextEntity& text, float spacing)
{
    const float old = text.GetCharacterSpacing();
    const int n = CountCharactersBeforeFont(std::string(text.GetText().GetString()));
    if (std::fabs(spacing - old) > FLT_EPSILON && n > 0) {
        // From 1.5 to 2.0 with 5 characters the factors are 1.4 and 1.8, so the lines stretch by
        // 1.8 / 1.4. A negative old spacing can bring the divisor to 0 or below, hence the test.
        const double before = SpacingStretchFactor(n, old);
        if (before > 0.0)
            StretchAboutSecondLine(text, SpacingStretchFactor(n, spacing) / before);
    }
    MarkSpacing(text, spacing);
    text.SetCharacterSpacing(spacing);
}

int SpacingPercent(float spacing)
{
    // The cast truncates, so the epsilon goes in first to keep a factor just under a whole percent
    // from showing one less.
    return int((FLT_EPSILON + spacing) * 100.0f);
}

void ApplyCharacterSpacing(CTextEntity& text, float spacing)
{
    if (!IsCustomSpacing(spacing)) {
        text.SetTextArtFlags(text.GetTextArtFlags() & ~kTextArtSpacingBit);
        return;
    }
    const int n = CountCharactersBeforeFont(std::string(text.GetText().GetString()));
    text.SetCharacterSpacing(spacing);
    MarkSpacing(text, spacing);
    if (n > 0)
        StretchAboutSecondLine(text, SpacingStretchFactor(n, spacing));
}

void AddRecentText(TextListBlock& list, const std::string& text)
{
    if (text.empty())
        return;
    constexpr int kSlots = TextListBlock::kSlots;
    constexpr int kSize = TextListBlock::kSlotSize;
    // The clamp keeps a stored count outside the array from indexing past the slots.
    int count = std::clamp(int(list.count), 0, kSlots);
    const QString wanted = QString::fromUtf8(text.data(), qsizetype(text.size()));
    auto write = [&list](int slot, const std::string& value) {
        std::memset(list.texts[slot], 0, kSize);
        // Cut on a character boundary to what a slot holds.
        std::size_t length = std::min(value.size(), std::size_t(kSize - 1));
        // value[length] is the first byte left out; while it continues a character, the cut moves
        // back and drops that character whole.
        while (length > 0 && length < value.size()
            && (static_cast<unsigned char>(value[length]) & 0xC0) == 0x80)
            --length;
        std::memcpy(list.texts[slot], value.data(), length);
    };
    for (int i = 0; i < count; ++i) {
        const QString entry
            = QString::fromUtf8(list.texts[i], qsizetype(strnlen(list.texts[i], kSize)));
        if (entry.compare(wanted, Qt::CaseInsensitive) != 0)
            continue;
        // Closes the gap: with 4 entries and a match in slot 1, slots 2 and 3 move down and the
        // text goes into slot 3, in its new letter case.
        for (int j = i; j + 1 < count; ++j)
            std::memcpy(list.texts[j], list.texts[j + 1], kSize);
        write(count - 1, text);
        return;
    }
    if (count < kSlots) {
        write(count, text);
        list.count = count + 1;
        return;
    }
    for (int j = 0; j + 1 < kSlots; ++j)
        std::memcpy(list.texts[j], list.texts[j + 1], kSize);
    write(kSlots - 1, text);
    list.count = kSlots;
}
