// Auto-save as it runs at the idle pass: idle drawings are copied into their
// recovery files and keep their modified mark, busy ones wait, drawings never
// saved are recovered without a dialog, and the copies of a program that was
// killed are offered at the next start.
#include "../support/drawing_contents.h"
#include "../support/test_app_context.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "entities/group.h"
#include "frame/auto_save.h"
#include "geometry/type_codes.h"
#include "platform/atomic_file.h"
#include "platform/profile.h"
#include "platform/resources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <ostream>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr WORD kLineCommand = 10025;

std::string ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

bool Exists(const CString& path)
{
    return !path.IsEmpty() && QFile::exists(QString::fromUtf8(path.GetString()));
}

// A copy beside `drawing` under the session's token: "<drawing>.<token>.recovery".
bool IsCopyBeside(const CString& copy, const CString& drawing)
{
    const QRegularExpression named("^"
        + QRegularExpression::escape(QString::fromUtf8(drawing.GetString()))
        + "\\.[0-9a-f]{8}\\.recovery$");
    return named.match(QString::fromUtf8(copy.GetString())).hasMatch();
}

using Drawings = std::vector<std::unique_ptr<CKrdDoc>>;

// Another run of the program, in a child process of its own: `open` makes
// its drawings there, and it auto-saves them into `folder` when told. Each
// pass adds a line to every drawing (marks it saved instead when `saved`
// answers so for the pass) and runs the auto-save. It ends when told to quit
// (its auto-saver then ends as at a clean exit) or when it is killed.
class OtherProgram {
public:
    using SavedInPass = std::function<bool(std::size_t drawing, int pass)>;

