// The pass's cheaper first clip answer against the exact clip test: it may
// only accept what the exact test accepts, and it takes the plain lines well
// inside the clip. The pen the pass selects for plain entities.
#include "../entities/test_entity.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "platform/dc.h"
#include "entities/group.h"
#include "geometry/type_codes.h"
#include "render/drawing_pass.h"

#include "../support/test_view_port.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

// How the view maps world to device: x' = sx x + ox - scroll.x, y' likewise.
struct Mapping {
    const char* name;
    double sx, ox, sy, oy;
    int scrollX, scrollY;
};

void PrintTo(const Mapping& m, std::ostream* os)
{
    *os << m.name;
}

class QuickClipTest : public ::testing::Test {
protected:
    QuickClipTest()
    {
        doc.SetActiveView(&view);
        doc.AddView(&view);
    }
    ~QuickClipTest() override { doc.RemoveView(&view); }

    void Map(const Mapping& m)
    {
        view.forward = CMatrix4(
            m.sx, 0.0, 0.0, m.ox, 0.0, m.sy, 0.0, m.oy, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0);
        view.scroll = CPoint(m.scrollX, m.scrollY);
        CGroup::ForgetDeviceTransform();
    }

    CDrawEntity* Line(const std::vector<CPoint3D>& points, CGroup* parent = nullptr)
    {
        auto* entity = new CDrawEntity(&doc);
        entity->SetTypeCode(kLineType);
        entity->ReplacePoints(points.data(), int(points.size()));
        entity->SetPointCount(short(points.size()));
        CGroup* owner = parent ? parent : doc.GetRootGroup();
        const int id = doc.GetNextEntityID();
        entity->SetID(id);
        entity->SetOwnerID(owner->GetID());
        doc.RegisterEntity(id, entity);
        owner->AddMember(id);
        entity->RecalcExtents(1, 0);
        return entity;
    }

    // The quick answer, asserted never to accept what the exact test refuses.
    bool Quick(CEntity& entity, const RECT& clip)
    {
        QuickClipAccept quick(&view, clip);
        const bool accepted = quick.Accepts(entity);
        if (accepted) {
            EXPECT_TRUE(EntityMeetsClip(&entity, &view, clip))
                << "accepted a line the exact test refuses";
        }
        return accepted;
    }

    TestViewPort view;
    CKrdDoc doc;
};

constexpr RECT kClip { 10, 10, 50, 40 };
constexpr double kInf = std::numeric_limits<double>::infinity();

