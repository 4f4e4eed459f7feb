// Text patches: four picked lines told apart by where they touch the
// bottom's ends, the object they make, and its drawing between bottom and
// top when the sides are straight.
#include "document/krd_doc.h"
#include "entities/text_entity.h"
#include "geometry/type_codes.h"
#include "text/kd_text.h"

#include "text_test_support.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using text_test::Canvas;
using text_test::TextEngineTest;
using text_test::WithFont;
using Line = std::vector<CPoint3D>;

constexpr int kWidth = 400;
constexpr int kHeight = 200;

class TextPatchTest : public TextEngineTest {
protected:
    TextPatchTest()
    {
        text_test::SetZoom(view, 1.0, kHeight);
        settings.SetTextSize(20.0);
        settings.SetTextAngle(0.0);
    }
    int AddLine(Line points)
    {
        const int id = doc.GetNextEntityID();
        EXPECT_TRUE(doc.AddEntity(kLineType, points.data(), int(points.size()), ""));
        return id;
    }
    CTextEntity* MadeArt(int first)
    {
        for (int id = first; id < doc.GetNextEntityID(); ++id)
            if (auto* art = dynamic_cast<CTextEntity*>(doc.GetEntity(id));
                art && art->GetTypeCode() == kTextArtType)
                return art;
        return nullptr;
    }
    // Bottom (50, 40)-(350, 40), start side at x 50, end side at x 350, the
    // top as given; picked at points on each.
    int Patch(const std::string& text, const Line& top, const Line& startSide, const Line& endSide,
        int keep = 1)
    {
        lines = { AddLine({ { 50, 40, 0 }, { 350, 40, 0 } }), AddLine(top), AddLine(startSide),
            AddLine(endSide) };
        Line picks { { 200, 40, 0 }, top[top.size() / 2], startSide[0], endSide[0], {} };
        picks[2].y = (startSide.front().y + startSide.back().y) / 2;
        picks[2].x = (startSide.front().x + startSide.back().x) / 2;
        picks[3].y = (endSide.front().y + endSide.back().y) / 2;
        picks[3].x = (endSide.front().x + endSide.back().x) / 2;
        picks[1] = CPoint3D((top.front().x + top.back().x) / 2, top[top.size() / 2].y, 0);
        CKdText engine(&doc, &view, text.c_str(), doc.GetNextEntityID(), nullptr, 0, 0);
        return engine.SaveTextPatch(nullptr, picks.data(), 4, keep);
    }
    std::vector<int> lines;
};

struct RoleCase {
    const char* name;
    Line startSide;
    Line endSide;
    bool made;
};

void PrintTo(const RoleCase& c, std::ostream* os)
{
    *os << c.name;
}

class PatchRoles : public TextPatchTest, public ::testing::WithParamInterface<RoleCase> { };