    OtherProgram(const CString& folder, std::function<Drawings()> open, SavedInPass saved = {})
    {
        int toChild[2];
        int fromChild[2];
        if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(toChild[1]);
            ::close(fromChild[0]);
            Run(folder, open, saved, toChild[0], fromChild[1]);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        m_commands = toChild[1];
        m_replies = fromChild[0];
    }
    ~OtherProgram()
    {
        Kill();
        if (m_commands >= 0)
            ::close(m_commands);
        if (m_replies >= 0)
            ::close(m_replies);
    }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    // The drawings are open and nothing is saved yet.
    bool WaitReady() { return WaitReplies(1); }
    // Runs `count` auto-save passes and waits for them.
    bool AutoSave(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            Send('s');
        return WaitReplies(count);
    }
    // Auto-saves pass after pass, without waiting, until it is killed.
    void AutoSaveForever() { Send('l'); }
    void Kill()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    // A clean end; true when the program ended as it should.
    bool Quit()
    {
        Send('q');
        int status = 0;
        const bool ended = m_pid > 0 && ::waitpid(m_pid, &status, 0) == m_pid;
        m_pid = -1;
        return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    void Send(char command)
    {
        if (m_commands >= 0)
            (void)!::write(m_commands, &command, 1);
    }
    bool WaitReplies(int count)
    {
        for (int got = 0; got < count;) {
            pollfd ready { m_replies, POLLIN, 0 };
            char reply[64];
            if (::poll(&ready, 1, 20000) != 1)
                return false;
            const ssize_t n
                = ::read(m_replies, reply, std::min<std::size_t>(sizeof reply, count - got));
            if (n <= 0)
                return false;
            got += int(n);
        }
        return true;
    }
    [[noreturn]] static void Run(const CString& folder, const std::function<Drawings()>& open,
        const SavedInPass& saved, int commands, int replies)
    {
        Drawings drawings = open();
        std::vector<CKrdDoc*> list;
        for (const auto& drawing : drawings)
            list.push_back(drawing.get());
        auto autoSave = std::make_unique<CAutoSave>(folder);
        int pass = 0;
        const auto autoSavePass = [&] {
            for (std::size_t i = 0; i < drawings.size(); ++i) {
                if (saved && saved(i, pass)) {
                    drawings[i]->SetModifiedFlag(FALSE);
                } else {
                    CPoint3D points[2] = { CPoint3D(pass, 0, 0), CPoint3D(pass, 10, 0) };
                    drawings[i]->AddEntity(kLineType, points, 2, "");
                    drawings[i]->SetModifiedFlag(TRUE);
                }
            }
            autoSave->SaveDrawings(list);
            ++pass;
        };
        const auto reply = [replies] { (void)!::write(replies, "p", 1); };
        reply();
        char command = 0;
        while (::read(commands, &command, 1) == 1) {
            if (command == 's') {
                autoSavePass();
                reply();
            } else if (command == 'l') {
                for (;;)
                    autoSavePass();
            } else if (command == 'q') {
                autoSave.reset();
                ::_exit(0);
            }
        }
        ::_exit(1);
    }

    pid_t m_pid = -1;
    int m_commands = -1;
    int m_replies = -1;
};

class AutoSaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath("drawings");
        previousHandler = SetMessageHandler(&messages);
        SetProfilePath(Path("tessaly.ini"));
    }
    void TearDown() override
    {
        SetProfilePath(nullptr);
        SetMessageHandler(previousHandler);
    }

    CString Path(const char* name) const
    {
        return CString((dir.path() + "/" + name).toUtf8().constData());
    }
    CString Folder() const { return Path("recovery"); }
    // The copies beside the drawing `name`, whichever program wrote them.
    QStringList CopiesOf(const char* name) const
    {
        const QFileInfo drawing(dir.path() + "/" + name);
        return drawing.dir().entryList({ drawing.fileName() + ".*.recovery" }, QDir::Files);
    }
    // A drawing saved as `name` and changed since.
    std::unique_ptr<CKrdDoc> ChangedDrawing(const char* name)
    {
        auto doc = std::make_unique<CKrdDoc>();
        EXPECT_TRUE(doc->OnNewDocument());
        // As a file command makes it.
        doc->SetCreatedNew(FALSE);
        test_support::AddVerticalLine(*doc, 0);
        if (name) {
            EXPECT_TRUE(doc->SaveDrawingFile(Path(name)));
            doc->SetPathName(Path(name));
        } else {
            doc->SetTitle("Untitled-1");
        }
        test_support::AddVerticalLine(*doc, 1);
        return doc;
    }
    // The drawing `name` as Open gives it to another program: read from its
    // file, under its name, unchanged.
    std::unique_ptr<CKrdDoc> OpenedDrawing(const char* name) const
    {
        auto doc = std::make_unique<CKrdDoc>();
        EXPECT_TRUE(doc->OnNewDocument());
        doc->SetCreatedNew(FALSE);
        EXPECT_TRUE(doc->LoadDrawingFile(Path(name)));
        doc->SetPathName(Path(name));
        doc->SetModifiedFlag(FALSE);
        return doc;
    }
    // Every recovery copy of the test's folders and every file of the
    // recovery folder but the temporaries of writes cut short, whichever
    // program made them.
    std::vector<std::string> LeftOver() const
    {
        std::vector<std::string> left;
        const QDir drawings(dir.path() + "/drawings");
        for (const QString& name : drawings.entryList({ "*.recovery" }, QDir::Files))
            left.push_back("drawings/" + name.toStdString());
        const QDir recovery(QString::fromUtf8(Folder().GetString()));
        for (const QString& name : recovery.entryList(QDir::Files | QDir::Hidden)) {
            if (!name.contains(".tmp-"))
                left.push_back("recovery/" + name.toStdString());
        }
        return left;
    }
    // The copies the lists of the recovery folder name.
    QStringList ListedCopies() const
    {
        QStringList listed;
        const QDir recovery(QString::fromUtf8(Folder().GetString()));
        for (const QString& name : recovery.entryList({ "session-*.list" }, QDir::Files)) {
            QFile list(recovery.filePath(name));
            if (!list.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray& line : list.readAll().split('\n')) {
                if (!line.isEmpty())
                    listed.push_back(QString::fromUtf8(line.split('\t').value(0)));
            }
        }
        return listed;
    }

    QTemporaryDir dir;
    TestAppContext app;
    RecordingMessageHandler messages;
    MessageHandler* previousHandler = nullptr;
};

TEST_F(AutoSaveTest, AnIdleDrawingIsCopiedBesideItAndABusyOneWaits)
{
    auto idle = ChangedDrawing("drawings/idle.tsy");
    auto busy = ChangedDrawing("drawings/busy.tsy");
    const std::string idleBytes = ReadBytes(dir.path() + "/drawings/idle.tsy");
    busy->BeginCommand(kLineCommand, 0, 0);
    ASSERT_EQ(idle->GetCurrentCommand(), CAutoSave::kIdleCommand);
    ASSERT_NE(busy->GetCurrentCommand(), CAutoSave::kIdleCommand);

    CAutoSave autoSave(Folder());
    autoSave.ChangeSettings(TRUE, 10);
    app.activeDocument = idle.get();
    ASSERT_TRUE(autoSave.OnTimer(CAutoSave::kAutoSaveTimer));
    ASSERT_TRUE(autoSave.IsPending());
    autoSave.SaveDrawings({ idle.get(), busy.get() });

    // The idle drawing's copy lies beside it; its own file and its modified
    // mark are as they were.
    EXPECT_TRUE(IsCopyBeside(autoSave.GetRecoveryPath(idle.get()), Path("drawings/idle.tsy")));
    EXPECT_TRUE(Exists(autoSave.GetRecoveryPath(idle.get())));
    EXPECT_EQ(ReadBytes(dir.path() + "/drawings/idle.tsy"), idleBytes);
    EXPECT_TRUE(idle->IsModified());
    EXPECT_EQ(idle->GetPathName(), Path("drawings/idle.tsy"));
    // The busy one is left alone, and the auto-save stays due.
    EXPECT_TRUE(CopiesOf("drawings/busy.tsy").isEmpty());
    EXPECT_TRUE(autoSave.IsPending());

    busy->BeginCommand(CAutoSave::kIdleCommand, 0, 0);
    autoSave.SaveDrawings({ idle.get(), busy.get() });
    EXPECT_EQ(CopiesOf("drawings/busy.tsy").size(), 1);
    EXPECT_FALSE(autoSave.IsPending());

    // The copy reads back as the drawing with its change.
    CKrdDoc copy;
    ASSERT_TRUE(copy.OnNewDocument());
    ASSERT_TRUE(copy.LoadDrawingFile(autoSave.GetRecoveryPath(idle.get())));
    EXPECT_EQ(test_support::TopLevelEntities(copy), 2);
    EXPECT_TRUE(messages.requests().empty());
}

