// Export and import of IGES files as a user reaches them: the menu command
// through the main frame's command gate, the file dialogs, the progress
// window and the messages that follow.
#include "dxf_test_support.h"
#include "iges_test_support.h"

#include "../support/drawing_window.h"
#include "../support/file_dialog_answer.h"
#include "entities/entity.h"
#include "geometry/type_codes.h"
#include "platform/resources.h"

#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

// Nothing reads the value; the constant exists so that the registering call runs while the
// program's statics are initialised.
[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

// Each command has its availability entry in the string table 5000 above it: 10355 goes with 15355
// and 10359 with 15359, the two entries SetUp blanks.
constexpr WORD kExportIges = 10355;
constexpr WORD kImportIges = 10359;
constexpr WORD kFileNew = 57600;

// Presses Cancel in the progress window with the caption once it shows;
// `texts`, when given, receives the texts the window shows then.
// The timer is the caller's, so that it never outlives the test's locals.
std::unique_ptr<QTimer> WhenProgressShownPressCancel(
    const QString& caption, int* pressed, QStringList* texts = nullptr)
{
    // The returned pointer is the timer's only owner, so a caller that drops it destroys the timer
    // at once and Cancel is never pressed. Keep it in a local until the command has returned, and
    // declare `pressed` and `texts` before it, since the timeout handler writes through both.
    auto owned = std::make_unique<QTimer>();
    QTimer* timer = owned.get();
    // The window appears while the command is still running, so it is polled for: a timeout is
    // handled whenever that running code lets Qt process events.
    timer->setInterval(1);
    QObject::connect(timer, &QTimer::timeout, [timer, caption, pressed, texts] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible() || top->windowTitle() != caption)
                continue;
            for (auto* button : top->findChildren<QPushButton*>())
                if (button->text() == "Cancel") {
                    // Stopped before the press: handling the press may process events again, and a
                    // further timeout would then count and press a second time.
                    timer->stop();
                    ++*pressed;
                    if (texts) {
                        // The labels are read before the press, while the window is sure to be
                        // still there.
                        for (const QLabel* label : top->findChildren<QLabel*>())
                            *texts << label->text();
                    }
                    test_support::UserPressButton(button);
                    // Leaves both loops at once, as the press may have closed the window whose
                    // children they walk.
                    return;
                }
        }
    });
    timer->start();
    return owned;
}

// The shipped string table withholds Export IGES and Import IGES from every
// way in (their availability entries read "1"); an edition whose table
// offers them runs them as here.
class IgesWindowTest : public test_support::DrawingWindowTest {
protected:
    void SetUp() override
    {
        // Blank entries offer the two commands. They are set before the base class sets up and put
        // back to "1" after it tears down, so the table stays the same for the whole life of the
        // window and later tests find the shipped values.
        AddStringTableText("15355\t\n15359\t\n");
        DrawingWindowTest::SetUp();
        ASSERT_TRUE(files.isValid());
        app->paths[kIgesDir] = files.path().toUtf8().constData();
    }
    void TearDown() override
    {
        DrawingWindowTest::TearDown();
        AddStringTableText("15355\t1\n15359\t1\n");
    }
    void PrepareApplication() override
    {
        app->SetConfigurationPaths(QApplication::applicationDirPath());
    }
    std::string FilePath(const char* name) const
    {
        return (files.path() + "/" + name).toStdString();
    }
    // The dialog's answer is set up before the command that opens the dialog, because nothing
    // after Command could reach a dialog that waits for its user. The count must be exactly 1: 0
    // means the command never asked for a file, for instance because its gate refused it.
    void ExportThroughMenu(const char* name)
    {
        int shown = 0;
        test_support::WhenFileDialogShownType(name, &shown);
        Command(kExportIges);
        QApplication::processEvents();
        EXPECT_EQ(shown, 1);
    }

    void ImportThroughMenu(const char* name)
    {
        int shown = 0;
        // The Open dialog of the IGES import starts in no folder of its own:
        // the user goes to the folder first.
        const QString folder = files.path();
        // Set up ahead of the typed name, so that a bare name such as "round.igs" is looked up in
        // the test's folder.
        test_support::WhenShown<QFileDialog>(
            [folder](QFileDialog* dialog) { dialog->setDirectory(folder); });
        test_support::WhenFileDialogShownType(name, &shown);
        Command(kImportIges);
        QApplication::processEvents();
        EXPECT_EQ(shown, 1);
    }
    void WriteFile(const char* name, const std::string& bytes) const
    {
        std::ofstream out(FilePath(name), std::ios::binary);
        out << bytes;
    }
    // Counts the dark pixels, those with a grey value below 128 of 255. Strong colours count too:
    // pure red has the grey value 87, while pure yellow, at 215, passes for background.
    static int Ink(const QImage& image)
    {
        int ink = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ink += qGray(image.pixel(x, y)) < 128;
        return ink;
    }
    static std::vector<CPoint3D> PointsOf(const CEntity* entity)
    {
        std::vector<CPoint3D> points(std::size_t(entity->GetPointCount()));
        // An entity without points is not asked for them, as the empty vector has no buffer to
        // hand over.
        if (!points.empty())
            entity->GetPoints(points.data(), int(points.size()), 0);
        return points;
    }

