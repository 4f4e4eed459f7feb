// Weld Two and Weld Group run as the dispatcher runs them: from the command's
// two points to the undo step, which gives the sources back.
#include "../../support/command_app_context.h"

#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "geometry/type_codes.h"
#include "platform/resources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// These ids are what the tests hand to the fixture's Give and Run. The last constant is not a
// command: Give passes it to ExecuteCommand as the flag argument, beside the id.
constexpr WORD kWeldTwo = 10473;
constexpr WORD kWeldGroup = 10671;
constexpr WORD kUndo = 57643;
constexpr WORD kRedo = 57644;
constexpr WORD kImmediate = 0x2000;

// Catches messages in a list, so a test can compare exact texts and their order, and answers IDOK
// at once. The constructor stores the handler it replaces and the destructor puts it back, so
// handlers must be released in reverse order of their creation.
class Messages : public MessageHandler {
public:
    Messages() { previous = SetMessageHandler(this); }
    ~Messages() override { SetMessageHandler(previous); }
    int ShowMessage(const CString& text, const CString&, UINT) override
    {
        texts.emplace_back(text.GetString());
        return IDOK;
    }
    void Beep(UINT) override { }

    std::vector<std::string> texts;
    MessageHandler* previous = nullptr;
};

// The destructor clears the frame context and does not restore an earlier one, so two of these
// must not overlap in lifetime.
class Frame : public CFrameContext {
public:
    Frame() { SetFrameContext(this); }
    ~Frame() override { SetFrameContext(nullptr); }
};

// Five points, not four: the first corner is repeated at the end to close the outline.
std::vector<CPoint3D> Box(double x0, double y0, double x1, double y1)
{
    return { { x0, y0, 0 }, { x1, y0, 0 }, { x1, y1, 0 }, { x0, y1, 0 }, { x0, y0, 0 } };
}

class WeldUndoTest : public ::testing::Test {
protected:
    // The id is read before the entity is added, because the returned value relies on the new
    // entity taking the next free id. Nothing may be created between the two calls.
    int Square(double x0, double y0, double x1, double y1)
    {
        std::vector<CPoint3D> points = Box(x0, y0, x1, y1);
        const int id = doc.GetNextEntityID();
        doc.AddEntity(kLineType, points.data(), int(points.size()), "");
        return id;
    }
    // The command given its two points and ended as the dispatcher ends an
    // immediate command.
    void Give(WORD id, CPoint3D first, CPoint3D second)
    {
        app.StartCommand(doc, id, 8);
        doc.AddCommandPoint(first);
        doc.AddCommandPoint(second);
        doc.ExecuteCommand(id, kImmediate);
    }
    // Undo and redo need no points, so this goes straight from start to run and hands back the
    // command's result, which the tests expect to be 1.
    int Run(WORD id)
    {
        app.StartCommand(doc, id, 8);
        return doc.RunImmediateCommand(id, 0);
    }
    // Ids come in walk order, and the tests compare them with ordered lists, so a source that
    // returned in another place would fail too.
    std::vector<int> Visible()
    {
        std::vector<int> ids;
        doc.BeginEntityWalk(doc.GetRootGroup(), FALSE, 0, nullptr, FALSE);
        while (CEntity* entity = doc.NextWalkEntity())
            ids.push_back(entity->GetID());
        doc.EndEntityWalk(nullptr);
        return ids;
    }

    // Members are destroyed from the bottom up: the document goes first, while the message
    // handler, the frame and the application context still exist.
    CommandAppContext app;
    Frame frame;
    Messages messages;
    CKrdDoc doc;
};

TEST_F(WeldUndoTest, UndoBringsBothSquaresBackAndRedoWeldsAgain)
{
    const int a = Square(0, 0, 10, 10);
    const int b = Square(5, 5, 15, 15);
    // The squares overlap from 5 to 10 on both axes. The first point lies on the left side of a (x
    // = 0), the second on the right side of b (x = 15).
    Give(kWeldTwo, { 0, 3, 0 }, { 15, 12, 0 });
    const std::vector<int> welded = Visible();
    ASSERT_EQ(welded.size(), 1u);
    // An id above b shows that the weld made a new entity and did not reshape one of the sources.
    EXPECT_GT(welded.front(), b);
    ASSERT_EQ(doc.GetUndoSteps().size(), 1u);

    EXPECT_EQ(Run(kUndo), 1);
    EXPECT_EQ(Visible(), (std::vector<int> { a, b }));
    EXPECT_EQ(Run(kRedo), 1);
    EXPECT_EQ(Visible(), welded);
    EXPECT_TRUE(messages.texts.empty());
}

TEST_F(WeldUndoTest, UndoOfWeldGroupBringsBackEverySourceAndNothingElse)
{
    const int a = Square(0, 0, 10, 10);
    const int b = Square(5, 5, 15, 15);
    const int c = Square(12, 0, 20, 8);
    // The two points span a box around the three squares, which reach from 0 to 20 and from 0 to
    // 15. Square c overlaps b but not a, so the single result depends on b joining them.
    Give(kWeldGroup, { -1, -1, 0 }, { 21, 16, 0 });
    ASSERT_EQ(Visible().size(), 1u);
    EXPECT_EQ(Run(kUndo), 1);
    EXPECT_EQ(Visible(), (std::vector<int> { a, b, c }));
}

// A weld that fails has said why; the command-failed report does not come
// a second time, and a silent refusal stays silent.
TEST_F(WeldUndoTest, AFailedWeldShowsItsOwnMessagesOnce)
{
    // In the first case the points lie on squares with a gap from x = 10 to x = 30. In the second
    // both points lie on the left side of the same square, and no text is expected.
    const struct {
        CPoint3D first;
        CPoint3D second;
        std::vector<std::string> texts;
    } cases[] = {
        { { 0, 5, 0 }, { 40, 5, 0 }, { "Selected objects do not intersect.", "Command failed!" } },
        { { 0, 3, 0 }, { 0, 7, 0 }, {} },
    };
    Square(0, 0, 10, 10);
    Square(30, 0, 40, 10);
    for (const auto& c : cases) {
        // Both lists grow across passes, so they are emptied for each case. The squares are kept,
        // since a failed weld must leave the two of them and no undo step.
        messages.texts.clear();
        app.failures.clear();
        Give(kWeldTwo, c.first, c.second);
        EXPECT_EQ(messages.texts, c.texts);
        EXPECT_TRUE(app.failures.empty());
        EXPECT_EQ(Visible().size(), 2u);
        EXPECT_TRUE(doc.GetUndoSteps().empty());
    }
}

} // namespace