// The prompt lines a pass shows.
class PromptFrame : public CFrameContext {
public:
    PromptFrame() { SetFrameContext(this); }
    ~PromptFrame() override { SetFrameContext(nullptr); }
    void ShowPrompt(WORD, const char* text) override
    {
        if (text)
            prompts.emplace_back(text);
    }
    std::vector<std::string> prompts;
};

// How the copies of a pass fail: the writes the file layer fails (those of a
// path that contains `failing`, `times` of them, with `error`), and what
// the pass then says and where the copy lies.
struct CopyFault {
    const char* name;
    const char* failing;
    int times;
    int error;
    const char* prompt;
    bool inRecoveryFolder;
};

void PrintTo(const CopyFault& fault, std::ostream* out)
{
    *out << fault.name;
}

class AutoSaveFailure : public AutoSaveTest, public testing::WithParamInterface<CopyFault> { };

TEST_P(AutoSaveFailure, SaysSoOnceTriesTheRecoveryFolderAndTriesAgainNextPass)
{
    const CopyFault& c = GetParam();
    auto first = ChangedDrawing("drawings/plan.tsy");
    auto second = ChangedDrawing("drawings/site.tsy");
    PromptFrame frame;
    CAutoSave autoSave(Folder());
    autoSave.ChangeSettings(TRUE, 10);
    InjectAtomicWriteFault(AtomicWriteFault::CreateTemporary, c.error, c.failing, c.times);
    autoSave.SaveDrawings({ first.get(), second.get() });
    InjectAtomicWriteFault(AtomicWriteFault::None);

    ASSERT_EQ(frame.prompts.size(), 1u) << "one line for the pass";
    EXPECT_EQ(frame.prompts[0], c.prompt);
    EXPECT_TRUE(messages.requests().empty()) << "no box";
    const CString copy = autoSave.GetRecoveryPath(first.get());
    EXPECT_EQ(Exists(copy), c.inRecoveryFolder) << copy.GetString();
    if (c.inRecoveryFolder) {
        EXPECT_EQ(copy.Find(Folder() + "/"), 0) << copy.GetString();
        EXPECT_TRUE(ListedCopies().contains(QString::fromUtf8(copy.GetString())));
        CKrdDoc read;
        ASSERT_TRUE(read.OnNewDocument());
        ASSERT_TRUE(read.LoadDrawingFile(copy));
        EXPECT_EQ(test_support::TopLevelEntities(read), 2);
    }
    EXPECT_TRUE(IsCopyBeside(autoSave.GetRecoveryPath(second.get()), Path("drawings/site.tsy")));

    // The next pass, with nothing in the way, copies it beside the drawing
    // and says nothing.
    autoSave.SaveDrawings({ first.get(), second.get() });
    EXPECT_EQ(frame.prompts.size(), 1u);
    EXPECT_TRUE(IsCopyBeside(autoSave.GetRecoveryPath(first.get()), Path("drawings/plan.tsy")));
    EXPECT_TRUE(Exists(autoSave.GetRecoveryPath(first.get())));
    EXPECT_EQ(CopiesOf("drawings/plan.tsy").size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Faults, AutoSaveFailure,
    testing::Values(
        CopyFault { "DiskFullBesideIt", "plan.tsy.", 1, ENOSPC,
            "Auto-save could not copy plan.tsy beside it: there is no room left on the disk. "
            "The copy is in the recovery folder.",
            true },
        CopyFault { "DiskFullEverywhere", ".recovery", 2, ENOSPC,
            "Auto-save could not copy plan.tsy: there is no room left on the disk. It tries again "
            "at the next pass.",
            false },
        CopyFault { "ReadOnlyFileSystem", "plan.tsy.", 1, EROFS,
            "Auto-save could not copy plan.tsy beside it: the file system it is on is read-only. "
            "The copy is in the recovery folder.",
            true }),
    [](const testing::TestParamInfo<CopyFault>& info) { return std::string(info.param.name); });

TEST_F(AutoSaveTest, ADrawingNeverSavedIsRecoveredWithoutADialog)
{
    auto untitled = ChangedDrawing(nullptr);
    CAutoSave autoSave(Folder());
    autoSave.ChangeSettings(TRUE, 10);
    autoSave.SaveDrawings({ untitled.get() });
    const CString copy = autoSave.GetRecoveryPath(untitled.get());
    ASSERT_FALSE(copy.IsEmpty());
    EXPECT_EQ(copy.Find(Folder()), 0);
    EXPECT_TRUE(QFile::exists(QString::fromUtf8(copy.GetString())));
    EXPECT_TRUE(untitled->GetPathName().IsEmpty());
    EXPECT_TRUE(untitled->IsModified());
    EXPECT_TRUE(messages.requests().empty());
}

TEST_F(AutoSaveTest, CopiesGoWhenTheirDrawingIsSavedClosedOrTheProgramEnds)
{
    auto saved = ChangedDrawing("drawings/saved.tsy");
    auto closed = ChangedDrawing("drawings/closed.tsy");
    auto kept = ChangedDrawing("drawings/kept.tsy");
    auto unchanged = ChangedDrawing("drawings/unchanged.tsy");
    unchanged->SetModifiedFlag(FALSE);
    {
        CAutoSave autoSave(Folder());
        autoSave.SaveDrawings({ saved.get(), closed.get(), kept.get(), unchanged.get() });
        EXPECT_TRUE(autoSave.GetRecoveryPath(unchanged.get()).IsEmpty());
        EXPECT_TRUE(CopiesOf("drawings/unchanged.tsy").isEmpty());

        saved->SetModifiedFlag(FALSE);
        autoSave.SaveDrawings({ saved.get(), kept.get() });
        EXPECT_TRUE(CopiesOf("drawings/saved.tsy").isEmpty());
        EXPECT_TRUE(CopiesOf("drawings/closed.tsy").isEmpty());
        EXPECT_EQ(CopiesOf("drawings/kept.tsy").size(), 1);
        // A running program's copies are not offered to another.
        EXPECT_TRUE(CAutoSave::FindRecoveredDrawings(Folder()).empty());
    }
    EXPECT_TRUE(CopiesOf("drawings/kept.tsy").isEmpty());
    EXPECT_TRUE(QDir(QString::fromUtf8(Folder().GetString())).entryList(QDir::Files).isEmpty());
}

TEST_F(AutoSaveTest, ADrawingMadeByTheFrameworkLeavesTheAutoSaveIdle)
{
    CKrdDoc made;
    made.SetCreatedNew(TRUE);
    CAutoSave autoSave(Folder());
    autoSave.ChangeSettings(TRUE, 10);
    app.activeDocument = &made;
    EXPECT_FALSE(autoSave.IsAutoSaveActive());
    autoSave.OnTimer(CAutoSave::kAutoSaveTimer);
    EXPECT_FALSE(autoSave.IsPending());

    auto opened = ChangedDrawing("drawings/opened.tsy");
    app.activeDocument = opened.get();
    EXPECT_TRUE(autoSave.IsAutoSaveActive());
    autoSave.OnTimer(CAutoSave::kAutoSaveTimer);
    EXPECT_TRUE(autoSave.IsPending());
    autoSave.ChangeSettings(FALSE, 10);
    EXPECT_FALSE(autoSave.IsPending());
    EXPECT_FALSE(autoSave.IsAutoSaveActive());
}

struct SettingsCase {
    const char* name;
    const char* defaults; // ZTDEF.INI
    const char* profile;
    bool enabled;
    int minutes;
};
void PrintTo(const SettingsCase& c, std::ostream* os)
{
    *os << c.name;
}

TEST_F(AutoSaveTest, SettingsComeFromTheProfileThenTheDefaultsFile)
{
    const SettingsCase cases[] = {
        { "built in", "", "", false, 10 },
        { "defaults file", "[Auto Save]\nSave=1\nMinutes=5\n", "", true, 5 },
        { "profile first", "[Auto Save]\nSave=1\nMinutes=5\n", "[Auto Save]\nSave=0\nMinutes=3\n",
            false, 3 },
        { "no period of 0 minutes", "", "[Auto Save]\nSave=1\nMinutes=0\n", true, 10 },
        { "no period beyond a day", "", "[Auto Save]\nSave=1\nMinutes=99999999\n", true, 10 },
    };
    for (const SettingsCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c));
        QFile defaults(dir.path() + "/ZTDEF.INI");
        ASSERT_TRUE(defaults.open(QIODevice::WriteOnly | QIODevice::Truncate));
        defaults.write(c.defaults);
        defaults.close();
        QFile profile(dir.path() + "/tessaly.ini");
        ASSERT_TRUE(profile.open(QIODevice::WriteOnly | QIODevice::Truncate));
        profile.write(c.profile);
        profile.close();
        CAutoSave autoSave(Folder());
        autoSave.ReadSettings(Path("ZTDEF.INI"));
        EXPECT_EQ(bool(autoSave.IsEnabled()), c.enabled);
        EXPECT_EQ(autoSave.GetMinutes(), c.minutes);
    }
    CAutoSave autoSave(Folder());
    autoSave.ChangeSettings(TRUE, 7);
    autoSave.WriteSettings();
    EXPECT_EQ(GetProfileInt("Auto Save", "Save", 0), 1u);
    EXPECT_EQ(GetProfileInt("Auto Save", "Minutes", 0), 7u);
}

