// Export and import of DXF files as a user reaches them: the menu command
// through the main frame's command gate, the file dialogs, the progress
// window and the messages that follow.
#include "dxf_test_support.h"

#include "../support/drawing_window.h"
#include "../support/file_dialog_answer.h"
#include "../support/when_shown.h"
#include "geometry/type_codes.h"

#include <QFileDialog>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

// Drives DXF export and import through the menu commands and checks what a user finds afterwards:
// the files, the drawing's entities and layers, and the message boxes. Each test first arms a
// helper that answers the file dialog, and sometimes a timer that presses Cancel in the progress
// window; only then does it send the command, since both windows come up while that runs. Messages
// are recorded and not cleared here, so a test that imports repeatedly compares their number
// before and after.
[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kExportDxf = 10331;
constexpr WORD kImportDxf = 10332;
constexpr WORD kFileSaveAs = 10020;

using dxf_test::ParseGroups;
using dxf_test::Records;
using dxf_test::Value;

// Cancels the next file dialog once it is up.
void WhenFileDialogShownCancel(int* shown)
{
    // The counter is raised through the caller's pointer, so the variable must outlive the dialog.
    // reject() closes the dialog as its Cancel button would.
    test_support::WhenShown<QFileDialog>([shown](QFileDialog* dialog) {
        ++*shown;
        dialog->reject();
    });
}

// Presses Cancel in the progress window with the caption once it shows;
// `texts`, when given, receives the texts the window shows then.
// The timer is the caller's, so that it never outlives the test's locals.
std::unique_ptr<QTimer> WhenProgressShownPressCancel(
    const QString& caption, int* pressed, QStringList* texts = nullptr)
{
    // Polling is needed because the progress window is made inside the command, after this
    // function has returned. The caller must keep the result in a variable: dropped at once, it
    // would delete the timer and nothing would press Cancel.
    auto owned = std::make_unique<QTimer>();
    QTimer* timer = owned.get();
    timer->setInterval(1);
    // The lambda holds plain pointers to the caller's counter and list. Deleting the timer ends
    // the connection, so the caller declares the timer after those variables and it is destroyed
    // before them.
    QObject::connect(timer, &QTimer::timeout, [timer, caption, pressed, texts] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible() || top->windowTitle() != caption)
                continue;
            for (auto* button : top->findChildren<QPushButton*>())
                if (button->text() == "Cancel") {
                    // Stopped before the press, which may run events itself: another tick would
                    // count and press a second time. The labels are read before it too, since the
                    // window may be gone afterwards.
                    timer->stop();
                    ++*pressed;
                    if (texts) {
                        for (const QLabel* label : top->findChildren<QLabel*>())
                            *texts << label->text();
                    }
                    test_support::UserPressButton(button);
                    // Leaves both loops at once, as the press may have closed the window whose
                    // buttons they walk through.
                    return;
                }
        }
    });
    timer->start();
    return owned;
}

class DxfWindowTest : public test_support::DrawingWindowTest {
protected:
    void SetUp() override
    {
        DrawingWindowTest::SetUp();
        ASSERT_TRUE(files.isValid());
        // The DXF folder of the user's path options: the dialogs open there.
        app->paths[kDxfDir] = files.path().toUtf8().constData();
    }
    // As the program starts: its folder, where DXFHEAD.SYS lies, is the
    // test program's.
    void PrepareApplication() override
    {
        app->SetConfigurationPaths(QApplication::applicationDirPath());
    }
    std::string FilePath(const char* name) const
    {
        return (files.path() + "/" + name).toStdString();
    }
    std::vector<CString> MessageTexts() const
    {
        std::vector<CString> texts;
        for (const auto& request : messages.requests())
            texts.push_back(request.text);
        return texts;
    }

    // Binary mode keeps the bytes as given, NULs included. The stream closes on return, so the
    // file is complete before an import opens it.
    void WriteFile(const char* name, const std::string& bytes) const
    {
        std::ofstream out(FilePath(name), std::ios::binary);
        out << bytes;
    }
    // Import DXF from the menu, the name typed into the Open dialog.
    void ImportThroughMenu(const char* name)
    {
        int shown = 0;
        test_support::WhenFileDialogShownType(name, &shown);
        Command(kImportDxf);
        QApplication::processEvents();
        // Exactly 1: with 0 the command never asked for a file, with 2 it asked again.
        EXPECT_EQ(shown, 1);
    }
    static int Ink(const QImage& image)
    {
        int ink = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ink += qGray(image.pixel(x, y)) < 128;
        return ink;
    }