TEST_P(PatchRoles, TouchingWithinHalfAUnit)
{
    const RoleCase& c = GetParam();
    const int first = doc.GetNextEntityID();
    EXPECT_EQ(Patch(WithFont("HH", "Liberation Sans"), { { 50, 100, 0 }, { 350, 100, 0 } },
                  c.startSide, c.endSide),
        c.made ? 1 : 0);
    CTextEntity* art = MadeArt(first);
    EXPECT_EQ(art != nullptr, c.made);
    if (!art)
        return;
    EXPECT_FLOAT_EQ(art->GetLineThickness(), 4.0f);
    EXPECT_EQ(art->GetLineType(), 0);
    // Members: bottom, top, end side, start side.
    ASSERT_EQ(art->GetMemberIDs().size(), 4u);
    CPoint3D p;
    art->GetChildEntity(3)->GetPoints(&p, 1, 0);
    EXPECT_NEAR(p.x, c.endSide[0].x, 1e-9);
    art->GetChildEntity(4)->GetPoints(&p, 1, 0);
    EXPECT_NEAR(p.x, c.startSide[0].x, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Sides, PatchRoles,
    ::testing::Values(RoleCase { "Meeting", { { 50, 40, 0 }, { 50, 100, 0 } },
                          { { 350, 40, 0 }, { 350, 100, 0 } }, true },
        RoleCase { "SideDrawnDownwards", { { 50, 100, 0 }, { 50, 40, 0 } },
            { { 350, 100, 0 }, { 350, 40, 0 } }, true },
        RoleCase { "GapOfHalfAUnit", { { 50, 40.5, 0 }, { 50, 100, 0 } },
            { { 350, 40, 0 }, { 350, 100, 0 } }, true },
        // 0.6 away the side is one more top: two tops are refused.
        RoleCase { "GapMakingTwoTops", { { 50, 40.6, 0 }, { 50, 100, 0 } },
            { { 350, 40, 0 }, { 350, 100, 0 } }, false }),
    [](const ::testing::TestParamInfo<RoleCase>& info) { return std::string(info.param.name); });

// Straight sides: the patch draws as Text Fit-1 between its bottom and top.
TEST_F(TextPatchTest, StraightSidesFitLikeFitOne)
{
    const std::string text = WithFont("HAg", "Liberation Sans");
    const int first = doc.GetNextEntityID();
    ASSERT_EQ(Patch(text, { { 350, 100, 0 }, { 50, 100, 0 } }, { { 50, 40, 0 }, { 50, 100, 0 } },
                  { { 350, 40, 0 }, { 350, 100, 0 } }),
        1);
    CTextEntity* patch = MadeArt(first);
    ASSERT_NE(patch, nullptr);
    Canvas patchCanvas(kWidth, kHeight);
    patch->Draw(&patchCanvas.dc, &view, 0, 1);
    ASSERT_GT(patchCanvas.Ink(), 100);

    const int fitFirst = doc.GetNextEntityID();
    CKdText engine(&doc, &view, text.c_str(), fitFirst, nullptr, 0, 0);
    CPoint3D picks[5] = { CPoint3D(200, 40, 0), CPoint3D(200, 100, 0) };
    ASSERT_EQ(engine.SaveTextFit(nullptr, picks, 2), 1);
    CTextEntity* fit = MadeArt(fitFirst);
    ASSERT_NE(fit, nullptr);
    Canvas fitCanvas(kWidth, kHeight);
    fit->Draw(&fitCanvas.dc, &view, 0, 1);
    EXPECT_TRUE(patchCanvas.image == fitCanvas.image);
}

// A top that rises in the middle carries the middle character up; the
// feet stay on the bottom.
TEST_F(TextPatchTest, CurvedTopBendsTheText)
{
    const int first = doc.GetNextEntityID();
    ASSERT_EQ(Patch(WithFont("HHH", "Liberation Sans"),
                  { { 50, 80, 0 }, { 200, 150, 0 }, { 350, 80, 0 } },
                  { { 50, 40, 0 }, { 50, 80, 0 } }, { { 350, 40, 0 }, { 350, 80, 0 } }),
        1);
    CTextEntity* art = MadeArt(first);
    ASSERT_NE(art, nullptr);
    Canvas canvas(kWidth, kHeight);
    art->Draw(&canvas.dc, &view, 0, 1);
    auto inkRows = [&](int x0, int x1, bool top) {
        for (int i = 0; i < kHeight; ++i) {
            const int y = top ? i : kHeight - 1 - i;
            for (int x = x0; x < x1; ++x)
                if (canvas.Inked(x, y))
                    return y;
        }
        return -1;
    };
    EXPECT_LT(inkRows(170, 230, true), inkRows(60, 120, true) - 20);
    EXPECT_NEAR(inkRows(170, 230, false), inkRows(60, 120, false), 2);
    EXPECT_NEAR(inkRows(60, 120, false), 160, 2);
}

TEST_F(TextPatchTest, PatchTwoRemovesThePickedLinesPatchOneKeepsThem)
{
    for (const int keep : { 1, 0 }) {
        SCOPED_TRACE(keep);
        const int first = doc.GetNextEntityID();
        ASSERT_EQ(Patch(WithFont("H", "Liberation Sans"), { { 50, 100, 0 }, { 350, 100, 0 } },
                      { { 50, 40, 0 }, { 50, 100, 0 } }, { { 350, 40, 0 }, { 350, 100, 0 } }, keep),
            1);
        ASSERT_NE(MadeArt(first), nullptr);
        for (const int id : lines)
            EXPECT_EQ(doc.GetEntity(id) != nullptr, keep == 1) << id;
        // The next round's picks must find only its own lines.
        for (const int id : lines)
            doc.SetEntityFlags(id, 8);
        doc.DeleteFlaggedEntities(8);
    }
}

// Sides of three points: the text is laid flat and carried point by point
// into the patch. On a rectangle that gives the picture of the patch with
// two-point sides (the text fitted between bottom and top).
TEST_F(TextPatchTest, SidesOfThreePointsOnARectangleDrawAsStraightSides)
{
    const std::string text = WithFont("HAg", "Liberation Sans");
    auto picture = [&](const Line& startSide, const Line& endSide) {
        const int first = doc.GetNextEntityID();
        EXPECT_EQ(Patch(text, { { 50, 100, 0 }, { 350, 100, 0 } }, startSide, endSide, 0), 1);
        Canvas canvas(kWidth, kHeight);
        if (CTextEntity* art = MadeArt(first)) {
            art->Draw(&canvas.dc, &view, 0, 1);
            doc.SetEntityFlags(art->GetID(), 8);
            doc.DeleteFlaggedEntities(8);
        }
        return canvas.image.copy();
    };
    auto ink = [](const QImage& image, QRect* box) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != text_test::kWhite) {
                    ++count;
                    *box |= QRect(x, y, 1, 1);
                }
        return count;
    };
    const QImage straight
        = picture({ { 50, 40, 0 }, { 50, 100, 0 } }, { { 350, 40, 0 }, { 350, 100, 0 } });
    const QImage bent = picture({ { 50, 40, 0 }, { 50, 70, 0 }, { 50, 100, 0 } },
        { { 350, 40, 0 }, { 350, 70, 0 }, { 350, 100, 0 } });
    QRect a;
    QRect b;
    const int straightInk = ink(straight, &a);
    const int bentInk = ink(bent, &b);
    ASSERT_GT(straightInk, 500);
    EXPECT_GT(bentInk, straightInk * 9 / 10);
    EXPECT_LT(text_test::Mismatch(bent, straight), 0.03);
    EXPECT_NEAR(b.left(), a.left(), 2);
    EXPECT_NEAR(b.right(), a.right(), 2);
    EXPECT_NEAR(b.top(), a.top(), 2);
    EXPECT_NEAR(b.bottom(), a.bottom(), 2);
}