TEST_F(AutoSaveTest, TheCopiesOfAKilledProgramAreOfferedAtTheNextStart)
{
    // The other program auto-saves a changed drawing and a drawing never
    // saved, then dies without closing anything.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto titled = ChangedDrawing("drawings/plan.tsy");
        auto untitled = ChangedDrawing(nullptr);
        auto* autoSave = new CAutoSave(Folder());
        autoSave->SaveDrawings({ titled.get(), untitled.get() });
        _exit(autoSave->GetRecoveryPath(titled.get()).IsEmpty() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    std::vector<RecoveredDrawing> found = CAutoSave::FindRecoveredDrawings(Folder());
    ASSERT_EQ(found.size(), 2u);
    std::sort(found.begin(), found.end(),
        [](const RecoveredDrawing& a, const RecoveredDrawing& b) { return a.title < b.title; });
    EXPECT_EQ(found[0].title, "Untitled-1");
    EXPECT_TRUE(found[0].drawingPath.IsEmpty());
    EXPECT_EQ(found[1].drawingPath, Path("drawings/plan.tsy"));
    EXPECT_TRUE(IsCopyBeside(found[1].recoveryPath, Path("drawings/plan.tsy")));

    // Yes to the first question, No to the second: both copies go, the
    // first having been opened.
    messages.QueueAnswer(IDYES);
    messages.QueueAnswer(IDNO);
    std::vector<CString> opened;
    const int count = CAutoSave::OfferRecoveredDrawings(Folder(), [&](const RecoveredDrawing& r) {
        opened.push_back(r.recoveryPath);
        return TRUE;
    });
    EXPECT_EQ(count, 1);
    EXPECT_EQ(opened.size(), 1u);
    ASSERT_EQ(messages.requests().size(), 2u);
    EXPECT_NE(messages.requests()[0].text.Find("was not saved when Tessaly last ended"), -1);
    EXPECT_TRUE(CopiesOf("drawings/plan.tsy").isEmpty());
    EXPECT_TRUE(CAutoSave::FindRecoveredDrawings(Folder()).empty());
    EXPECT_TRUE(QDir(QString::fromUtf8(Folder().GetString())).entryList(QDir::Files).isEmpty());
}

// Two programs on one drawing: each has a copy of its own, so the one that
// ends cleanly takes only its own, and the work of one that is killed is
// offered at the next start, whatever the other did.
enum class End { Quits, IsKilled };
struct TwoProgramsCase {
    const char* name;
    End first;
    End second;
};
void PrintTo(const TwoProgramsCase& c, std::ostream* os)
{
    *os << c.name;
}

TEST_F(AutoSaveTest, TwoProgramsOnOneDrawingEachKeepTheirOwnCopy)
{
    const TwoProgramsCase cases[] = {
        { "the first is killed, then the second quits", End::IsKilled, End::Quits },
        { "the first quits, then the second is killed", End::Quits, End::IsKilled },
        { "both are killed", End::IsKilled, End::IsKilled },
        { "both quit", End::Quits, End::Quits },
    };
    for (const TwoProgramsCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c));
        ASSERT_TRUE(test_support::WriteDrawingOfLines(Path("drawings/plan.tsy"), 1, 100));
        const auto openPlan = [this] {
            Drawings drawings;
            drawings.push_back(OpenedDrawing("drawings/plan.tsy"));
            return drawings;
        };
        // The first adds one line, the second two: their copies differ.
        OtherProgram first(Folder(), openPlan);
        OtherProgram second(Folder(), openPlan);
        ASSERT_TRUE(first.WaitReady() && second.WaitReady());
        ASSERT_TRUE(first.AutoSave(1));
        ASSERT_TRUE(second.AutoSave(2));
        EXPECT_EQ(CopiesOf("drawings/plan.tsy").size(), 2);
        // A running program's copies are offered to nobody.
        EXPECT_TRUE(CAutoSave::FindRecoveredDrawings(Folder()).empty());

        std::vector<int> expected;
        const std::pair<OtherProgram*, End> ends[] = { { &first, c.first }, { &second, c.second } };
        for (std::size_t i = 0; i < 2; ++i) {
            if (ends[i].second == End::Quits) {
                EXPECT_TRUE(ends[i].first->Quit());
            } else {
                ends[i].first->Kill();
                expected.push_back(i == 0 ? 2 : 3);
            }
        }

        std::vector<int> offered;
        const std::size_t asked = messages.requests().size();
        CAutoSave::OfferRecoveredDrawings(Folder(), [&](const RecoveredDrawing& r) {
            EXPECT_EQ(r.drawingPath, Path("drawings/plan.tsy"));
            offered.push_back(test_support::EntitiesInFile(r.recoveryPath));
            return TRUE;
        });
        std::sort(offered.begin(), offered.end());
        EXPECT_EQ(offered, expected);
        EXPECT_EQ(messages.requests().size() - asked, expected.size());
        EXPECT_EQ(LeftOver(), std::vector<std::string>());
    }
}

