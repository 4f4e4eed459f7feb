// Opening, saving and closing a drawing in the real window, as a person
// does: File > Open and File > Save from the menu through the main frame's
// command gate, and the drawing window's close box with its question. A file
// that cannot be opened is refused with the reason; a save that cannot write
// its file says why and keeps the window, the file and the changes; closing
// with the changes discarded never puts the backup over a file another
// program saved since.
#include "../support/drawing_contents.h"
#include "../support/drawing_window.h"
#include "../support/file_dialog_answer.h"
#include "../support/ordinary_user.h"
#include "entities/draw_entity.h"
#include "geometry/type_codes.h"
#include "platform/atomic_file.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

using test_support::DrawingWindowTest;
using test_support::OrdinaryUser;

constexpr WORD kFileOpen = 57601;
constexpr WORD kFileSave = 10019;
constexpr WORD kRegenerateAllViews = 10350;
constexpr WORD kFileSaveAs = 10020;
constexpr WORD kZoomIn = 10054;

std::string ReadBytes(const CString& path)
{
    std::ifstream in(path.GetString(), std::ios::binary);
    return { std::istreambuf_iterator<char>(in), {} };
}

// A drawing file of `lines` lines, written by a program that knows nothing
// of the file's lock.
void WriteDrawing(const CString& path, int lines)
{
    CKrdDoc other;
    ASSERT_TRUE(other.OnNewDocument());
    for (int i = 0; i < lines; ++i) {
        CPoint3D points[2] = { CPoint3D(i, 0, 0), CPoint3D(i, 10, 0) };
        other.AddEntity(kLineType, points, 2, "");
    }
    ASSERT_TRUE(other.SaveDrawingFile(path));
}

// Files may grow no larger than `bytes` while it lives: to this process the
// disk is full (a write past the limit fails with EFBIG and a signal that is
// ignored meanwhile).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_previous;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_previous {};
    void (*m_handler)(int) = nullptr;
};

class SaveAndCloseWindowTest : public DrawingWindowTest {
protected:
    void PrepareApplication() override
    {
        app->paths[kDrawingDir] = dir.path().toUtf8().constData();
    }

    CString Path(const char* name) const
    {
        return CString((dir.path() + "/" + name).toUtf8().constData());
    }
    // Opens `path` in the window, as the recent-file list and the command
    // line do, in place of the untouched first drawing.
    void OpenInWindow(const CString& path)
    {
        ASSERT_TRUE(app->OpenDrawingFile(path, FALSE));
        QApplication::processEvents();
        doc = app->GetCurrentDocument();
        ASSERT_TRUE(doc);
        ASSERT_EQ(doc->GetPathName(), path);
    }
    // A line drawn into the drawing, which is then modified.
    // What the window shows once View > Regenerate All Views, chosen from
    // the menu, has drawn everything again: what a full redraw shows.
    QImage Regenerated()
    {
        Command(kRegenerateAllViews);
        return Shown();
    }
    void DrawLine(double x)
    {
        CPoint3D points[2] = { CPoint3D(x, 20, 0), CPoint3D(x + 5, 30, 0) };
        ASSERT_NE(NewEntity(kLineType, points, 2), 0);
        doc->SetModifiedFlag();
    }
    std::vector<CMDIChildWnd*> Windows() const { return frame->MDIGetChildren(); }
    // The drawing window's close box.
    void CloseWindow(int answer)
    {
        ASSERT_EQ(Windows().size(), 1u);
        QMdiSubWindow* sub = Windows()[0]->GetSubWindow();
        ASSERT_TRUE(sub);
        messages.QueueAnswer(answer);
        sub->close();
        QApplication::processEvents();
    }
    std::string LastMessage() const
    {
        return messages.requests().empty() ? std::string() : messages.requests().back().text.str();
    }
};

// What stands in the way of a save, how the user meets it, and what the
// program then says.
struct SaveWall {
    const char* name;
    // Builds the wall around `run` (the user's save) for the drawing at
    // `path`; false when the wall cannot be built here.
    std::function<bool(const CString& path, const std::function<void()>& run)> wall;
    // Closing the window with Yes rather than File > Save.
    bool viaClose;
    const char* reason;
};

void PrintTo(const SaveWall& wall, std::ostream* out)
{
    *out << wall.name;
}

class SaveAgainstAWall : public SaveAndCloseWindowTest,
                         public testing::WithParamInterface<SaveWall> { };

