// Paths and files that cannot be opened as drawings: each is refused, with a
// message that says what is wrong with it, and the document stays as it was.
#include "doc_test_support.h"

#include "../support/test_app_context.h"
#include "document/krd_doc.h"
#include "platform/compound_file.h"
#include "platform/resources.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Runs `open` on a thread of its own. A call that does not come back in
// time fails the test and ends the program, which would otherwise hang on
// the blocked thread.
bool ReturnsInTime(const std::function<bool()>& open)
{
    auto task = std::make_shared<std::packaged_task<bool()>>(open);
    std::future<bool> result = task->get_future();
    std::thread([task] { (*task)(); }).detach();
    if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "opening did not return";
        std::fflush(nullptr);
        std::_Exit(EXIT_FAILURE);
    }
    return result.get();
}

struct Refusal {
    const char* name;
    // Makes the path to open in the folder given.
    std::function<std::string(const QDir&)> make;
    const char* message; // "%s" stands for the path
};

void PrintTo(const Refusal& refusal, std::ostream* out)
{
    *out << refusal.name;
}

std::string Made(const QDir& folder, const char* name)
{
    return folder.filePath(name).toStdString();
}

class OpenRefusal : public testing::TestWithParam<Refusal> {
protected:
    void SetUp() override { m_previousHandler = SetMessageHandler(&messages); }
    void TearDown() override { SetMessageHandler(m_previousHandler); }

    // Opens `path` in a new document: TRUE when the document was refused
    // with exactly `expected` and kept no path.
    bool RefusedWith(const std::string& path, const std::string& expected)
    {
        CKrdDoc doc;
        const bool opened
            = ReturnsInTime([&] { return doc.OnOpenDocument(path.c_str()) != FALSE; });
        EXPECT_FALSE(opened);
        EXPECT_TRUE(doc.GetPathName().IsEmpty());
        EXPECT_FALSE(doc.IsFileLocked());
        EXPECT_EQ(messages.requests().size(), 1u);
        return !opened && messages.requests().size() == 1
            && messages.requests()[0].text.str() == expected;
    }

    static std::string MessageFor(const char* format, const std::string& path)
    {
        std::string text = format;
        if (const std::size_t at = text.find("%s"); at != std::string::npos)
            text.replace(at, 2, path);
        return text;
    }

    QTemporaryDir dir;
    TestAppContext settings;
    RecordingMessageHandler messages;

private:
    MessageHandler* m_previousHandler = nullptr;
};

constexpr const char* kNotFound = "%s was not found!";
constexpr const char* kFolder
    = "%s is a folder, not a Tessaly drawing.  Please choose a file in it.";
constexpr const char* kNotAFile
    = "%s is a device or a pipe, not a Tessaly drawing.  Please try another one.";
constexpr const char* kNotADrawing = "This is not a Tessaly drawing.  Please try another one.";
constexpr const char* kUnreadable = "%s cannot be read.  Please try another one.";

// A copy of a file of tests/data/document in the folder.
std::string Copied(const QDir& folder, const char* fixture, const char* name)
{
    const std::string path = Made(folder, name);
    std::ifstream in(std::string(TESSALY_TEST_DATA) + "/document/" + fixture, std::ios::binary);
    std::ofstream(path, std::ios::binary) << in.rdbuf();
    return path;
}

TEST_P(OpenRefusal, SaysWhatIsWrong)
{
    const QDir folder(dir.path());
    const std::string path = GetParam().make(folder);
    EXPECT_TRUE(RefusedWith(path, MessageFor(GetParam().message, path)))
        << (messages.requests().empty() ? "no message" : messages.requests()[0].text.str());
}

INSTANTIATE_TEST_SUITE_P(Paths, OpenRefusal,
    testing::Values(
        Refusal { "Missing", [](const QDir& f) { return Made(f, "plan.tsy"); }, kNotFound },
        Refusal {
            "MissingFolder", [](const QDir& f) { return Made(f, "gone/plan.tsy"); }, kNotFound },
        Refusal { "LinkLoop",
            [](const QDir& f) {
                symlink("b.tsy", Made(f, "a.tsy").c_str());
                symlink("a.tsy", Made(f, "b.tsy").c_str());
                return Made(f, "a.tsy");
            },
            kNotFound },
        Refusal { "DanglingLink",
            [](const QDir& f) {
                symlink("nowhere.tsy", Made(f, "plan.tsy").c_str());
                return Made(f, "plan.tsy");
            },
            kNotFound },
        Refusal { "Folder",
            [](const QDir& f) {
                f.mkdir("plans.tsy");
                return Made(f, "plans.tsy");
            },
            kFolder },
        Refusal { "Fifo",
            [](const QDir& f) {
                mkfifo(Made(f, "plan.tsy").c_str(), 0600);
                return Made(f, "plan.tsy");
            },
            kNotAFile },
        Refusal { "DevZero", [](const QDir&) { return std::string("/dev/zero"); }, kNotAFile },
        Refusal {
            "DevUrandom", [](const QDir&) { return std::string("/dev/urandom"); }, kNotAFile },
        Refusal { "LinkToDevZero",
            [](const QDir& f) {
                symlink("/dev/zero", Made(f, "plan.tsy").c_str());
                return Made(f, "plan.tsy");
            },
            kNotAFile },
        Refusal { "TextFile",
            [](const QDir& f) {
                std::ofstream(Made(f, "plan.tsy")) << "just some text\n";
                return Made(f, "plan.tsy");
            },
            kNotADrawing },
        // A compound file of some other program: no drawing in it.
        Refusal { "CompoundFileWithoutContents",
            [](const QDir& f) {
                CCompoundFileWriter writer;
                writer.Create(Made(f, "plan.tsy").c_str());
                writer.AddStream("WordDocument", std::vector<BYTE>(5000, 7));
                writer.Commit();
                return Made(f, "plan.tsy");
            },
            kNotADrawing },
        // A drawing whose data broke (make_damaged_drawing.py).
        Refusal { "DamagedDrawingData",
            [](const QDir& f) { return Copied(f, "damaged_contents.tsy", "plan.tsy"); },
            kUnreadable }),
    [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

// Root reads every file, so the check runs as an ordinary user in a child
// process when the tests run as root.
TEST_F(OpenRefusal, FileWithoutReadPermission)
{
    const std::string path = Made(QDir(dir.path()), "plan.tsy");
    std::ofstream(path) << "a drawing";
    chmod(path.c_str(), 0200);
    chmod(dir.path().toLocal8Bit().constData(), 0755);
    const std::string expected = MessageFor("You have no permission to read %s.", path);
    if (geteuid() != 0) {
        EXPECT_TRUE(RefusedWith(path, expected));
        return;
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        constexpr uid_t kNobody = 65534;
        if (setgid(kNobody) != 0 || setuid(kNobody) != 0)
            std::_Exit(2);
        std::_Exit(RefusedWith(path, expected) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