// After a crash, a copy older than its drawing's file (saved since by
// another program) is never offered: opened under the drawing's name and
// saved, it would overwrite the newer work. It goes without a question.
enum class Afterwards { Nothing, SavedByAnotherProgram, DrawingRemoved };
struct AfterCrashCase {
    const char* name;
    bool everSaved;
    Afterwards afterwards;
    bool offered;
    int copyEntities;
};
void PrintTo(const AfterCrashCase& c, std::ostream* os)
{
    *os << c.name;
}

TEST_F(AutoSaveTest, ACopyOlderThanItsDrawingIsNeverOffered)
{
    const AfterCrashCase cases[] = {
        { "the drawing as the copy left it", true, Afterwards::Nothing, true, 2 },
        { "the drawing saved afterwards by another program", true,
            Afterwards::SavedByAnotherProgram, false, 2 },
        { "the drawing's file removed since", true, Afterwards::DrawingRemoved, true, 2 },
        { "a drawing never saved", false, Afterwards::Nothing, true, 3 },
    };
    for (const AfterCrashCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c));
        ASSERT_TRUE(test_support::WriteDrawingOfLines(Path("drawings/plan.tsy"), 1, 100));
        {
            OtherProgram crashed(Folder(), [&] {
                Drawings drawings;
                drawings.push_back(
                    c.everSaved ? OpenedDrawing("drawings/plan.tsy") : ChangedDrawing(nullptr));
                return drawings;
            });
            ASSERT_TRUE(crashed.WaitReady());
            ASSERT_TRUE(crashed.AutoSave());
            crashed.Kill();
        }
        ASSERT_EQ(ListedCopies().size(), 1);
        const QString copy = ListedCopies()[0];
        if (c.afterwards == Afterwards::SavedByAnotherProgram) {
            ASSERT_TRUE(test_support::WriteDrawingOfLines(Path("drawings/plan.tsy"), 5, 100));
            QFileInfo drawing(dir.path() + "/drawings/plan.tsy");
            ASSERT_GT(drawing.lastModified(), QFileInfo(copy).lastModified());
        } else if (c.afterwards == Afterwards::DrawingRemoved) {
            ASSERT_TRUE(QFile::remove(dir.path() + "/drawings/plan.tsy"));
        }

        // Yes is the question's default answer.
        const std::size_t asked = messages.requests().size();
        int opened = 0;
        const int count
            = CAutoSave::OfferRecoveredDrawings(Folder(), [&](const RecoveredDrawing& r) {
                  opened = test_support::EntitiesInFile(r.recoveryPath);
                  return TRUE;
              });
        EXPECT_EQ(count, c.offered ? 1 : 0);
        EXPECT_EQ(messages.requests().size() - asked, c.offered ? 1u : 0u);
        if (c.offered) {
            EXPECT_EQ(opened, c.copyEntities);
        }
        if (c.afterwards == Afterwards::SavedByAnotherProgram) {
            EXPECT_EQ(test_support::EntitiesInFile(Path("drawings/plan.tsy")), 5);
        }
        EXPECT_FALSE(QFile::exists(copy));
        EXPECT_EQ(LeftOver(), std::vector<std::string>());
    }
}