bool DiskFull(const CString&, const std::function<void()>& run)
{
    const FileSizeLimit full(16384);
    run();
    return true;
}

TEST_P(SaveAgainstAWall, SaysWhyAndKeepsTheWindowTheFileAndTheChanges)
{
    const SaveWall& c = GetParam();
    QDir(dir.path()).mkdir("plans");
    const CString path = Path("plans/plan.tsy");
    WriteDrawing(path, 4);
    OpenInWindow(path);
    DrawLine(100);
    const std::string before = ReadBytes(path);

    const bool built = c.wall(path, [&] {
        if (c.viaClose)
            CloseWindow(IDYES);
        else
            Command(kFileSave);
    });
    if (!built)
        GTEST_SKIP() << "this wall cannot be built here";

    EXPECT_EQ(LastMessage(),
        std::string(path.GetString()) + c.reason + "\nThe drawing is still open with its changes.");
    ASSERT_EQ(Windows().size(), 1u);
    EXPECT_EQ(app->GetCurrentDocument(), doc);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->GetPathName(), path);
    EXPECT_TRUE(ReadBytes(path) == before);
    EXPECT_EQ(test_support::EntitiesInFile(path), 4);
    QStringList left = QDir(dir.path() + "/plans").entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left, QStringList { "plan.tsy" });

    // Once the wall is gone, the same command saves.
    if (c.viaClose) {
        CloseWindow(IDYES);
        EXPECT_TRUE(QTest::qWaitFor([&] { return Windows().empty(); }));
    } else {
        Command(kFileSave);
        EXPECT_FALSE(doc->IsModified());
    }
    EXPECT_EQ(test_support::EntitiesInFile(path), 5);
}

INSTANTIATE_TEST_SUITE_P(Walls, SaveAgainstAWall,
    testing::Values(SaveWall { "DiskFull", DiskFull, false,
                        " could not be saved: there is no room left on the disk." },
        SaveWall { "DiskFullWhenClosing", DiskFull, true,
            " could not be saved: there is no room left on the disk." },
        // A file that may be written, in a folder that takes no new file:
        // Save asks for a name, and the user gives the same one.
        SaveWall { "FolderWithoutWritePermission",
            [](const CString& path, const std::function<void()>& run) {
                // The drawing lies in <test folder>/plans.
                const QString plans = QFileInfo(QString::fromUtf8(path.GetString())).path();
                const QString folder = QFileInfo(plans).path();
                chmod(folder.toUtf8().constData(), 0755);
                chmod(plans.toUtf8().constData(), 0755);
                chmod(path, 0666);
                int dialogs = 0;
                {
                    const OrdinaryUser user;
                    if (!user.IsActive())
                        return false;
                    test_support::WhenFileDialogShownType(
                        QString::fromUtf8(path.GetString()), &dialogs);
                    run();
                }
                EXPECT_EQ(dialogs, 1) << "Save asks for a name";
                chmod(plans.toUtf8().constData(), 0700);
                return true;
            },
            false, " could not be saved: you have no permission to write in its folder." },
        // The drawing's file system was mounted read-only: the file layer
        // refuses the write with EROFS.
        SaveWall { "ReadOnlyFileSystem",
            [](const CString&, const std::function<void()>& run) {
                InjectAtomicWriteFault(AtomicWriteFault::CreateTemporary, EROFS, "plans/plan.tsy");
                run();
                InjectAtomicWriteFault(AtomicWriteFault::None);
                return true;
            },
            false, " could not be saved: the file system it is on is read-only." },
        // Another copy of the program opened the same drawing.
        SaveWall { "OpenInAnotherWindow",
            [](const CString& path, const std::function<void()>& run) {
                {
                    CKrdDoc other;
                    EXPECT_TRUE(other.OnOpenDocument(path));
                    run();
                }
                return true;
            },
            false, " could not be saved: it is open in another window of Tessaly." }),
    [](const testing::TestParamInfo<SaveWall>& info) { return std::string(info.param.name); });

// The user saved with auto-save on (which keeps a backup of the last save),
// went on drawing, and closes the window without keeping the changes; in
// between another program may have saved the drawing.
struct Meanwhile {
    const char* name;
    std::function<void(const CString& path, const QString& folder)> otherProgram;
    int entitiesAfterClose;
};

void PrintTo(const Meanwhile& c, std::ostream* out)
{
    *out << c.name;
}

