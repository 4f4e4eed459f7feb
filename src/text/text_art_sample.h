// What the Text Art dialog does to its sample and to the application's
// settings, apart from its window: the character spacing stretch, the
// recent-text list and the size list.
#pragma once

#include <array>
#include <string>

class CTextEntity;
struct TextListBlock;

// The point sizes the Text Art dialog's size box offers.
inline constexpr std::array<int, 19> kTextArtSizes { 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26,
    28, 36, 48, 60, 72, 96, 128 };

// The style-word bit that says a Text Art object carries its own spacing.
inline constexpr int kTextArtSpacingBit = 0x100;

// The characters of a text before its font suffix (all of them without
// one), counted as characters, not bytes.
int CountCharactersBeforeFont(const std::string& text);

// The width factor that spreads `n` characters by `spacing` between them:
// ((n - 1) x spacing + 1) / n; 1 for no characters.
double SpacingStretchFactor(int n, float spacing);

// Whether `spacing` is not 1 by more than the float epsilon.
bool IsCustomSpacing(float spacing);

// Gives a Text Art object the spacing: its control lines are stretched by
// SpacingStretchFactor about the first point of its second member, its
// spacing factor is set and bit 8 of its style word is set; a spacing of 1
// clears the bit and stretches nothing. A text of no characters keeps its
// width.
void ApplyCharacterSpacing(CTextEntity& text, float spacing);

// The Spacing dialog's change of an object that has a spacing already:
// stretched by the new spread over the old one (nothing when the factors
// agree or the text has no characters); bit 8 is set exactly when the new
// factor is not 1.
void ChangeCharacterSpacing(CTextEntity& text, float spacing);

// The percentage a spacing factor shows as (its integer part).
int SpacingPercent(float spacing);

// Makes `text` the newest entry of the recent-text list: an entry equal to
// it (ignoring case) moves to the newest place, a new one is appended, and
// with the list full the oldest goes. An empty text changes nothing.
void AddRecentText(TextListBlock& list, const std::string& text);