// A program killed at any moment of its auto-saves leaves only copies that
// a list names, and lists that are whole: the next start offers each of
// those copies or removes it. Each pass marks one of three drawings saved
// (its copy goes) and changes the two others, so that lists are rewritten
// and copies come and go all the time.
TEST_F(AutoSaveTest, AKillDuringAutoSaveLeavesNoCopyUnlisted)
{
    const auto open = [this] {
        Drawings drawings;
        drawings.push_back(OpenedDrawing("drawings/a.tsy"));
        drawings.push_back(OpenedDrawing("drawings/b.tsy"));
        drawings.push_back(ChangedDrawing(nullptr));
        return drawings;
    };
    const auto saved = [](std::size_t drawing, int pass) { return int(drawing) == pass % 3; };
    ASSERT_TRUE(test_support::WriteDrawingOfLines(Path("drawings/a.tsy"), 1, 100));
    ASSERT_TRUE(test_support::WriteDrawingOfLines(Path("drawings/b.tsy"), 2, 100));

    // How long a pass takes here; the kills fall over the first few.
    std::chrono::microseconds pass { 0 };
    {
        OtherProgram timed(Folder(), open, saved);
        ASSERT_TRUE(timed.WaitReady());
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(timed.AutoSave(3));
        pass = std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now() - start)
            / 3;
        EXPECT_TRUE(timed.Quit());
    }
    ASSERT_EQ(LeftOver(), std::vector<std::string>());

    constexpr int kKills = 20;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill) + " after "
            + std::to_string((pass * kill / 10).count()) + " us");
        OtherProgram killed(Folder(), open, saved);
        ASSERT_TRUE(killed.WaitReady());
        killed.AutoSaveForever();
        std::this_thread::sleep_for(pass * kill / 10);
        killed.Kill();

        const QStringList listed = ListedCopies();
        for (const std::string& left : LeftOver()) {
            if (left.ends_with(".recovery")) {
                EXPECT_TRUE(listed.contains(dir.path() + "/" + QString::fromStdString(left)))
                    << left;
            }
        }
        const std::size_t asked = messages.requests().size();
        std::vector<int> opened;
        CAutoSave::OfferRecoveredDrawings(Folder(), [&](const RecoveredDrawing& r) {
            opened.push_back(test_support::EntitiesInFile(r.recoveryPath));
            return opened.back() > 0;
        });
        EXPECT_EQ(messages.requests().size() - asked, opened.size());
        // Every copy offered reads back whole.
        for (const int entities : opened)
            EXPECT_GT(entities, 0);
        EXPECT_EQ(LeftOver(), std::vector<std::string>());
    }
}