    // Removed with its contents when the fixture goes. Each test has a fixture of its own, so no
    // test sees another's files.
    QTemporaryDir files;
};

// Builds an ENTITIES section of `count` short diagonal lines, 200 to a row. For i = 201 the start
// is x = 201 % 200 = 1, y = 201 / 200 = 1, and ".5" appended to the same digits puts the end at
// 1.5, 1.5. The cancelled import relies on this 0.5 step in x.
std::string LinesFile(int count)
{
    std::string groups = "0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < count; ++i) {
        const std::string x = std::to_string(i % 200);
        const std::string y = std::to_string(i / 200);
        groups += "0\nLINE\n8\nWalls\n10\n" + x + "\n20\n" + y + "\n11\n" + x + ".5\n21\n" + y
            + ".5\n";
    }
    return groups + "0\nENDSEC\n0\nEOF\n";
}

TEST_F(DxfWindowTest, ExportDxfWritesTheFileNamedInTheSaveDialog)
{
    CPoint3D line[] = { { 0, 0, 0 }, { 10, 5, 0 } };
    ASSERT_TRUE(NewEntity(kLineType, line, 2));
    const std::string path = FilePath("plan.dxf");
    int shown = 0;
    test_support::WhenFileDialogShownType("plan.dxf", &shown);
    Command(kExportDxf);
    QApplication::processEvents();
    EXPECT_EQ(shown, 1);
    ASSERT_TRUE(std::filesystem::exists(path));
    const auto groups = ParseGroups(dxf_test::ReadBytes(path));
    EXPECT_EQ(Records(groups, "POLYLINE").size(), 1u);
    EXPECT_EQ(Records(groups, "VERTEX").size(), 2u);
    EXPECT_TRUE(messages.requests().empty());
    // The export leaves the drawing as it was.
    EXPECT_EQ(Entities().size(), 1u);
    // The folder becomes the DXF folder of the next dialog.
    EXPECT_EQ(std::string(app->GetDXFDir().GetString()), files.path().toStdString());
}

TEST_F(DxfWindowTest, CancelledSaveDialogWritesNothingAndSaysNothing)
{
    CPoint3D line[] = { { 0, 0, 0 }, { 10, 5, 0 } };
    ASSERT_TRUE(NewEntity(kLineType, line, 2));
    int shown = 0;
    WhenFileDialogShownCancel(&shown);
    Command(kExportDxf);
    QApplication::processEvents();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(messages.requests().empty());
    EXPECT_TRUE(std::filesystem::is_empty(files.path().toStdString()));
    // The DXF folder stays.
    EXPECT_EQ(std::string(app->GetDXFDir().GetString()), files.path().toStdString());
}

TEST_F(DxfWindowTest, CancelledOpenDialogImportsNothingAndSaysNothing)
{
    CPoint3D line[] = { { 0, 0, 0 }, { 10, 5, 0 } };
    ASSERT_TRUE(NewEntity(kLineType, line, 2));
    // The next id is kept beside the count because an entity made and taken out again could leave
    // the count at 1 and still use up an id.
    const int next = doc->GetNextEntityID();
    int shown = 0;
    WhenFileDialogShownCancel(&shown);
    Command(kImportDxf);
    QApplication::processEvents();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(messages.requests().empty());
    EXPECT_EQ(doc->GetNextEntityID(), next);
    EXPECT_EQ(Entities().size(), 1u);
}

TEST_F(DxfWindowTest, ExportThatCannotBeWrittenSaysCommandFailed)
{
    CPoint3D line[] = { { 0, 0, 0 }, { 10, 5, 0 } };
    ASSERT_TRUE(NewEntity(kLineType, line, 2));
    // Nothing creates the folder "gone", so no file can be opened at this path.
    const std::string path = FilePath("gone/plan.dxf");
    int shown = 0;
    test_support::WhenFileDialogShownType("gone/plan.dxf", &shown);
    Command(kExportDxf);
    QApplication::processEvents();
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(std::filesystem::exists(path));
    const auto texts = MessageTexts();
    ASSERT_EQ(texts.size(), 1u);
    // rfind from position 0 tests the beginning only, so the message may go on with a reason after
    // these words.
    EXPECT_EQ(std::string(texts[0].GetString()).rfind("Command failed!", 0), 0u)
        << texts[0].GetString();
}

