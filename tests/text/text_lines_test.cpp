// The text commands on picked lines: Text Line-1 at the text's size along a
// line, Line-2 fitted to it, Line-3 on it as the base, Fit-1 between two
// lines and Fit-2 on two base lines; the objects they make and how those
// draw.
#include "document/krd_doc.h"
#include "entities/text_entity.h"
#include "geometry/type_codes.h"
#include "platform/resources.h"
#include "text/kd_text.h"

#include "text_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using text_test::Canvas;
using text_test::TextEngineTest;
using text_test::WithFont;
using Line = std::vector<CPoint3D>;

constexpr int kWidth = 400;
constexpr int kHeight = 200;

class TextLinesTest : public TextEngineTest {
protected:
    TextLinesTest()
    {
        text_test::SetZoom(view, 1.0, kHeight);
        settings.SetTextSize(20.0);
        settings.SetTextAngle(0.0);
    }
    int AddLine(const Line& points)
    {
        const int id = doc.GetNextEntityID();
        EXPECT_TRUE(
            doc.AddEntity(kLineType, const_cast<CPoint3D*>(points.data()), int(points.size()), ""));
        return id;
    }
    // The one Text Art object made since `first`.
    CTextEntity* MadeArt(int first)
    {
        CTextEntity* found = nullptr;
        for (int id = first; id < doc.GetNextEntityID(); ++id) {
            auto* art = dynamic_cast<CTextEntity*>(doc.GetEntity(id));
            if (art && art->GetTypeCode() == kTextArtType) {
                EXPECT_EQ(found, nullptr) << "more than one object";
                found = art;
            }
        }
        return found;
    }
    static Line PointsOf(const CEntity& entity)
    {
        Line points(std::size_t(std::max<int>(entity.GetPointCount(), 0)));
        if (!points.empty())
            const_cast<CEntity&>(entity).GetPoints(points.data(), int(points.size()), 0);
        return points;
    }
    Line Member(const CTextEntity& art, int position)
    {
        CEntity* member = art.GetChildEntity(position);
        EXPECT_NE(member, nullptr);
        return member ? PointsOf(*member) : Line {};
    }
    // The width the engine measures for the text at the current size.
    double MeasuredWidth(const std::string& text)
    {
        CKdText engine(&doc, &view, text.c_str(), doc.GetNextEntityID(), nullptr, 0, 0);
        CPoint3D frame[5] = { CPoint3D(0, 0, 0) };
        int one = 1;
        engine.SetAlign(0);
        engine.MeasureText(frame, &one, 0);
        return frame[1].x - frame[0].x;
    }
    int Run(const std::string& text, int command, Line picks)
    {
        CKdText engine(&doc, &view, text.c_str(), doc.GetNextEntityID(), nullptr, 0, 0);
        int count = int(picks.size());
        picks.resize(5);
        switch (command) {
        case 1:
            return engine.SaveTextLine(nullptr, picks.data(), &count, 1);
        case 2:
            return engine.SaveTextLine(nullptr, picks.data(), &count, 0);
        case 3:
            return engine.SaveTextOnBaseLine(nullptr, picks.data(), count);
        case 4:
            return engine.SaveTextFit(nullptr, picks.data(), count);
        default:
            return engine.SaveTextOnTwoLines(nullptr, picks.data(), count);
        }
    }
};

// Line-1 keeps the text's size: on a line shorter than the text the
// characters go straight on in the direction of its last segment.
TEST_F(TextLinesTest, LineOneGoesStraightOnPastTheLine)
{
    const std::string text = WithFont("HHHHHH", "Liberation Sans");
    const double width = MeasuredWidth(text);
    ASSERT_GT(width, 40.0);
    AddLine({ { 100, 50, 0 }, { 110, 50, 0 }, { 110, 60, 0 } });
    const int first = doc.GetNextEntityID();
    ASSERT_EQ(Run(text, 1, { { 101, 50, 0 } }), 1);
    CTextEntity* art = MadeArt(first);
    ASSERT_NE(art, nullptr);
    EXPECT_FLOAT_EQ(art->GetLineThickness(), 1.0f);
    EXPECT_EQ(art->GetLineType(), 0);
    const Line line = Member(*art, 1);
    ASSERT_EQ(line.size(), 7u);
    EXPECT_NEAR(line.front().x, 100, 1e-9);
    EXPECT_NEAR(line.front().y, 50, 1e-9);
    // Past (110, 60) the line runs on upwards, the text's own length in all.
    for (const CPoint3D& p : line) {
        if (p.y > 60) {
            EXPECT_NEAR(p.x, 110, 1e-9);
        }
    }
    EXPECT_NEAR(line.back().x, 110, 1e-9);
    EXPECT_NEAR(line.back().y - 60 + 20, width, width * 0.05);
    // The picked line stays and the control line is the object's member.
    EXPECT_NE(doc.GetEntity(first - 1), nullptr);
    EXPECT_EQ(doc.GetEntityType(art->GetChildID(1)), kLineType + kMemberTypeOffset);
}

