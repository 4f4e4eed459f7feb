// Disk files, memory files and line reading: errors on opening, positions,
// lengths, and line ends.
#include "platform/file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class FileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the six X's in place, so the pattern has to be a writable
        // std::string. Each test gets a directory of its own, and TearDown removes it with its
        // contents.
        std::string pattern = (fs::temp_directory_path() / "tessaly-file-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string path(const char* name) const { return (m_dir / name).string(); }
    void writeFile(const char* name, const std::string& bytes) const
    {
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the bytes are on disk before the test opens the file.
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    std::string readFile(const char* name) const
    {
        std::ifstream in(path(name), std::ios::binary);
        return { std::istreambuf_iterator<char>(in), {} };
    }

    fs::path m_dir;
};

// Runs `f` and turns a thrown CFileException into its cause. A call that throws nothing gives
// `none`, so comparing with a cause also fails when the expected error did not occur.
template <class F> int fileFailure(F&& f)
{
    try {
        f();
    } catch (const CFileException& e) {
        return e.m_cause;
    }
    return CFileException::none;
}

} // namespace

TEST_F(FileTest, OpenFailuresNameTheirCause)
{
    fs::create_directory(m_dir / "sub");
    // The first two cases share ENOENT and are told apart by the cause: a missing file in an
    // existing directory against a missing directory. Opening a directory gives EISDIR.
    struct Case {
        std::string path;
        int cause;
        int osError;
    } cases[] = {
        { path("missing.tsy"), CFileException::fileNotFound, ENOENT },
        { path("nodir/missing.tsy"), CFileException::badPath, ENOENT },
        { path("sub"), CFileException::accessDenied, EISDIR },
    };
    for (const auto& c : cases) {
        CFile file;
        CFileException error;
        EXPECT_FALSE(file.Open(c.path.c_str(), CFile::modeRead, &error)) << c.path;
        EXPECT_EQ(error.m_cause, c.cause) << c.path;
        EXPECT_EQ(error.m_lOsError, c.osError) << c.path;
        EXPECT_EQ(error.m_strFileName, c.path.c_str());
        EXPECT_EQ(file.m_hFile, CFile::hFileNull);
    }
    // The constructor has no error argument, so the same failure that makes Open return FALSE
    // arrives here as an exception.
    EXPECT_EQ(fileFailure([&] { CFile(path("missing.tsy").c_str(), CFile::modeRead); }),
        CFileException::fileNotFound);
}

TEST_F(FileTest, CreateTruncatesUnlessTold)
{
    writeFile("a.bin", "0123456789");
    CFile(path("a.bin").c_str(), CFile::modeWrite | CFile::modeCreate | CFile::modeNoTruncate)
        .Write("ab", 2);
    // Two bytes written at position 0 replace "01" and leave the other eight, since modeNoTruncate
    // kept the old contents.
    EXPECT_EQ(readFile("a.bin"), "ab23456789");
    CFile(path("a.bin").c_str(), CFile::modeWrite | CFile::modeCreate).Write("xy", 2);
    EXPECT_EQ(readFile("a.bin"), "xy");
}

TEST_F(FileTest, ReadSeekAndLength)
{
    CFile file(path("data.bin").c_str(), CFile::modeReadWrite | CFile::modeCreate);
    EXPECT_EQ(file.GetFilePath(), path("data.bin").c_str());
    EXPECT_EQ(file.GetFileName(), "data.bin");
    file.Write("0123456789", 10);
    EXPECT_EQ(file.GetLength(), 10u);
    // The length is 10, so four back from the end is position 6 and the next read finds just
    // "6789".
    EXPECT_EQ(file.Seek(-4, CFile::end), 6u);
    char buffer[8] = {};
    EXPECT_EQ(file.Read(buffer, 8), 4u); // short only at the end
    EXPECT_EQ(std::string(buffer, 4), "6789");
    EXPECT_EQ(file.Read(buffer, 8), 0u);
    // The reads left the position at 10, and 10 - 8 = 2. The seek after this one would land at -3,
    // before the start, and is refused.
    EXPECT_EQ(file.Seek(-8, CFile::current), 2u);
    EXPECT_EQ(fileFailure([&] { file.Seek(-3, CFile::begin); }), CFileException::badSeek);

    file.SeekToEnd();
    file.SetLength(5);
    // The position was 10 after SeekToEnd; cutting the file to five bytes brings it to the new
    // end. Growing to seven then adds two zero bytes.
    EXPECT_EQ(file.GetPosition(), 5u);
    file.SetLength(7);
    file.Close();
    EXPECT_EQ(readFile("data.bin"), std::string("01234\0\0", 7));
    file.Close(); // a second close does nothing
}

