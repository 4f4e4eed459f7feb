// Text Art objects on one and two control lines drawn through the text
// entity: the characters fill the band between the lines, or stand on the
// line fitted to its length.
#include "document/krd_doc.h"
#include "entities/explode_primitives.h"
#include "entities/text_entity.h"
#include "geometry/type_codes.h"
#include "platform/resources.h"

#include "text_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using text_test::Canvas;
using text_test::TextEngineTest;
using text_test::WithFont;
using Line = std::vector<CPoint3D>;

constexpr int kWidth = 400;
constexpr int kHeight = 200;

class TextArtTest : public TextEngineTest {
protected:
    TextArtTest() { text_test::SetZoom(view, 1.0, kHeight); }
    // A Text Art object on these control lines, as the text commands make
    // one: the member lines stored 100 above their kind.
    CTextEntity* AddTextArt(const std::string& text, const std::vector<Line>& lines)
    {
        CDrawEntity params;
        params.SetTypeCode(BYTE(kTextArtType));
        params.SetColor(RGB(0, 0, 0));
        const std::vector<CPoint3D> records(3, CPoint3D(1, 1, 0));
        const int id = doc.GetNextEntityID();
        EXPECT_EQ(doc.AddTextEntity(&params, text.c_str(), records.data(), 3), 1);
        auto* art = dynamic_cast<CTextEntity*>(doc.GetEntity(id));
        for (const Line& line : lines) {
            CDrawEntity member;
            member.SetTypeCode(BYTE(kLineType + kMemberTypeOffset));
            EXPECT_EQ(doc.AddTextDrawEntity(&member, "", line.data(), int(line.size()), art), 1);
        }
        art->SetLineThickness(float(lines.size()));
        art->SetFillKind(1);
        art->SetFillColor(RGB(0, 0, 0), 0);
        art->RecalcExtents(1, 0);
        return art;
    }
};

TEST_F(TextArtTest, TwoLinesHoldTheTextBetweenThem)
{
    CTextEntity* art = AddTextArt(WithFont("AgO", "Liberation Sans"),
        { { { 50, 60, 0 }, { 350, 60, 0 } }, { { 50, 120, 0 }, { 350, 120, 0 } } });
    Canvas canvas(kWidth, kHeight);
    art->Draw(&canvas.dc, &view, 0, 1);
    const QRect box = canvas.InkBox();
    ASSERT_FALSE(box.isEmpty());
    // The capitals reach the top line (device row 80) and the text runs
    // from the lines' start to their end.
    EXPECT_NEAR(box.top(), 80, 2);
    EXPECT_NEAR(box.left(), 50, 8);
    EXPECT_GT(box.right(), 320);
    EXPECT_LE(box.right(), 351);
    // The g hangs below the bottom line (row 140).
    EXPECT_GT(box.bottom(), 142);
}

// Lines that rise to the middle carry the middle character up with them.
TEST_F(TextArtTest, BentLinesBendTheText)
{
    CTextEntity* art = AddTextArt(WithFont("HHH", "Liberation Sans"),
        { { { 50, 40, 0 }, { 200, 90, 0 }, { 350, 40, 0 } },
            { { 50, 80, 0 }, { 200, 130, 0 }, { 350, 80, 0 } } });
    Canvas canvas(kWidth, kHeight);
    art->Draw(&canvas.dc, &view, 0, 1);
    auto topInk = [&](int x0, int x1) {
        for (int y = 0; y < kHeight; ++y)
            for (int x = x0; x < x1; ++x)
                if (canvas.Inked(x, y))
                    return y;
        return kHeight;
    };
    const int left = topInk(50, 120);
    const int middle = topInk(170, 230);
    const int right = topInk(280, 350);
    EXPECT_LT(middle, left - 20);
    EXPECT_LT(middle, right - 20);
    EXPECT_NEAR(left, right, 3);
}

TEST_F(TextArtTest, OneLineFitsTheTextToItsLength)
{
    CTextEntity* art
        = AddTextArt(WithFont("HH", "Liberation Sans"), { { { 100, 50, 0 }, { 300, 50, 0 } } });
    Canvas canvas(kWidth, kHeight);
    art->Draw(&canvas.dc, &view, 0, 1);
    const QRect box = canvas.InkBox();
    ASSERT_FALSE(box.isEmpty());
    EXPECT_NEAR(box.bottom(), 149, 2);
    EXPECT_NEAR(box.left(), 100, 12);
    EXPECT_NEAR(box.right(), 300, 12);
    // As high as the text is long over its measured length: H's aspect.
    EXPECT_GT(box.height(), 60);
}

