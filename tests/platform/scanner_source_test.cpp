// Scanners through SANE: the values of the scanner interface, the device
// list and default device, and a scan of the SANE test device compared with
// what scanimage reads from it; a request to end the program as a scan
// starts ends the wait and is left for the program's loop.
#include "../support/qt_environment.h"
#include "scanner_test_support.h"

#include "platform/global_memory.h"
#include "platform/profile.h"
#include "platform/scanner_source.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <vector>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

struct UnitCase {
    UINT units;
    double resolution;
    double dpi;
};

void PrintTo(const UnitCase& c, std::ostream* out)
{
    *out << c.resolution << " in unit " << c.units;
}

class Units : public ::testing::TestWithParam<UnitCase> { };

TEST_P(Units, BecomeDotsPerInch)
{
    EXPECT_DOUBLE_EQ(ResolutionToDpi(GetParam().units, GetParam().resolution), GetParam().dpi);
}

INSTANTIATE_TEST_SUITE_P(Table, Units,
    ::testing::Values(UnitCase { kScanInches, 300, 300 }, UnitCase { kScanCentimetres, 100, 254 },
        UnitCase { kScanPicas, 50, 300 }, UnitCase { kScanPoints, 4, 288 },
        // Twips: 1,440 to the inch.
        UnitCase { kScanTwips, 0.25, 360 }, UnitCase { kScanPixels, 96, 96 },
        UnitCase { 9, 72, 72 }));

TEST(PixelTypes, TheMaskKeepsEachTypeOnceInOrder)
{
    EXPECT_EQ(RestrictPixelTypes({ 0, 1, 2, 5 }, 0b110), (std::vector<int> { 1, 2 }));
    EXPECT_EQ(RestrictPixelTypes({ 2, 2, 1 }, 0xFFFFFFFFu), (std::vector<int> { 1, 2 }));
    EXPECT_TRUE(RestrictPixelTypes({ 0, 1, 2 }, 0).empty());
}

TEST(PixelTypes, TypesOutsideTheMasksBitsAreIgnored)
{
    // 32 and 33 would wrap onto bits 0 and 1; -1 stands for an unknown mode.
    EXPECT_EQ(RestrictPixelTypes({ 32, 33, -1, 31 }, 0xFFFFFFFFu), (std::vector<int> { 31 }));
    EXPECT_TRUE(RestrictPixelTypes({ 32, 64 }, 0b11).empty());
}

TEST(PixelTypes, ModesAreReadToTheirEndOrTheCount)
{
    const char* modes[] = { "Lineart", "Gray", "Color", "Infrared", nullptr };
    EXPECT_EQ(PixelTypesOfModes(modes, 10), (std::vector<int> { 0, 1, 2, -1 }));
    // A list that would run on past its count is cut there.
    const char* unterminated[] = { "Color", "Gray" };
    EXPECT_EQ(PixelTypesOfModes(unterminated, 2), (std::vector<int> { 2, 1 }));
    EXPECT_TRUE(PixelTypesOfModes(nullptr, 5).empty());
}

class SaneScanner : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!test_support::SaneTestDevice::Available())
            GTEST_SKIP() << "SANE's test backend (sane-backends) and scanimage (sane-utils) are "
                            "needed";
        ASSERT_TRUE(profile.isValid());
        SetProfilePath((profile.path() + "/tessaly.ini").toUtf8().constData());
    }
    void TearDown() override { SetProfilePath(nullptr); }
    QTemporaryDir profile;
    test_support::SaneTestDevice& device = test_support::SharedSaneTestDevice();
};

