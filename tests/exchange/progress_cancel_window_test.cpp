// The progress window of a running import, used as a person uses it: a click
// on its Cancel button or Esc typed into it, both given to its top-level
// window while the import pumps the event loop, stop the import; a click on
// the drawing window meanwhile does nothing.
#include "../support/drawing_window.h"
#include "../support/file_dialog_answer.h"
#include "geometry/type_codes.h"

#include <QPushButton>
#include <QTimer>

#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kImportDxf = 10332;
constexpr const char* kImportCaption = "Tessaly DXF Import";
constexpr int kColumns = 300;
constexpr int kRows = 300;

// A small file that makes many entities: a block of one line (0.5 long in
// x) inserted as a columns x rows array.
std::string LineArrayFile(int columns, int rows)
{
    return "0\nSECTION\n2\nBLOCKS\n"
           "0\nBLOCK\n8\n0\n2\nTICK\n10\n0\n20\n0\n"
           "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n0.5\n21\n0\n"
           "0\nENDBLK\n0\nENDSEC\n"
           "0\nSECTION\n2\nENTITIES\n"
           "0\nINSERT\n8\nTicks\n2\nTICK\n10\n0\n20\n0\n70\n"
        + std::to_string(columns) + "\n71\n" + std::to_string(rows)
        + "\n44\n1\n45\n1\n0\nENDSEC\n0\nEOF\n";
}

// Runs `act` once on the progress window with `caption`, from the event
// loop's first turn after the window shows: while the import runs, its pump
// gives the loop its turns.
// The timer is the caller's: it must not outlive the test whose locals its
// action touches, also when the window never showed.
std::unique_ptr<QTimer> WhenProgressShown(
    const QString& caption, std::function<void(QWidget*)> act, int* acted)
{
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(1);
    QTimer* t = timer.get();
    QObject::connect(t, &QTimer::timeout, [t, caption, act, acted] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible() || top->windowTitle() != caption)
                continue;
            t->stop();
            ++*acted;
            act(top);
            return;
        }
    });
    timer->start();
    return timer;
}

QPushButton* CancelButtonOf(QWidget* window)
{
    for (auto* button : window->findChildren<QPushButton*>())
        if (button->text() == "Cancel")
            return button;
    return nullptr;
}

class ProgressCancelWindowTest : public test_support::DrawingWindowTest {
protected:
    void SetUp() override
    {
        DrawingWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(files.isValid());
        app->paths[kDxfDir] = files.path().toUtf8().constData();
        doc->SetDrawingUnit(1.0);
        // A line of the drawing's own, which the import leaves alone.
        ownLine[0] = WorldAt(QPoint(100, 100));
        ownLine[1] = WorldAt(QPoint(300, 200));
        CPoint3D line[] = { ownLine[0], ownLine[1] };
        ASSERT_TRUE(NewEntity(kLineType, line, 2));
    }
    void PrepareApplication() override
    {
        app->SetConfigurationPaths(QApplication::applicationDirPath());
    }
    std::string FilePath(const char* name) const
    {
        return (files.path() + "/" + name).toStdString();
    }
    // Import DXF from the menu of a columns x rows array of ticks, the file
    // named in the Open dialog.
    void ImportTicks(int columns = kColumns, int rows = kRows)
    {
        std::ofstream(FilePath("ticks.dxf"), std::ios::binary) << LineArrayFile(columns, rows);
        int shown = 0;
        test_support::WhenFileDialogShownType("ticks.dxf", &shown);
        Command(kImportDxf);
        QApplication::processEvents();
        EXPECT_EQ(shown, 1);
    }
    // The drawing's own line is the first entity, as it was; every other
    // one is a whole tick.
    void ExpectOwnLineAndWholeTicks() const
    {
        const auto entities = Entities();
        ASSERT_FALSE(entities.empty());
        CPoint3D own[2];
        ASSERT_EQ(entities[0]->GetPointCount(), 2);
        entities[0]->GetPoints(own, 2, 0);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(own[i].x, ownLine[i].x);
            EXPECT_EQ(own[i].y, ownLine[i].y);
        }
        for (std::size_t i = 1; i < entities.size(); ++i) {
            ASSERT_EQ(entities[i]->GetTypeCode(), kLineType);
            ASSERT_EQ(entities[i]->GetPointCount(), 2);
            CPoint3D tick[2];
            entities[i]->GetPoints(tick, 2, 0);
            ASSERT_NEAR(tick[1].x - tick[0].x, 0.5, 1e-9);
        }
    }

    QTemporaryDir files;
    CPoint3D ownLine[2];
};

// How a person stops the import from its progress window.
struct CancelInput {
    const char* name;
    void (*give)(QWidget* progress);
};
void PrintTo(const CancelInput& input, std::ostream* os)
{
    *os << input.name;
}

class ProgressCancelInputs : public ProgressCancelWindowTest,
                             public ::testing::WithParamInterface<CancelInput> { };

TEST_P(ProgressCancelInputs, StopTheImportAndKeepWhatWasMade)
{
    int acted = 0;
    const auto watch = WhenProgressShown(kImportCaption, GetParam().give, &acted);
    ImportTicks();
    EXPECT_EQ(acted, 1);
    const std::size_t made = Entities().size() - 1;
    EXPECT_LT(made, std::size_t(kColumns * kRows)) << "the import ran to its end";
    // A cancelled import keeps the entities it finished, says nothing and
    // its window goes.
    ExpectOwnLineAndWholeTicks();
    EXPECT_TRUE(messages.requests().empty());
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_FALSE(top->isVisible() && top->windowTitle() == kImportCaption);
    EXPECT_EQ(doc->GetCurrentCommand(), 10000);
}

INSTANTIATE_TEST_SUITE_P(ProgressWindow, ProgressCancelInputs,
    ::testing::Values(CancelInput { "CancelButton",
                          [](QWidget* progress) {
                              QPushButton* cancel = CancelButtonOf(progress);
                              ASSERT_TRUE(cancel);
                              test_support::UserPressButton(cancel);
                          } },
        CancelInput {
            "Escape", [](QWidget* progress) { test_support::UserKey(progress, Qt::Key_Escape); } }),
    [](const ::testing::TestParamInfo<CancelInput>& info) { return info.param.name; });

// While the import runs, a click on the drawing window does not reach the
// view (the drawing cursor stays where the mouse left it), and the import runs
// to its end.
TEST_F(ProgressCancelWindowTest, ClickOnTheDrawingWindowDuringTheImportDoesNothing)
{
    Move(QPoint(500, 400));
    const CPoint3D cursor = view->GetCurrentPoint();
    const QPoint elsewhere(200, 150);
    ASSERT_NE(WorldAt(elsewhere).x, cursor.x);
    int acted = 0;
    CPoint3D cursorMeanwhile;
    const auto watch = WhenProgressShown(
        kImportCaption,
        [&](QWidget*) {
            test_support::UserClick(widget, elsewhere);
            cursorMeanwhile = view->GetCurrentPoint();
        },
        &acted);
    ImportTicks(100, 100);
    EXPECT_EQ(acted, 1);
    EXPECT_EQ(cursorMeanwhile.x, cursor.x);
    EXPECT_EQ(cursorMeanwhile.y, cursor.y);
    EXPECT_EQ(Entities().size(), std::size_t(1 + 100 * 100));
    ExpectOwnLineAndWholeTicks();
    EXPECT_TRUE(messages.requests().empty());
}

} // namespace
