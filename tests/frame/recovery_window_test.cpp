// The recovery copies in the program's own windows: the copy the idle pass
// wrote goes the moment its drawing is saved with Save or closed, not at the
// next auto-save; and a recovered copy opens as a modified drawing under its
// old name, while one that cannot be read leaves no empty drawing behind.
#include "../support/drawing_contents.h"
#include "../support/drawing_window.h"
#include "frame/auto_save.h"
#include "geometry/type_codes.h"

#include <QDir>
#include <QFile>

#include <ostream>
#include <string>

namespace {

using test_support::DrawingWindowTest;

constexpr WORD kSaveCommand = 10019;

// Both parameterized suites below build on this fixture. The data folder is redirected through an
// environment variable, which belongs to the whole process, so each test must put it back for
// whatever runs after it.
class RecoveryWindowTest : public DrawingWindowTest {
protected:
    // The main frame's auto-saver keeps its lists in the user's data folder:
    // here, one of the test's own.
    void PrepareApplication() override
    {
        previousDataHome = qgetenv("XDG_DATA_HOME");
        // qgetenv gives an empty array both for an unset variable and for one set to nothing, so
        // whether it existed is kept separately.
        hadDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", (dir.path() + "/data").toUtf8());
    }
    void TearDown() override
    {
        // The base teardown comes first, so that anything it does still sees the test's data
        // folder and not the user's.
        DrawingWindowTest::TearDown();
        if (hadDataHome)
            qputenv("XDG_DATA_HOME", previousDataHome);
        else
            qunsetenv("XDG_DATA_HOME");
    }

    CString Path(const char* name) const
    {
        return CString((dir.path() + "/" + name).toUtf8().constData());
    }
    // Must agree with the value PrepareApplication sets: "/data" is the redirected data home, and
    // the rest is the program's own folder below it.
    QString RecoveryFolder() const { return dir.path() + "/data/tessaly/recovery"; }
    // What the lists of this run name.
    QStringList ListedCopies() const
    {
        // Stays empty when the folder or the lists are missing. The tests therefore first check
        // that a copy is listed before they expect it to be gone.
        QStringList listed;
        const QDir recovery(RecoveryFolder());
        for (const QString& name : recovery.entryList({ "session-*.list" }, QDir::Files)) {
            QFile list(recovery.filePath(name));
            if (!list.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray& line : list.readAll().split('\n')) {
                // The copy's path is the first tab-separated field: "a.recovery\tplan.tsy" yields
                // "a.recovery". The empty piece that split leaves after a final newline is
                // skipped.
                if (!line.isEmpty())
                    listed.push_back(QString::fromUtf8(line.split('\t').value(0)));
            }
        }
        return listed;
    }
    // Auto-save on, as the General options page sets it; the period ends
    // and the event loop's idle pass runs the save.
    void AutoSaveNow()
    {
        frame->GetAutoSave().ChangeSettings(TRUE, 10);
        // Sending the timer message stands in for waiting out the period. It only marks the save
        // as pending; the OnIdle call below carries it out.
        frame->SendMessage(WM_TIMER, CAutoSave::kAutoSaveTimer);
        ASSERT_TRUE(frame->IsAutoSavePending());
        app->OnIdle(0);
        ASSERT_FALSE(frame->IsAutoSavePending());
    }

