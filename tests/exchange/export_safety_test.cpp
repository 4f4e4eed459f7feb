// What every export (DXF, IGES, WPG, metafile) does to the file it replaces
// and to the drawing: the old file stays whole until the new one is, when
// the program is killed at any moment or the disk is full; a failure says
// which file and why; the drawing is left as it was, modified mark and
// layers in use included.
#include "dxf_test_support.h"

#include "../support/test_view_port.h"
#include "document/krd_doc.h"
#include "exchange/export/kd_export.h"
#include "geometry/type_codes.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <sched.h>
#include <set>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct ExportFormat {
    const char* name;
    const char* file;
    int (CKdExport::*write)(const char*);
};

void PrintTo(const ExportFormat& format, std::ostream* out)
{
    *out << format.name;
}

const ExportFormat kFormats[] = {
    { "Dxf", "plan.dxf", &CKdExport::WriteDxfFile },
    { "Iges", "plan.igs", &CKdExport::WriteIgesFile },
    { "Wpg", "plan.wpg", &CKdExport::WriteWpgFile },
    { "Metafile", "plan.wmf", &CKdExport::WriteMetafile },
};

const std::string kOldFile = "the drawing exported yesterday\n";

void WriteBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::set<std::string> Names(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

class ExportSafety : public ::testing::TestWithParam<ExportFormat> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path().toStdString();
        doc.SetDrawingUnit(1.0);
        view.zoom = 1.0;
        view.clientRect = CRect(0, 0, 800, 600);
        doc.SetActiveView(&view);
        app.activeDocument = &doc;
        app.currentView = &view;
    }
    void TearDown() override { doc.SetActiveView(nullptr); }

    // A drawing of `lines` lines, a hatch and an arrow (which the exports
    // explode into pieces) and a second layer in use with nothing on it yet.
    void MakeDrawing(int lines)
    {
        for (int i = 0; i < lines; ++i) {
            CPoint3D points[] = { { double(i % 400), double(i / 400), 0 },
                { double(i % 400) + 0.5, double(i / 400) + 0.5, 0 } };
            ASSERT_EQ(doc.AddEntity(kLineType, points, 2, ""), 1);
        }
        CPoint3D square[] = { { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 }, { 0, 10, 0 }, { 0, 0, 0 } };
        ASSERT_EQ(doc.AddEntity(kHatchType, square, 5, ""), 1);
        CPoint3D arrow[] = { { 20, 0, 0 }, { 30, 0, 0 } };
        ASSERT_EQ(doc.AddEntity(kArrowType, arrow, 2, ""), 1);
        doc.SetLayerFlags(7, BYTE(doc.GetLayerFlags(7) | 1));
    }
    int Export(const fs::path& path)
    {
        CKdExport exporter(&doc);
        std::tm stamp {};
        stamp.tm_year = 126;
        stamp.tm_mon = 11;
        stamp.tm_mday = 28;
        stamp.tm_hour = 10;
        exporter.SetIgesTime(stamp);
        return (exporter.*GetParam().write)(path.c_str());
    }
    // The bytes an export to `path` writes of this drawing where nothing is
    // in the way (an IGES file names itself).
    std::string Reference(const fs::path& path)
    {
        EXPECT_EQ(Export(path), 1);
        std::string bytes = dxf_test::ReadBytes(path.string());
        fs::remove(path);
        return bytes;
    }

    dxf_test::DxfAppContext app;
    CKrdDoc doc;
    TestViewPort view;
    QTemporaryDir dir;
    fs::path folder;
};

// Twenty times a child process exports over the old file and is killed at a
// random moment of the export: the file is then the old one or the whole new
// one, never a part of either, and the picture's recording leaves nothing in
// the temporary folder.
TEST_P(ExportSafety, AKillAtAnyMomentLeavesTheOldFileOrTheWholeNewOne)
{
    MakeDrawing(30000);
    const fs::path target = folder / GetParam().file;
    const std::string reference = Reference(target);
    ASSERT_FALSE(reference.empty());
    const fs::path scratch = folder / "scratch";
    fs::create_directory(scratch);
    // How long one export takes here, only to spread the kills over it.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(Export(target), 1);
    const auto took = std::chrono::steady_clock::now() - start;

    const unsigned seed = std::random_device {}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> moment(
        0, long(std::chrono::duration_cast<std::chrono::microseconds>(took).count()));
    for (int run = 0; run < 20; ++run) {
        WriteBytes(target, kOldFile);
        const long after = moment(random);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            setenv("TMPDIR", scratch.c_str(), 1);
            Export(target);
            _exit(0);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(after));
        kill(child, SIGKILL);
        ASSERT_EQ(waitpid(child, nullptr, 0), child);
        const std::string now = dxf_test::ReadBytes(target.string());
        EXPECT_TRUE(now == kOldFile || now == reference)
            << "run " << run << ", killed after " << after << " us (seed " << seed
            << "): " << now.size() << " bytes of " << reference.size();
        EXPECT_TRUE(Names(scratch).empty()) << "run " << run;
    }
    // The next export replaces the file as ever.
    EXPECT_EQ(Export(target), 1);
    // Compared whole, not printed: the files are megabytes long.
    EXPECT_TRUE(dxf_test::ReadBytes(target.string()) == reference);
}

