// Files replaced through a temporary: links followed to the file they name,
// temporaries of interrupted writes removed without touching the one a
// running write holds, the journal that finds them wherever they were
// written, and why a write failed.
#include "platform/atomic_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, so a check against "old" or "new" fails
// for a lost file instead of throwing.
std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), {} };
}

// The stream is a temporary object, so it is flushed and closed before this returns. An existing
// file is truncated in place and keeps its inode, which matters to a writer handed a temporary
// that is already open and locked.
void WriteText(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The plain writer for tests that don't care how the content is made: it fills the temporary with
// "new" and reports success.
BOOL WriteNew(const char* temporary)
{
    WriteText(temporary, "new");
    return TRUE;
}

// Sets the modification time two hours back, which the removal cases count as stale. It has to
// follow the last write to the file, since writing again would renew the time.
void MakeOld(const fs::path& path)
{
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(2));
}

// Gives each test an empty folder of its own. The process id in its name keeps test programs
// running side by side apart, and the folder goes again when the test ends.
class AtomicFile : public testing::Test {
protected:
    AtomicFile()
        : m_dir(fs::temp_directory_path() / ("tessaly-atomic-" + std::to_string(getpid())))
    {
        // An earlier run that died may have left a folder under the same process id; its files
        // would upset the tests that compare the whole list of names.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    ~AtomicFile() override { fs::remove_all(m_dir); }

    // Lists the folder's direct entries without descending. Links and subfolders appear under
    // their own names, so a comparison with an exact set also shows that no temporary stayed
    // behind.
    std::set<std::string> Names() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_dir))
            names.insert(entry.path().filename().string());
        return names;
    }

    fs::path m_dir;
};

// What lies beside the file before a write, and whether the write must take
// it for the leftover of an interrupted one.
struct Leftover {
    const char* name;
    const char* file;
    // File, LockedFile and Folder are made old, so age alone would let them go. FreshFile keeps
    // its present time, and LockedFile is also held under a lock during the write.
    enum Kind { File, FreshFile, LockedFile, Link, Folder } kind;
    bool removed;
};

// GoogleTest finds this by argument lookup and shows the case's name in a failure message instead
// of the raw bytes of the struct.
void PrintTo(const Leftover& leftover, std::ostream* out)
{
    *out << leftover.name;
}

class StaleTemporaries : public AtomicFile, public testing::WithParamInterface<Leftover> { };

// Puts one leftover beside plan.tsy, replaces plan.tsy, then looks whether the leftover is gone.
// The write itself must succeed in each case, whatever lies beside the file.
TEST_P(StaleTemporaries, OnlyTheFilesOwnUnlockedOldTemporariesGo)
{
    const Leftover& c = GetParam();
    const fs::path plan = m_dir / "plan.tsy";
    WriteText(plan, "old");
    const fs::path leftover = m_dir / c.file;
    int lock = -1;
    switch (c.kind) {
    case Leftover::File:
    case Leftover::FreshFile:
    case Leftover::LockedFile:
        WriteText(leftover, "half a drawing");
        break;
    case Leftover::Link:
        WriteText(m_dir / "linked", "x");
        fs::create_symlink(m_dir / "linked", leftover);
        break;
    case Leftover::Folder:
        fs::create_directory(leftover);
        break;
    }
    if (c.kind == Leftover::LockedFile) {
        // Another write still running: it holds the lock through its own
        // open file.
        lock = open(leftover.c_str(), O_RDONLY | O_CLOEXEC);
        // An flock lock belongs to the open file description, not to the process. A separate open
        // of the same file therefore conflicts with it even here, where the test and the write
        // share one process.
        ASSERT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);
    }
    // Setting the time follows links, so for Link it would age the file "linked" and not the link
    // itself.
    if (c.kind != Leftover::FreshFile && c.kind != Leftover::Link)
        MakeOld(leftover);

    EXPECT_TRUE(WriteFileAtomically(plan.c_str(), WriteNew));
    EXPECT_EQ(ReadText(plan), "new");
    // symlink_status looks at the name itself, so a link still counts as present even if its
    // target were gone.
    EXPECT_EQ(!fs::exists(fs::symlink_status(leftover)), c.removed);
    // Closing drops the lock, so it waits until the leftover has been checked.
    if (lock >= 0)
        close(lock);
}