// Save As, then Export DXF of a drawing whose hatch the export explodes and
// whose layer 3 is in use with nothing on it yet: the drawing is still saved
// as it was, so closing its window asks nothing.
TEST_F(DxfWindowTest, ExportAfterSaveAsLeavesNothingToSave)
{
    CPoint3D square[] = { { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 }, { 0, 10, 0 }, { 0, 0, 0 } };
    ASSERT_TRUE(NewEntity(kHatchType, square, 5));
    doc->SetLayerFlags(3, BYTE(doc->GetLayerFlags(3) | 1));
    // Read back after bit 1 is set, so the check after the export compares all the layer's flags
    // and not just that bit.
    const BYTE layerInUse = doc->GetLayerFlags(3);
    app->paths[kDrawingDir] = files.path().toUtf8().constData();
    int shown = 0;
    test_support::WhenFileDialogShownType("plan.tsy", &shown);
    Command(kFileSaveAs);
    QApplication::processEvents();
    ASSERT_EQ(shown, 1);
    ASSERT_FALSE(doc->IsModified());
    test_support::WhenFileDialogShownType("plan.dxf", &shown);
    Command(kExportDxf);
    QApplication::processEvents();
    ASSERT_EQ(shown, 2);
    EXPECT_TRUE(std::filesystem::exists(FilePath("plan.dxf")));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->GetLayerFlags(3), layerInUse);
    // The window's close box.
    ASSERT_EQ(frame->MDIGetChildren().size(), 1u);
    QMdiSubWindow* sub = frame->MDIGetChildren()[0]->GetSubWindow();
    ASSERT_TRUE(sub);
    sub->close();
    QApplication::processEvents();
    // The streamed [0] is evaluated only when the check fails, and then there is at least one
    // text.
    EXPECT_TRUE(MessageTexts().empty()) << MessageTexts()[0].GetString();
    EXPECT_TRUE(frame->MDIGetChildren().empty());
}

TEST_F(DxfWindowTest, CancelInTheProgressWindowLeavesNoFileAndSaysNothing)
{
    // Enough lines for the export to last past the first ticks of the 1 ms timer; a handful could
    // be written before Cancel is pressed, and `pressed` would stay 0.
    for (int i = 0; i < 20000; ++i) {
        CPoint3D line[] = { { double(i), 0, 0 }, { double(i), 5, 0 } };
        ASSERT_TRUE(NewEntity(kLineType, line, 2));
    }
    int shown = 0;
    int pressed = 0;
    test_support::WhenFileDialogShownType("big.dxf", &shown);
    const auto watch = WhenProgressShownPressCancel("Tessaly DXF Export", &pressed);
    Command(kExportDxf);
    QApplication::processEvents();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(pressed, 1);
    EXPECT_FALSE(std::filesystem::exists(FilePath("big.dxf")));
    EXPECT_TRUE(messages.requests().empty());
    EXPECT_EQ(Entities().size(), 20000u);
}

TEST_F(DxfWindowTest, ImportIntoAnEmptyDrawingFitsItToTheWindow)
{
    // With a unit of 1.0 the file's coordinates are drawing coordinates, so 5000 can be looked up
    // below unscaled.
    doc->SetDrawingUnit(1.0);
    // A square far away from the page the window shows.
    WriteFile("square.dxf",
        "0\nSECTION\n2\nENTITIES\n0\nPOLYLINE\n8\nWalls\n66\n1\n70\n1\n"
        "0\nVERTEX\n8\nWalls\n10\n5000\n20\n5000\n0\nVERTEX\n8\nWalls\n10\n5400\n20\n5000\n"
        "0\nVERTEX\n8\nWalls\n10\n5400\n20\n5400\n0\nVERTEX\n8\nWalls\n10\n5000\n20\n5400\n"
        "0\nSEQEND\n0\nENDSEC\n0\nEOF\n");
    ImportThroughMenu("square.dxf");
    const auto entities = Entities();
    ASSERT_EQ(entities.size(), 1u);
    // Four vertices give five points because flag 70 = 1 closes the polyline.
    EXPECT_EQ(entities[0]->GetPointCount(), 5);
    EXPECT_EQ(std::string(doc->GetLayerName(1).GetString()), "Walls");
    EXPECT_TRUE(messages.requests().empty());
    // Fitted: the square's corners are inside the window and it shows.
    const QRect window = widget->rect();
    EXPECT_TRUE(window.contains(WidgetAt(CPoint3D(5000, 5000, 0))));
    EXPECT_TRUE(window.contains(WidgetAt(CPoint3D(5400, 5400, 0))));
    EXPECT_GT(Ink(Shown()), 100);
    EXPECT_FALSE(doc->HasSelection());
}