// A top rising to (200, 150) between sides of three points: the bars of
// the capital T's lie on the top line, highest in the middle; their feet
// stay on the bottom. The saved outlines follow it the same way.
TEST_F(TextPatchTest, CurvedTopWithCurvedSidesBendsTheText)
{
    const int first = doc.GetNextEntityID();
    ASSERT_EQ(Patch(WithFont("TTT", "Liberation Sans"),
                  { { 50, 80, 0 }, { 200, 150, 0 }, { 350, 80, 0 } },
                  { { 50, 40, 0 }, { 50, 60, 0 }, { 50, 80, 0 } },
                  { { 350, 40, 0 }, { 350, 60, 0 }, { 350, 80, 0 } }),
        1);
    CTextEntity* art = MadeArt(first);
    ASSERT_NE(art, nullptr);
    Canvas canvas(kWidth, kHeight);
    art->Draw(&canvas.dc, &view, 0, 1);
    ASSERT_GT(canvas.Ink(), 500);
    // The device row of the top line at x: 80 at the sides, 150 in the
    // middle.
    const auto topAt = [](double x) {
        return 200 - (x < 200 ? 80 + 70 * (x - 50) / 150 : 80 + 70 * (350 - x) / 150);
    };
    for (const int x : { 100, 200, 300 }) {
        SCOPED_TRACE(x);
        int top = -1;
        int bottom = -1;
        for (int y = 0; y < kHeight; ++y) {
            if (canvas.Inked(x, y)) {
                bottom = y;
                if (top < 0)
                    top = y;
            }
        }
        EXPECT_NEAR(top, topAt(x), 3);
        EXPECT_NEAR(bottom, 160, 2);
    }

    // The glyph region (hit tests, fills) covers what was drawn.
    CRgn region;
    ASSERT_EQ(art->BuildFillRegion(&region, &view), 1);
    CRect regionBox;
    ASSERT_NE(region.GetRgnBox(&regionBox), ERROR);
    const QRect inked = canvas.InkBox();
    EXPECT_NEAR(regionBox.left, inked.left(), 2);
    EXPECT_NEAR(regionBox.right, inked.right() + 1, 2);
    EXPECT_NEAR(regionBox.top, inked.top(), 2);
    EXPECT_NEAR(regionBox.bottom, inked.bottom() + 1, 2);
    // The middle T's stem, not the gap beside it.
    EXPECT_TRUE(region.PtInRegion(200, 140));
    EXPECT_FALSE(region.PtInRegion(170, 140));
    EXPECT_TRUE(canvas.Inked(200, 140));

    // The outlines saved as lines lie where they were drawn.
    const int saved = doc.GetNextEntityID();
    CTextEntity data(nullptr);
    art->CopyTo(&data, 1);
    data.SetDocument(nullptr);
    CKdText engine(&doc, &view, art->GetText(), art->GetID(), &data, 1, 0);
    engine.SetOnScreen(FALSE);
    double high = -1e300;
    double low = 1e300;
    engine.DrawNewText(nullptr, art->GetID(), data, 0, 0, 0, 1.0f);
    int made = 0;
    for (int id = saved; id < doc.GetNextEntityID(); ++id) {
        CEntity* e = doc.GetEntity(id);
        if (!e || e->GetTypeCode() != kLineType)
            continue;
        ++made;
        Line points(std::size_t(e->GetPointCount()));
        e->GetPoints(points.data(), int(points.size()), 0);
        for (const CPoint3D& p : points) {
            high = std::max(high, p.y);
            low = std::min(low, p.y);
        }
    }
    EXPECT_GE(made, 3);
    EXPECT_NEAR(high, 150, 2);
    EXPECT_NEAR(low, 40, 1);
}

