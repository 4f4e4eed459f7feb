// The string table (embedded and added text) and the message gate with a
// recording handler.
#include "platform/resources.h"

#include <gtest/gtest.h>

// Checks the lookup of strings by id and the path of message boxes and beeps to a replaceable
// handler. The table tests add text at run time and read it back, including lines that must be
// dropped. The gate tests install a recorder that answers from a queue, then compare what reached
// it. Table and handler are shared by the whole process, so the added ids stay in place and the
// fixture must restore the handler.
TEST(StringTable, EmbeddedTableIsLoaded)
{
    CString title;
    EXPECT_TRUE(LoadString(AFX_IDS_APP_TITLE, title));
    EXPECT_EQ(title, "Tessaly");
    // Starts with text in it to show that a failed load empties the string as well as returning
    // FALSE.
    CString missing("stale");
    EXPECT_FALSE(LoadString(1, missing));
    EXPECT_EQ(missing, "");
}

TEST(StringTable, EscapesAndMalformedLines)
{
    // Each entry is an id, a tab and the text. A malformed line is dropped alone, so good lines
    // after it still load, and the last one needs no line break.
    AddStringTableText("# 64100\tnot a string, a comment\n"
                       "64101\tLine one\\nLine two\\tTabbed \\\\ slash\r\n"
                       "64102\tunknown \\q escape\n"
                       "64103 no tab\n"
                       "x64104\tletter in the id\n"
                       "70000\tid too large\n"
                       "\tno id\n"
                       "64105\t\n"
                       "64106\tends in a backslash\\\n"
                       "64107\tfirst\n"
                       "64107\tsecond");
    // 70000 & 0xFFFF is 4464: looking it up shows that an oversized id is not cut to 16 bits and
    // stored there. 64105 is found though empty, which only the return value tells from a missing
    // string, and the later 64107 wins.
    struct Case {
        UINT id;
        BOOL found;
        const char* text;
    } cases[] = {
        { 64100, FALSE, "" },
        { 64101, TRUE, "Line one\nLine two\tTabbed \\ slash" },
        { 64102, FALSE, "" },
        { 64103, FALSE, "" },
        { 64104, FALSE, "" },
        { 70000, FALSE, "" },
        { 70000 & 0xFFFF, FALSE, "" },
        { 64105, TRUE, "" },
        { 64106, FALSE, "" },
        { 64107, TRUE, "second" },
    };
    for (const Case& c : cases) {
        CString s;
        EXPECT_EQ(s.LoadString(c.id), c.found) << c.id;
        EXPECT_EQ(s, c.text) << c.id;
    }
}

TEST(MessageBoxType, DefaultButton)
{
    struct Case {
        UINT type;
        int result;
    } cases[] = {
        { MB_OK, IDOK }, { MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL },
        { MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE },
        { MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2, IDNO },
        { MB_YESNO | MB_DEFBUTTON3, IDYES }, // no third button: the first
        { MB_RETRYCANCEL, IDRETRY }, { 0xE | MB_DEFBUTTON2, IDOK }, // unknown box: OK only
    };
    for (const Case& c : cases)
        EXPECT_EQ(MessageBoxDefaultResult(c.type), c.result) << std::hex << c.type;
    EXPECT_EQ(MessageBoxButtons(MB_YESNOCANCEL), (std::vector<int> { IDYES, IDNO, IDCANCEL }));
}

class MessageGate : public testing::Test {
protected:
    void SetUp() override
    {
        AddStringTableText("64200\tThe drawing could not be saved.");
        m_previous = SetMessageHandler(&m_recorder);
    }
    // Also checks that the recorder is still installed, so a test that swaps the handler must put
    // it back before it ends.
    void TearDown() override { EXPECT_EQ(SetMessageHandler(m_previous), &m_recorder); }

    RecordingMessageHandler m_recorder;
    MessageHandler* m_previous = nullptr;
};

TEST_F(MessageGate, RequestsReachTheHandlerAndScriptedAnswersComeBack)
{
    // Answers are used in the order queued. Two serve the first two boxes; the other two boxes
    // fall back to their default buttons.
    m_recorder.QueueAnswer(IDRETRY);
    m_recorder.QueueAnswer(IDNO);
    EXPECT_EQ(AfxMessageBox(64200, MB_RETRYCANCEL | MB_ICONSTOP), IDRETRY);
    EXPECT_EQ(AfxMessageBox("Replace the file?", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(MessageBox("Nothing selected.", nullptr, MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL)
        << "with no answers left, the default button";
    EXPECT_EQ(MessageBox("Done.", "Export", MB_OK), IDOK);

    const auto& r = m_recorder.requests();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].text, "The drawing could not be saved.");
    EXPECT_EQ(r[0].caption, "Tessaly");
    EXPECT_EQ(r[0].type, MB_RETRYCANCEL | MB_ICONSTOP);
    EXPECT_EQ(r[1].text, "Replace the file?");
    EXPECT_EQ(r[1].type, MB_YESNO | MB_ICONQUESTION);
    // A null caption becomes "Error", whereas AfxMessageBox uses the application title.
    EXPECT_EQ(r[2].caption, "Error");
    EXPECT_EQ(r[3].caption, "Export");
}

TEST_F(MessageGate, BeepsReachTheHandler)
{
    EXPECT_TRUE(MessageBeep(MB_ICONEXCLAMATION));
    EXPECT_TRUE(MessageBeep(UINT(-1)));
    EXPECT_EQ(m_recorder.beeps(), (std::vector<UINT> { MB_ICONEXCLAMATION, UINT(-1) }));
    EXPECT_TRUE(m_recorder.requests().empty());
}

TEST_F(MessageGate, BuiltInHandlerWritesToStderrAndAnswersTheDefault)
{
    // Null selects the built-in handler. The third button of Yes, No, Cancel is the default here,
    // hence IDCANCEL below.
    SetMessageHandler(nullptr);
    testing::internal::CaptureStderr();
    int result = AfxMessageBox(64200, MB_YESNOCANCEL | MB_DEFBUTTON3);
    std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_NE(written.find("Tessaly: The drawing could not be saved."), std::string::npos)
        << written;
    SetMessageHandler(&m_recorder);
    EXPECT_TRUE(m_recorder.requests().empty());
}