class CloseWithoutSaving : public SaveAndCloseWindowTest,
                           public testing::WithParamInterface<Meanwhile> { };

TEST_P(CloseWithoutSaving, NeverPutsTheBackupOverANewerFile)
{
    const CString path = Path("plan.tsy");
    WriteDrawing(path, 4);
    OpenInWindow(path);
    frame->GetAutoSave().ChangeSettings(TRUE, 60);
    DrawLine(100);
    Command(kFileSave);
    ASSERT_FALSE(doc->IsModified());
    ASSERT_TRUE(QFile::exists(Path("plan.tsy.dbk").GetString()));
    DrawLine(200);

    GetParam().otherProgram(path, dir.path());
    CloseWindow(IDNO);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Windows().empty(); }));
    QApplication::processEvents();

    EXPECT_EQ(test_support::EntitiesInFile(path), GetParam().entitiesAfterClose);
    EXPECT_FALSE(QFile::exists(Path("plan.tsy.dbk").GetString()));
    ASSERT_FALSE(messages.requests().empty());
    EXPECT_EQ(LastMessage(), "Save changes to " + std::string(path.GetString()) + "?");
}

INSTANTIATE_TEST_SUITE_P(OtherPrograms, CloseWithoutSaving,
    testing::Values(Meanwhile { "NoneSaves", [](const CString&, const QString&) {}, 5 },
        Meanwhile { "AnotherProgramSavesANewerDrawing",
            [](const CString& path, const QString& folder) {
                const CString other = CString((folder + "/newer.tsy").toUtf8().constData());
                WriteDrawing(other, 14);
                ASSERT_EQ(std::rename(other, path), 0);
            },
            14 }),
    [](const testing::TestParamInfo<Meanwhile>& info) { return std::string(info.param.name); });

// A file chosen in File > Open that is no drawing, or a drawing whose data
// broke, is refused with a message that says so; no window is left for it
// and the drawing that was open stays.
struct Unopenable {
    const char* name;
    std::function<void(const CString& path)> make;
    const char* message; // "%s" stands for the path
};

void PrintTo(const Unopenable& c, std::ostream* out)
{
    *out << c.name;
}

class OpenRefused : public SaveAndCloseWindowTest,
                    public testing::WithParamInterface<Unopenable> { };

