// The printers the program prints on: the PDF back end and the paper code
// of its paper, the copies it makes itself, the resolutions by quality, and
// the context made from the pair.
#include "platform/printer_selection.h"

#include "wnd_test_support.h"

#include <QPageSize>
#include <QSizeF>

#include <gtest/gtest.h>

namespace {

TEST(PrinterSelection, PdfBackEndIsAFilePortWithAStandardPaper)
{
    DevNames names;
    DevMode mode;
    ASSERT_TRUE(GetNamedPrinter("PDF", &names, &mode));
    EXPECT_EQ(names.output, "FILE:");
    EXPECT_EQ(names.driver, "PDF");
    // Its paper is a named one (A4 or Letter by the locale): its code is
    // Qt's Windows id of that size, and the sizes are that paper's.
    const QPageSize size(QSizeF(mode.paperWidth / 10.0, mode.paperLength / 10.0),
        QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    EXPECT_EQ(mode.paperSize, size.windowsId());
    EXPECT_TRUE(mode.paperSize == 1 || mode.paperSize == 9) << mode.paperSize;
    EXPECT_EQ(DeviceCapabilities(names, DC_COPIES, &mode), 1);
    EXPECT_FALSE(GetNamedPrinter("no such printer here", &names, &mode));
}

TEST(PrinterSelection, ContextAnswersThePaperTurnedAndTheQualitysResolution)
{
    DevNames names;
    DevMode mode;
    ASSERT_TRUE(GetNamedPrinter("PDF", &names, &mode));
    mode.paperSize = 9;
    mode.paperWidth = 2100;
    mode.paperLength = 2970;
    mode.orientation = DMORIENT_LANDSCAPE;
    mode.printQuality = DMRES_HIGH;
    CDC dc;
    ASSERT_TRUE(CreatePrinterContext(dc, names, mode));
    const int dpi = dc.GetDeviceCaps(LOGPIXELSX);
    EXPECT_EQ(dpi, GetPrinterResolutions(names).front());
    EXPECT_NEAR(dc.GetDeviceCaps(PHYSICALWIDTH), 297 / 25.4 * dpi, 2);
    EXPECT_NEAR(dc.GetDeviceCaps(PHYSICALHEIGHT), 210 / 25.4 * dpi, 2);
    // Lower qualities print at lower resolutions.
    EXPECT_LT(ResolutionForQuality(names, DMRES_DRAFT), ResolutionForQuality(names, DMRES_HIGH));
    EXPECT_EQ(ResolutionForQuality(names, 150), 150);
}

TEST(PrinterSelection, CopiesQueryCanBeGivenAndRestored)
{
    DevNames names { "CUPS", "test", "test", 0 };
    SetCopiesQuery([](const DevNames&) { return 99; });
    EXPECT_EQ(DeviceCapabilities(names, DC_COPIES, nullptr), 99);
    EXPECT_EQ(DeviceCapabilities(names, 1, nullptr), -1);
    SetCopiesQuery({});
    // No CUPS printer of that name: no answer.
    EXPECT_EQ(DeviceCapabilities(names, DC_COPIES, nullptr), -1);
}

} // namespace
