// Import Metafile as a user reaches it: the menu command through the main
// frame's command gate, the name typed into the Open dialog.
#include "../support/drawing_window.h"
#include "../support/file_dialog_answer.h"
#include "geometry/type_codes.h"
#include "wmf_test_support.h"

#include <QClipboard>
#include <QMimeData>
#include <QTemporaryDir>

#include <fstream>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kImportMetafile = 10340;
constexpr WORD kPaste = 57637;

class WmfWindowTest : public test_support::DrawingWindowTest {
protected:
    void SetUp() override
    {
        DrawingWindowTest::SetUp();
        ASSERT_TRUE(files.isValid());
        app->paths[kWmfDir] = files.path().toUtf8().constData();
    }
    void WriteFile(const char* name, const std::string& bytes) const
    {
        std::ofstream out((files.path() + "/" + name).toStdString(), std::ios::binary);
        out << bytes;
    }
    void ImportThroughMenu(const char* name)
    {
        int shown = 0;
        test_support::WhenFileDialogShownType(name, &shown);
        Command(kImportMetafile);
        QApplication::processEvents();
        EXPECT_EQ(shown, 1);
    }
    QTemporaryDir files;
};

TEST_F(WmfWindowTest, ImportMetafileDrawsThePicture)
{
    wmf_test::Builder b;
    b.Record(0x020C, { 400, 400 })
        .Pen(0, 0x0000FF)
        .Poly(0x0325, { 0, 0, 400, 400 })
        .Brush(0, 0x00FF00, 0)
        .Poly(0x0324, { 100, 100, 300, 100, 300, 300 })
        .Record(0x0418, { 300, 300, 100, 100 });
    WriteFile("picture.wmf", b.File());
    ImportThroughMenu("picture.wmf");
    EXPECT_TRUE(messages.requests().empty());
    const auto entities = Entities();
    ASSERT_EQ(entities.size(), 3u);
    EXPECT_EQ(entities[0]->GetTypeCode(), kLineType);
    EXPECT_EQ(entities[0]->GetColor(), COLORREF(0x020000FF));
    CPoint3D ends[2];
    entities[0]->GetPoints(ends, 2, 0);
    EXPECT_DOUBLE_EQ(ends[0].y, 100.0);
    EXPECT_DOUBLE_EQ(ends[1].x, 100.0);
    EXPECT_EQ(entities[1]->GetTypeCode(), kHatchType);
    EXPECT_EQ(entities[1]->GetColor(), COLORREF(0x0200FF00));
    EXPECT_EQ(entities[2]->GetTypeCode(), kCircleArcType);
    EXPECT_EQ(std::string(app->GetWMFDir().GetString()), files.path().toStdString());
}

TEST_F(WmfWindowTest, MetafileCutShortLeavesTheDrawingAndSaysCommandFailed)
{
    CPoint3D line[] = { { 0, 0, 0 }, { 10, 5, 0 } };
    ASSERT_TRUE(NewEntity(kLineType, line, 2));
    const int next = doc->GetNextEntityID();
    wmf_test::Builder b;
    b.Poly(0x0325, { 0, 0, 400, 400 }).Poly(0x0325, { 0, 0, 400, 400 });
    const std::string file = b.File();
    WriteFile("short.wmf", file.substr(0, file.size() - 10));
    ImportThroughMenu("short.wmf");
    EXPECT_EQ(doc->GetNextEntityID(), next);
    ASSERT_EQ(messages.requests().size(), 1u);
    EXPECT_EQ(std::string(messages.requests()[0].text.GetString()).rfind("Command failed!", 0), 0u);
}

// Another program's metafile on the clipboard: Paste places its picture
// with its lower left corner at the click, the size its header gives.
struct ForeignType {
    const char* name;
    const char* mime;
    int index;
};

void PrintTo(const ForeignType& t, std::ostream* os)
{
    *os << t.name;
}

class WmfPasteTest : public WmfWindowTest, public ::testing::WithParamInterface<ForeignType> { };

TEST_P(WmfPasteTest, PasteDrawsTheOtherProgramsPicture)
{
    wmf_test::Builder b;
    // A diagonal across a one-inch square window.
    b.Record(0x020C, { 1440, 1440 }).Pen(0, 0xFF0000).Poly(0x0325, { 0, 0, 1440, 1440 });
    auto* data = new QMimeData;
    data->setData(GetParam().mime, QByteArray::fromStdString(b.File(1440, 1440)));
    data->setText("not this");
    QApplication::clipboard()->setMimeData(data);
    // A place of its own for each case: a click where the test before
    // clicked would read as a double click.
    const QPoint at = widget->rect().center() + QPoint(-61 + 40 * GetParam().index, 29);
    const CPoint3D click = WorldAt(at);
    Command(kPaste);
    Click(at);
    QApplication::processEvents();
    const auto entities = Entities();
    ASSERT_EQ(entities.size(), 1u);
    EXPECT_EQ(entities[0]->GetTypeCode(), kLineType);
    EXPECT_EQ(entities[0]->GetColor(), COLORREF(0x02FF0000));
    CPoint3D ends[2];
    entities[0]->GetPoints(ends, 2, 0);
    // The window's top left is the box's top left, its bottom right the
    // click; a square inch is as wide as it is high, an inch of the screen.
    EXPECT_NEAR(ends[0].x, click.x, 1e-6);
    EXPECT_NEAR(ends[1].y, click.y, 1e-6);
    EXPECT_GT(ends[1].x, click.x);
    EXPECT_NEAR(ends[1].x - click.x, ends[0].y - click.y, 1e-6);
    const int inch = WidgetAt(ends[1]).x() - at.x();
    EXPECT_GT(inch, 50);
    EXPECT_LT(inch, 200);
}

INSTANTIATE_TEST_SUITE_P(Types, WmfPasteTest,
    ::testing::Values(ForeignType { "ImageXWmf", "image/x-wmf", 0 },
        ForeignType {
            "LibreOffice", "application/x-openoffice-wmf;windows_formatname=\"Image WMF\"", 1 }),
    [](const ::testing::TestParamInfo<ForeignType>& info) { return std::string(info.param.name); });

TEST_F(WmfWindowTest, OurOwnPictureStaysNotAvailable)
{
    auto* data = new QMimeData;
    data->setData("application/pdf", QByteArray("%PDF-1.4\n"));
    QApplication::clipboard()->setMimeData(data);
    Command(kPaste);
    QApplication::processEvents();
    EXPECT_TRUE(Entities().empty());
    ASSERT_EQ(messages.requests().size(), 1u);
}

} // namespace