// A four-line Text Art whose lines get a middle point each lies in the
// patch's mapping instead of between straight lines: on lines that are still
// straight it looks as before, horizontal or vertical.
class PatchOrientation : public TextPatchTest, public ::testing::WithParamInterface<bool> { };

TEST_P(PatchOrientation, StraightLinesOfThreePointsMapAsTheTwoPointOnes)
{
    const bool vertical = GetParam();
    settings.SetVerticalText(vertical ? 1 : 0);
    settings.SetControlLineCount(4);
    const std::string text = WithFont(vertical ? "HAg" : "HAgT", "Liberation Sans");
    Line frame = vertical ? Line { { 170, 180, 0 }, { 230, 180, 0 }, { 170, 20, 0 }, { 230, 20, 0 }, {} }
                          : Line { { 50, 60, 0 }, { 350, 60, 0 }, { 50, 120, 0 }, { 350, 120, 0 }, {} };
    int count = 4;
    const int id = doc.GetNextEntityID();
    {
        CKdText engine(&doc, &view, text.c_str(), id, nullptr, 0, 0);
        engine.SaveTextArt(nullptr, frame.data(), &count, 0, 0, 1.0f);
    }
    settings.SetVerticalText(0);
    auto* art = dynamic_cast<CTextEntity*>(doc.GetEntity(id));
    ASSERT_NE(art, nullptr);
    ASSERT_EQ(art->GetMemberPositions(), 4);
    Canvas straight(kWidth, kHeight);
    art->Draw(&straight.dc, &view, 0, 1);
    ASSERT_GT(straight.Ink(), 400);
    for (int i = 1; i <= 4; ++i) {
        CEntity* line = art->GetChildEntity(i);
        ASSERT_NE(line, nullptr);
        CPoint3D ends[2];
        ASSERT_EQ(line->GetPointCount(), 2);
        line->GetPoints(ends, 2, 0);
        const CPoint3D three[3] = { ends[0],
            CPoint3D((ends[0].x + ends[1].x) / 2, (ends[0].y + ends[1].y) / 2, 0), ends[1] };
        doc.SetEntityPoints(three, 3, line->GetID(), 0, 0);
        ASSERT_EQ(line->GetPointCount(), 3);
    }
    Canvas mapped(kWidth, kHeight);
    art->Draw(&mapped.dc, &view, 0, 1);
    const QRect a = straight.InkBox();
    const QRect b = mapped.InkBox();
    EXPECT_GT(mapped.Ink(), straight.Ink() * 8 / 10);
    EXPECT_NEAR(b.left(), a.left(), 3);
    EXPECT_NEAR(b.right(), a.right(), 3);
    EXPECT_NEAR(b.top(), a.top(), 3);
    EXPECT_NEAR(b.bottom(), a.bottom(), 3);
    EXPECT_LT(text_test::Mismatch(mapped.image, straight.image), 0.05);
}

