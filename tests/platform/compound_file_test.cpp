// Compound files written and read back, refused when they are none, and
// files replaced whole or not at all.
#include "platform/atomic_file.h"
#include "platform/compound_file.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Reads in binary, so lengths are exact. A missing file gives an empty string, the same as an
// empty one.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), {} };
}

// The stream is a temporary that closes at the end of the statement, so the text has been handed
// to the file before the function returns.
void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Each test works in a directory of its own, which is removed with the fixture.
class CompoundFile : public ::testing::Test {
protected:
    std::string Path(const char* name) const { return (m_dir.path() + "/" + name).toStdString(); }
    // Counts files but not directories. A temporary file left behind shows up as one too many.
    int FileCount() const { return int(QDir(m_dir.path()).entryList(QDir::Files).size()); }
    QTemporaryDir m_dir;
};

TEST_F(CompoundFile, StreamsAndStoragesRoundTrip)
{
    const std::string path = Path("a.cfb");
    const std::vector<BYTE> big(70000, 0xA5); // past the small-stream limit
    CCompoundFileWriter writer;
    ASSERT_TRUE(writer.Create(path.c_str()));
    EXPECT_TRUE(writer.AddStream("Contents", "abc", 3));
    // The storage "Item 1" was not added beforehand; the path alone creates it.
    EXPECT_TRUE(writer.AddStream("Item 1/Contents", big));
    EXPECT_TRUE(writer.AddStorage("Empty"));
    // A null pointer is accepted when the length is zero.
    EXPECT_TRUE(writer.AddStream("Zero", nullptr, 0));
    EXPECT_FALSE(writer.AddStream("Contents", "x", 1)); // taken
    EXPECT_FALSE(writer.AddStream("Contents/Inner", "x", 1)); // a stream on the way
    // An empty name between two slashes is refused.
    EXPECT_FALSE(writer.AddStream("a//b", "x", 1));
    // Names in a compound file have at most 31 characters, so 32 is the first length to fail. None
    // of these refusals spoils the writer: the commit below still succeeds.
    EXPECT_FALSE(writer.AddStream(std::string(32, 'n').c_str(), "x", 1));
    ASSERT_TRUE(writer.Commit());

    CCompoundFileReader reader;
    ASSERT_TRUE(reader.Open(path.c_str()));
    std::vector<BYTE> data;
    ASSERT_TRUE(reader.ReadStream("Contents", data));
    EXPECT_EQ(std::string(data.begin(), data.end()), "abc");
    ASSERT_TRUE(reader.ReadStream("Item 1/Contents", data));
    EXPECT_EQ(data, big);
    // The buffer still holds the 70000 bytes of the previous read, so finding it empty shows that
    // a read replaces what was there.
    EXPECT_TRUE(reader.ReadStream("Zero", data));
    EXPECT_TRUE(data.empty());
    EXPECT_TRUE(reader.HasStorage("Empty"));
    EXPECT_FALSE(reader.HasStream("Empty"));
    EXPECT_FALSE(reader.ReadStream("Item 1", data));
    EXPECT_FALSE(reader.ReadStream("Missing", data));
    EXPECT_EQ(reader.ListChildren("Item 1"), std::vector<CString> { CString("Contents") });
    // Contents, Item 1, Empty and Zero. The refused names left nothing behind.
    EXPECT_EQ(reader.ListChildren().size(), 4u);
    EXPECT_TRUE(CanOpenStorageFile(path.c_str()));

    // A second opinion from another implementation: the script reads the large stream back,
    // compares it with the same 70000 bytes and prints the result.
    const std::string command = "/usr/bin/python3 -c \"import olefile,sys; "
                                "print(olefile.OleFileIO(sys.argv[1]).openstream('Item "
                                "1/Contents').read() == b'\\xa5' * 70000)\" "
        + path + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char text[64] = {};
    // At most 63 bytes are read into the zeroed buffer, so the text stays terminated.
    const std::size_t got = std::fread(text, 1, sizeof text - 1, pipe);
    if (pclose(pipe) != 0 || got == 0)
        GTEST_SKIP() << "olefile for /usr/bin/python3 is missing";
    EXPECT_STREQ(text, "True\n");
}

TEST_F(CompoundFile, MadeInMemoryReadsBackAlike)
{
    const std::vector<BYTE> big(70000, 0x5A);
    CCompoundFileWriter writer;
    writer.CreateInMemory();
    ASSERT_TRUE(writer.AddStream("Contents", big));
    ASSERT_TRUE(writer.AddStream("Small", "xy", 2));
    std::vector<BYTE> image;
    ASSERT_TRUE(writer.CommitToMemory(image));
    // The whole file was built in memory, and nothing touched the directory.
    EXPECT_EQ(FileCount(), 0);
    CCompoundFileReader reader;
    ASSERT_TRUE(reader.OpenMemory(image.data(), image.size()));
    std::vector<BYTE> data;
    ASSERT_TRUE(reader.ReadStream("Contents", data));
    EXPECT_EQ(data, big);
    ASSERT_TRUE(reader.ReadStream("Small", data));
    EXPECT_EQ(std::string(data.begin(), data.end()), "xy");
    CCompoundFileWriter unstarted;
    // A writer that was never started cannot commit, and the failed call empties the image that
    // held a good file a moment ago.
    EXPECT_FALSE(unstarted.CommitToMemory(image));
    EXPECT_TRUE(image.empty());
}