TEST_F(DxfWindowTest, ImportIntoADrawingSelectsExactlyTheNewEntities)
{
    doc->SetDrawingUnit(1.0);
    CPoint3D line[] = { { 0, 0, 0 }, { 10, 5, 0 } };
    const int old = NewEntity(kLineType, line, 2);
    ASSERT_TRUE(old);
    WriteFile("two.dxf", LinesFile(2));
    ImportThroughMenu("two.dxf");
    const auto entities = Entities();
    ASSERT_EQ(entities.size(), 3u);
    // Bit 1 of the mark is set on selected entities. The old line comes first in the list, then
    // the two imported ones.
    EXPECT_FALSE(entities[0]->GetMark() & 1);
    EXPECT_TRUE(entities[1]->GetMark() & 1);
    EXPECT_TRUE(entities[2]->GetMark() & 1);
    EXPECT_EQ(doc->CountSelected(), 2);
}

TEST_F(DxfWindowTest, HostileFileIsRefusedWithCommandFailed)
{
    CPoint3D line[] = { { 0, 0, 0 }, { 10, 5, 0 } };
    ASSERT_TRUE(NewEntity(kLineType, line, 2));
    const int next = doc->GetNextEntityID();
    // The first LINE is valid, the second has "nan" as its x. The good one must not stay behind
    // either, hence the comparison of id and count with those before the import.
    WriteFile("bad.dxf",
        "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nNew\n10\n0\n20\n0\n11\n1\n21\n1\n"
        "0\nLINE\n8\nNew\n10\nnan\n20\n0\n0\nENDSEC\n0\nEOF\n");
    ImportThroughMenu("bad.dxf");
    EXPECT_EQ(doc->GetNextEntityID(), next);
    EXPECT_EQ(Entities().size(), 1u);
    const auto texts = MessageTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(std::string(texts[0].GetString()).rfind("Command failed!", 0), 0u);
}

TEST_F(DxfWindowTest, CancelInTheImportProgressWindowLeavesItClean)
{
    WriteFile("many.dxf", LinesFile(20000));
    int pressed = 0;
    QStringList texts;
    const auto watch = WhenProgressShownPressCancel("Tessaly DXF Import", &pressed, &texts);
    ImportThroughMenu("many.dxf");
    EXPECT_EQ(pressed, 1);
    EXPECT_TRUE(texts.contains("Importing...")) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(QString::fromStdString(FilePath("many.dxf"))))
        << texts.join('|').toStdString();
    EXPECT_TRUE(messages.requests().empty());
    const auto entities = Entities();
    // How far the import came depends on timing, so only the upper bound is fixed. With no
    // entities at all, the loop has nothing to check.
    EXPECT_LT(entities.size(), 20000u);
    for (CEntity* e : entities) {
        ASSERT_EQ(e->GetTypeCode(), kLineType);
        ASSERT_EQ(e->GetPointCount(), 2);
        // What was made before Cancel must be finished: neither of the mark bits 8 and 16 may be
        // left on.
        EXPECT_EQ(e->GetMark() & (8 | 16), 0);
        CPoint3D points[2];
        e->GetPoints(points, 2, 0);
        // Scaled into drawing units already.
        EXPECT_NEAR(points[1].x - points[0].x, 0.5 * doc->GetDrawingUnit(), 1e-9);
    }
}