// The tail after ".tmp-" decides as much as the file name before it: "Ab3xZ9" has six letters and
// digits and is taken, "Ab3xZ" has five and stays, "Ab3x.9" has six characters but one is a dot
// and stays. The roof.tsy case has a proper tail but belongs to another file.
INSTANTIATE_TEST_SUITE_P(Leftovers, StaleTemporaries,
    testing::Values(Leftover { "OldTemporary", "plan.tsy.tmp-Ab3xZ9", Leftover::File, true },
        Leftover { "FreshTemporary", "plan.tsy.tmp-Ab3xZ9", Leftover::FreshFile, false },
        Leftover { "LockedTemporary", "plan.tsy.tmp-Ab3xZ9", Leftover::LockedFile, false },
        Leftover { "OtherFilesTemporary", "roof.tsy.tmp-Ab3xZ9", Leftover::File, false },
        Leftover { "ShortTail", "plan.tsy.tmp-Ab3xZ", Leftover::File, false },
        Leftover { "OddTail", "plan.tsy.tmp-Ab3x.9", Leftover::File, false },
        Leftover { "LinkNamedLikeOne", "plan.tsy.tmp-Ab3xZ9", Leftover::Link, false },
        Leftover { "FolderNamedLikeOne", "plan.tsy.tmp-Ab3xZ9", Leftover::Folder, false }),
    [](const testing::TestParamInfo<Leftover>& info) { return std::string(info.param.name); });