TEST_F(CompoundFile, OtherFilesAreRefused)
{
    const std::string text = Path("plain.txt");
    // Longer than the 512-byte header of a compound file, so it has to be refused for its contents
    // and not for its length.
    WriteText(text, std::string(4096, 'x'));
    const std::string empty = Path("empty");
    WriteText(empty, "");
    for (const std::string& path : { text, empty, Path("missing") }) {
        CCompoundFileReader reader;
        EXPECT_FALSE(reader.Open(path.c_str())) << path;
        EXPECT_FALSE(CanOpenStorageFile(path.c_str())) << path;
    }
    // A compound file cut short.
    const std::string good = Path("good.cfb");
    CCompoundFileWriter writer;
    ASSERT_TRUE(writer.Create(good.c_str()) && writer.AddStream("S", std::vector<BYTE>(9000, 1)));
    ASSERT_TRUE(writer.Commit());
    const std::string bytes = ReadText(good);
    // Steps of 509 drift against 512-byte sectors: the cuts at 509, 1018 and 1527 fall 3, 6 and 9
    // bytes short of a boundary, so they land at varying places within a sector.
    for (std::size_t n = 0; n < bytes.size(); n += 509) {
        CCompoundFileReader reader;
        std::vector<BYTE> data;
        // A shortened file may be refused at the open or at the read. What it must not do is
        // report success with all 9000 bytes.
        if (reader.OpenMemory(reinterpret_cast<const BYTE*>(bytes.data()), n)) {
            EXPECT_FALSE(reader.ReadStream("S", data) && data.size() == 9000) << n;
        }
    }
}

// A call that does not come back in time fails the test and ends the
// program, which would otherwise hang on the blocked thread.
bool ReturnsInTime(const std::function<bool()>& call)
{
    // Shared, because after a timeout the detached thread still uses the task while this function
    // moves on.
    auto task = std::make_shared<std::packaged_task<bool()>>(call);
    std::future<bool> result = task->get_future();
    // Detached, since joining a blocked thread would block here too. The future of a packaged task
    // does not wait when it is destroyed, as one from std::async would.
    std::thread([task] { (*task)(); }).detach();
    if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "the call did not return";
        // _Exit does not flush the streams, so the failure message has to be written out first.
        std::fflush(nullptr);
        std::_Exit(EXIT_FAILURE);
    }
    return result.get();
}

// A pipe would block the open until a writer came; a device would be read
// into memory for ever.
TEST_F(CompoundFile, OnlyPlainFilesAreOpened)
{
    const std::string fifo = Path("pipe.tsy");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The link has an ordinary name in an ordinary directory; only what it points to tells that it
    // is a device.
    const std::string link = Path("zero.tsy");
    ASSERT_EQ(symlink("/dev/zero", link.c_str()), 0);
    for (const std::string& path : { fifo, link, std::string("/dev/zero"),
             std::string("/dev/urandom"), m_dir.path().toStdString() }) {
        // The lambda holds the path by reference. That works because the helper either waits for
        // the call to end or ends the program.
        EXPECT_FALSE(ReturnsInTime([&] {
            CCompoundFileReader reader;
            return reader.Open(path.c_str()) != FALSE;
        })) << path;
        EXPECT_FALSE(ReturnsInTime([&] { return CanOpenStorageFile(path.c_str()) != FALSE; }))
            << path;
    }
}

TEST_F(CompoundFile, AtomicWriteReplacesWholeOrNotAtAll)
{
    const std::string path = Path("target");
    WriteText(path, "old");
    // Writers get the path of the temporary file and never touch the target themselves.
    auto writeNew = [](const char* temporary) -> BOOL {
        WriteText(temporary, "new");
        return TRUE;
    };
    struct Case {
        const char* name;
        AtomicWriteFault fault;
        std::function<BOOL(const char*)> writer;
    };
    // The write is stopped at three points: before the temporary exists, after the writer has
    // succeeded, and by a writer that reports failure with half its text written.
    const Case cases[] = {
        { "temporary fails", AtomicWriteFault::CreateTemporary, writeNew },
        { "rename fails", AtomicWriteFault::Rename, writeNew },
        { "writer fails", AtomicWriteFault::None,
            [](const char* t) -> BOOL {
                WriteText(t, "half");
                return FALSE;
            } },
    };
    for (const Case& c : cases) {
        // The last case sets None, so the calls after the loop run without an injected fault.
        InjectAtomicWriteFault(c.fault);
        EXPECT_FALSE(WriteFileAtomically(path.c_str(), c.writer)) << c.name;
        EXPECT_EQ(ReadText(path), "old") << c.name;
        // One file means the target alone: the temporary has been cleaned up after each failure.
        EXPECT_EQ(FileCount(), 1) << c.name;
    }
    // An exception from the writer reaches the caller unchanged, and the temporary is removed on
    // that way out too.
    EXPECT_THROW(WriteFileAtomically(
                     path.c_str(), [](const char*) -> BOOL { throw std::runtime_error("disk"); }),
        std::runtime_error);
    EXPECT_EQ(FileCount(), 1);
    EXPECT_TRUE(WriteFileAtomically(path.c_str(), writeNew));
    EXPECT_EQ(ReadText(path), "new");
    EXPECT_EQ(FileCount(), 1);
}

} // namespace