// A cancelled import says nothing more, not even what it would have skipped.
TEST_F(DxfWindowTest, CancelledImportTellsNoSkippedKinds)
{
    // A small file read at once that makes many entities (a block of one
    // line inserted as a 300 x 300 array), so that Cancel comes while the
    // entities are made.
    WriteFile("spline.dxf",
        "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nTICK\n10\n0\n20\n0\n"
        "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n0.5\n21\n0\n0\nENDBLK\n0\nENDSEC\n"
        "0\nSECTION\n2\nENTITIES\n0\nSPLINE\n8\nTicks\n"
        "0\nINSERT\n8\nTicks\n2\nTICK\n10\n0\n20\n0\n70\n300\n71\n300\n44\n1\n45\n1\n"
        "0\nENDSEC\n0\nEOF\n");
    int pressed = 0;
    const auto watch = WhenProgressShownPressCancel("Tessaly DXF Import", &pressed);
    ImportThroughMenu("spline.dxf");
    EXPECT_EQ(pressed, 1);
    EXPECT_TRUE(messages.requests().empty());
    // The array stands for 300 x 300 = 90000 lines. More than none and fewer than all shows that
    // Cancel came while they were being made; only then does the silence about the SPLINE mean
    // anything.
    EXPECT_GT(Entities().size(), 0u);
    EXPECT_LT(Entities().size(), 90000u);
}

TEST_F(DxfWindowTest, ExportedDrawingImportsBackOnTheSameLayers)
{
    doc->SetLayerName(1, "Walls");
    doc->SetLayerName(2, "Notes");
    doc->SetCurrentLayer(1);
    const double unit = doc->GetDrawingUnit();
    CPoint3D line[] = { { 1 * unit, 2 * unit, 0 }, { 7.5 * unit, 3.25 * unit, 0 } };
    ASSERT_TRUE(NewEntity(kLineType, line, 2));
    // The same type code takes three points here and two for the circle below. The further points
    // lie at the radius from the first: 2 units here, 1 there.
    CPoint3D arc[]
        = { { 5 * unit, 5 * unit, 0 }, { 7 * unit, 5 * unit, 0 }, { 5 * unit, 7 * unit, 0 } };
    ASSERT_TRUE(NewEntity(kCircleArcType, arc, 3));
    CPoint3D circle[] = { { 2 * unit, 2 * unit, 0 }, { 3 * unit, 2 * unit, 0 } };
    ASSERT_TRUE(NewEntity(kCircleArcType, circle, 2));
    doc->SetCurrentLayer(2);
    CPoint3D text[]
        = { { 1 * unit, 1 * unit, 0 }, { 4 * unit, 1 * unit, 0 }, { 1 * unit, 1.5 * unit, 0 } };
    ASSERT_TRUE(doc->AddEntity(kTextType, text, 3, "Room 90\xC2\xB0"));
    // These are pointers to entities of the first drawing, which has to stay open until the
    // comparison below is done.
    const auto before = Entities();

    test_support::WhenFileDialogShownType("round.dxf");
    Command(kExportDxf);
    QApplication::processEvents();
    ASSERT_TRUE(std::filesystem::exists(FilePath("round.dxf")));

    Command(57600); // a new drawing
    QApplication::processEvents();
    // The command makes another document current. Without this, `doc` would go on naming the
    // exported drawing and the checks would look at the original.
    doc = app->GetCurrentDocument();
    ASSERT_TRUE(doc);
    ImportThroughMenu("round.dxf");
    const auto after = Entities();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(std::string(doc->GetLayerName(after[i]->GetLayer()).GetString()),
            i < 3 ? "Walls" : "Notes")
            << i;
        CPoint3D was[4];
        CPoint3D is[4];
        before[i]->GetPoints(was, std::min<int>(before[i]->GetPointCount(), 3), 0);
        after[i]->GetPoints(is, std::min<int>(after[i]->GetPointCount(), 3), 0);
        // At most two points are compared. An arc's third point is left out, and the text's third
        // is checked through the height at the end.
        const int compared = after[i]->GetTypeCode() == kCircleArcType
            ? 2
            : std::min<int>(before[i]->GetPointCount(), 2);
        for (int k = 0; k < compared; ++k) {
            EXPECT_NEAR(is[k].x, was[k].x, 1e-4 * unit) << i << " point " << k;
            EXPECT_NEAR(is[k].y, was[k].y, 1e-4 * unit) << i << " point " << k;
        }
    }
    EXPECT_EQ(after[0]->GetTypeCode(), kLineType);
    EXPECT_EQ(after[1]->GetTypeCode(), kCircleArcType);
    EXPECT_EQ(after[2]->GetTypeCode(), kCircleArcType);
    EXPECT_EQ(after[3]->GetTypeCode(), kTextType);
    CString imported;
    doc->GetEntityText(imported, after[3]->GetID());
    // Seven characters and the two UTF-8 bytes of the degree sign make 9; anything after them in
    // the imported text is ignored.
    EXPECT_EQ(std::string(imported.GetString()).substr(0, 9), "Room 90\xC2\xB0");
    // The text's height comes back.
    CPoint3D box[3];
    after[3]->GetPoints(box, 3, 0);
    // The third point was given at 1, 1.5 and the first at 1, 1, so the height is 0.5 unit.
    EXPECT_NEAR(std::hypot(box[2].x - box[0].x, box[2].y - box[0].y), 0.5 * unit, 1e-4 * unit);
}