TEST_F(AtomicFile, AWriteKilledHalfWayIsClearedByTheNextWrite)
{
    const fs::path plan = m_dir / "plan.tsy";
    WriteText(plan, "old");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        WriteFileAtomically(plan.c_str(), [](const char* temporary) -> BOOL {
            WriteText(temporary, "half");
            // Leaves from inside the writer, so the write gets no chance to rename or remove its
            // temporary. _exit also skips destructors; a normal exit path through the fixture
            // would delete the folder the parent still needs.
            _exit(0);
        });
        _exit(1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // The two names are plan.tsy and the temporary.
    ASSERT_EQ(Names().size(), 2u) << "the killed write leaves its temporary";
    // This ages plan.tsy too, which does no harm: the next write replaces it anyway.
    for (const std::string& name : Names())
        MakeOld(m_dir / name);
    EXPECT_EQ(ReadText(plan), "old");

    EXPECT_TRUE(WriteFileAtomically(plan.c_str(), WriteNew));
    EXPECT_EQ(Names(), std::set<std::string> { "plan.tsy" });
    EXPECT_EQ(ReadText(plan), "new");
}

TEST_F(AtomicFile, TheTemporaryOfARunningWriteIsNeverTaken)
{
    const fs::path plan = m_dir / "plan.tsy";
    // Starts at -1 so that the check for 0 below also fails if the writer was never called.
    int removedMeanwhile = -1;
    EXPECT_TRUE(WriteFileAtomically(plan.c_str(), [&](const char* temporary) -> BOOL {
        WriteText(temporary, "new");
        // Old enough to look stale: only the lock tells it is being written.
        MakeOld(temporary);
        // Called from inside the writer, while the write is under way, so the temporary has the
        // right name and a stale age and still must not be counted or removed.
        removedMeanwhile = RemoveStaleTemporaries(plan.c_str());
        return TRUE;
    }));
    EXPECT_EQ(removedMeanwhile, 0);
    EXPECT_EQ(ReadText(plan), "new");
}

TEST_F(AtomicFile, ProgramStartClearsTheProfilesTemporaries)
{
    // The profile itself is never created. Clearing goes by the names beside the given path and
    // returns how many files it removed, here 1.
    const fs::path profile = m_dir / "tessaly.ini";
    WriteText(m_dir / "tessaly.ini.tmp-q1W2e3", "[A]\n");
    MakeOld(m_dir / "tessaly.ini.tmp-q1W2e3");
    EXPECT_EQ(RemoveStaleTemporaries(profile.c_str()), 1);
    EXPECT_TRUE(Names().empty());
}

// Runs `body` in a child process as an ordinary user when the tests run as
// root, for whom no permission bites; else right here. The child's verdict
// is its exit code: 0 passed.
void AsOrdinaryUser(const std::function<bool()>& body)
{
    if (geteuid() != 0) {
        EXPECT_TRUE(body());
        return;
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        constexpr uid_t kNobody = 65534;
        // The group goes first: once setuid has given up root, the process may no longer change
        // its group.
        if (setgid(kNobody) != 0 || setuid(kNobody) != 0)
            _exit(2);
        // _exit keeps the child from returning into the test framework and from running the
        // fixture's destructor, which would delete the parent's folder. Code 1 means the body said
        // no, 2 that the change of user failed.
        _exit(body() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // An exit code exists only for a child that ended by itself, so one killed by a signal must
    // fail here first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A folder that everybody may enter and nobody but its owner may write in,
// holding a file everybody may write.
fs::path ClosedFolderWithOpenFile(const fs::path& dir)
{
    // Others need the execute bit on the outer folder to reach the inner one. Without it even the
    // file would be out of reach, and the check that it is writable would fail.
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    const fs::path folder = dir / "closed";
    fs::create_directory(folder);
    WriteText(folder / "plan.tsy", "old");
    // Set explicitly because the process's umask would otherwise trim the write bits for group and
    // others.
    fs::permissions(folder / "plan.tsy",
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read
            | fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
    fs::permissions(folder,
        fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec
            | fs::perms::others_read | fs::perms::others_exec);
    return folder / "plan.tsy";
}

TEST_F(AtomicFile, AFileIsReplaceableOnlyWhenItsFolderTakesANewFile)
{
    WriteText(m_dir / "plan.tsy", "old");
    fs::create_directory(m_dir / "plans.tsy");
    fs::create_symlink("plan.tsy", m_dir / "link.tsy");
    EXPECT_TRUE(CanReplaceFileAtomically((m_dir / "plan.tsy").c_str()));
    EXPECT_TRUE(CanReplaceFileAtomically((m_dir / "link.tsy").c_str()));
    // A file that does not exist cannot be replaced, although WriteFileAtomically does create one
    // in the same folder, as AWriteThatSucceedsHasNoError shows.
    EXPECT_FALSE(CanReplaceFileAtomically((m_dir / "missing.tsy").c_str()));
    EXPECT_FALSE(CanReplaceFileAtomically((m_dir / "plans.tsy").c_str()));
    EXPECT_FALSE(CanReplaceFileAtomically(""));

    const fs::path closed = ClosedFolderWithOpenFile(m_dir);
    AsOrdinaryUser([&closed] {
        // The file itself may be written; its folder takes no temporary.
        const bool writable = access(closed.c_str(), W_OK) == 0;
        const bool replaceable = CanReplaceFileAtomically(closed.c_str());
        int error = 0;
        const bool written = WriteFileAtomically(closed.c_str(), WriteNew, &error);
        // Folded into one value because a failed expectation inside the child would be recorded in
        // the child's memory alone; the exit code is what reaches the parent.
        return writable && !replaceable && !written && error == EACCES && ReadText(closed) == "old";
    });
}

struct FailedWrite {
    const char* name;
    // Sets the scene and writes `path`, keeping why the write failed.
    std::function<BOOL(const fs::path& path, int& error)> write;
    // The errno value the write must hand out through its error argument.
    int error;
};

void PrintTo(const FailedWrite& write, std::ostream* out)
{
    *out << write.name;
}

class WriteFailure : public AtomicFile, public testing::WithParamInterface<FailedWrite> { };

TEST_P(WriteFailure, TellsWhyAndKeepsTheOldFile)
{
    const fs::path plan = m_dir / "plan.tsy";
    WriteText(plan, "old");
    // No case expects -1, so a write that fails without setting the error is noticed.
    int error = -1;
    EXPECT_FALSE(GetParam().write(plan, error));
    EXPECT_EQ(error, GetParam().error) << std::strerror(error);
    // The loop's case moved the old file aside before making the loop.
    EXPECT_EQ(ReadText(fs::is_symlink(plan) ? m_dir / "plan" : plan), "old");
    // A failed write must take its temporary along, at whichever step it failed.
    for (const std::string& name : Names())
        EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
}

// A file size limit makes the disk run out of room for this process alone:
// a write past it fails with EFBIG (and a signal the test ignores).
BOOL WriteBeyondTheSizeLimit(const fs::path& path, int& error)
{
    rlimit previous {};
    getrlimit(RLIMIT_FSIZE, &previous);
    // Only the soft limit is lowered. The hard one stays, so an ordinary user may raise the soft
    // limit again afterwards.
    rlimit small = previous;
    small.rlim_cur = 4096;
    // By default SIGXFSZ ends the process; ignored, it lets the write call return EFBIG instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    const BOOL written = WriteFileAtomically(
        path.c_str(),
        [](const char* temporary) -> BOOL {
            FILE* file = std::fopen(temporary, "wb");
            if (!file)
                return FALSE;
            // 65536 bytes against a limit of 4096, sixteen times too much, so the failure comes
            // while the temporary is being filled and the old file is still in place.
            const std::string block(65536, 'x');
            const bool ok = std::fwrite(block.data(), 1, block.size(), file) == block.size();
            // fclose stands first so that the file is closed even when fwrite fell short. Its
            // result counts too, because buffered bytes may reach the file, and fail, only at
            // closing.
            return std::fclose(file) == 0 && ok;
        },
        &error);
    // The limit and the signal handler hold for the whole process; left in place they would reach
    // into the tests that run after this one.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, oldHandler);
    return written;
}

INSTANTIATE_TEST_SUITE_P(Writes, WriteFailure,
    testing::Values(FailedWrite { "NoRoomLeft", WriteBeyondTheSizeLimit, EFBIG },
        FailedWrite { "InjectedAtCreation",
            [](const fs::path& path, int& error) {
                // Armed right before the write in the same process. No temporary can be made, so
                // the old file must come through untouched.
                InjectAtomicWriteFault(AtomicWriteFault::CreateTemporary, ENOSPC);
                return WriteFileAtomically(path.c_str(), WriteNew, &error);
            },
            ENOSPC },
        FailedWrite { "InjectedAtRename",
            [](const fs::path& path, int& error) {
                // Fails at the step that would put the new file in place, so the new content is
                // given up and the old one must still be readable.
                InjectAtomicWriteFault(AtomicWriteFault::Rename, EROFS);
                return WriteFileAtomically(path.c_str(), WriteNew, &error);
            },
            EROFS },
        FailedWrite { "LoopOfLinks",
            [](const fs::path& path, int& error) {
                // Keeps the old content as "plan", where the test looks when plan.tsy is a link.
                // The two links then form the loop plan.tsy, loop.tsy, plan.tsy.
                fs::rename(path, path.parent_path() / "plan");
                fs::create_symlink("loop.tsy", path);
                fs::create_symlink("plan.tsy", path.parent_path() / "loop.tsy");
                return WriteFileAtomically(path.c_str(), WriteNew, &error);
            },
            ELOOP },
        FailedWrite { "WriterWithoutAReason",
            [](const fs::path& path, int& error) {
                // The writer just returns FALSE and touches nothing, so there is no cause from the
                // system to pass on; the caller must still get an error other than 0, here EIO.
                return WriteFileAtomically(
                    path.c_str(), [](const char*) -> BOOL { return FALSE; }, &error);
            },
            EIO }),
    [](const testing::TestParamInfo<FailedWrite>& info) { return std::string(info.param.name); });

TEST_F(AtomicFile, AWriteThatSucceedsHasNoError)
{
    // Starting at -1 shows that success sets the error to 0 and doesn't merely leave it alone. The
    // file does not exist beforehand, so this also covers creating one.
    int error = -1;
    EXPECT_TRUE(WriteFileAtomically((m_dir / "plan.tsy").c_str(), WriteNew, &error));
    EXPECT_EQ(error, 0);
}

// A pipe (or a device) is never replaced by a file of the same name, nor is
// a folder, also when a link leads to them: the writer is not even asked.
TEST_F(AtomicFile, OnlyAPlainFileIsReplaced)
{
    ASSERT_EQ(mkfifo((m_dir / "pipe").c_str(), 0600), 0);
    fs::create_symlink("pipe", m_dir / "to-pipe");
    fs::create_directory(m_dir / "folder");
    // "to-pipe" must give the same error as "pipe", which shows that the link is followed before
    // the kind of file is judged.
    const struct {
        const char* name;
        int error;
    } targets[] = { { "pipe", EINVAL }, { "to-pipe", EINVAL }, { "folder", EISDIR } };
    for (const auto& target : targets) {
        int error = -1;
        bool asked = false;
        EXPECT_FALSE(WriteFileAtomically((m_dir / target.name).c_str(),
            [&asked](const char* temporary) {
                asked = true;
                return WriteNew(temporary);
            },
            &error))
            << target.name;
        EXPECT_EQ(error, target.error) << target.name;
        EXPECT_FALSE(asked) << target.name;
    }
    EXPECT_TRUE(fs::is_fifo(m_dir / "pipe"));
    EXPECT_TRUE(fs::is_directory(m_dir / "folder"));
    // The exact set shows that the refused writes left no temporary either.
    EXPECT_EQ(Names(), (std::set<std::string> { "folder", "pipe", "to-pipe" }));
}

TEST_F(AtomicFile, ADanglingLinkGetsItsFileCreated)
{
    fs::create_directory(m_dir / "drawings");
    // Relative to the link's folder, and through a second link.
    fs::create_symlink("drawings/plan.tsy", m_dir / "second");
    // The chain runs from plan.tsy to second, by full path, and on to drawings/plan.tsy, which is
    // relative to the folder holding second. Only the last name does not exist yet.
    fs::create_symlink(m_dir / "second", m_dir / "plan.tsy");
    EXPECT_TRUE(WriteFileAtomically((m_dir / "plan.tsy").c_str(), WriteNew));
    // A rename onto the name as given would have turned the link into a plain file; both links
    // must survive and the content arrive at the end of the chain.
    EXPECT_TRUE(fs::is_symlink(m_dir / "plan.tsy"));
    EXPECT_TRUE(fs::is_symlink(m_dir / "second"));
    EXPECT_EQ(ReadText(m_dir / "drawings" / "plan.tsy"), "new");
    EXPECT_EQ(Names(), (std::set<std::string> { "drawings", "plan.tsy", "second" }));
}

TEST_F(AtomicFile, LinksThatLeadNowhereWritableAreRefused)
{
    fs::create_symlink("b.tsy", m_dir / "a.tsy");
    fs::create_symlink("a.tsy", m_dir / "b.tsy");
    // Unlike the dangling link above, the folder it points into is absent as well, so there is no
    // place to create the file.
    fs::create_symlink("no-such-folder/plan.tsy", m_dir / "lost.tsy");
    for (const char* name : { "a.tsy", "lost.tsy" }) {
        EXPECT_FALSE(WriteFileAtomically((m_dir / name).c_str(), WriteNew)) << name;
        EXPECT_TRUE(fs::is_symlink(m_dir / name)) << name;
    }
    EXPECT_EQ(Names(), (std::set<std::string> { "a.tsy", "b.tsy", "lost.tsy" }));
}

// The journal of unfinished writes, as the program's start uses it: the
// temporaries that writes killed half-way left, wherever they are, go; what
// the journal does not name, a write still running and files that are not
// the temporaries the journal recorded stay.
class WriteJournal : public AtomicFile {
protected:
    // AtomicFile's constructor has already made an empty m_dir. The drawings folder is created
    // here but the journal's is not: UseWriteJournal makes it, and returns 0 because there is
    // nothing to clear yet.
    WriteJournal()
        : m_journal(m_dir / "journal")
        , m_drawings(m_dir / "drawings")
    {
        fs::create_directories(m_drawings);
        EXPECT_EQ(UseWriteJournal(m_journal.c_str()), 0);
    }
    // Runs before AtomicFile's destructor, so the journal's folder still exists at this call and
    // is deleted afterwards with the rest of m_dir.
    ~WriteJournal() override { UseWriteJournal(nullptr); }

public:
    // A save of `path` in a child process that is killed once it has
    // written half of its temporary; the temporary is made old enough to
    // look stale unless `fresh`.
    static void KilledWriteOf(const fs::path& path, bool fresh)
    {
        // The child inherits the journal chosen in the constructor, so its write is recorded in
        // the folder the parent looks at later.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            WriteFileAtomically(path.c_str(), [](const char* temporary) -> BOOL {
                WriteText(temporary, "half a drawing");
                // SIGKILL cannot be caught, so no clean-up runs. The system closes the child's
                // files and thereby drops its lock, leaving a temporary that nobody holds.
                kill(getpid(), SIGKILL);
                return TRUE;
            });
            _exit(1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        // A write that returned before the kill ends in _exit(1), which is no signal, so the scene
        // is known to be set when this passes.
        ASSERT_TRUE(WIFSIGNALED(status));
        for (const fs::path& temporary : Temporaries(path.parent_path()))
            if (!fresh)
                MakeOld(temporary);
    }

protected:
    // Goes by the mark ".tmp-" alone and does not check the tail, so it also finds names that a
    // clean-up would leave.
    static std::set<fs::path> Temporaries(const fs::path& folder)
    {
        std::set<fs::path> found;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().find(".tmp-") != std::string::npos)
                found.insert(entry.path());
        return found;
    }
    // Counts whatever lies in the journal's folder, including files that are not entries.
    std::size_t JournalEntries() const
    {
        return std::size_t(std::distance(fs::directory_iterator(m_journal), {}));
    }

    fs::path m_journal;
    fs::path m_drawings;
};

// A write can end by success, by a writer that returns FALSE or by one that throws. Each must
// remove both its entry and its temporary, and the exception must still reach the caller.
TEST_F(WriteJournal, WritesThatEndLeaveNoEntry)
{
    // The journal's folder is open to its owner alone, mode 0700.
    EXPECT_EQ(fs::status(m_journal).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_TRUE(WriteFileAtomically((m_drawings / "a.tsy").c_str(), WriteNew));
    EXPECT_FALSE(WriteFileAtomically(
        (m_drawings / "b.tsy").c_str(), [](const char*) -> BOOL { return FALSE; }));
    EXPECT_THROW(WriteFileAtomically((m_drawings / "c.tsy").c_str(),
                     [](const char*) -> BOOL { throw std::runtime_error("writer"); }),
        std::runtime_error);
    EXPECT_EQ(JournalEntries(), 0u);
    EXPECT_EQ(Temporaries(m_drawings).size(), 0u);
}

struct JournalCase {
    const char* name;
    // Leaves something behind in the drawings folder and the journal.
    std::function<void(const fs::path& drawings, const fs::path& journal)> make;
    // What UseWriteJournal must return: the number of temporaries it removed.
    int removed;
    // What stays in the drawings folder, and how many journal entries.
    std::set<std::string> left;
    std::size_t entries;
};

void PrintTo(const JournalCase& c, std::ostream* out)
{
    *out << c.name;
}

class JournalAtStart : public WriteJournal, public testing::WithParamInterface<JournalCase> { };

TEST_P(JournalAtStart, RemovesOnlyTheStaleTemporariesItRecorded)
{
    const JournalCase& c = GetParam();
    c.make(m_drawings, m_journal);
    // The program starts again.
    EXPECT_EQ(UseWriteJournal(m_journal.c_str()), c.removed);
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(m_drawings)) {
        std::string name = entry.path().filename().string();
        const std::size_t mark = name.find(".tmp-");
        // The tail of a real temporary differs from run to run, so it is cut off after the five
        // characters of ".tmp-": "plan.tsy.tmp-Ab3xZ9" becomes "plan.tsy.tmp-*".
        left.insert(mark == std::string::npos ? name : name.substr(0, mark + 5) + "*");
    }
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(JournalEntries(), c.entries);
}

// The name has the form of a journal entry; the last case below uses "notes" instead, and that
// file is left alone.
void WriteEntry(const fs::path& journal, const std::string& text)
{
    WriteText(journal / "write-Q1w2E3", text);
}

// Builds an entry as text: a heading, the file's device and inode numbers, then its full path.
// Inode 42 on device 7 gives the line "7 42". The file must exist when this is called, as the
// numbers come from stat.
std::string EntryFor(const fs::path& file)
{
    struct stat info { };
    stat(file.c_str(), &info);
    return "tessaly unfinished write\n" + std::to_string(info.st_dev) + " "
        + std::to_string(info.st_ino) + "\n" + file.string() + "\n";
}

INSTANTIATE_TEST_SUITE_P(Leftovers, JournalAtStart,
    testing::Values(JournalCase { "KilledSave",
                        [](const fs::path& drawings, const fs::path&) {
                            WriteText(drawings / "plan.tsy", "old");
                            WriteJournal::KilledWriteOf(drawings / "plan.tsy", false);
                        },
                        1, { "plan.tsy" }, 0 },
        JournalCase { "KilledSaveOfANewFile",
            [](const fs::path& drawings, const fs::path&) {
                WriteJournal::KilledWriteOf(drawings / "new.tsy", false);
            },
            1, {}, 0 },
        JournalCase { "KilledSaveWithinTheMinute",
            [](const fs::path& drawings, const fs::path&) {
                WriteText(drawings / "plan.tsy", "old");
                // The temporary is still too young to go. Its entry stays with it, so that a later
                // start can find it again.
                WriteJournal::KilledWriteOf(drawings / "plan.tsy", true);
            },
            0, { "plan.tsy", "plan.tsy.tmp-*" }, 1 },
        JournalCase { "SomeoneElsesTemporary",
            [](const fs::path& drawings, const fs::path&) {
                // The name and the age both fit, but no entry names the file, so it stays.
                WriteText(drawings / "plan.tsy.tmp-Ab3xZ9", "not ours");
                MakeOld(drawings / "plan.tsy.tmp-Ab3xZ9");
            },
            0, { "plan.tsy.tmp-*" }, 0 },
        JournalCase { "TemporaryReplacedByAnotherFile",
            [](const fs::path& drawings, const fs::path& journal) {
                WriteText(drawings / "plan.tsy.tmp-Ab3xZ9", "ours");
                // Records the identity of the first file before it is removed. What later stands
                // under the same path is a different file, and the path alone must not condemn it.
                WriteEntry(journal, EntryFor(drawings / "plan.tsy.tmp-Ab3xZ9"));
                fs::remove(drawings / "plan.tsy.tmp-Ab3xZ9");
                // A file system may give a freed inode number to the next file created. This file
                // comes first to take it, so that the new temporary does not end up with the
                // recorded number.
                WriteText(drawings / "other", "somebody's");
                WriteText(drawings / "plan.tsy.tmp-Ab3xZ9", "somebody's");
                MakeOld(drawings / "plan.tsy.tmp-Ab3xZ9");
            },
            0, { "other", "plan.tsy.tmp-*" }, 0 },
        JournalCase { "EntryNamingAnotherFile",
            [](const fs::path& drawings, const fs::path& journal) {
                WriteText(drawings / "notes.txt", "keep me");
                MakeOld(drawings / "notes.txt");
                // Device, inode and path all match and the file is old, but its name is not that
                // of a temporary. The file stays while the entry goes.
                WriteEntry(journal, EntryFor(drawings / "notes.txt"));
            },
            0, { "notes.txt" }, 0 },
        JournalCase { "EntryThatDoesNotRead",
            [](const fs::path& drawings, const fs::path& journal) {
                WriteText(drawings / "plan.tsy.tmp-Ab3xZ9", "x");
                MakeOld(drawings / "plan.tsy.tmp-Ab3xZ9");
                // The last line is a bare name where a proper entry has a full path. The entry is
                // dropped and the file it seems to mean stays.
                WriteEntry(journal, "tessaly unfinished write\n1 2\nplan.tsy.tmp-Ab3xZ9\n");
            },
            0, { "plan.tsy.tmp-*" }, 0 },
        JournalCase { "AnotherFileInTheJournal",
            [](const fs::path& drawings, const fs::path& journal) {
                WriteText(drawings / "plan.tsy.tmp-Ab3xZ9", "x");
                MakeOld(drawings / "plan.tsy.tmp-Ab3xZ9");
                // The text would be a valid entry, but the file's name is not an entry's. Neither
                // it nor the temporary is touched, hence one file left in the journal.
                WriteText(journal / "notes", EntryFor(drawings / "plan.tsy.tmp-Ab3xZ9"));
            },
            0, { "plan.tsy.tmp-*" }, 1 }),
    [](const testing::TestParamInfo<JournalCase>& info) { return std::string(info.param.name); });

TEST_F(WriteJournal, TheTemporaryOfAWriteStillRunningStays)
{
    // Two pipes keep the processes in step: the child reports that its temporary is written, then
    // waits inside the writer until the parent has looked.
    int toParent[2];
    int toChild[2];
    ASSERT_EQ(pipe(toParent), 0);
    ASSERT_EQ(pipe(toChild), 0);
    const fs::path plan = m_drawings / "plan.tsy";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const BOOL written = WriteFileAtomically(plan.c_str(), [&](const char* temporary) -> BOOL {
            WriteText(temporary, "new");
            MakeOld(temporary);
            char c = 'w';
            // The blocking read keeps the write open, with the temporary in place, for as long as
            // the parent checks.
            if (write(toParent[1], &c, 1) != 1 || read(toChild[0], &c, 1) != 1)
                return FALSE;
            return TRUE;
        });
        _exit(written ? 0 : 1);
    }
    char c = 0;
    // Returns once the child is inside its writer; starting the journal earlier might find no
    // temporary to leave alone.
    ASSERT_EQ(read(toParent[0], &c, 1), 1);
    // Another copy of the program starts while this one saves.
    EXPECT_EQ(UseWriteJournal(m_journal.c_str()), 0);
    EXPECT_EQ(Temporaries(m_drawings).size(), 1u);
    EXPECT_EQ(JournalEntries(), 1u);
    // Lets the writer return, so the child can finish its write.
    ASSERT_EQ(write(toChild[1], &c, 1), 1);
    int status = 0;
    // After this the child's rename and its removal of the entry are done, so the checks below
    // don't race with it.
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadText(plan), "new");
    EXPECT_EQ(JournalEntries(), 0u);
    for (int fd : { toParent[0], toParent[1], toChild[0], toChild[1] })
        close(fd);
}

} // namespace