TEST_P(OpenRefused, SaysWhyAndLeavesNoWindow)
{
    const CString path = Path("plan.tsy");
    GetParam().make(path);
    CKrdDoc* first = doc;
    DrawLine(0);
    int dialogs = 0;
    // The dialog starts in the drawing folder, where the file lies.
    test_support::WhenFileDialogShownType("plan.tsy", &dialogs);
    Command(kFileOpen);
    QApplication::processEvents();

    EXPECT_EQ(dialogs, 1);
    std::string expected = GetParam().message;
    if (const std::size_t at = expected.find("%s"); at != std::string::npos)
        expected.replace(at, 2, path.GetString());
    EXPECT_EQ(LastMessage(), expected);
    EXPECT_EQ(messages.requests().size(), 1u);
    ASSERT_EQ(Windows().size(), 1u);
    EXPECT_EQ(app->GetCurrentDocument(), first);
    EXPECT_EQ(app->GetRecentFiles().GetCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Files, OpenRefused,
    testing::Values(Unopenable { "DamagedDrawingData",
                        [](const CString& path) {
                            // make_damaged_drawing.py: a sound compound file whose drawing
                            // data is broken.
                            QFile::copy(
                                QString(TESSALY_TEST_DATA) + "/document/damaged_contents.tsy",
                                QString::fromUtf8(path.GetString()));
                        },
                        "%s cannot be read.  Please try another one." },
        Unopenable { "TextFile",
            [](const CString& path) { std::ofstream(path.GetString()) << "a shopping list\n"; },
            "This is not a Tessaly drawing.  Please try another one." }),
    [](const testing::TestParamInfo<Unopenable>& info) { return std::string(info.param.name); });

// Save As names the drawing window after the file; a drawing opened again
// shows the part of the paper, at the zoom, that its window showed when it
// was saved.
class SavedViewTest : public SaveAndCloseWindowTest {
protected:
    // File > Save As from the menu, the name typed into its dialog (which
    // starts in the drawing folder).
    void SaveAs(const char* name)
    {
        int dialogs = 0;
        test_support::WhenFileDialogShownType(name, &dialogs);
        Command(kFileSaveAs);
        QApplication::processEvents();
        EXPECT_EQ(dialogs, 1);
    }
    // File > Open from the menu; the window's drawing and view become the
    // fixture's.
    void Open(const char* name)
    {
        int dialogs = 0;
        test_support::WhenFileDialogShownType(name, &dialogs);
        Command(kFileOpen);
        QApplication::processEvents();
        EXPECT_EQ(dialogs, 1);
        TakeCurrentDrawing();
    }
    std::string WindowTitle() const
    {
        return Windows().size() == 1 ? Windows()[0]->GetSubWindow()->windowTitle().toStdString()
                                     : std::string();
    }
};

TEST_F(SavedViewTest, SaveAsNamesTheDrawingWindowAfterTheFile)
{
    DrawLine(0);
    ASSERT_EQ(WindowTitle(), "Untitled-1");

    SaveAs("plan.tsy");

    EXPECT_EQ(doc->GetPathName(), Path("plan.tsy"));
    EXPECT_EQ(WindowTitle(), "plan.tsy");
}

// Save As offers "Save Selection Only" while something is selected: checked,
// it writes the selection alone as a copy, and the drawing keeps its own name
// and stays modified; with nothing selected the box is off and the whole
// drawing is saved.
TEST_F(SavedViewTest, SaveAsWithSelectionOnlyWritesTheSelectionAsACopy)
{
    const auto entitiesIn = [](const CString& path) {
        CKrdDoc other;
        int count = -1;
        other.OnNewDocument();
        if (other.LoadDrawingFile(path)) {
            count = 0;
            for (int id : other.GetRootGroup()->GetMemberIDs())
                if (CEntity* e = other.GetEntity(id); e && !e->IsErased())
                    ++count;
        }
        return count;
    };
    struct Shown {
        bool found = false;
        bool enabled = false;
    };
    const auto saveAs = [&](const char* name, bool check) {
        Shown shown;
        test_support::WhenShown<QFileDialog>(
            [&shown, name, check](QFileDialog* dialog) {
                auto* box = dialog->findChild<QCheckBox*>("saveSelectionOnly");
                shown.found = box != nullptr;
                shown.enabled = box && box->isEnabled();
                if (box && check)
                    test_support::UserPressButton(box);
                auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
                ASSERT_TRUE(edit);
                // The proposed name is replaced by the one typed.
                test_support::UserKeyInto(edit, Qt::Key_A, Qt::ControlModifier);
                test_support::UserTypeInto(edit, name);
                test_support::UserKeyInto(edit, Qt::Key_Return);
            },
            {}, 5000);
        Command(kFileSaveAs);
        QApplication::processEvents();
        return shown;
    };
    DrawLine(0);
    DrawLine(100);
    SaveAs("plan.tsy");
    ASSERT_EQ(doc->GetPathName(), Path("plan.tsy"));
    DrawLine(200);

    const Shown idle = saveAs("whole.tsy", false);
    EXPECT_TRUE(idle.found);
    EXPECT_FALSE(idle.enabled);
    EXPECT_EQ(entitiesIn(Path("whole.tsy")), 3);
    ASSERT_EQ(doc->GetPathName(), Path("whole.tsy"));

    DrawLine(300);
    // Select mode, then a click on the second line.
    Command(10000);
    QApplication::processEvents();
    Click(WidgetAt(CPoint3D(102.5, 25, 0)));
    QApplication::processEvents();
    ASSERT_TRUE(doc->HasSelection());
    const Shown selecting = saveAs("part.tsy", true);
    EXPECT_TRUE(selecting.enabled);
    EXPECT_EQ(entitiesIn(Path("part.tsy")), 1);
    EXPECT_EQ(doc->GetPathName(), Path("whole.tsy"));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(WindowTitle(), "whole.tsy");
    // The next save writes the whole drawing again.
    Command(kFileSave);
    QApplication::processEvents();
    EXPECT_EQ(entitiesIn(Path("whole.tsy")), 4);
}

TEST_F(SavedViewTest, AReopenedDrawingShowsTheZoomAndPlaceItWasSavedWith)
{
    for (int i = 0; i < 8; ++i)
        DrawLine(30.0 * i);
    Command(kZoomIn);
    QApplication::processEvents();
    view->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0));
    view->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_PAGERIGHT, 0));
    QApplication::processEvents();
    const double zoom = view->GetZoomFactor();
    const CPoint scroll = view->GetScrollPosition();
    ASSERT_NE(scroll, CPoint(0, 0));
    const QImage before = Regenerated();
    SaveAs("plan.tsy");
    Windows()[0]->GetSubWindow()->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Windows().empty(); }));

    Open("plan.tsy");

    EXPECT_NEAR(view->GetZoomFactor(), zoom, zoom * 1e-5);
    EXPECT_EQ(view->GetScrollPosition(), scroll);
    const QImage after = Shown();
    ASSERT_EQ(after.size(), before.size());
    EXPECT_TRUE(after == before);
    EXPECT_EQ(WindowTitle(), "plan.tsy");
}

} // namespace

