// The file commands as a person uses them: New, Save As, Close and Open
// through the real dialogs, several files chosen at once, the recent-file
// list, and the small utilities of the application commands.
#include "../support/comma_locale.h"
#include "../support/drawing_contents.h"
#include "../support/file_dialog_answer.h"
#include "../support/qt_environment.h"
#include "../support/routing_frame.h"
#include "../support/user_input.h"
#include "../support/when_shown.h"
#include "app/file_commands.h"
#include "app/krd_app.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "entities/group.h"
#include "frame/child_frame.h"
#include "geometry/type_codes.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "platform/resources.h"
#include "view/krd_view.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace {

// One QApplication for the binary, on the offscreen platform.
[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

// Clicks the named files in the dialog's list (the first plainly, the others
// with Ctrl) once it is up, then its Open button.
void WhenDialogShownPick(const QStringList& names)
{
    // The names are copied into the callback, since it runs only once the command given afterwards
    // has opened its dialog, when this function has long returned.
    test_support::WhenShown<QFileDialog>([names](QFileDialog* dialog) {
        // The view of the files the dialog shows: its list or its details.
        QAbstractItemView* list = nullptr;
        // The object names are those of Qt's own file dialog, so the lookup needs that dialog and
        // not a native one. Whichever of the two views is visible becomes the one the clicks go
        // to.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            for (QAbstractItemView* view :
                { static_cast<QAbstractItemView*>(dialog->findChild<QListView*>("listView")),
                    static_cast<QAbstractItemView*>(dialog->findChild<QTreeView*>("treeView")) })
                if (view && view->isVisible())
                    list = view;
            return list != nullptr;
        }));
        for (int n = 0; n < names.size(); ++n) {
            // Starts invalid for each name, so the row found for the name before cannot end this
            // wait.
            QModelIndex item;
            // Qt's file model fills its rows from the event loop, so each poll reads the rows
            // again; a name not there yet is simply found on a later pass.
            ASSERT_TRUE(QTest::qWaitFor([&] {
                for (int r = 0; r < list->model()->rowCount(list->rootIndex()); ++r) {
                    // The model is a tree of folders, so rows count only under the view's root
                    // index; column 0 holds the file name in the list and in the details alike.
                    const QModelIndex i = list->model()->index(r, 0, list->rootIndex());
                    if (i.data().toString() == names[n])
                        item = i;
                }
                // Laid out where the person sees it.
                return item.isValid()
                    && list->viewport()->rect().contains(list->visualRect(item).center());
            }));
            // A plain click drops any earlier selection and Ctrl adds to it, so after three names
            // all three are selected together.
            test_support::UserClick(list->viewport(), list->visualRect(item).center(),
                Qt::LeftButton, n == 0 ? Qt::KeyboardModifiers() : Qt::ControlModifier);
        }
        auto* box = dialog->findChild<QDialogButtonBox*>("buttonBox");
        ASSERT_TRUE(box);
        test_support::UserPressButton(qobject_cast<QPushButton*>(box->buttons().value(0)));
    });
}

using FileFrame = test_support::RoutingFrame;

// Runs the application behind a real frame window with its messages recorded instead of shown. The
// profile and the drawings lie in a temporary folder, so tests share no settings or files.
class FileCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Installed before the application exists, so that messages from its construction are
        // recorded too; the old handler is kept for TearDown to put back.
        previousHandler = SetMessageHandler(&messages);
        SetProfilePath(Path("tessaly.ini"));
        app = std::make_unique<CKrdApp>();
        SetAppContext(app.get());
        // The tests type bare names such as plan.tsy into the dialogs and expect the files in this
        // folder.
        app->paths[kDrawingDir] = dir.path().toUtf8().constData();
        // New and Open build their windows from these two classes, so the template must be there
        // before a test gives its first command.
        app->CreateDocTemplate(RUNTIME_CLASS(CKrdFrame), RUNTIME_CLASS(CKrdView));
        frame = new FileFrame;
        ASSERT_TRUE(frame->LoadFrame(2));
        SetFrameContext(frame);
        app->m_pMainWnd = frame;
        frame->GetWidget()->resize(900, 700);
        frame->ShowWindow(SW_SHOW);
        QApplication::processEvents();
    }
    // Undoes SetUp from the window inwards: the frame goes while the application and both contexts
    // still stand, pending events are delivered, and only then is the application destroyed.
    void TearDown() override
    {
        if (CWnd::FromHandle(frameHandle()))
            frame->DestroyWindow();
        QApplication::processEvents();
        SetFrameContext(nullptr);
        // The context is cleared after this, so it still names the application while its
        // destructor runs.
        app.reset();
        SetAppContext(nullptr);
        SetProfilePath(nullptr);
        SetMessageHandler(previousHandler);
    }

    // TearDown also runs when SetUp stopped early, before the frame was made; the null check
    // covers that case.
    HWND frameHandle() const { return frame ? frame->GetSafeHwnd() : nullptr; }
    CString Path(const char* name) const
    {
        return CString((dir.path() + "/" + name).toUtf8().constData());
    }
    // The id goes into the low word and the source into the high word: 0 as from a menu, 1 as from
    // an accelerator. SendMessage returns only when the command is done, so a dialog's answer has
    // to be arranged before this call.
    void Command(WORD id, WORD source = 0)
    {
        frame->SendMessage(WM_COMMAND, MAKEWPARAM(id, source));
    }
    std::vector<CMDIChildWnd*> Children() const { return frame->MDIGetChildren(); }
    CKrdDoc* Current() const { return app->GetCurrentDocument(); }

    QTemporaryDir dir;
    RecordingMessageHandler messages;
    MessageHandler* previousHandler = nullptr;
    std::unique_ptr<CKrdApp> app;
    // Not owned here: TearDown ends it through DestroyWindow, not delete.
    FileFrame* frame = nullptr;
};