    QByteArray previousDataHome;
    bool hadDataHome = false;
};

enum class Ending { Save, CloseNotSaving, CloseSaving };
struct EndingCase {
    const char* name;
    Ending ending;
    // Top count expected in plan.tsy afterwards: the file starts with 1 line and the test adds 1
    // in memory, so a saved ending leaves 2 and an unsaved one 1.
    int entitiesOnDisk;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const EndingCase& c, std::ostream* os)
{
    *os << c.name;
}

class CopyGoesWithItsDrawing : public RecoveryWindowTest,
                               public ::testing::WithParamInterface<EndingCase> { };

TEST_P(CopyGoesWithItsDrawing, TheCopyGoesWhenTheDrawingIsSavedOrClosed)
{
    const EndingCase& c = GetParam();
    ASSERT_TRUE(test_support::WriteDrawingOfLines(Path("plan.tsy"), 1));
    auto* plan = dynamic_cast<CKrdDoc*>(app->OpenDocumentFile(Path("plan.tsy")));
    ASSERT_TRUE(plan);
    // The Save command and MDIGetActive below act on the active drawing, so it has to be this one.
    ASSERT_EQ(app->GetCurrentDocument(), plan);
    CPoint3D points[2] = { CPoint3D(5, 5, 0), CPoint3D(50, 5, 0) };
    ASSERT_TRUE(plan->AddEntity(kLineType, points, 2, ""));
    plan->SetModifiedFlag(TRUE);

    AutoSaveNow();
    // Kept as a string because the closing cases may destroy the document; nothing after the
    // switch touches plan.
    const CString copy = frame->GetAutoSave().GetRecoveryPath(plan);
    // Without these three checks, the expectations at the end would also pass if no copy had ever
    // been written.
    ASSERT_FALSE(copy.IsEmpty());
    ASSERT_TRUE(QFile::exists(QString::fromUtf8(copy.GetString())));
    ASSERT_TRUE(ListedCopies().contains(QString::fromUtf8(copy.GetString())));

    switch (c.ending) {
    case Ending::Save:
        Command(kSaveCommand);
        EXPECT_FALSE(plan->IsModified());
        break;
    case Ending::CloseNotSaving:
    case Ending::CloseSaving: {
        // Queued before the close, since SendMessage returns only after the window has handled
        // WM_CLOSE, and the question is asked during that call.
        messages.QueueAnswer(c.ending == Ending::CloseSaving ? IDYES : IDNO);
        CMDIChildWnd* window = frame->MDIGetActive();
        ASSERT_TRUE(window);
        window->SendMessage(WM_CLOSE);
        ASSERT_FALSE(messages.requests().empty());
        EXPECT_NE(messages.requests().back().text.Find("Save changes"), -1);
        break;
    }
    }
    // At once, before any idle pass.
    EXPECT_FALSE(QFile::exists(QString::fromUtf8(copy.GetString())));
    EXPECT_FALSE(ListedCopies().contains(QString::fromUtf8(copy.GetString())));
    EXPECT_EQ(test_support::EntitiesInFile(Path("plan.tsy")), c.entitiesOnDisk);
}

// The lambda's names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Endings, CopyGoesWithItsDrawing,
    ::testing::Values(EndingCase { "Save", Ending::Save, 2 },
        EndingCase { "CloseAnsweringNo", Ending::CloseNotSaving, 1 },
        EndingCase { "CloseAnsweringYes", Ending::CloseSaving, 2 }),
    [](const ::testing::TestParamInfo<EndingCase>& info) { return std::string(info.param.name); });

struct ReopenCase {
    const char* name;
    bool damaged;
};
void PrintTo(const ReopenCase& c, std::ostream* os)
{
    *os << c.name;
}

class RecoveredCopyOpens : public RecoveryWindowTest,
                           public ::testing::WithParamInterface<ReopenCase> { };

TEST_P(RecoveredCopyOpens, AsAModifiedDrawingUnderItsNameOrNotAtAll)
{
    const ReopenCase& c = GetParam();
    ASSERT_TRUE(test_support::WriteDrawingOfLines(Path("plan.tsy"), 1));
    // Three lines against the original's one: the final count of 3 shows that the contents came
    // from the copy and not from plan.tsy.
    ASSERT_TRUE(test_support::WriteDrawingOfLines(Path("plan.tsy.0badc0de.recovery"), 3));
    if (c.damaged) {
        QFile copy(dir.path() + "/plan.tsy.0badc0de.recovery");
        // Keeps the first half, so a copy of 1001 bytes is cut to 500.
        ASSERT_TRUE(copy.resize(copy.size() / 2));
    }
    // Taken before the attempt, so that a failed opening can be shown to leave the same windows
    // and the same current drawing.
    const std::size_t windows = frame->MDIGetChildren().size();
    CKrdDoc* before = app->GetCurrentDocument();

    // The copy to read comes first, then the path and the title the drawing is to carry. Both
    // paths have the same type, so the compiler would not notice a swap.
    const RecoveredDrawing recovered { Path("plan.tsy.0badc0de.recovery"), Path("plan.tsy"),
        "plan.tsy" };
    const BOOL opened = CAutoSave::OpenRecoveredDrawing(*app, recovered);
    QApplication::processEvents();

    EXPECT_EQ(bool(opened), !c.damaged);
    if (c.damaged) {
        EXPECT_EQ(frame->MDIGetChildren().size(), windows);
        EXPECT_EQ(app->GetCurrentDocument(), before);
        return;
    }
    CKrdDoc* drawing = app->GetCurrentDocument();
    ASSERT_TRUE(drawing);
    // Guards against checking a drawing that was already open.
    EXPECT_NE(drawing, before);
    EXPECT_EQ(drawing->GetPathName(), Path("plan.tsy"));
    EXPECT_EQ(drawing->GetTitle(), "plan.tsy");
    EXPECT_TRUE(drawing->IsModified());
    EXPECT_EQ(test_support::TopLevelEntities(*drawing), 3);
}

INSTANTIATE_TEST_SUITE_P(Copies, RecoveredCopyOpens,
    ::testing::Values(ReopenCase { "Whole", false }, ReopenCase { "CutShort", true }),
    [](const ::testing::TestParamInfo<ReopenCase>& info) { return std::string(info.param.name); });

} // namespace
