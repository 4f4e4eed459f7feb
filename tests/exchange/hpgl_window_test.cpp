// Import HPGL as a user reaches it: the menu command through the main
// frame's command gate, the name typed into the Open dialog.
#include "../support/drawing_window.h"
#include "../support/file_dialog_answer.h"
#include "../support/when_shown.h"
#include "geometry/type_codes.h"

#include <QFileDialog>
#include <QTemporaryDir>

#include <fstream>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kImportHpgl = 10066;
constexpr WORD kRegenerateAllViews = 10350;
constexpr double kF = 31.0 / 760.0;

class HpglWindowTest : public test_support::DrawingWindowTest {
protected:
    void SetUp() override
    {
        DrawingWindowTest::SetUp();
        ASSERT_TRUE(files.isValid());
        app->paths[kHpglDir] = files.path().toUtf8().constData();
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
        Command(kImportHpgl);
        QApplication::processEvents();
        EXPECT_EQ(shown, 1);
    }
    QTemporaryDir files;
};

TEST_F(HpglWindowTest, ImportHpglDrawsThePlot)
{
    WriteFile("plot.plt", "IN;SP1;PA1000,1000;PD3000,1000,3000,3000;PU;SP5;PA2000,2000;CI500;");
    ImportThroughMenu("plot.plt");
    EXPECT_TRUE(messages.requests().empty());
    const auto entities = Entities();
    ASSERT_EQ(entities.size(), 2u);
    EXPECT_EQ(entities[0]->GetTypeCode(), kLineType);
    ASSERT_EQ(entities[0]->GetPointCount(), 3);
    CPoint3D corner[3];
    entities[0]->GetPoints(corner, 3, 0);
    EXPECT_NEAR(corner[1].x, (3000 - 522) * kF, 1e-9);
    EXPECT_NEAR(corner[1].y, (1000 - 596) * kF, 1e-9);
    EXPECT_EQ(entities[1]->GetTypeCode(), kCircleArcType);
    EXPECT_EQ(entities[1]->GetColor(), COLORREF(0x2008080));
    // The folder of the chosen file is kept for the next time.
    EXPECT_EQ(std::string(app->GetHPGLDir().GetString()), files.path().toStdString());
}

TEST_F(HpglWindowTest, CancelledOpenDialogImportsNothingAndSaysNothing)
{
    app->paths[kHpglDir] = "";
    int shown = 0;
    test_support::WhenShown<QFileDialog>([&shown](QFileDialog* dialog) {
        ++shown;
        dialog->reject();
    });
    Command(kImportHpgl);
    QApplication::processEvents();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(messages.requests().empty());
    EXPECT_TRUE(Entities().empty());
    // No folder is kept from a dialog that chose nothing.
    EXPECT_TRUE(app->GetHPGLDir().IsEmpty());
}

TEST_F(HpglWindowTest, RefusedPlotLeavesTheDrawingAndSaysCommandFailed)
{
    CPoint3D line[] = { { 0, 0, 0 }, { 10, 5, 0 } };
    ASSERT_TRUE(NewEntity(kLineType, line, 2));
    const int next = doc->GetNextEntityID();
    WriteFile("bad.plt", "PD10,10;PD1" + std::string(400, '0') + ",1;");
    ImportThroughMenu("bad.plt");
    EXPECT_EQ(doc->GetNextEntityID(), next);
    ASSERT_EQ(messages.requests().size(), 1u);
    EXPECT_EQ(std::string(messages.requests()[0].text.GetString()).rfind("Command failed!", 0), 0u);
}

} // namespace

namespace {

// Explode of a symbol entity whose records the drawing keeps: the symbol's
// own entities take its place.
using SymbolWindowTest = test_support::DrawingWindowTest;

std::string LineSymbol()
{
    std::string bytes;
    const auto put = [&](int v) {
        bytes += char(v & 0xFF);
        bytes += char((v >> 8) & 0xFF);
    };
    const auto value = [&](double v) { bytes.append(reinterpret_cast<const char*>(&v), 8); };
    put(1000), put(0), put(8);
    put(1200), put(32), value(0), value(0), value(10), value(5);
    put(kLineType), put(14), put(2), put(0), put(0), put(128), put(0), put(0), put(0);
    value(0), value(10), value(0), value(5);
    put(-1), put(-1);
    return bytes;
}

TEST_F(SymbolWindowTest, ExplodeInsertsTheSymbolsEntities)
{
    CKrdDoc::CSymbolFileEntry* entry = doc->GetSymbolFileEntry(0);
    const std::string bytes = LineSymbol();
    entry->name = "chair.kw2";
    entry->data.assign(bytes.begin(), bytes.end());
    CPoint3D frame[6] = { { 100, 100, 0 }, { 110, 100, 0 }, { 100, 105, 0 }, { 110, 105, 0 },
        { 100, 100, 0 }, { 110, 100, 0 } };
    ASSERT_TRUE(doc->AddEntity(kSymbolType, frame, 6, "chair.kw2"));
    const int symbol = doc->GetNextEntityID() - 1;
    doc->SetEntityFlags(symbol, 1);
    doc->RebuildSelection();
    Command(10437);
    QApplication::processEvents();
    const auto entities = Entities();
    ASSERT_EQ(entities.size(), 1u);
    EXPECT_EQ(entities[0]->GetTypeCode(), kLineType);
    EXPECT_EQ(entities[0]->GetColor(), COLORREF(0x02800000));
    CPoint3D ends[2];
    entities[0]->GetPoints(ends, 2, 0);
    EXPECT_DOUBLE_EQ(ends[0].x, 100.0);
    EXPECT_DOUBLE_EQ(ends[1].x, 110.0);
    EXPECT_DOUBLE_EQ(ends[1].y, 105.0);
}

} // namespace

namespace {

// Drawing a symbol entity draws the records of its symbol: the diagonal
// the symbol holds shows across the entity's frame.
TEST_F(SymbolWindowTest, SymbolEntityDrawsItsRecords)
{
    CKrdDoc::CSymbolFileEntry* entry = doc->GetSymbolFileEntry(0);
    const std::string bytes = LineSymbol();
    entry->name = "chair.kw2";
    entry->data.assign(bytes.begin(), bytes.end());
    const QRect window = widget->rect();
    const CPoint3D low = WorldAt(window.center() - QPoint(100, -50));
    const CPoint3D high = WorldAt(window.center() + QPoint(100, -50));
    CPoint3D frame[6]
        = { low, { high.x, low.y, 0 }, { low.x, high.y, 0 }, high, low, { high.x, low.y, 0 } };
    // The drawing is changed behind the window's back: Regenerate All
    // Views from the menu draws it again before its picture is read.
    const auto inkAtMiddle = [&] {
        Command(kRegenerateAllViews);
        QApplication::processEvents();
        const QImage picture = Shown();
        const QPoint middle = WidgetAt(CPoint3D((low.x + high.x) / 2, (low.y + high.y) / 2, 0));
        int ink = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                ink += qGray(picture.pixel(middle + QPoint(dx, dy))) < 200;
        return ink;
    };
    ASSERT_TRUE(doc->AddEntity(kSymbolType, frame, 6, "chair.kw2"));
    EXPECT_GT(inkAtMiddle(), 0);
    // A symbol the drawing does not keep draws nothing there.
    entry->name = "other.kw2";
    EXPECT_EQ(inkAtMiddle(), 0);
}

} // namespace