// Line-2 spans the line from end to end, the height scaled by the line's
// length over the text's.
TEST_F(TextLinesTest, LineTwoSpansTheLineWithItsHeightScaled)
{
    const std::string text = WithFont("HHH", "Liberation Sans");
    const double width = MeasuredWidth(text);
    AddLine({ { 50, 50, 0 }, { 250, 50, 0 }, { 250, 150, 0 } });
    const int first = doc.GetNextEntityID();
    CKdText engine(&doc, &view, text.c_str(), first, nullptr, 0, 0);
    CPoint3D picks[5] = { CPoint3D(60, 50, 0) };
    int count = 1;
    ASSERT_EQ(engine.SaveTextLine(nullptr, picks, &count, 0), 1);
    EXPECT_NEAR(engine.GetHeight(), 20.0 * 300.0 / width, 1e-6);
    CTextEntity* art = MadeArt(first);
    ASSERT_NE(art, nullptr);
    const Line line = Member(*art, 1);
    ASSERT_EQ(line.size(), 4u);
    EXPECT_NEAR(line.front().x, 50, 1e-6);
    EXPECT_NEAR(line.front().y, 50, 1e-6);
    EXPECT_NEAR(line.back().x, 250, 1e-6);
    EXPECT_NEAR(line.back().y, 150, 1e-6);
}