TEST_F(FileTest, RemoveAndRenameRefuseToLoseFiles)
{
    writeFile("a", "A");
    writeFile("b", "B");
    // A plain POSIX rename would silently replace "b". Here an existing target is an error, and
    // both files keep their contents.
    EXPECT_EQ(fileFailure([&] { CFile::Rename(path("a").c_str(), path("b").c_str()); }),
        CFileException::accessDenied);
    EXPECT_EQ(readFile("b"), "B");
    CFile::Rename(path("a").c_str(), path("c").c_str());
    EXPECT_EQ(readFile("c"), "A");
    EXPECT_FALSE(fs::exists(path("a")));
    CFile::Remove(path("c").c_str());
    EXPECT_EQ(fileFailure([&] { CFile::Remove(path("c").c_str()); }), CFileException::fileNotFound);
    EXPECT_EQ(fileFailure([&] { CFile::Rename(path("x").c_str(), path("y").c_str()); }),
        CFileException::fileNotFound);
}

TEST(CMemFile, WritingPastTheEndZeroFills)
{
    CMemFile file;
    file.Write("ab", 2);
    // Seeking past the end is allowed and does not fail: 2 + 3 = 5 while two bytes exist. The
    // write that follows puts 'c' at index 5, and indexes 2 to 4 become zeros.
    EXPECT_EQ(file.Seek(3, CFile::current), 5u);
    file.Write("c", 1);
    ASSERT_EQ(file.GetLength(), 6u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.GetBuffer()), 6),
        std::string("ab\0\0\0c", 6));

    file.SeekToBegin();
    char buffer[10];
    EXPECT_EQ(file.Read(buffer, 10), 6u);
    EXPECT_EQ(file.Read(buffer, 10), 0u);
    file.SetLength(4);
    EXPECT_EQ(file.GetPosition(), 4u);
    EXPECT_EQ(fileFailure([&] { file.Seek(-5, CFile::end); }), CFileException::badSeek);

    // Detach hands the bytes over and leaves the file empty, so its length is 0 afterwards.
    std::vector<BYTE> bytes = file.Detach();
    EXPECT_EQ(bytes, (std::vector<BYTE> { 'a', 'b', 0, 0 }));
    EXPECT_EQ(file.GetLength(), 0u);
}

TEST(CMemFile, ReadsACopyOfGivenBytes)
{
    BYTE data[] = { 1, 2, 3 };
    CMemFile file(data, 3);
    data[0] = 9;
    BYTE out[3];
    EXPECT_EQ(file.Read(out, 3), 3u);
    EXPECT_EQ(out[0], 1);
}

TEST_F(FileTest, ReadStringAcceptsEitherLineEnd)
{
    const std::string longLine(10000, 'q');
    // A CRLF split across the 4096-byte read buffer.
    const std::string split = std::string(4095, 's') + "\r\nt";
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        { "a\r\nb\nc", { "a", "b", "c" } },
        { "", {} },
        { "\n\r\n", { "", "" } },
        { "x\r\n", { "x" } },
        { longLine + "\r\nend\n", { longLine, "end" } },
        { split, { std::string(4095, 's'), "t" } },
    };
    for (const auto& c : cases) {
        writeFile("lines.txt", c.text);
        CStdioFile file(path("lines.txt").c_str(), CFile::modeRead | CFile::typeText);
        std::vector<std::string> lines;
        CString line;
        // A last line without a line end still counts as a line, but nothing follows a final line
        // end: "x\r\n" is one line, not two. The failing call that ends the loop leaves `line`
        // empty.
        while (file.ReadString(line))
            lines.push_back(line.str());
        EXPECT_EQ(lines, c.lines) << c.text.substr(0, 20);
        EXPECT_TRUE(line.IsEmpty());
    }
}

TEST_F(FileTest, StdioFilePositionFollowsTheReader)
{
    writeFile("mixed.txt", "one\r\ntwo\nthree");
    CStdioFile file(path("mixed.txt").c_str(), CFile::modeReadWrite);
    CString line;
    ASSERT_TRUE(file.ReadString(line));
    // "one\r\n" is five bytes. The position counts what the caller was given, not how far the file
    // was read ahead.
    EXPECT_EQ(file.GetPosition(), 5u);
    char c;
    EXPECT_EQ(file.Read(&c, 1), 1u);
    EXPECT_EQ(c, 't');
    // Reading 't' moved the position from 5 to 6, so "WO" replaces bytes 6 and 7 and "two" becomes
    // "tWO".
    file.WriteString("WO"); // lands where reading stopped
    file.SeekToBegin();
    std::vector<std::string> lines;
    while (file.ReadString(line))
        lines.push_back(line.str());
    EXPECT_EQ(lines, (std::vector<std::string> { "one", "tWO", "three" }));
    EXPECT_EQ(readFile("mixed.txt"), "one\r\ntWO\nthree");
}