    QTemporaryDir files;
};

TEST_F(IgesWindowTest, ExportIgesWritesTheFileNamedInTheSaveDialog)
{
    // With a unit of 1.0 the file holds the drawing's own numbers, so the text compared below can
    // be written out exactly: 10 becomes 10.0.
    doc->SetDrawingUnit(1.0);
    CPoint3D line[] = { { 0, 0, 0 }, { 10, 5, 0 } };
    ASSERT_TRUE(NewEntity(kLineType, line, 2));
    ExportThroughMenu("plan.igs");
    const std::string path = FilePath("plan.igs");
    ASSERT_TRUE(std::filesystem::exists(path));
    bool ok = false;
    const auto lines = iges_test::SplitLines(dxf_test::ReadBytes(path), &ok);
    EXPECT_TRUE(ok);
    const auto parameters = iges_test::Section(lines, 'P');
    // The record's 29 characters fit in the 64 data columns of a single line.
    ASSERT_EQ(parameters.size(), 1u);
    EXPECT_EQ(
        iges_test::Trimmed(parameters[0].text.substr(0, 64)), "110,0.0,0.0,0.0,10.0,5.0,0.0;");
    EXPECT_TRUE(messages.requests().empty());
    EXPECT_EQ(Entities().size(), 1u);
    EXPECT_EQ(std::string(app->GetIGESDir().GetString()), files.path().toStdString());
}

TEST_F(IgesWindowTest, PointMarksGoAsTheirPieces)
{
    doc->SetDrawingUnit(1.0);
    // The position, then two points as far apart as the mark is large.
    CPoint3D mark[] = { { 300, 300, 0 }, { 0, 0, 0 }, { 20, 0, 0 } };
    ASSERT_TRUE(NewEntity(kPointMarkType, mark, 3));
    ExportThroughMenu("mark.igs");
    bool ok = false;
    const auto lines = iges_test::SplitLines(dxf_test::ReadBytes(FilePath("mark.igs")), &ok);
    EXPECT_TRUE(ok);
    // At least the two bars across, as lines.
    int bars = 0;
    // Searching backwards from position 0 can match only at the start of the line, so this counts
    // the lines that begin with "110,".
    for (const auto& line : iges_test::Section(lines, 'P'))
        bars += line.text.rfind("110,", 0) == 0;
    EXPECT_GE(bars, 2);
    // The pieces exist for the file alone; the drawing still holds just the mark.
    EXPECT_EQ(Entities().size(), 1u);
}

TEST_F(IgesWindowTest, CancelInTheExportProgressWindowLeavesNoFileAndSaysNothing)
{
    // Enough lines to keep the export running until the timer has found its window.
    for (int i = 0; i < 20000; ++i) {
        CPoint3D line[] = { { double(i), 0, 0 }, { double(i), 5, 0 } };
        ASSERT_TRUE(NewEntity(kLineType, line, 2));
    }
    int pressed = 0;
    const auto watch = WhenProgressShownPressCancel("Tessaly IGES Export", &pressed);
    ExportThroughMenu("big.igs");
    EXPECT_EQ(pressed, 1);
    EXPECT_FALSE(std::filesystem::exists(FilePath("big.igs")));
    EXPECT_TRUE(messages.requests().empty());
    EXPECT_EQ(Entities().size(), 20000u);
}