TEST_F(FileCommandsTest, NewGivesUntitledOneInADrawingWindowWithItsView)
{
    Command(57600);
    const std::vector<CMDIChildWnd*> children = Children();
    ASSERT_EQ(children.size(), 1u);
    auto* child = dynamic_cast<CKrdFrame*>(children[0]);
    ASSERT_TRUE(child);
    CKrdDoc* doc = Current();
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetTitle(), "Untitled-1");
    EXPECT_FALSE(doc->IsCreatedNew());
    // One view of the drawing, in the splitter's first pane, which may split
    // into two rows.
    EXPECT_EQ(child->GetSplitter().GetMaxRowCount(), 2);
    EXPECT_EQ(child->GetSplitter().GetMaxColumnCount(), 1);
    auto* view = dynamic_cast<CKrdView*>(child->GetSplitter().GetPane(0, 0));
    ASSERT_TRUE(view);
    ASSERT_EQ(doc->GetViews().size(), 1u);
    EXPECT_EQ(doc->GetViews()[0], view);
    EXPECT_EQ(doc->GetActiveView(), view);
    EXPECT_TRUE(view->IsReady());

    // A second New leaves the untouched first drawing open and counts on to the next number; only
    // opening a file replaces such a drawing.
    Command(57600);
    ASSERT_EQ(Children().size(), 2u);
    EXPECT_EQ(Current()->GetTitle(), "Untitled-2");
    EXPECT_TRUE(messages.requests().empty());
}

// The application's current view, which the lower layers ask for (the
// snaps' tolerances, the regular-shape flag), is the active view of the
// drawing in the active window.
TEST_F(FileCommandsTest, TheCurrentViewIsThatOfTheActiveDrawing)
{
    // With no drawing open the answer is null, so callers must be ready for it.
    EXPECT_EQ(app->GetCurrentView(), nullptr);
    Command(57600);
    CKrdDoc* first = Current();
    ASSERT_TRUE(first && first->GetActiveView());
    EXPECT_EQ(app->GetCurrentView(), first->GetActiveView());
    // The same question through the context, which is the way the lower layers ask it.
    EXPECT_EQ(GetAppContext().GetCurrentView(), first->GetActiveView());

    Command(57600);
    CKrdDoc* second = Current();
    ASSERT_TRUE(second && second != first && second->GetActiveView());
    EXPECT_EQ(app->GetCurrentView(), second->GetActiveView());
    EXPECT_NE(app->GetCurrentView(), first->GetActiveView());
}

TEST_F(FileCommandsTest, SaveCloseAndOpenBringTheSameDrawingBack)
{
    Command(57600);
    CKrdDoc* doc = Current();
    ASSERT_TRUE(doc);
    test_support::AddVerticalLine(*doc, 1);
    test_support::AddVerticalLine(*doc, 2);
    test_support::AddVerticalLine(*doc, 3);
    // Arranged first, because the save below does not return until its dialog has been answered.
    test_support::WhenFileDialogShownType("plan.tsy");
    doc->OnFileSaveAs();
    EXPECT_EQ(doc->GetPathName(), Path("plan.tsy"));
    EXPECT_EQ(doc->GetTitle(), "plan.tsy");
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(app->GetRecentFiles().Get(0), Path("plan.tsy"));

    doc->OnFileClose();
    // The window may go only from the event loop, so the test waits; otherwise the open below
    // could meet the drawing still open and prove nothing about the file.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Children().empty(); }));

    test_support::WhenFileDialogShownType("plan.tsy");
    Command(57601);
    ASSERT_EQ(Children().size(), 1u);
    CKrdDoc* opened = Current();
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->GetPathName(), Path("plan.tsy"));
    EXPECT_EQ(test_support::TopLevelEntities(*opened), 3);
    EXPECT_FALSE(opened->IsModified());
    EXPECT_TRUE(messages.requests().empty());
}

