// The card page rules: what each entry of the size list, each orientation
// and each typed size make of the page.
#include "ui/dialogs/card/card_page_setup.h"

#include <gtest/gtest.h>

namespace {

using namespace card;

CardPage Letter(int kind, int orientation = 1)
{
    CardPage page;
    page.sheetWidth = orientation == 2 ? 11.0f : 8.5f;
    page.sheetHeight = orientation == 2 ? 8.5f : 11.0f;
    page.width = page.sheetWidth;
    page.height = page.sheetHeight;
    page.orientation = orientation;
    page.kind = kind;
    page.selection = EntryOfKind(kind);
    return page;
}

TEST(CardPageRules, EachEntrySetsItsSizeAndKind)
{
    const struct {
        int entry;
        float width, height;
        int kind;
    } cases[] = {
        { kPrinterSheet, 8.5f, 11.0f, kPrinterSheet },
        { kCustomSize, 6.0f, 7.0f, kCustomSize }, // the size typed before
        { kBusinessCard, 3.5f, 2.0f, kBusinessCard }, { kPostcard, 5.5f, 4.25f, kPostcard },
        { kSideFold, 4.25f, 5.5f, kSideFold },
        { -1, 8.5f, 11.0f, kSecondFold }, // no entry: the sheet, the kind kept
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        CardPage page = Letter(kSecondFold);
        page.width = 6.0f;
        page.height = 7.0f;
        ChooseEntry(page, c.entry);
        EXPECT_FLOAT_EQ(page.width, c.width);
        EXPECT_FLOAT_EQ(page.height, c.height);
        EXPECT_EQ(page.kind, c.kind);
    }
}

TEST(CardPageRules, TheSideFoldAndTheSheetTurnWithTheOrientationTheCardsDoNot)
{
    const struct {
        int entry;
        float width, height; // after turning to landscape
    } cases[] = {
        { kPrinterSheet, 11.0f, 8.5f },
        { kSideFold, 5.5f, 4.25f },
        { kBusinessCard, 3.5f, 2.0f },
        { kPostcard, 5.5f, 4.25f },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        CardPage page = Letter(kPrinterSheet);
        ChooseEntry(page, c.entry);
        ChooseOrientation(page, 2);
        EXPECT_FLOAT_EQ(page.sheetWidth, 11.0f);
        EXPECT_FLOAT_EQ(page.sheetHeight, 8.5f);
        EXPECT_FLOAT_EQ(page.width, c.width);
        EXPECT_FLOAT_EQ(page.height, c.height);
        EXPECT_EQ(page.orientation, 2);
        // Landscape again changes nothing; portrait turns back.
        ChooseOrientation(page, 2);
        EXPECT_FLOAT_EQ(page.width, c.width);
        ChooseOrientation(page, 1);
        EXPECT_FLOAT_EQ(page.sheetWidth, 8.5f);
        EXPECT_EQ(page.orientation, 1);
    }
}

// A typed size selects the entry it matches and takes that entry's kind:
// a side-fold card given a size of its own is a custom page, not a
// side-fold card of the wrong size.
TEST(CardPageRules, ATypedSizeTakesTheKindOfTheEntryItMatches)
{
    const struct {
        int kindBefore;
        float width, height;
        int entry, kind;
    } cases[] = {
        { kCustomSize, 3.5f, 2.0f, kBusinessCard, kBusinessCard },
        { kSideFold, 3.5f, 2.0f, kBusinessCard, kBusinessCard },
        { kCustomSize, 3.50001f, 2.0f, kCustomSize, kCustomSize },
        { kCustomSize, 5.5f, 4.25f, kPostcard, kPostcard },
        { kCustomSize, 8.5f, 11.0f, kPrinterSheet, kPrinterSheet },
        { kSideFold, 4.0f, 5.0f, kCustomSize, kCustomSize },
        { kSideFold, 4.25f, 5.5f, kSideFold, kSideFold }, // still half the sheet
        { kCustomSize, 4.25f, 5.5f, kCustomSize, kCustomSize }, // never chosen by typing
        { kSecondFold, 4.25f, 5.5f, -1, kSecondFold },
        { kSecondFold, 4.0f, 5.0f, kCustomSize, kCustomSize },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kindBefore << ": " << c.width << " x " << c.height);
        CardPage page = Letter(c.kindBefore);
        TypeSize(page, c.width, c.height);
        EXPECT_EQ(page.selection, c.entry);
        EXPECT_EQ(page.kind, c.kind);
        EXPECT_FLOAT_EQ(page.width, c.width);
        EXPECT_FLOAT_EQ(page.height, c.height);
    }
}

TEST(CardPageRules, OnlyTheListedKindsHaveAnEntry)
{
    EXPECT_EQ(EntryOfKind(kBusinessCard), kBusinessCard);
    EXPECT_EQ(EntryOfKind(kSideFold), kSideFold);
    EXPECT_EQ(EntryOfKind(kSecondFold), -1);
    EXPECT_EQ(EntryOfKind(-3), -1);
    EXPECT_STREQ(KindText(kPostcard), "Postcard (5.5 x 4.25 in)");
}

} // namespace