// A drawing holding a Text Art object opens with the text's control lines
// as its members; clicked between them in point-select mode, the window
// shows both control lines and their point handles in the select-point
// colour, and nothing of them before.
TEST_F(SaveAndCloseWindowTest, AnOpenedTextArtShowsItsControlLinesAndHandles)
{
    const CString path = Path("text art.tsy");
    {
        CKrdDoc source;
        ASSERT_TRUE(source.OnNewDocument());
        CDrawEntity params;
        params.SetTypeCode(BYTE(kTextArtType));
        const CPoint3D at[1] = { CPoint3D(100, 100, 0) };
        const int id = source.GetNextEntityID();
        ASSERT_EQ(source.AddTextEntity(&params, "Text", at, 1), 1);
        CEntity* text = source.GetEntity(id);
        for (const double y : { 100.0, 160.0 }) {
            CDrawEntity line;
            line.SetTypeCode(BYTE(kLineType + 100));
            const CPoint3D points[3]
                = { CPoint3D(100, y, 0), CPoint3D(200, y, 0), CPoint3D(300, y, 0) };
            ASSERT_EQ(source.AddTextDrawEntity(&line, "", points, 3, text), 1);
        }
        text->SetLineThickness(2.0f);
        text->RecalcExtents(1, 0);
        ASSERT_TRUE(source.SaveDrawingFile(path));
    }
    OpenInWindow(path);
    view = dynamic_cast<CKrdView*>(doc->GetViews()[0]);
    widget = view->GetWidget();
    ASSERT_EQ(Entities().size(), 1u);
    const COLORREF mark = app->GetSelectPointColor();
    const QRgb ink = qRgb(GetRValue(mark), GetGValue(mark), GetBValue(mark));
    const auto inkAt = [&](const QImage& image, const CPoint3D& world) {
        const QPoint at = WidgetAt(world);
        int found = 0;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                found += image.pixel(at + QPoint(dx, dy)) == ink ? 1 : 0;
        return found;
    };
    const QImage before = Shown();
    EXPECT_EQ(inkAt(before, CPoint3D(150, 100, 0)), 0);
    EXPECT_EQ(inkAt(before, CPoint3D(150, 160, 0)), 0);

    // The Select Mode setting the user keeps: point select.
    app->SetPointSelect(1);
    Click(WidgetAt(CPoint3D(200, 130, 0)));
    QApplication::processEvents();
    ASSERT_TRUE(doc->HasSelection());
    // The click leaves the object selected whole; the setting, given again
    // behind the window's back, shows once the drawing is drawn again (View
    // > Regenerate All Views).
    app->SetPointSelect(1);
    const QImage after = Regenerated();
    // The control lines, and the handle squares on their points.
    EXPECT_GT(inkAt(after, CPoint3D(150, 100, 0)), 0);
    EXPECT_GT(inkAt(after, CPoint3D(250, 160, 0)), 0);
    // A handle square's top and bottom edges lie two pixels off its point,
    // where a bare line has none.
    const auto squareEdges = [&](const CPoint3D& world) {
        const QPoint at = WidgetAt(world);
        int found = 0;
        for (int dx = -3; dx <= 3; ++dx)
            for (const int dy : { -3, -2, 2, 3 })
                found += after.pixel(at + QPoint(dx, dy)) == ink ? 1 : 0;
        return found;
    };
    for (const CPoint3D& point :
        { CPoint3D(100, 100, 0), CPoint3D(200, 100, 0), CPoint3D(300, 160, 0) })
        EXPECT_GE(squareEdges(point), 5) << point.x << "," << point.y;
    EXPECT_EQ(squareEdges(CPoint3D(150, 100, 0)), 0);
}
