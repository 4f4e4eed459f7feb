// Acquire and Select Source from the menus of the real window, with SANE's
// test device as the scanner: the scan is placed at the click at its size
// on the screen, and holds what scanimage reads from the same device.
#include "../platform/scanner_test_support.h"
#include "../support/drawing_window.h"
#include "../support/when_shown.h"

#include "items/draw_item_entity.h"
#include "items/picture_item.h"
#include "platform/dc.h"
#include "platform/menu.h"
#include "platform/profile.h"
#include "raster/pics.h"

#include <QDialog>
#include <QListWidget>

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr WORD kAcquire = 10511;
constexpr WORD kSelectSource = 10512;
constexpr QPoint kCorner(300, 420);

class AcquireWindow : public test_support::DrawingWindowTest {
protected:
    void SetUp() override
    {
        if (!test_support::SaneTestDevice::Available())
            GTEST_SKIP() << "SANE's test backend (sane-backends) and scanimage (sane-utils) are "
                            "needed";
        DrawingWindowTest::SetUp();
        // Set up after the program started: the start-up loads no scanner
        // interface, so the first scan command is the first use (else the
        // system's own scanners would be the ones found).
        device = &test_support::SharedSaneTestDevice();
    }
    test_support::SaneTestDevice* device = nullptr;
};

TEST_F(AcquireWindow, AcquirePlacesTheScanAtItsSizeOnTheScreen)
{
    const QImage outside = device->OutsideScan();
    ASSERT_EQ(outside.size(), QSize(39, 19));
    Command(kAcquire);
    QApplication::processEvents();
    EXPECT_TRUE(Entities().empty());
    Click(kCorner);
    QApplication::processEvents();
    const auto entities = Entities();
    ASSERT_EQ(entities.size(), 1u);
    auto* placed = dynamic_cast<CDrawItemEntity*>(entities.front());
    ASSERT_TRUE(placed);
    auto* item = dynamic_cast<CPictureItem*>(placed->GetItem());
    ASSERT_TRUE(item && item->GetPicture());
    EXPECT_EQ(item->GetPicture()->width, 39);
    EXPECT_EQ(item->GetPicture()->height, 19);
    EXPECT_EQ(item->GetPicture()->image.convertToFormat(QImage::Format_RGB32),
        outside.convertToFormat(QImage::Format_RGB32));
    // 50 dots per inch shown at the screen's resolution, times the zoom.
    const double zoom = view->GetZoomFactor();
    const double width = std::ceil(39.0 * GetScreenDpi() / 50.0) * zoom;
    const double height = std::ceil(19.0 * GetScreenDpi() / 50.0) * zoom;
    POINT corners[4] {};
    CPoint3D frame[4];
    for (int i = 0; i < 4; ++i)
        frame[i] = placed->FramePoint(i);
    view->WorldToDevicePoints(frame, corners, 4);
    const CPoint at = ClientAt(kCorner);
    EXPECT_NEAR(corners[3].x, at.x, 1); // bottom left at the click
    EXPECT_NEAR(corners[3].y, at.y, 1);
    EXPECT_NEAR(corners[1].x - corners[3].x, width, 1);
    EXPECT_NEAR(corners[3].y - corners[1].y, height, 1);
    // The window shows it: the pattern is not all paper.
    const QImage shown = Shown();
    int coloured = 0;
    for (int y = corners[1].y + 1; y < corners[3].y - 1; ++y)
        for (int x = corners[3].x + 1; x < corners[1].x - 1; ++x)
            coloured += shown.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(coloured, int(width * height / 4));
    // The drawing keeps the scan.
    SaveAndReopen("scan.tsy");
    ASSERT_EQ(Entities().size(), 1u);
    EXPECT_EQ(Shown(), shown);
}

TEST_F(AcquireWindow, SelectSourceMakesTheChosenScannerTheDefault)
{
    int shown = 0;
    test_support::WhenShown<QDialog>(
        [&shown](QDialog* dialog) {
            auto* list = dialog->findChild<QListWidget*>("scannerList");
            ASSERT_TRUE(list);
            ++shown;
            ASSERT_EQ(list->count(), 2);
            EXPECT_EQ(list->currentRow(), 0);
            list->setCurrentRow(1);
            dialog->accept();
        },
        {}, 5000);
    Command(kSelectSource);
    QApplication::processEvents();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(GetProfileString("Scanner", "Device", ""), CString("test:1"));
    EXPECT_EQ(CScannerSource::DefaultDevice(), "test:1");
}

} // namespace