// The DIB's pixels as an image (24-bit or 8-bit grey, bottom-up).
QImage DibPixels(HGLOBAL dib)
{
    const auto* data = static_cast<const BYTE*>(GlobalLock(dib));
    std::int32_t width = 0, height = 0;
    std::uint16_t bits = 0;
    std::uint32_t colours = 0;
    std::memcpy(&width, data + 4, 4);
    std::memcpy(&height, data + 8, 4);
    std::memcpy(&bits, data + 14, 2);
    std::memcpy(&colours, data + 32, 4);
    const std::size_t stride = ((std::size_t(width) * bits + 31) / 32) * 4;
    const BYTE* rows = data + 40 + colours * 4;
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const BYTE* row = rows + std::size_t(height - 1 - y) * stride;
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y,
                bits == 24 ? qRgb(row[x * 3 + 2], row[x * 3 + 1], row[x * 3])
                           : qRgb(row[x], row[x], row[x]));
    }
    GlobalUnlock(dib);
    return image;
}

WORD BitsOf(HGLOBAL dib)
{
    const auto* data = static_cast<const BYTE*>(GlobalLock(dib));
    WORD bits = 0;
    std::memcpy(&bits, data + 14, 2);
    GlobalUnlock(dib);
    return bits;
}

TEST_F(SaneScanner, ListsTheDevicesAndKeepsTheDefaultOfTheSettings)
{
    const std::vector<ScannerDevice> devices = CScannerSource::Devices();
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].name, "test:0");
    EXPECT_EQ(devices[1].name, "test:1");
    EXPECT_EQ(CScannerSource::DefaultDevice(), "test:0");
    CScannerSource::SetDefaultDevice("test:1");
    EXPECT_EQ(CScannerSource::DefaultDevice(), "test:1");
    // A device that is gone gives the first one found.
    CScannerSource::SetDefaultDevice("test:7");
    EXPECT_EQ(CScannerSource::DefaultDevice(), "test:0");
}

TEST_F(SaneScanner, AScanIsWhatScanimageReadsFromTheDevice)
{
    const QImage outside = device.OutsideScan();
    ASSERT_FALSE(outside.isNull());
    EXPECT_EQ(outside.size(), QSize(39, 19));
    const ScanResult scan = CScannerSource::Scan("test:0");
    ASSERT_TRUE(scan.dib) << scan.error.GetString();
    EXPECT_EQ(BitsOf(scan.dib), 24);
    EXPECT_EQ(DibPixels(scan.dib), outside.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(scan.units, UINT(kScanInches));
    EXPECT_DOUBLE_EQ(scan.xResolution, 50.0);
    EXPECT_DOUBLE_EQ(scan.yResolution, 50.0);
    EXPECT_FALSE(scan.quitRequested);
    GlobalFree(scan.dib);
}

TEST_F(SaneScanner, AGreyMaskScansGrey)
{
    const QImage outside = device.OutsideScan({ "--mode", "Gray" });
    ASSERT_FALSE(outside.isNull());
    const ScanResult scan = CScannerSource::Scan("test:0", nullptr, 1u << 1);
    ASSERT_TRUE(scan.dib) << scan.error.GetString();
    EXPECT_EQ(BitsOf(scan.dib), 8);
    EXPECT_EQ(DibPixels(scan.dib), outside.convertToFormat(QImage::Format_RGB32));
    GlobalFree(scan.dib);
}

TEST_F(SaneScanner, ADeviceThatIsNotThereSaysSo)
{
    const ScanResult scan = CScannerSource::Scan("test:9");
    EXPECT_FALSE(scan.dib);
    EXPECT_FALSE(scan.error.IsEmpty());
}

TEST_F(SaneScanner, EndingTheProgramAsAScanStartsEndsTheWaitAndTheProgramsLoop)
{
    // The request comes as the scan starts, from a handler of the program's
    // loop, as a window's Exit would.
    ScanResult scan;
    bool returned = false;
    QTimer::singleShot(0, [&] {
        QCoreApplication::quit();
        scan = CScannerSource::Scan("test:0");
        returned = true;
    });
    // The program's own loop ends: the request was not taken by the wait.
    QApplication::exec();
    EXPECT_TRUE(returned);
    EXPECT_TRUE(scan.quitRequested);
    EXPECT_FALSE(scan.dib);
}

} // namespace