INSTANTIATE_TEST_SUITE_P(TextPatchTest, PatchOrientation, ::testing::Bool(),
    [](const ::testing::TestParamInfo<bool>& info) {
        return std::string(info.param ? "Vertical" : "Horizontal");
    });

struct PatchEffectCase {
    const char* name;
    BYTE kind;
    const char* picture;
};

void PrintTo(const PatchEffectCase& c, std::ostream* os)
{
    *os << c.name;
}

class PatchEffect : public TextPatchTest, public ::testing::WithParamInterface<PatchEffectCase> { };

// The 3-D effect of a four-line Text Art follows the patch: on lines of three
// points that are still straight it is the effect of the straight lines;
// with a raised top it bends with the text, behind the glyphs.
TEST_P(PatchEffect, FollowsThePatch)
{
    const PatchEffectCase& c = GetParam();
    settings.SetControlLineCount(4);
    Line frame { { 50, 60, 0 }, { 350, 60, 0 }, { 50, 120, 0 }, { 350, 120, 0 }, {} };
    int count = 4;
    const int id = doc.GetNextEntityID();
    {
        CKdText engine(&doc, &view, WithFont("HAgT", "Liberation Sans").c_str(), id, nullptr, 0, 0);
        engine.SaveTextArt(nullptr, frame.data(), &count, 0, 0, 1.0f);
    }
    auto* art = dynamic_cast<CTextEntity*>(doc.GetEntity(id));
    ASSERT_NE(art, nullptr);
    ASSERT_EQ(art->GetMemberPositions(), 4);
    art->SetFillKind(1);
    art->Set3DEffectColor(RGB(255, 0, 0), 0);
    art->Set3DEffectColor(RGB(0, 0, 255), 1);
    art->Set3DEffectOffset(8.0f, 6.0f);
    auto drawn = [&](BYTE kind) {
        art->Set3DEffect(kind);
        Canvas canvas(kWidth, kHeight);
        art->Draw(&canvas.dc, &view, 0, 1);
        return canvas.image;
    };
    const QImage straight = drawn(c.kind);
    // Three points a line, the middle one halfway: the patch's own mapping.
    for (int i = 1; i <= 4; ++i) {
        CEntity* line = art->GetChildEntity(i);
        ASSERT_NE(line, nullptr);
        CPoint3D ends[2];
        line->GetPoints(ends, 2, 0);
        const CPoint3D three[3] = { ends[0],
            CPoint3D((ends[0].x + ends[1].x) / 2, (ends[0].y + ends[1].y) / 2, 0), ends[1] };
        doc.SetEntityPoints(three, 3, line->GetID(), 0, 0);
    }
    art->InvalidateRegionCache();
    const QImage plain = drawn(0);
    const QImage mapped = drawn(c.kind);
    EXPECT_TRUE(text_test::GlyphsOnTop(plain, mapped));
    int beyond = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            beyond += plain.pixel(x, y) == text_test::kWhite
                && mapped.pixel(x, y) != text_test::kWhite;
    EXPECT_GT(beyond, 150) << "the effect shows beside the glyphs";
    EXPECT_LT(text_test::Mismatch(mapped, straight), 0.05);
    // The top raised by 30 in its middle.
    CEntity* top = art->GetChildEntity(2);
    ASSERT_NE(top, nullptr);
    Line points(3);
    top->GetPoints(points.data(), 3, 0);
    points[1].y += 30;
    doc.SetEntityPoints(points.data(), 3, top->GetID(), 0, 0);
    // The glyph region kept for the view is laid out again, as after an edit.
    art->InvalidateRegionCache();
    const QImage bentPlain = drawn(0);
    const QImage bent = drawn(c.kind);
    EXPECT_TRUE(text_test::GlyphsOnTop(bentPlain, bent));
    text_test::CompareWithPicture(bent, c.picture);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PatchEffect,
    ::testing::Values(PatchEffectCase { "wireframe", 1, "art_patch_effect_wireframe.png" },
        PatchEffectCase { "solid", 2, "art_patch_effect_solid.png" },
        PatchEffectCase { "gradient", 3, "art_patch_effect_gradient.png" },
        PatchEffectCase { "shadow", 4, "art_patch_effect_shadow.png" }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