TEST_F(IgesWindowTest, ExportThenImportIntoANewDrawing)
{
    CPoint3D line[] = { { 100, 100, 0 }, { 900, 500, 0 } };
    CPoint3D arc[] = { { 500, 300, 0 }, { 700, 300, 0 }, { 500, 500, 0 } };
    CPoint3D text[] = { { 150, 600, 0 }, { 450, 600, 0 }, { 150, 680, 0 }, { 450, 680, 0 } };
    ASSERT_TRUE(NewEntity(kLineType, line, 2));
    ASSERT_TRUE(NewEntity(kCircleArcType, arc, 3));
    ASSERT_TRUE(doc->AddEntity(kTextType, text, 4, "Plan A"));
    ExportThroughMenu("round.igs");
    ASSERT_TRUE(std::filesystem::exists(FilePath("round.igs")));

    // A new drawing, as File New makes it, and the file imported into it.
    Command(kFileNew);
    QApplication::processEvents();
    CKrdDoc* fresh = app->GetCurrentDocument();
    ASSERT_TRUE(fresh);
    // `doc` still points to the first drawing here, so the imported entities have to be looked up
    // through `fresh`.
    ASSERT_NE(fresh, doc);
    ASSERT_EQ(fresh->GetViews().size(), 1u);
    ImportThroughMenu("round.igs");
    EXPECT_TRUE(messages.requests().empty());
    std::vector<CEntity*> made;
    // The root group lists its members in the order the checks below rely on: line, arc, text.
    // Erased entities are passed over.
    for (int id : fresh->GetRootGroup()->GetMemberIDs())
        if (CEntity* e = fresh->GetEntity(id); e && !e->IsErased())
            made.push_back(e);
    ASSERT_EQ(made.size(), 3u);
    const std::vector<std::vector<CPoint3D>> expected = { { line[0], line[1] },
        { arc[0], arc[1], arc[2] }, { text[0], text[1], text[2], text[3] } };
    const int types[] = { kLineType, kCircleArcType, kTextType };
    for (std::size_t i = 0; i < made.size(); ++i) {
        EXPECT_EQ(made[i]->GetTypeCode(), types[i]);
        const auto points = PointsOf(made[i]);
        // An imported entity may carry more points than expected; only the leading ones are
        // compared.
        ASSERT_GE(points.size(), expected[i].size());
        for (std::size_t k = 0; k < expected[i].size(); ++k) {
            EXPECT_NEAR(points[k].x, expected[i][k].x, 1e-4) << i << " " << k;
            EXPECT_NEAR(points[k].y, expected[i][k].y, 1e-4) << i << " " << k;
        }
    }
    CString imported;
    fresh->GetEntityText(imported, made[2]->GetID());
    EXPECT_EQ(std::string(imported.GetString()).substr(0, 6), "Plan A");
    // The new drawing's window shows it, fitted.
    auto* freshView = dynamic_cast<CKrdView*>(fresh->GetViews()[0]);
    ASSERT_TRUE(freshView);
    // Moves the fixture on to the new drawing, so that `view` and the picture taken below are no
    // longer those of the first one.
    TakeCurrentDrawing();
    ASSERT_EQ(view, freshView);
    EXPECT_GT(Ink(Shown()), 200);
}

TEST_F(IgesWindowTest, RefusedFileSaysCommandFailedAndChangesNothing)
{
    CPoint3D line[] = { { 0, 0, 0 }, { 10, 5, 0 } };
    ASSERT_TRUE(NewEntity(kLineType, line, 2));
    const int next = doc->GetNextEntityID();
    iges_test::FileBuilder file;
    file.Add(110, "110,0,0,0,1,0,0;");
    // The first record is good and the second is not: 1D999 means 10 to the power 999, far above
    // the largest double, about 1.8e308. The unchanged next ID below shows that the good line was
    // not kept either.
    file.Add(110, "110,1D999,0,0,1,0,0;");
    WriteFile("bad.igs", file.Text());
    ImportThroughMenu("bad.igs");
    ASSERT_EQ(messages.requests().size(), 1u);
    EXPECT_EQ(std::string(messages.requests()[0].text.GetString()).rfind("Command failed!", 0), 0u);
    EXPECT_EQ(doc->GetNextEntityID(), next);
    EXPECT_EQ(Entities().size(), 1u);
}

TEST_F(IgesWindowTest, CancelledOpenDialogImportsNothingAndSaysNothing)
{
    const int next = doc->GetNextEntityID();
    int shown = 0;
    // Rejecting the dialog is the user's Cancel; `shown` proves that it did open, without which
    // the checks below would pass for a command that did nothing.
    test_support::WhenShown<QFileDialog>([&shown](QFileDialog* dialog) {
        ++shown;
        dialog->reject();
    });
    Command(kImportIges);
    QApplication::processEvents();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(messages.requests().empty());
    EXPECT_EQ(doc->GetNextEntityID(), next);
}

TEST_F(IgesWindowTest, CancelInTheImportProgressWindowKeepsWhatWasRead)
{
    iges_test::FileBuilder file;
    for (int i = 0; i < 20000; ++i)
        file.Add(110, "110," + std::to_string(i) + ",0,0," + std::to_string(i) + ",5,0;");
    WriteFile("big.igs", file.Text());
    int pressed = 0;
    QStringList texts;
    const auto watch = WhenProgressShownPressCancel("Tessaly IGES Import", &pressed, &texts);
    ImportThroughMenu("big.igs");
    EXPECT_EQ(pressed, 1);
    // The window names the file and counts the objects from the start.
    EXPECT_TRUE(texts.contains("Importing...")) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(QString::fromStdString(FilePath("big.igs"))))
        << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains("Objects Created: ")) << texts.join('|').toStdString();
    EXPECT_TRUE(messages.requests().empty());
    const auto entities = Entities();
    // How many lines were made before the press depends on timing, so only the upper bound is
    // fixed.
    EXPECT_LT(entities.size(), 20000u);
    // What was made is whole: every line has its two points.
    for (const CEntity* e : entities)
        EXPECT_EQ(e->GetPointCount(), 2);
}

} // namespace