// What one export did on a disk with no room left.
struct FullDisk {
    bool ran = false;
    int written = -1;
    std::string file;
    std::string message;
    std::set<std::string> names;
};

// Makes `folder`, which holds the old file, a full disk for this process (a
// child's): a small tmpfs in a mount namespace of its own, where the system
// lets it make one, with the old file and then one big file that takes the
// rest; else a file size limit at the size of the old file, so that every
// byte more fails as on a full disk. True when it is a tmpfs.
bool MakeFullDisk(const fs::path& folder, const fs::path& oldFile)
{
    const bool mounted = unshare(CLONE_NEWNS) == 0
        && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
        && mount("tessaly-full", folder.c_str(), "tmpfs", 0, "size=256k") == 0;
    if (mounted) {
        WriteBytes(oldFile, kOldFile);
        FILE* filler = std::fopen((folder / "filler").c_str(), "wb");
        const std::string block(4096, 'x');
        while (filler && std::fwrite(block.data(), 1, block.size(), filler) == block.size()
            && std::fflush(filler) == 0) { }
        if (filler)
            std::fclose(filler);
        return true;
    }
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit {};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = kOldFile.size();
    setrlimit(RLIMIT_FSIZE, &limit);
    return false;
}

TEST_P(ExportSafety, AFullDiskKeepsTheOldFileAndSaysWhy)
{
    MakeDrawing(200);
    const fs::path disk = folder / "disk";
    fs::create_directory(disk);
    const fs::path target = disk / GetParam().file;
    WriteBytes(target, kOldFile);
    int toParent[2];
    ASSERT_EQ(pipe(toParent), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(toParent[0]);
        MakeFullDisk(disk, target);
        // What came of it, a line each: the result, the reason given (two
        // lines), what lies in the folder, and the file.
        std::string report = std::to_string(Export(target)) + "\n";
        report += GetAppContext().GetCommandErrorText().str() + "\n";
        for (const std::string& name : Names(disk))
            if (name != "filler")
                report += name + "/";
        report += "\n" + dxf_test::ReadBytes(target.string());
        (void)!write(toParent[1], report.data(), report.size());
        _exit(0);
    }
    close(toParent[1]);
    std::string report;
    char buffer[4096];
    for (ssize_t n; (n = read(toParent[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, std::size_t(n));
    close(toParent[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));

    std::vector<std::string> lines;
    for (std::size_t at = 0, end; lines.size() < 4; at = end + 1) {
        end = report.find('\n', at);
        ASSERT_NE(end, std::string::npos) << report;
        lines.push_back(report.substr(at, end - at));
    }
    EXPECT_EQ(lines[0], "0");
    EXPECT_EQ(
        lines[1], target.string() + " could not be saved: there is no room left on the disk.");
    EXPECT_EQ(lines[2], "A file already there is kept as it was.");
    EXPECT_EQ(lines[3], std::string(GetParam().file) + "/") << "no temporary is left";
    EXPECT_EQ(report.substr(report.size() - std::min(report.size(), kOldFile.size())), kOldFile);
    EXPECT_EQ(dxf_test::ReadBytes(target.string()), kOldFile);
}

// The explode step's pieces go again and the drawing is as it was: still
// saved, and its layers in use (one with nothing on it yet) still in use.
TEST_P(ExportSafety, TheDrawingIsLeftAsItWas)
{
    MakeDrawing(3);
    doc.SetModifiedFlag(FALSE);
    std::vector<BYTE> layers;
    for (int layer = 0; layer < 256; ++layer)
        layers.push_back(doc.GetLayerFlags(layer));
    const int count = doc.GetEntityCount();
    ASSERT_EQ(Export(folder / GetParam().file), 1);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetEntityCount(), count);
    for (int layer = 0; layer < 256; ++layer)
        EXPECT_EQ(doc.GetLayerFlags(layer), layers[std::size_t(layer)]) << "layer " << layer;
    // A drawing with changes keeps its mark too.
    doc.SetModifiedFlag(TRUE);
    ASSERT_EQ(Export(folder / GetParam().file), 1);
    EXPECT_TRUE(doc.IsModified());
}

INSTANTIATE_TEST_SUITE_P(Formats, ExportSafety, ::testing::ValuesIn(kFormats),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