// Picked near its second end a base line is walked from its last point:
// the code keeps end 2, and the text then stands on the other side of a
// line drawn left to right.
TEST_F(TextLinesTest, LineThreePickedNearTheSecondEndStoresEndTwo)
{
    struct Case {
        const char* name;
        CPoint3D pick;
        int code;
        bool above;
    };
    const Case cases[] = {
        { "NearFirstEnd", { 110, 100, 0 }, 2, true },
        { "NearSecondEnd", { 290, 100, 0 }, 3, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int line = AddLine({ { 100, 100, 0 }, { 300, 100, 0 } });
        const int first = doc.GetNextEntityID();
        ASSERT_EQ(Run(WithFont("HH", "Liberation Sans"), 3, { c.pick }), 1);
        CTextEntity* art = MadeArt(first);
        ASSERT_NE(art, nullptr);
        EXPECT_EQ(art->GetLineType(), c.code);
        EXPECT_EQ(art->GetPointCount(), 2);
        // The picked line became the member.
        EXPECT_EQ(doc.GetEntity(line), nullptr);
        EXPECT_EQ(doc.GetEntityType(art->GetChildID(1)), kLineType + kMemberTypeOffset);
        Canvas canvas(kWidth, kHeight);
        art->Draw(&canvas.dc, &view, 0, 1);
        const QRect box = canvas.InkBox();
        ASSERT_FALSE(box.isEmpty());
        // World y 100 is device row 100.
        if (c.above) {
            EXPECT_LE(box.bottom(), 101);
        } else {
            EXPECT_GE(box.top(), 99);
        }
    }
}

// Two lines drawn against each other: each is walked from its picked end,
// so the text is fitted between them the same way round.
TEST_F(TextLinesTest, FitOneBetweenOpposedLines)
{
    AddLine({ { 50, 40, 0 }, { 350, 40, 0 } });
    AddLine({ { 350, 100, 0 }, { 50, 100, 0 } });
    const int first = doc.GetNextEntityID();
    ASSERT_EQ(Run(WithFont("HHH", "Liberation Sans"), 4, { { 60, 40, 0 }, { 200, 100, 0 } }), 1);
    CTextEntity* art = MadeArt(first);
    ASSERT_NE(art, nullptr);
    EXPECT_FLOAT_EQ(art->GetLineThickness(), 2.0f);
    const Line bottom = Member(*art, 1);
    const Line top = Member(*art, 2);
    ASSERT_EQ(bottom.size(), 4u);
    ASSERT_EQ(top.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(bottom[i].x, top[i].x, 1e-6) << i;
    EXPECT_NEAR(top.front().x, 50, 1e-6);
    EXPECT_NEAR(top.back().x, 350, 1e-6);
    Canvas canvas(kWidth, kHeight);
    art->Draw(&canvas.dc, &view, 0, 1);
    const QRect box = canvas.InkBox();
    ASSERT_FALSE(box.isEmpty());
    EXPECT_NEAR(box.top(), 100, 2);
    EXPECT_NEAR(box.bottom(), 160, 2);
    // Within the side bearings of the first and last H.
    EXPECT_NEAR(box.left(), 50, 15);
    EXPECT_NEAR(box.right(), 350, 15);
}

TEST_F(TextLinesTest, LongestTextGivesARecordEachAndALineOfOneMorePoint)
{
    AddLine({ { 0, 0, 0 }, { 100, 0, 0 } });
    const int first = doc.GetNextEntityID();
    ASSERT_EQ(Run(WithFont(std::string(254, 'a'), "Liberation Sans"), 1, { { 1, 0, 0 } }), 1);
    CTextEntity* art = MadeArt(first);
    ASSERT_NE(art, nullptr);
    EXPECT_EQ(art->GetPointCount(), 254);
    EXPECT_EQ(Member(*art, 1).size(), 255u);
}

// The side of the second line: 0.11 when it starts to the right of the
// first (seen along the first).
TEST_F(TextLinesTest, FitTwoMarksASecondLineOnTheRight)
{
    struct Case {
        const char* name;
        Line second;
        float thickness;
        int code;
    };
    const Case cases[] = {
        { "LeftSameWay", { { 100, 100, 0 }, { 300, 100, 0 } }, 2.0f, 4 },
        { "RightSameWay", { { 100, 20, 0 }, { 300, 20, 0 } }, 2.11f, 4 },
        { "LeftAgainst", { { 300, 100, 0 }, { 100, 100, 0 } }, 2.0f, 5 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddLine({ { 100, 60, 0 }, { 300, 60, 0 } });
        AddLine(c.second);
        const int first = doc.GetNextEntityID();
        ASSERT_EQ(Run(WithFont("HH", "Liberation Sans"), 5,
                      { { 110, 60, 0 }, { 200, c.second[0].y, 0 } }),
            1);
        CTextEntity* art = MadeArt(first);
        ASSERT_NE(art, nullptr);
        EXPECT_FLOAT_EQ(art->GetLineThickness(), c.thickness);
        EXPECT_EQ(art->GetLineType(), c.code);
        EXPECT_EQ(art->GetPointCount(), 2);
        EXPECT_EQ(art->GetMemberIDs().size(), 2u);
    }
}

// A line of more points than a path may have: the command says so (the
// paint of an object says nothing, see the Text Art tests) and makes
// nothing.
TEST_F(TextLinesTest, OverlongLineIsRefusedWithItsMessage)
{
    RecordingMessageHandler messages;
    MessageHandler* previous = SetMessageHandler(&messages);
    Line points;
    for (int i = 0; i < 1300; ++i)
        points.push_back(CPoint3D(50 + i * 0.2, 60, 0));
    AddLine(points);
    const int first = doc.GetNextEntityID();
    const int made = Run(WithFont("HH", "Liberation Sans"), 1, { { 51, 60, 0 } });
    SetMessageHandler(previous);
    EXPECT_EQ(made, 0);
    EXPECT_EQ(MadeArt(first), nullptr);
    ASSERT_EQ(messages.requests().size(), 1u);
    EXPECT_EQ(std::string(messages.requests()[0].text.GetString()),
        "Exceed maximum number of points on a line");
}

TEST_F(TextLinesTest, NothingUnderThePickMakesNothing)
{
    AddLine({ { 0, 0, 0 }, { 100, 0, 0 } });
    const int first = doc.GetNextEntityID();
    for (int command = 1; command <= 5; ++command) {
        SCOPED_TRACE(command);
        EXPECT_EQ(
            Run(WithFont("HH", "Liberation Sans"), command, { { 200, 150, 0 }, { 250, 150, 0 } }),
            0);
        EXPECT_EQ(MadeArt(first), nullptr);
    }
}

} // namespace