// A session list left in the recovery folder is outside input: a crafted one
// (tests/data/frame/crafted-session.list, "@DIR@" standing for the test's
// folder) names the user's files, links, other sessions' copies, paths with
// "..", relative paths. Only the one copy its session made by the program's
// own naming is offered and removed; every other file it names stays as it
// was.
enum class Bait { File, LinkToUnrelated };
struct BaitCase {
    const char* path;
    Bait kind;
};
void PrintTo(const BaitCase& c, std::ostream* os)
{
    *os << c.path;
}

TEST_F(AutoSaveTest, ACraftedSessionListRemovesNoFileThatIsNotTheProgramsOwn)
{
    const BaitCase baits[] = {
        { "unrelated.txt", Bait::File },
        { "drawings/plan.tsy", Bait::File },
        { "drawings/plan.tsy.recovery", Bait::File },
        { "drawings/plan.tsy.ffffffff.recovery", Bait::File },
        { "drawings/plan.tsy.0badc0de.recovery", Bait::File },
        { "unrelated.txt.0badc0de.recovery", Bait::File },
        { "recovery/ffffffff-1.tsy.recovery", Bait::File },
        { "drawings/0badc0de-1.tsy.recovery", Bait::File },
        { "recovery/0badc0de-2.tsy.recovery.txt", Bait::File },
        { "drawings/link.tsy.0badc0de.recovery", Bait::LinkToUnrelated },
    };
    ASSERT_TRUE(QDir(dir.path()).mkpath("recovery"));
    for (const BaitCase& bait : baits) {
        const QString path = dir.path() + "/" + bait.path;
        if (bait.kind == Bait::LinkToUnrelated) {
            ASSERT_TRUE(QFile::link(dir.path() + "/unrelated.txt", path));
            continue;
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bait.path);
    }
    // The one entry that is the program's own: an untitled drawing's copy
    // of session 0badc0de.
    auto untitled = ChangedDrawing(nullptr);
    ASSERT_TRUE(untitled->SaveDrawingFile(Path("recovery/0badc0de-1.tsy.recovery")));

    QFile crafted(QString(TESSALY_TEST_DATA) + "/frame/crafted-session.list");
    ASSERT_TRUE(crafted.open(QIODevice::ReadOnly));
    QByteArray text = crafted.readAll();
    text.replace("@DIR@", dir.path().toUtf8());
    QFile list(dir.path() + "/recovery/session-0badc0de.list");
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(text);
    list.close();

    // Relative paths would be taken from the folder the program runs in.
    const QString previousFolder = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const std::vector<RecoveredDrawing> found = CAutoSave::FindRecoveredDrawings(Folder());
    messages.QueueAnswer(IDNO);
    const int opened
        = CAutoSave::OfferRecoveredDrawings(Folder(), [](const RecoveredDrawing&) { return TRUE; });
    QDir::setCurrent(previousFolder);

    EXPECT_EQ(found.size(), 1u);
    if (!found.empty()) {
        EXPECT_EQ(found[0].recoveryPath, Path("recovery/0badc0de-1.tsy.recovery"));
    }
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(messages.requests().size(), 1u);
    if (!messages.requests().empty()) {
        EXPECT_NE(messages.requests()[0].text.Find("Untitled-1"), -1);
    }
    EXPECT_FALSE(QFile::exists(dir.path() + "/recovery/0badc0de-1.tsy.recovery"));
    EXPECT_FALSE(QFile::exists(dir.path() + "/recovery/session-0badc0de.list"));
    for (const BaitCase& bait : baits) {
        SCOPED_TRACE(testing::PrintToString(bait));
        const QFileInfo info(dir.path() + "/" + bait.path);
        if (bait.kind == Bait::LinkToUnrelated) {
            EXPECT_TRUE(info.isSymLink());
        } else {
            EXPECT_EQ(ReadBytes(info.filePath()), bait.path);
        }
    }
    EXPECT_EQ(ReadBytes(dir.path() + "/unrelated.txt"), "unrelated.txt");
}

