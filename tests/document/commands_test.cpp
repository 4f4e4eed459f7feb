// The command stack: collected points with their codes, texts and paths.
#include "document/app_settings.h"
#include "document/doc_services.h"
#include "document/krd_doc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class MarkerCounter : public DocumentServices {
public:
    void DrawPointMarker(CViewPort*, const CPoint3D&) const override { ++markers; }
    mutable int markers = 0;
};

class CommandStack : public ::testing::Test {
protected:
    CommandStack() { SetDocumentServices(&services); }
    ~CommandStack() override { SetDocumentServices(nullptr); }

    MarkerCounter services;
    CKrdDoc doc;
};

std::array<char, 80> Text(const char* text)
{
    std::array<char, 80> block {};
    std::strncpy(block.data(), text, block.size() - 1);
    return block;
}

} // namespace

TEST_F(CommandStack, EmptyStackReadsNothing)
{
    char path[256] = "unchanged";
    EXPECT_FALSE(doc.GetCommandFilePath(path));
    EXPECT_EQ(std::string(path), "unchanged");
    EXPECT_EQ(doc.GetCommandPointCount(0), -1);
    EXPECT_EQ(doc.GetTopCommandId(0), 0);
    CPoint3D last;
    EXPECT_EQ(doc.GetCommandLastPoint(&last), 0);
    // Paths go to the first working path instead.
    doc.SetCommandFilePath("/tmp/a.tsy");
    doc.GetWorkPath(path, 0);
    EXPECT_EQ(std::string(path), "/tmp/a.tsy");
}

TEST_F(CommandStack, RepeatedPositionsLoseTheirCode)
{
    doc.PushCommandRecord(10025, 0);
    doc.AddCommandPointWithCode({ 1, 2, 0 }, 1);
    doc.AddCommandPointWithCode({ 3, 4, 0 }, 0);
    doc.AddCommandPointWithCode({ 1, 2, 9 }, 1);
    CPoint3D last;
    ASSERT_EQ(doc.GetCommandLastPoint(&last), 1);
    EXPECT_EQ(last.flag, 0.0);
    EXPECT_EQ(last.z, 9.0);
    EXPECT_EQ(doc.GetCommandPointCount(0), 3);
    EXPECT_EQ(doc.GetInputPointCount(), 3);
    EXPECT_EQ(services.markers, 2);
    doc.SetCommandPoints(nullptr, 0);
    EXPECT_EQ(doc.GetInputPointCount(), 0);
}

TEST_F(CommandStack, NoMarkersWhilePanningSketchingOrTextArt)
{
    doc.PushCommandRecord(10041, 0);
    for (WORD command : { 10041, 10298, 10110 }) {
        doc.SetCurrentCommand(command);
        doc.AddCommandPoint({ 1, 1, 0 });
    }
    EXPECT_EQ(services.markers, 0);
    doc.SetCurrentCommand(10025);
    doc.AddCommandPoint({ 1, 1, 0 });
    EXPECT_EQ(services.markers, 1);
}

TEST_F(CommandStack, FifthTextIsOnlyCounted)
{
    doc.PushCommandRecord(10025, 0x4800);
    const char* names[] = { "one", "two", "three", "four", "five" };
    for (const char* name : names)
        doc.SetCommandText(Text(name).data(), -1);
    doc.SetCommandText(Text("TWO").data(), 1);
    doc.SetCommandText(Text("ignored").data(), 4);
    std::vector<char> texts(10 * 80, 'x');
    EXPECT_EQ(doc.GetCommandTexts(texts.data(), 10), 4);
    EXPECT_EQ(std::string(texts.data() + 80), "TWO");
    EXPECT_EQ(std::string(texts.data() + 240), "four");
    EXPECT_EQ(texts[320], 'x');
    EXPECT_EQ(doc.GetCommandTexts(texts.data(), 2), 2);
    EXPECT_EQ(doc.IsTopCommandFlagged(), 0x800);
    EXPECT_EQ(doc.GetTopCommandFlag4000(), 0x4000);
}

TEST_F(CommandStack, IndexedAccessNeedsANestedCommand)
{
    doc.PushCommandRecord(10025, 0);
    EXPECT_EQ(doc.GetTopCommandId(1), 0);
    EXPECT_EQ(doc.SetTopCommandId(1, 10030), 0);
    doc.PushCommandRecord(10041, 0);
    EXPECT_EQ(doc.GetTopCommandId(1), 10041);
    EXPECT_EQ(doc.SetTopCommandFlags(1, 0x800), 1);
    EXPECT_EQ(doc.IsTopCommandFlagged2(), 0x800);
    doc.PopCommandRecord();
    EXPECT_EQ(doc.GetTopCommandId(0), 10025);
}

TEST_F(CommandStack, OverlongPathsAreRefused)
{
    doc.PushCommandRecord(10025, 0);
    doc.SetCommandText(Text("kept").data(), -1);
    doc.SetCommandFilePath(std::string(300, 'p').c_str());
    char path[256];
    EXPECT_FALSE(doc.GetCommandFilePath(path));
    doc.SetCommandFilePath(std::string(255, 'p').c_str());
    EXPECT_TRUE(doc.GetCommandFilePath(path));
    EXPECT_EQ(std::strlen(path), 255u);
    std::vector<char> texts(80);
    EXPECT_EQ(doc.GetCommandTexts(texts.data(), 1), 1);
}

TEST_F(CommandStack, StarPathsNameFilesBesideTheProgram)
{
    const struct {
        const char* directory;
        const char* path;
        const char* stored;
    } cases[] = {
        { "/opt/tessaly", "*LINES.DRW", "/opt/tessaly/LINES.DRW" },
        { "/opt/tessaly", "*\\LINES.DRW", "/opt/tessaly/LINES.DRW" },
        { "/opt/tessaly/", "*/LINES.DRW", "/opt/tessaly/LINES.DRW" },
        { "/", "*LINES.DRW", "/LINES.DRW" },
        { "/opt/tessaly", "/home/LINES.DRW", "/home/LINES.DRW" },
    };
    CKrdAppSettings settings;
    SetAppSettings(&settings);
    doc.PushCommandRecord(10025, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        settings.programDirectory = c.directory;
        char path[260];
        std::strcpy(path, c.path);
        doc.SetCommandFilePathExpanded(path);
        EXPECT_STREQ(path, c.stored);
        char stored[256];
        ASSERT_TRUE(doc.GetCommandFilePath(stored));
        EXPECT_STREQ(stored, c.stored);
    }

    // An expansion that would not fit the caller's buffer changes nothing.
    settings.programDirectory = "/opt/tessaly";
    char small[16] = "*LINES.DRW";
    doc.SetCommandFilePathExpanded(small, int(sizeof small));
    EXPECT_STREQ(small, "*LINES.DRW");
    char stored[256];
    doc.GetCommandFilePath(stored);
    EXPECT_STREQ(stored, "/home/LINES.DRW");

    // With no command running the path goes to the working path.
    doc.PopCommandRecord();
    char path[260] = "*A.DRW";
    doc.SetCommandFilePathExpanded(path);
    doc.GetWorkPath(stored, 0);
    EXPECT_STREQ(stored, "/opt/tessaly/A.DRW");
    SetAppSettings(nullptr);
}
