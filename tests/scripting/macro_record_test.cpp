// The keystroke-macro writer without a window: the ids commands are recorded
// under, the beginning point, the attribute and point lines in drawing
// units, the text lines, and texts that could end their line early or add
// lines of their own, which the loader reads back as they were.
#include "../support/test_app_context.h"
#include "commands/dispatch/command_tables.h"
#include "commands/exec/krd_cmd_exec.h"
#include "document/krd_doc.h"
#include "script_support.h"
#include "scripting/plexscript/script_run_dlg.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr WORD kLine = 10025;
constexpr WORD kImportHpgl = 10066;
constexpr WORD kTextArt = 10110;

// The run's parameter store, as a program's command section fills it.
class ParameterApp : public TestAppContext {
public:
    int AddCommandParameter(WORD id, const char* text) override
    {
        values.emplace_back(id, text);
        return 1;
    }
    // Which attribute lines a command carries, as the application says.
    int IsMacroAttributeRecorded(int kind, int command) const override
    {
        return settings.IsMacroAttributeRecorded(kind, command);
    }
    std::vector<std::pair<WORD, std::string>> values;
    CCommandSettings settings;
};

class MacroRecordTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        app.configPaths[1] = TESSALY_SOURCE_DIR "/resources/ZTCMD.INI";
        doc.SetDrawingUnit(1.0);
    }
    // What the writer writes for `id` carried out with `points` (and the
    // record's file path).
    std::string Record(
        WORD id, std::vector<CPoint3D> points = {}, const char* path = nullptr, int keyFlags = 0)
    {
        doc.BeginCommand(id, 0, 0);
        for (const CPoint3D& p : points)
            doc.AddCommandPoint(p);
        if (path)
            doc.SetCommandFilePath(path);
        const std::string name = dir.filePath("record.k2m").toStdString();
        std::FILE* file = std::fopen(name.c_str(), "wb");
        EXPECT_TRUE(file);
        CKrdCmdExec(&doc).WriteMacroRecord(file, id, keyFlags);
        std::fclose(file);
        std::ifstream in(name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    QTemporaryDir dir;
    ParameterApp app;
    CKrdDoc doc;
};

TEST_F(MacroRecordTest, RecordedIdsFollowTheAliasAndExclusionTable)
{
    const struct {
        WORD carried;
        WORD recorded;
    } cases[] = { { 57643, 10007 }, { 57644, 10008 }, { 57601, 10228 }, { 10037, 10228 },
        { 57600, 10227 }, { 57602, 10387 }, { 57634, 10004 }, { 57637, 10006 }, { 10157, 10417 },
        { 10168, 10167 }, { 10388, 10337 }, { 10413, 10122 }, { 10025, 10025 }, { 10123, 0 },
        { 10124, 0 }, { 10093, 0 }, { 10099, 0 }, { 10129, 0 }, { 10362, 0 }, { 10366, 0 },
        { 10432, 0 } };
    for (const auto& c : cases)
        EXPECT_EQ(CKrdCmdExec::MacroRecordId(c.carried), c.recorded) << c.carried;
    // Undo goes under Undo's macro name; Run Plexscript writes nothing.
    EXPECT_EQ(Record(57643), ">Undo\r\n{\r\n  }\r\n\r\n");
    EXPECT_EQ(Record(10123), "");
}

// The first command with points fixes the beginning point; points are
// written from it in drawing units, and later commands do not write the
// beginning point's block again.
TEST_F(MacroRecordTest, PointsAreRelativeToTheBeginningPointInDrawingUnits)
{
    doc.SetDrawingUnit(2.0);
    app.SetCurrentColor(RGB(255, 128, 0));
    const std::string first = Record(kLine, { { 10, 20, 0 }, { 110, 20, 0 } });
    EXPECT_EQ(
        first.rfind(">SetABeginningPoint\r\n{\r\n  }\r\n>Line\r\n{\r\n  <Color 255,128,0\r\n", 0),
        0u)
        << first;
    EXPECT_NE(first.find("  <Point 0.0000,0.0000,0.0000\r\n  <Point 50.0000,0.0000,0.0000\r\n"
                         "  }\r\n\r\n"),
        std::string::npos)
        << first;
    const std::string second = Record(kLine, { { 12, 24, 0 }, { 14, 20, 0 } });
    EXPECT_EQ(second.find("SetABeginningPoint"), std::string::npos);
    EXPECT_NE(second.find("  <Point 1.0000,2.0000,0.0000\r\n  <Point 2.0000,0.0000,0.0000\r\n"),
        std::string::npos)
        << second;
}

TEST_F(MacroRecordTest, TextLinesSplitAtLineEnds)
{
    app.SetTextContent("A\r\n\r\nB");
    const std::string written = Record(kTextArt);
    EXPECT_NE(
        written.find("  <ClearText\r\n  <Text \"A\"\r\n  <NewLine\r\n  <Text \"B\"\r\n  }\r\n"),
        std::string::npos)
        << written;
}

// Texts that hold a quote, a line end, a bracket or begin with "<" are
// written so that the loader reads back the very text, one command and one
// value: no text adds a line, a command or an expression of its own.
TEST_F(MacroRecordTest, HostileTextsCannotInjectLines)
{
    const std::string texts[] = { "plan \"A\".plt", "a.plt\r\n  }\r\n>Line\r\n{\r\n<Point 5,5",
        "<Point 5,5", "[CHR$(65)]x.plt", "evil\n>Close" };
    for (const std::string& path : texts) {
        const std::string written = Record(kImportHpgl, {}, path.c_str());
        std::size_t lines = 0;
        for (const char c : written)
            lines += c == '\n';
        // Head, "{", the layer and file lines, "}" and the blank line.
        EXPECT_EQ(lines, 6u) << written;
        app.values.clear();
        script_test::RecordingFrame frame;
        script_test::MessageRecorder recorder;
        plexscript::CScriptRunDlg run;
        ASSERT_EQ(run.LoadProgramBytes(written), 1) << written;
        run.SetRunMode(2);
        run.RunProgram();
        ASSERT_EQ(frame.posted.size(), 1u) << written;
        EXPECT_EQ(frame.posted[0].first, kImportHpgl);
        ASSERT_EQ(app.values.size(), 2u) << written;
        EXPECT_EQ(app.values[0], std::make_pair(WORD(41002), std::string("1")));
        EXPECT_EQ(app.values[1], std::make_pair(WORD(41037), path)) << written;
    }
}

TEST_F(MacroRecordTest, ACommandWithoutAMacroNameWritesNothing)
{
    EXPECT_EQ(Record(65000), "");
}

} // namespace
