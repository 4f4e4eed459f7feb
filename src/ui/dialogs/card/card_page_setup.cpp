/*
 * Keeps a card page's size, kind and list entry in step as the user picks an entry, turns the
 * sheet or types a size. Each rule changes the CardPage it is given and touches no dialog. The
 * sheet's sides must be set first, since the printer sheet and the folded card take their size
 * from them. A selection of -1 means that no entry is shown, while the kind still holds.
 */
#include "ui/dialogs/card/card_page_setup.h"

#include <utility>

namespace card {

namespace {

bool IsFolded(int kind)
{
    return kind == kSideFold || kind == kSecondFold;
}

// Half of each side, so a quarter of the area: 8.5 x 11 gives 4.25 x 5.5.
void HalfSheet(CardPage& page)
{
    page.width = page.sheetWidth / 2;
    page.height = page.sheetHeight / 2;
}

} // namespace

const char* KindText(int kind)
{
    switch (kind) {
    case kPrinterSheet:
        return "Printer Sheet Size";
    case kCustomSize:
        return "Custom";
    case kBusinessCard:
        return "Business Card (3.5 x 2 in)";
    case kPostcard:
        return "Postcard (5.5 x 4.25 in)";
    case kSideFold:
        return "Side-Fold Card";
    default:
        return "";
    }
}

int EntryOfKind(int kind)
{
    return kind >= 0 && kind < kListedKinds ? kind : -1;
}

void ChooseEntry(CardPage& page, int entry)
{
    page.selection = entry >= 0 && entry < kListedKinds ? entry : -1;
    switch (page.selection) {
    case kPrinterSheet:
        page.width = page.sheetWidth;
        page.height = page.sheetHeight;
        break;
    case kCustomSize:
        break;
    case kBusinessCard:
        page.width = 3.5f;
        page.height = 2.0f;
        break;
    case kPostcard:
        page.width = 5.5f;
        page.height = 4.25f;
        break;
    case kSideFold:
        HalfSheet(page);
        break;
    default:
        page.width = page.sheetWidth;
        page.height = page.sheetHeight;
        // Returns before the kind is set, so a page without an entry keeps the kind it had.
        return;
    }
    page.kind = page.selection;
}

void ChooseOrientation(CardPage& page, int orientation)
{
    const bool landscape = orientation == 2;
    // Swaps only a sheet that lies the wrong way, so choosing the same orientation twice changes
    // nothing.
    if (landscape ? page.sheetWidth < page.sheetHeight : page.sheetHeight < page.sheetWidth)
        std::swap(page.sheetWidth, page.sheetHeight);
    if (page.selection == kPrinterSheet) {
        page.width = page.sheetWidth;
        page.height = page.sheetHeight;
    } else if (page.selection == kSideFold) {
        HalfSheet(page);
    }
    page.orientation = landscape ? 2 : 1;
}

int MatchingEntry(const CardPage& page, float width, float height)
{
    // Must come before the postcard: on an 11 x 8.5 sheet the half is 5.5 x 4.25, a postcard's
    // size too. The exact comparison works because HalfSheet does the same division.
    if (IsFolded(page.kind) && width == page.sheetWidth / 2 && height == page.sheetHeight / 2)
        return EntryOfKind(page.kind);
    if (width == page.sheetWidth && height == page.sheetHeight)
        return kPrinterSheet;
    if (width == 3.5f && height == 2.0f)
        return kBusinessCard;
    if (width == 5.5f && height == 4.25f)
        return kPostcard;
    return kCustomSize;
}

void TypeSize(CardPage& page, float width, float height)
{
    const int entry = MatchingEntry(page, width, height);
    page.width = width;
    page.height = height;
    page.selection = entry;
    // A second folded card that keeps its size keeps its kind (and shows no
    // entry); every other typed size takes the kind of its entry.
    if (entry >= 0)
        page.kind = entry;
}

} // namespace card