// Hand-worked cases at the identity: device and world coincide.
TEST_F(QuickClipTest, EdgeCasesAgreeWithTheExactTest)
{
    Map({ "identity", 1, 0, 1, 0, 0, 0 });
    const struct {
        const char* what;
        std::vector<CPoint3D> points;
        bool quick, exact;
    } cases[] = {
        { "well inside", { { 30, 20, 0 }, { 35, 25, 0 } }, true, true },
        { "on the left border", { { 10, 20, 0 }, { 5, 20, 0 } }, false, true },
        { "a unit inside the left border", { { 11, 20, 0 }, { 5, 20, 0 } }, true, true },
        { "a unit inside the right border", { { 49, 20, 0 }, { 60, 20, 0 } }, true, true },
        { "half outside, rounding up", { { 51.5, 20, 0 }, { 60, 20, 0 } }, false, false },
        { "just under a half outside", { { 51.4, 20, 0 }, { 60, 20, 0 } }, false, true },
        { "a unit inside the bottom border", { { 30, 39, 0 }, { 30, 60, 0 } }, true, true },
        { "half a unit inside the top", { { 30, 10.5, 0 }, { 30, 0, 0 } }, false, true },
        { "crossing, both ends outside", { { 0, 20, 0 }, { 60, 20, 0 } }, false, true },
        { "far outside", { { 100, 100, 0 }, { 110, 110, 0 } }, false, false },
        { "second point inside", { { 0, 0, 0 }, { 20, 20, 0 } }, true, true },
        // The exact route meets the clip by the extents here.
        { "inside, z infinite", { { 30, 20, kInf }, { 35, 20, kInf } }, false, true },
        { "x not a number", { { std::nan(""), 20, 0 }, { std::nan(""), 20, 0 } }, false, true },
        { "closed outline inside", { { 20, 20, 0 }, { 30, 20, 0 }, { 30, 30, 0 }, { 20, 20, 0 } },
            false, true },
        { "nine points inside",
            { { 20, 20, 0 }, { 21, 20, 0 }, { 22, 20, 0 }, { 23, 20, 0 }, { 24, 20, 0 },
                { 25, 20, 0 }, { 26, 20, 0 }, { 27, 20, 0 }, { 28, 21, 0 } },
            false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CDrawEntity* line = Line(c.points);
        EXPECT_EQ(Quick(*line, kClip), c.quick);
        EXPECT_EQ(EntityMeetsClip(line, &view, kClip), c.exact);
    }
}

// What draws or measures itself otherwise is left to the exact test.
TEST_F(QuickClipTest, LeavesWhatItCannotAnswerToTheExactTest)
{
    Map({ "identity", 1, 0, 1, 0, 0, 0 });
    const std::vector<CPoint3D> inside = { { 30, 20, 0 }, { 35, 25, 0 } };

    CDrawEntity* shadowed = Line(inside);
    shadowed->SetShadowStyle(1);
    CDrawEntity* arrowed = Line(inside);
    arrowed->SetArrowheads(1, 1);
    arrowed->SetArrowheadSize(2.0);
    CEntity* other = AddTestEntity(doc, nullptr, { { 30, 20, 0 }, { 35, 25, 0 } });
    CDrawEntity* ellipse = Line(inside);
    ellipse->SetTypeCode(kEllipseType);
    CGroup* turned = AddTestGroup(doc, nullptr, 0);
    turned->SetReferencePoint(CPoint3D(30, 20, 0));
    turned->SetRotation(0.0, 0.0, 0.5);
    turned->UpdateTransform(nullptr);
    CDrawEntity* inTurned = Line(inside, turned);
    CGroup* plain = AddTestGroup(doc, nullptr, 0);
    CDrawEntity* inPlain = Line(inside, plain);

    EXPECT_FALSE(Quick(*shadowed, kClip));
    EXPECT_FALSE(Quick(*arrowed, kClip));
    EXPECT_FALSE(Quick(*other, kClip));
    EXPECT_FALSE(Quick(*ellipse, kClip));
    EXPECT_FALSE(Quick(*inTurned, kClip));
    EXPECT_TRUE(EntityMeetsClip(inTurned, &view, kClip));
    // A group that does not turn passes its owner's transform on.
    EXPECT_TRUE(Quick(*inPlain, kClip));

    // A wide line 5 below the clip meets it by its band alone.
    CDrawEntity* wide = Line({ { 20, 45, 0 }, { 30, 45, 0 } });
    wide->SetLineThickness(20.0f);
    wide->RecalcExtents(1, 0);
    EXPECT_FALSE(Quick(*wide, kClip));
    EXPECT_TRUE(EntityMeetsClip(wide, &view, kClip));
}

class QuickClipMappingTest : public QuickClipTest,
                             public ::testing::WithParamInterface<Mapping> { };

// Lines starting every quarter unit across each border of the clip, through
// scales, flips, half-unit shifts, negative coordinates and scroll positions:
// never accepted unless the exact test accepts, and always accepted where
// the start's device position is more than a unit inside.
TEST_P(QuickClipMappingTest, NeverAcceptsWhatTheExactTestRefuses)
{
    const Mapping m = GetParam();
    Map(m);
    const RECT clips[] = { kClip, { -40, -30, -5, -2 }, { 0, 0, 1, 1 }, { 5, 5, 5, 30 } };
    int accepted = 0;
    for (const RECT& clip : clips) {
        for (int edge = 0; edge < 4; ++edge) {
            const bool vertical = edge < 2;
            const double border = edge == 0 ? clip.left
                : edge == 1                 ? clip.right
                : edge == 2                 ? clip.top
                                            : clip.bottom;
            const double across = vertical ? (clip.top + clip.bottom) / 2.0
                                           : (clip.left + clip.right) / 2.0;
            for (double d = -3.0; d <= 3.0; d += 0.25) {
                // Device position wanted, back to world through the mapping.
                const double dx = vertical ? border + d : across;
                const double dy = vertical ? across : border + d;
                const double wx = (dx + m.scrollX - m.ox) / m.sx;
                const double wy = (dy + m.scrollY - m.oy) / m.sy;
                // The other end far off the clip, past the edge.
                const double away = (edge % 2 == 0 ? -200.0 : 200.0);
                const CPoint3D far = vertical ? CPoint3D((dx + away + m.scrollX - m.ox) / m.sx, wy, 0)
                                              : CPoint3D(wx, (dy + away + m.scrollY - m.oy) / m.sy, 0);
                CDrawEntity* line = Line({ { wx, wy, 0 }, far });
                SCOPED_TRACE(std::to_string(dx) + ", " + std::to_string(dy));
                const bool quick = Quick(*line, clip);
                accepted += quick ? 1 : 0;
                const bool wellInside = dx > clip.left + 1.01 && dx < clip.right - 1.01
                    && dy > clip.top + 1.01 && dy < clip.bottom - 1.01;
                EXPECT_TRUE(quick || !wellInside);
            }
        }
    }
    EXPECT_GT(accepted, 0);
}

INSTANTIATE_TEST_SUITE_P(Mappings, QuickClipMappingTest,
    ::testing::Values(Mapping { "identity", 1, 0, 1, 0, 0, 0 },
        Mapping { "zoom_2_5_flipped", 2.5, 0.5, -2.5, 700.25, 0, 0 },
        Mapping { "half_zoom_scrolled", 0.5, 0.5, 0.5, -0.5, -100, 37 },
        Mapping { "mirrored_negative", -3, -1000.5, 3, -3000.5, -1200, -3100 }),
    [](const ::testing::TestParamInfo<Mapping>& info) { return std::string(info.param.name); });

// The pass selects the pen of a run of plain draw entities of one colour
// once, and each such entity draws with it: the pass paints what drawing
// each entity on its own paints, with the context's own pen for entities of
// other kinds, and leaves the context's pen as it found it.
struct PenRun {
    const char* name;
    // 'r', 'g', 'k': a plain line in red, green or black; 'o': an entity of
    // another kind, which draws a line with the context's pen.
    const char* entities;
};

void PrintTo(const PenRun& r, std::ostream* os)
{
    *os << r.name;
}

// Draws a line with whatever pen the context has selected.
class CurrentPenEntity : public CTestEntity {
public:
    using CTestEntity::CTestEntity;
    void Draw(CDC* dc, CViewPort*, int, int) override
    {
        dc->MoveTo(x, 5);
        dc->LineTo(x + 3, 45);
    }
    int x = 0;
};

class PassPenTest : public QuickClipTest, public ::testing::WithParamInterface<PenRun> { };

TEST_P(PassPenTest, PaintsWhatEachEntityPaintsOnItsOwn)
{
    Map({ "identity", 1, 0, 1, 0, 0, 0 });
    doc.SetShowPage(0);
    std::vector<CEntity*> drawn;
    int x = 4;
    for (const char* kind = GetParam().entities; *kind; ++kind, x += 6) {
        if (*kind == 'o') {
            auto* other = new CurrentPenEntity(&doc);
            other->x = x;
            const int id = doc.GetNextEntityID();
            other->SetID(id);
            other->SetOwnerID(doc.GetRootGroup()->GetID());
            doc.RegisterEntity(id, other);
            doc.GetRootGroup()->AddMember(id);
            drawn.push_back(other);
            continue;
        }
        CDrawEntity* line = Line({ { double(x), 5, 0 }, { x + 3.0, 45, 0 } });
        line->SetColor(*kind == 'r' ? RGB(220, 0, 0) : *kind == 'g' ? RGB(0, 160, 0) : RGB(0, 0, 0));
        drawn.push_back(line);
    }
    const auto canvas = [] {
        QImage image(80, 50, QImage::Format_RGB32);
        image.fill(Qt::white);
        return image;
    };
    QImage alone = canvas();
    {
        CDC dc;
        dc.AttachImage(&alone);
        for (CEntity* entity : drawn)
            entity->Draw(&dc, &view, 0, 1);
    }
    QImage pass = canvas();
    CDC dc;
    dc.AttachImage(&pass);
    CPen* before = dc.GetCurrentPen();
    DrawDocumentEntities(doc, &dc, &view, nullptr, 0, 0, 1);
    EXPECT_EQ(dc.GetCurrentPen(), before);
    EXPECT_NE(alone, canvas()) << "the entities drew something";
    int differ = 0;
    for (int y = 0; y < pass.height(); ++y)
        for (int px = 0; px < pass.width(); ++px)
            differ += pass.pixel(px, y) != alone.pixel(px, y) ? 1 : 0;
    EXPECT_EQ(differ, 0);
}

INSTANTIATE_TEST_SUITE_P(Runs, PassPenTest,
    ::testing::Values(PenRun { "OneColour", "rrr" }, PenRun { "Alternating", "rgrgk" },
        PenRun { "OtherKindBetween", "rror" }, PenRun { "OtherKindFirst", "orrg" },
        PenRun { "OtherKindLast", "ggo" }, PenRun { "OtherKindsOnly", "oo" }),
    [](const ::testing::TestParamInfo<PenRun>& info) { return std::string(info.param.name); });

} // namespace