// A drawing saved and opened again by a user whose locale writes a decimal
// comma keeps its page size (8.5, not 8).
TEST_F(FileCommandsTest, UnderADecimalCommaTheDrawingKeepsItsPage)
{
    // Stays in scope to the end of the test, so the numbers are both written and read under the
    // comma locale.
    const test_support::CommaLocale comma;
    ASSERT_TRUE(comma.IsSet()) << "no de_DE.UTF-8: run tools/install-deps";
    Command(57600);
    CKrdDoc* doc = Current();
    ASSERT_TRUE(doc);
    test_support::AddVerticalLine(*doc, 1);
    // A new drawing's page: the printer's paper on its side (A4's sides
    // are no whole numbers of inches).
    const double width = doc->GetPageWidth();
    const double height = doc->GetPageHeight();
    ASSERT_GT(width, height);
    ASSERT_GT(height, 0.0);
    test_support::WhenFileDialogShownType("page.tsy");
    doc->OnFileSaveAs();
    ASSERT_EQ(doc->GetPathName(), Path("page.tsy"));
    doc->OnFileClose();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Children().empty(); }));

    test_support::WhenFileDialogShownType("page.tsy");
    Command(57601);
    CKrdDoc* opened = Current();
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->GetPathName(), Path("page.tsy"));
    // Compared exactly: A4's long side is 297 / 25.4, about 11.69 inches, and a reader that
    // stopped at the decimal sign would give 11.
    EXPECT_EQ(opened->GetPageWidth(), width);
    EXPECT_EQ(opened->GetPageHeight(), height);
    EXPECT_TRUE(messages.requests().empty());
}

TEST_F(FileCommandsTest, ThreeFilesChosenAtOnceOpenOneAfterAnother)
{
    // Each file holds a different number of lines, so the counts alone tell later which files were
    // opened.
    ASSERT_TRUE(test_support::WriteDrawingOfLines(Path("a.tsy"), 1));
    ASSERT_TRUE(test_support::WriteDrawingOfLines(Path("b.tsy"), 2));
    ASSERT_TRUE(test_support::WriteDrawingOfLines(Path("c.tsy"), 3));
    // The untouched first drawing gives way to the first file opened.
    Command(57600);
    ASSERT_EQ(Children().size(), 1u);

    WhenDialogShownPick({ "a.tsy", "b.tsy", "c.tsy" });
    Command(57601);
    // The first at once, the others from the event loop, each after the one
    // before it has opened.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Children().size() == 3u; }))
        << Children().size() << " windows, " << messages.requests().size() << " messages";
    // One more pass of the loop, so that a window too many would show before the count is checked
    // again.
    QApplication::processEvents();
    EXPECT_EQ(Children().size(), 3u);
    std::vector<int> counts;
    for (CMDIChildWnd* child : Children()) {
        auto* doc = dynamic_cast<CKrdDoc*>(child->GetActiveDocument());
        ASSERT_TRUE(doc);
        EXPECT_NE(doc->GetTitle(), "Untitled-1");
        counts.push_back(test_support::TopLevelEntities(*doc));
    }
    // Sorted because the order of the child windows is not part of what is tested.
    std::sort(counts.begin(), counts.end());
    EXPECT_EQ(counts, (std::vector<int> { 1, 2, 3 }));
    EXPECT_EQ(app->paths[kDrawingDir], CString(dir.path().toUtf8().constData()));
}

TEST_F(FileCommandsTest, AModifiedFirstDrawingStaysOpenBesideTheFileOpened)
{
    ASSERT_TRUE(test_support::WriteDrawingOfLines(Path("a.tsy"), 1));
    Command(57600);
    test_support::AddVerticalLine(*Current(), 0);
    ASSERT_TRUE(app->OpenDrawingFile(Path("a.tsy"), FALSE));
    // One drawing with a line plus one file make two windows, whereas an empty first drawing would
    // have been replaced and left one.
    EXPECT_EQ(Children().size(), 2u);
    // Opening it again brings the open one forward.
    app->OpenDrawingFile(Path("a.tsy"), FALSE);
    EXPECT_EQ(Children().size(), 2u);
}