// A copy that cannot be read may be all that is left of the work: Yes that
// fails to open it keeps it, says where it is, and it is asked about again
// at the next start, where No removes it.
enum class Damage { CutShort, Emptied, NotADrawing };
struct DamageCase {
    const char* name;
    Damage damage;
};
void PrintTo(const DamageCase& c, std::ostream* os)
{
    *os << c.name;
}

TEST_F(AutoSaveTest, ACopyThatCannotBeOpenedIsKeptAndNamed)
{
    const DamageCase cases[] = {
        { "cut short", Damage::CutShort },
        { "emptied", Damage::Emptied },
        { "not a drawing", Damage::NotADrawing },
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c));
        ASSERT_TRUE(test_support::WriteDrawingOfLines(Path("drawings/plan.tsy"), 1, 100));
        {
            OtherProgram crashed(Folder(), [this] {
                Drawings drawings;
                drawings.push_back(OpenedDrawing("drawings/plan.tsy"));
                return drawings;
            });
            ASSERT_TRUE(crashed.WaitReady());
            ASSERT_TRUE(crashed.AutoSave());
            crashed.Kill();
        }
        ASSERT_EQ(ListedCopies().size(), 1);
        const QString copy = ListedCopies()[0];
        QByteArray damaged = QByteArray::fromStdString(ReadBytes(copy));
        switch (c.damage) {
        case Damage::CutShort:
            damaged.truncate(damaged.size() / 2);
            break;
        case Damage::Emptied:
            damaged.clear();
            break;
        case Damage::NotADrawing:
            damaged = "not a drawing\n";
            break;
        }
        {
            QFile file(copy);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(damaged);
        }
        const auto open = [](const RecoveredDrawing& r) {
            return test_support::EntitiesInFile(r.recoveryPath) > 0;
        };

        const std::size_t asked = messages.requests().size();
        EXPECT_EQ(CAutoSave::OfferRecoveredDrawings(Folder(), open), 0);
        ASSERT_EQ(messages.requests().size() - asked, 2u);
        const CString said = messages.requests().back().text;
        EXPECT_NE(said.Find("could not be opened"), -1) << said.GetString();
        EXPECT_NE(said.Find(copy.toUtf8().constData()), -1) << said.GetString();
        EXPECT_EQ(QByteArray::fromStdString(ReadBytes(copy)), damaged);

        // The next start asks again; No removes it.
        ASSERT_EQ(CAutoSave::FindRecoveredDrawings(Folder()).size(), 1u);
        messages.QueueAnswer(IDNO);
        EXPECT_EQ(CAutoSave::OfferRecoveredDrawings(Folder(), open), 0);
        EXPECT_EQ(messages.requests().size() - asked, 3u);
        EXPECT_FALSE(QFile::exists(copy));
        EXPECT_EQ(LeftOver(), std::vector<std::string>());
    }
}

} // namespace
