// The page of a card drawing: its kind (printer sheet, custom, business
// card, postcard, side-fold card), its size in inches and its orientation,
// and the rules the card Page Setup dialog follows when an entry of its size
// list, an orientation or a typed size is chosen.
#pragma once

namespace card {

// Entries of the size list, in their order; kind 5 is a second folded card
// with the same front, inside and back pages, not offered in the list.
enum CardKind {
    kPrinterSheet = 0,
    kCustomSize = 1,
    kBusinessCard = 2,
    kPostcard = 3,
    kSideFold = 4,
    kSecondFold = 5,
};
constexpr int kListedKinds = 5;

// The texts of the size list.
const char* KindText(int kind);

struct CardPage {
    // The printer sheet as it lies in the page's orientation (inches).
    float sheetWidth = 0;
    float sheetHeight = 0;
    float width = 0;
    float height = 0;
    int orientation = 1; // 1 portrait, 2 landscape
    int kind = kPrinterSheet;
    // The list's entry; -1 when none (a document of kind 5).
    int selection = kPrinterSheet;
};

// The list entry shown for a document's kind: the kind itself when it is
// listed, else none.
int EntryOfKind(int kind);
// An entry chosen in the list: its size and its kind (Custom keeps the
// typed size; no entry puts the sheet's size and keeps the kind).
void ChooseEntry(CardPage& page, int entry);
// The orientation chosen: the sheet turns to lie that way; the printer
// sheet and the side-fold card follow it, the other kinds keep their size.
void ChooseOrientation(CardPage& page, int orientation);
// A size typed into the fields: the entry it matches is selected, and the
// kind follows the entry. A folded card keeps its kind while the size is
// still half the sheet's; otherwise the sheet, the business card and the
// postcard are matched exactly, anything else is Custom.
void TypeSize(CardPage& page, float width, float height);
// The entry a size matches, as TypeSize chooses it.
int MatchingEntry(const CardPage& page, float width, float height);

} // namespace card