// After an import the user learns what was skipped; a file that gave
// nothing says so once (no "Command failed!" after it) and changes
// nothing; a binary DXF file is refused with its own message.
TEST_F(DxfWindowTest, ImportTellsWhatItSkippedOrWhyItGaveNothing)
{
    CPoint3D line[] = { { 0, 0, 0 }, { 10, 5, 0 } };
    ASSERT_TRUE(NewEntity(kLineType, line, 2));
    doc->SetLayerName(1, "Mine");
    const int next = doc->GetNextEntityID();
    // The array hides the fixture's folder of the same name in this test; FilePath() and
    // WriteFile() still use the folder. The row that makes an entity stands last, because the
    // others expect the id and count of the start.
    const struct {
        const char* name;
        // A std::string because the binary row holds NUL bytes. Its length is given as 25: 18
        // characters, CR and LF, the 1A byte, three NULs and the literal's own terminator.
        std::string bytes;
        // In the row that makes an entity this is the whole message, without a path.
        std::string said; // after the path
        bool makes;
    } files[] = {
        { "kinds.dxf",
            "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\nNew\n0\nMTEXT\n8\nNew\n"
            "0\nLWPOLYLINE\n8\nNew\n0\nENDSEC\n0\nEOF\n",
            ": its 3 entities are of kinds this program does not read (LWPOLYLINE 2, MTEXT 1).",
            false },
        { "noise.dxf", "\x01\x02 no drawing here\n", ": it is not a DXF file (it has no sections).",
            false },
        { "binary.dxf", std::string("AutoCAD Binary DXF\r\n\x1a\0\0\0", 25),
            " is a binary DXF file: this program reads DXF files in their text form only.", false },
        { "mixed.dxf",
            "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nNew\n10\n0\n20\n0\n11\n1\n21\n1\n"
            "0\nSPLINE\n8\nNew\n0\nENDSEC\n0\nEOF\n",
            "1 entity of a kind this program does not read was skipped (SPLINE 1).", true },
    };
    for (const auto& file : files) {
        WriteFile(file.name, file.bytes);
        const std::size_t before = messages.requests().size();
        ImportThroughMenu(file.name);
        const auto texts = MessageTexts();
        ASSERT_EQ(texts.size(), before + 1) << file.name;
        const std::string said(texts.back().GetString());
        if (file.makes) {
            EXPECT_EQ(said, file.said);
            EXPECT_EQ(doc->GetNextEntityID(), next + 1);
            EXPECT_EQ(std::string(doc->GetLayerName(1).GetString()), "New");
            continue;
        }
        // Turning one side into a std::string compares the characters, not the addresses. The
        // message for a binary file opens with the path itself.
        const std::string start
            = file.name == std::string("binary.dxf") ? "" : "Nothing was imported from ";
        EXPECT_EQ(said, start + FilePath(file.name) + file.said);
        EXPECT_EQ(doc->GetNextEntityID(), next) << file.name;
        EXPECT_EQ(Entities().size(), 1u) << file.name;
        EXPECT_EQ(std::string(doc->GetLayerName(1).GetString()), "Mine") << file.name;
    }
}