// A fraction in the line count puts the text on the other side of its one
// line: below it instead of on it.
TEST_F(TextArtTest, FractionOfTheLineCountTurnsTheTextToTheOtherSide)
{
    CTextEntity* art
        = AddTextArt(WithFont("HH", "Liberation Sans"), { { { 100, 150, 0 }, { 300, 150, 0 } } });
    art->SetLineThickness(1.11f);
    Canvas canvas(kWidth, kHeight);
    art->Draw(&canvas.dc, &view, 0, 1);
    const QRect box = canvas.InkBox();
    ASSERT_FALSE(box.isEmpty());
    // The line is device row 50: the letters hang below it.
    EXPECT_NEAR(box.top(), 50, 2);
    EXPECT_GT(box.bottom(), 100);
}

TEST_F(TextArtTest, RegionIsTheGlyphs)
{
    CTextEntity* art = AddTextArt(WithFont("O", "Liberation Sans"),
        { { { 50, 60, 0 }, { 150, 60, 0 } }, { { 50, 160, 0 }, { 150, 160, 0 } } });
    CRgn* region = art->BuildScreenRegion(nullptr, &view);
    ASSERT_NE(region, nullptr);
    CRect box;
    ASSERT_NE(region->GetRgnBox(&box), ERROR);
    ASSERT_FALSE(box.IsRectEmpty());
    EXPECT_FALSE(region->PtInRegion(box.CenterPoint()));
    EXPECT_TRUE(region->PtInRegion(box.left + 3, box.CenterPoint().y));
}

// A control line of more points than a path may have draws nothing, and
// the paint opens no message box (it would open again with every repaint).
TEST_F(TextArtTest, OverlongLineDrawsNothingAndSaysNothingInThePaint)
{
    RecordingMessageHandler messages;
    MessageHandler* previous = SetMessageHandler(&messages);
    Line longLine;
    for (int i = 0; i < 1300; ++i)
        longLine.push_back(CPoint3D(50 + i * 0.2, 60, 0));
    CTextEntity* art = AddTextArt(
        WithFont("AgO", "Liberation Sans"), { longLine, { { 50, 120, 0 }, { 350, 120, 0 } } });
    Canvas canvas(kWidth, kHeight);
    art->Draw(&canvas.dc, &view, 0, 1);
    art->SetFillKind(0);
    art->Draw(&canvas.dc, &view, 0, 1);
    SetMessageHandler(previous);
    EXPECT_EQ(canvas.Ink(), 0);
    EXPECT_TRUE(messages.requests().empty());
}

// Exploding a Text Art object adds the curves of its characters as laid out
// between its lines; the object stays.
TEST_F(TextArtTest, ExplodeAddsTheLaidOutCurves)
{
    CTextEntity* art = AddTextArt(WithFont("lO", "Liberation Sans"),
        { { { 50, 60, 0 }, { 350, 60, 0 } }, { { 50, 120, 0 }, { 350, 120, 0 } } });
    const int id = art->GetID();
    const int first = doc.GetNextEntityID();
    const std::string list { char(kTextArtType) };
    ExplodeToPrimitives(list.c_str(), 0, &doc);
    std::vector<BYTE> tags;
    double top = -1e300;
    for (int i = first; i < doc.GetNextEntityID(); ++i) {
        CEntity* entity = doc.GetEntity(i);
        if (!entity || entity->GetTypeCode() != kNewBezierType)
            continue;
        tags.push_back(entity->GetFillKind());
        auto* curve = dynamic_cast<CDrawEntity*>(entity);
        std::vector<CPoint3D> points(std::size_t(curve->GetPointCount()) + 1);
        int count = 0;
        curve->GetAllPoints(points.data(), &count);
        for (int k = 0; k < count; ++k) {
            EXPECT_GE(points[std::size_t(k)].x, 50 - 1e-6);
            EXPECT_LE(points[std::size_t(k)].x, 350 + 1e-6);
            top = std::max(top, points[std::size_t(k)].y);
        }
    }
    EXPECT_EQ(tags, (std::vector<BYTE> { 0, 98, 99 }));
    // The l reaches above the top line by its ascent over the H.
    EXPECT_GT(top, 120.0);
    EXPECT_LT(top, 130.0);
    ASSERT_NE(doc.GetEntity(id), nullptr);
    EXPECT_FALSE(doc.GetEntity(id)->IsErased());
}

} // namespace
