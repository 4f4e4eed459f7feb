// Files replaced through a temporary: links followed to the file they name,
// and temporaries of interrupted writes removed without touching the one a
// running write holds.
#include "platform/atomic_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), {} };
}

void WriteText(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

BOOL WriteNew(const char* temporary)
{
    WriteText(temporary, "new");
    return TRUE;
}

void MakeOld(const fs::path& path)
{
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(2));
}

class AtomicFile : public testing::Test {
protected:
    AtomicFile()
        : m_dir(fs::temp_directory_path() / ("tessaly-atomic-" + std::to_string(getpid())))
    {
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    ~AtomicFile() override { fs::remove_all(m_dir); }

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
    enum Kind { File, FreshFile, LockedFile, Link, Folder } kind;
    bool removed;
};

void PrintTo(const Leftover& leftover, std::ostream* out)
{
    *out << leftover.name;
}

class StaleTemporaries : public AtomicFile, public testing::WithParamInterface<Leftover> { };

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
        ASSERT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);
    }
    if (c.kind != Leftover::FreshFile && c.kind != Leftover::Link)
        MakeOld(leftover);

    EXPECT_TRUE(WriteFileAtomically(plan.c_str(), WriteNew));
    EXPECT_EQ(ReadText(plan), "new");
    EXPECT_EQ(!fs::exists(fs::symlink_status(leftover)), c.removed);
    if (lock >= 0)
        close(lock);
}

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
            _exit(0);
        });
        _exit(1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_EQ(Names().size(), 2u) << "the killed write leaves its temporary";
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
    int removedMeanwhile = -1;
    EXPECT_TRUE(WriteFileAtomically(plan.c_str(), [&](const char* temporary) -> BOOL {
        WriteText(temporary, "new");
        // Old enough to look stale: only the lock tells it is being written.
        MakeOld(temporary);
        removedMeanwhile = RemoveStaleTemporaries(plan.c_str());
        return TRUE;
    }));
    EXPECT_EQ(removedMeanwhile, 0);
    EXPECT_EQ(ReadText(plan), "new");
}

TEST_F(AtomicFile, ProgramStartClearsTheProfilesTemporaries)
{
    const fs::path profile = m_dir / "tessaly.ini";
    WriteText(m_dir / "tessaly.ini.tmp-q1W2e3", "[A]\n");
    MakeOld(m_dir / "tessaly.ini.tmp-q1W2e3");
    EXPECT_EQ(RemoveStaleTemporaries(profile.c_str()), 1);
    EXPECT_TRUE(Names().empty());
}

TEST_F(AtomicFile, ADanglingLinkGetsItsFileCreated)
{
    fs::create_directory(m_dir / "drawings");
    // Relative to the link's folder, and through a second link.
    fs::create_symlink("drawings/plan.tsy", m_dir / "second");
    fs::create_symlink(m_dir / "second", m_dir / "plan.tsy");
    EXPECT_TRUE(WriteFileAtomically((m_dir / "plan.tsy").c_str(), WriteNew));
    EXPECT_TRUE(fs::is_symlink(m_dir / "plan.tsy"));
    EXPECT_TRUE(fs::is_symlink(m_dir / "second"));
    EXPECT_EQ(ReadText(m_dir / "drawings" / "plan.tsy"), "new");
    EXPECT_EQ(Names(), (std::set<std::string> { "drawings", "plan.tsy", "second" }));
}

TEST_F(AtomicFile, LinksThatLeadNowhereWritableAreRefused)
{
    fs::create_symlink("b.tsy", m_dir / "a.tsy");
    fs::create_symlink("a.tsy", m_dir / "b.tsy");
    fs::create_symlink("no-such-folder/plan.tsy", m_dir / "lost.tsy");
    for (const char* name : { "a.tsy", "lost.tsy" }) {
        EXPECT_FALSE(WriteFileAtomically((m_dir / name).c_str(), WriteNew)) << name;
        EXPECT_TRUE(fs::is_symlink(m_dir / name)) << name;
    }
    EXPECT_EQ(Names(), (std::set<std::string> { "a.tsy", "b.tsy", "lost.tsy" }));
}

} // namespace