// DXF colour 7, the contrasting colour, is black on the paper: lines of
// colour 7 (one by its layer of colour 7) show.
TEST_F(DxfWindowTest, ColourSevenIsDrawnBlackOnThePaper)
{
    doc->SetDrawingUnit(1.0);
    // The first two lines carry 62 = 7 themselves; the diagonal third has no group 62 and takes
    // the colour of layer Walls from the table.
    WriteFile("seven.dxf",
        "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nWalls\n62\n7\n0\nENDTAB\n"
        "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
        "0\nLINE\n8\nWalls\n62\n7\n10\n0\n20\n0\n11\n40\n21\n0\n"
        "0\nLINE\n8\nWalls\n62\n7\n10\n0\n20\n40\n11\n40\n21\n40\n"
        "0\nLINE\n8\nWalls\n10\n0\n20\n0\n11\n40\n21\n40\n0\nENDSEC\n0\nEOF\n");
    ImportThroughMenu("seven.dxf");
    ASSERT_EQ(Entities().size(), 3u);
    EXPECT_TRUE(messages.requests().empty());
    const QImage shown = Shown();
    // Dark pixels near the middle of each line.
    for (const CPoint3D& at : { CPoint3D(20, 0, 0), CPoint3D(20, 40, 0), CPoint3D(20, 20, 0) }) {
        const QPoint p = WidgetAt(at);
        int dark = 0;
        // A thin line may be rounded to a neighbouring pixel, so the 5 x 5 square around the
        // computed point is searched. The contains() test keeps pixel() inside the image.
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (shown.rect().contains(p.x() + dx, p.y() + dy))
                    dark += qGray(shown.pixel(p.x() + dx, p.y() + dy)) < 128;
        EXPECT_GT(dark, 0) << at.x << ", " << at.y;
    }
}

} // namespace

// A small file whose insertions multiply into more entities than the
// profile's limit asks first: Yes makes them all, No leaves the drawing as
// it was and says nothing more.
TEST_F(DxfWindowTest, NestedInsertionsBeyondTheLimitAskFirst)
{
    ASSERT_TRUE(WriteProfileInt("Import", "MostEntities", 50));
    // The profile lives as long as the test program: the tests after this
    // one import with the program's own limit.
    struct RestoreLimit {
        // A destructor puts the limit back even when an ASSERT leaves the test early.
        ~RestoreLimit() { WriteProfileInt("Import", "MostEntities", 1000000); }
    } restore;
    const std::string insertA = "0\nINSERT\n8\n0\n2\nA\n10\n0\n20\n0\n";
    const std::string insertB = "0\nINSERT\n8\n0\n2\nB\n10\n0\n20\n0\n";
    std::string lines;
    std::string as;
    std::string bs;
    // Block A gets four lines, block B four insertions of A, and the drawing four of B.
    for (int i = 0; i < 4; ++i) {
        lines += "0\nLINE\n8\n0\n10\n0\n20\n" + std::to_string(i) + "\n11\n1\n21\n"
            + std::to_string(i) + "\n";
        as += insertA;
        bs += insertB;
    }
    // 4 x 4 x 4 lines.
    WriteFile("nested.dxf",
        "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nA\n10\n0\n20\n0\n" + lines
            + "0\nENDBLK\n0\nBLOCK\n2\nB\n10\n0\n20\n0\n" + as
            + "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + bs + "0\nENDSEC\n0\nEOF\n");
    CPoint3D line[] = { { 0, 0, 0 }, { 10, 5, 0 } };
    ASSERT_TRUE(NewEntity(kLineType, line, 2));
    const int next = doc->GetNextEntityID();
    // No comes first, as it must leave the drawing with its single line; Yes then adds 64 lines to
    // that one, giving 65.
    const struct {
        int answer;
        std::size_t entities;
    } answers[] = { { IDNO, 1u }, { IDYES, 65u } };
    for (const auto& a : answers) {
        const std::size_t before = messages.requests().size();
        messages.QueueAnswer(a.answer);
        ImportThroughMenu("nested.dxf");
        ASSERT_EQ(messages.requests().size(), before + 1) << a.answer;
        const auto& asked = messages.requests().back();
        // The low four bits hold the kind of buttons, so an icon flag in the higher bits does not
        // upset the comparison.
        EXPECT_EQ(asked.type & 0xF, MB_YESNO);
        const std::string text(asked.text.GetString());
        // The figure 104 equals the 64 lines plus twice the 20 insertions (4 of B, 16 of A). Only
        // the beginning of the text is compared.
        EXPECT_EQ(text.rfind(FilePath("nested.dxf")
                          + " would make about 104 entities and "
                            "insertions, more than "
                            "the 50 an import makes without asking",
                      0),
            0u)
            << text;
        EXPECT_EQ(Entities().size(), a.entities) << a.answer;
        if (a.answer == IDNO) {
            EXPECT_EQ(doc->GetNextEntityID(), next);
        }
    }
}