TEST_F(FileCommandsTest, RecentFilesOpenFromTheirMenuCommands)
{
    ASSERT_TRUE(test_support::WriteDrawingOfLines(Path("a.tsy"), 1));
    ASSERT_TRUE(test_support::WriteDrawingOfLines(Path("b.tsy"), 2));
    app->AddToRecentFileList(Path("a.tsy"));
    app->AddToRecentFileList(Path("b.tsy"));
    // The list is now b, a, so the second command opens a. That moves a to the front, and the same
    // command then stands for b, whose file is removed below.
    Command(RecentFileList::kFirstCommand + 1);
    ASSERT_TRUE(Current());
    EXPECT_EQ(Current()->GetPathName(), Path("a.tsy"));
    // A listed file that is gone is taken off the list.
    QFile::remove(dir.path() + "/b.tsy");
    Command(RecentFileList::kFirstCommand + 1);
    // Two entries less the missing b leave one.
    EXPECT_EQ(app->GetRecentFiles().GetCount(), 1);
}

// The paths are added from left to right; what is listed starts with the newest at index 0.
struct RecentCase {
    const char* name;
    std::vector<const char*> added;
    std::vector<const char*> listed;
};

TEST(RecentFileList, KeepsTheNewestFourOnceEach)
{
    const RecentCase cases[] = {
        { "newest first", { "/a", "/b" }, { "/b", "/a" } },
        { "a repeat moves up", { "/a", "/b", "/a" }, { "/a", "/b" } },
        { "four at most", { "/a", "/b", "/c", "/d", "/e" }, { "/e", "/d", "/c", "/b" } },
        { "empty names are not kept", { "", "/a", "" }, { "/a" } },
    };
    for (const RecentCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecentFileList list;
        for (const char* path : c.added)
            list.Add(path);
        // Fatal on a mismatch, because the loop below uses the list's count to index the expected
        // paths.
        ASSERT_EQ(list.GetCount(), int(c.listed.size()));
        for (int i = 0; i < list.GetCount(); ++i)
            EXPECT_EQ(list.Get(i), c.listed[std::size_t(i)]);
    }
}

TEST(RecentFileList, IsWrittenToTheProfileAndReadBack)
{
    QTemporaryDir dir;
    SetProfilePath((dir.path() + "/tessaly.ini").toUtf8().constData());
    RecentFileList list;
    list.Add("/home/u/a.tsy");
    list.Add("/home/u/b.tsy");
    list.WriteList();
    // Profile keys count from 1 and the list from 0, so File1 is the newest entry, the one added
    // last.
    EXPECT_EQ(GetProfileString("Recent File List", "File1", ""), "/home/u/b.tsy");
    EXPECT_EQ(GetProfileString("Recent File List", "File2", ""), "/home/u/a.tsy");
    // A fresh list, so its entries can only come from the profile.
    RecentFileList read;
    read.ReadList();
    EXPECT_EQ(read.GetCount(), 2);
    // Index 0 shows as 1, with the ampersand making the digit the menu's shortcut key, and the
    // folder is left off.
    EXPECT_EQ(read.GetMenuText(0), "&1 b.tsy");
    SetProfilePath(nullptr);
}

struct FolderCase {
    const char* path;
    const char* folder;
};
// SCOPED_TRACE prints the case through this; it must share the struct's namespace for the test
// library to find it.
void PrintTo(const FolderCase& c, std::ostream* os)
{
    *os << '"' << c.path << "\" -> \"" << c.folder << '"';
}

TEST(ApplicationCommands, ExtractDirectoryGivesTheFolderOfAPath)
{
    const FolderCase cases[] = {
        { "/home/u/plan.tsy", "/home/u" },
        { "plan.tsy", "" },
        { "/plan.tsy", "" },
        { "/home/u/", "/home/u" },
        { "", "unchanged" },
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c));
        // Filled beforehand to tell two results apart: a path without a folder sets the text to
        // empty, while an empty path leaves it as it was.
        CString out = "unchanged";
        CKrdApp::ExtractDirectory(c.path, out);
        EXPECT_EQ(out, c.folder);
    }
}

TEST(ApplicationCommands, AFailedCommandShowsItsReasonOnTheNextLine)
{
    RecordingMessageHandler messages;
    MessageHandler* previous = SetMessageHandler(&messages);
    CKrdApp app;
    // No reason has been set yet, so the message is the first line alone; the id set next adds the
    // second line.
    app.ReportCommandFailure();
    app.SetCommandErrorId(64360);
    app.ReportCommandFailure();
    ASSERT_EQ(messages.requests().size(), 2u);
    EXPECT_EQ(messages.requests()[0].text, "Command failed!");
    EXPECT_EQ(messages.requests()[1].text,
        "Command failed!\nCannot find any endpoints to join together.");
    // The mask keeps the icon bits only, so the choice of buttons does not matter here.
    EXPECT_EQ(messages.requests()[1].type & 0xF0u, MB_ICONWARNING);
    // The recorder is a local object, so the previous handler must be back before it goes out of
    // scope.
    SetMessageHandler(previous);
}

} // namespace
