// The completion of the drawing commands: what each command's row makes of
// its points, that the preview and the entity agree, that the entities come
// back from the native file unchanged, and the refusals.
#include "commands/completion/cmd_save_rows.h"
#include "commands/completion/krd_cmd_save.h"

#include "../../support/test_app_context.h"
#include "../../support/test_view_port.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/group.h"
#include "entities/smart_line_entity.h"
#include "geometry/type_codes.h"
#include "platform/dc.h"
#include "render/command_previews.h"
#include "render/line_settings.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The preview rows keep their points inside this canvas. A figure running off its edge would be
// clipped, and the bounding boxes compared later would then measure the canvas and not the figure.
constexpr int kCanvasWidth = 200;
constexpr int kCanvasHeight = 120;

// A fresh application, view and document for one test. Members are built in the order declared and
// destroyed in reverse, so the document goes first, while the view whose handle it was given still
// exists.
struct Drawing {
    Drawing()
    {
        // The same height as the test images, so preview and entity are both drawn through a view
        // set up for that canvas.
        view.FlipY(kCanvasHeight);
        doc.SetActiveView(view.handle());
    }
    TestAppContext app;
    TestViewPort view;
    CKrdDoc doc;
};

// The entities a call made, from the id the document gave next before it.
std::vector<CDrawEntity*> MadeSince(CKrdDoc& doc, int first)
{
    // The pointers are borrowed from the document and must not outlive it. Ids that hold nothing,
    // or hold something other than a CDrawEntity, are skipped, so the size counts drawable
    // entities and not the ids used up.
    std::vector<CDrawEntity*> made;
    for (int id = first; id < doc.GetNextEntityID(); ++id)
        if (auto* entity = dynamic_cast<CDrawEntity*>(doc.GetEntity(id)))
            made.push_back(entity);
    return made;
}

std::vector<CPoint3D> PointsOf(CEntity& entity)
{
    // A negative count is clamped to 0 first; converted straight to size_t it would ask for an
    // enormous vector.
    std::vector<CPoint3D> points(std::size_t(std::max<int>(entity.GetPointCount(), 0)));
    if (!points.empty())
        entity.GetPoints(points.data(), int(points.size()), 0);
    return points;
}

// A line the array commands copy, selected, with the reference point at its
// start.
void SelectOneLine(Drawing& d)
{
    std::vector<CPoint3D> line { { 20, 20, 0 }, { 30, 20, 0 } };
    d.doc.AddEntity(kLineType, line.data(), 2, "");
    // Id 1 is the line just added only because the drawing is still empty. Call this before
    // anything else is put in the document.
    d.doc.SetEntityFlags(1, 1);
    // The count of 1 passes just (20, 20), from which the array's points are measured: (30, 20)
    // becomes a step of 10 along x and (20, 25) a step of 5 along y.
    d.doc.SetReferencePoints(line.data(), 1);
}

// One command with its input and its expected result. The same rows feed the entity, file and
// preview tests, so setUp and points must make sense in each of them.
struct RowCase {
    std::string name;
    WORD command;
    std::vector<CPoint3D> points;
    // May be null. It runs before the first new id is read, so entities it adds are not counted
    // among those the command made.
    std::function<void(Drawing&)> setUp;
    // Checks the entities made (the drawing's state after the row).
    std::function<void(Drawing&, const std::vector<CDrawEntity*>&)> check;
    // The rubber band the view draws while the points are entered.
    bool hasPreview = false;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in messages;
// otherwise it would dump the bytes of the struct.
void PrintTo(const RowCase& c, std::ostream* os)
{
    *os << c.name;
}

// Compares x and y only; z is left out. The checks are non-fatal, so a wrong x does not hide a
// wrong y.
void ExpectPoint(const CPoint3D& p, double x, double y)
{
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
}

// Builds the table anew on each call. The names become parts of test names, so they must be unique
// and use only letters, digits and underscores.
std::vector<RowCase> RowCases()
{
    return {
        { "Circle2", 10074, { { 80, 60, 0 }, { 120, 60, 0 } }, nullptr,
            [](Drawing&, const std::vector<CDrawEntity*>& made) {
                // A failed ASSERT leaves only this lambda, which is enough to keep made[0] from
                // being read when nothing was made.
                ASSERT_EQ(made.size(), 1u);
                EXPECT_EQ(made[0]->GetTypeCode(), kCircleArcType);
                const auto p = PointsOf(*made[0]);
                // The two clicks are the ends of a diameter: the centre is ((80 + 120) / 2, 60) =
                // (100, 60), and the second stored point is the second click.
                ExpectPoint(p[0], 100, 60);
                ExpectPoint(p[1], 120, 60);
            },
            true },
        { "Circle2AtOrigin", 10074, { { 0, 0, 0 }, { 10, 0, 0 } }, nullptr,
            [](Drawing&, const std::vector<CDrawEntity*>& made) {
                ASSERT_EQ(made.size(), 1u);
                const auto p = PointsOf(*made[0]);
                // A click on (0, 0) counts as a real point: the centre is (0 + 10) / 2 = 5, not a
                // circle centred on the origin.
                ExpectPoint(p[0], 5, 0);
                ExpectPoint(p[1], 10, 0);
            } },
        { "Circle2AsRoad", 10074, { { 60, 60, 0 }, { 140, 60, 0 } },
            [](Drawing& d) { d.app.SetLineType(1); },
            [](Drawing&, const std::vector<CDrawEntity*>& made) {
                ASSERT_EQ(made.size(), 1u);
                // Line type 1 changes the class to a smart line while the type code stays that of
                // a circle, so both have to be checked.
                EXPECT_NE(dynamic_cast<CSmartLineEntity*>(made[0]), nullptr);
                EXPECT_EQ(made[0]->GetTypeCode(), kCircleArcType);
            } },
        { "PolygonOfSixSides", 10078, { { 100, 60, 0 }, { 140, 60, 0 } },
            [](Drawing& d) { d.app.polygonSides = 6; },
            [](Drawing&, const std::vector<CDrawEntity*>& made) {
                ASSERT_EQ(made.size(), 1u);
                EXPECT_EQ(made[0]->GetTypeCode(), kLineType);
                const auto p = PointsOf(*made[0]);
                // Six corners plus the first one repeated to close the outline.
                ASSERT_EQ(p.size(), 7u);
                ExpectPoint(p[6], p[0].x, p[0].y);
            } },
        { "Arc3", 10076, { { 100, 60, 0 }, { 140, 60, 0 }, { 100, 100, 0 } }, nullptr,
            [](Drawing&, const std::vector<CDrawEntity*>& made) {
                ASSERT_EQ(made.size(), 1u);
                EXPECT_EQ(made[0]->GetTypeCode(), kEllipseArcType);
            } },
        { "MoonInA40By20Box", 10731, { { 40, 0, 0 }, { 0, 20, 0 } }, nullptr,
            [](Drawing&, const std::vector<CDrawEntity*>& made) {
                ASSERT_EQ(made.size(), 1u);
                EXPECT_EQ(made[0]->GetTypeCode(), kMoonType);
                const auto p = PointsOf(*made[0]);
                ASSERT_EQ(p.size(), 4u);
                // The second click (0, 20) comes back as p[1]. Seen from p[0] at (15, 5), p[1] and
                // p[3] lie 15 to the left and 15 above and below, and p[2] lies 15 to the right.
                ExpectPoint(p[0], 15, 5);
                ExpectPoint(p[1], 0, 20);
                ExpectPoint(p[2], 30, 5);
                ExpectPoint(p[3], 0, -10);
            } },
        { "Array3By2", 10392, { { 30, 20, 0 }, { 20, 25, 0 } },
            [](Drawing& d) {
                d.app.SetArrayCopies(3, 2);
                SelectOneLine(d);
            },
            [](Drawing& d, const std::vector<CDrawEntity*>& made) {
                // Three by two gives six places; the selected line already fills the first,
                // leaving five copies.
                ASSERT_EQ(made.size(), 5u);
                // The order matters, since made is sorted by id: the copies run along x first,
                // then start the next row at y + 5 with the place above the original.
                const double offsets[5][2]
                    = { { 10, 0 }, { 20, 0 }, { 0, 5 }, { 10, 5 }, { 20, 5 } };
                for (int i = 0; i < 5; ++i) {
                    const auto p = PointsOf(*made[std::size_t(i)]);
                    ExpectPoint(p[0], 20 + offsets[i][0], 20 + offsets[i][1]);
                    EXPECT_EQ(made[std::size_t(i)]->GetMark(), 0) << "copies end unselected";
                }
                // The source line keeps its selection although the copies end without one.
                EXPECT_EQ(d.doc.GetEntity(1)->GetMark(), 1);
            } },
        { "SmartLineStoresScaleInDrawingUnits", 10025, { { 20, 20, 0 }, { 180, 100, 0 } },
            [](Drawing& d) {
                d.app.SetLineType(1); // Road
                d.app.SetLineScale(1.0f);
                d.doc.SetDrawingUnit(2.0);
                LineStyleRecord road;
                // Matches the line type set above, which is how the entity comes to take this
                // record's colour. Each colour in this row is different, so a mix-up between
                // sources shows.
                road.styleID = 1;
                road.color = RGB(10, 20, 30);
                road.backgroundColor = RGB(1, 2, 3);
                d.app.lineStyles = { road };
                d.app.SetOutlineColor(RGB(40, 50, 60));
                d.app.SetInlineColor(RGB(70, 80, 90));
            },
            [](Drawing&, const std::vector<CDrawEntity*>& made) {
                ASSERT_EQ(made.size(), 1u);
                ASSERT_NE(dynamic_cast<CSmartLineEntity*>(made[0]), nullptr);
                EXPECT_EQ(made[0]->GetTypeCode(), kLineType);
                EXPECT_EQ(made[0]->GetLineType(), 1);
                // The scale of 1.0 is divided by the drawing unit of 2.0 before it is stored.
                EXPECT_FLOAT_EQ(made[0]->GetLineScale(), 0.5f);
                EXPECT_EQ(made[0]->GetColor(), RGB(10, 20, 30)) << "the style's, not the current";
                EXPECT_EQ(made[0]->GetLineStyleValue(0), RGB(40, 50, 60));
                EXPECT_EQ(made[0]->GetLineStyleValue(1), RGB(70, 80, 90));
            } },
        { "Rectangle", 10029, { { 30, 20, 0 }, { 170, 110, 0 } }, nullptr,
            [](Drawing&, const std::vector<CDrawEntity*>& made) {
                ASSERT_EQ(made.size(), 1u);
                const auto p = PointsOf(*made[0]);
                // Four corners plus the first one again.
                ASSERT_EQ(p.size(), 5u);
                ExpectPoint(p[4], p[0].x, p[0].y);
            },
            true },
        { "StarNamed", 10729, { { 160, 110, 0 }, { 40, 10, 0 } },
            [](Drawing& d) { d.app.starPointCount = 5; },
            [](Drawing&, const std::vector<CDrawEntity*>& made) {
                ASSERT_EQ(made.size(), 1u);
                EXPECT_EQ(made[0]->GetTypeCode(), kStarType);
                // Two points for each of the five tips, one outer and one inner, plus the closing
                // point: 2 * 5 + 1 = 11.
                EXPECT_EQ(made[0]->GetPointCount(), 11);
                EXPECT_STREQ(made[0]->GetStoredName(), "Star");
            },
            true },
        { "CloudOf61Points", 10752, { { 40, 110, 0 }, { 160, 10, 0 } }, nullptr,
            [](Drawing&, const std::vector<CDrawEntity*>& made) {
                ASSERT_EQ(made.size(), 1u);
                EXPECT_EQ(made[0]->GetTypeCode(), kCloudType);
                EXPECT_EQ(made[0]->GetPointCount(), 61);
            } },
        { "FourPointStarIsALine", 10753, { { 40, 110, 0 }, { 160, 10, 0 } },
            [](Drawing& d) { d.app.SetLineType(1); },
            [](Drawing&, const std::vector<CDrawEntity*>& made) {
                ASSERT_EQ(made.size(), 1u);
                // Line type 1 is set here too, but unlike the circle above this command still
                // makes a plain line entity.
                EXPECT_EQ(dynamic_cast<CSmartLineEntity*>(made[0]), nullptr);
                EXPECT_EQ(made[0]->GetTypeCode(), kLineType);
                EXPECT_EQ(made[0]->GetPointCount(), 9);
                EXPECT_STREQ(made[0]->GetStoredName(), "4-Point Star");
            } },
        { "NewBezierDropsTrailingPoints", 10520,
            { { 20, 80, 0 }, { 40, 20, 0 }, { 100, 90, 0 }, { 120, 40, 0 }, { 160, 100, 0 },
                { 180, 60, 0 }, { 170, 20, 0 }, { 150, 10, 0 } },
            nullptr,
            [](Drawing&, const std::vector<CDrawEntity*>& made) {
                ASSERT_EQ(made.size(), 1u);
                EXPECT_EQ(made[0]->GetTypeCode(), kNewBezierType);
                // A chain of cubic pieces that share their ends holds 4, 7, 10 and so on points.
                // Of the eight given, seven make two pieces and the eighth cannot complete a
                // third.
                EXPECT_EQ(made[0]->GetPointCount(), 7);
            } },
    };
}

class CommandRow : public ::testing::TestWithParam<RowCase> {
protected:
    // The line settings are shared state that outlives a test, so they are put back to their
    // defaults before each row.
    void SetUp() override { CurrentLineSettings() = LineSettings {}; }
    // Runs the row on a fresh drawing and returns the entities it made.
    std::vector<CDrawEntity*> Run(Drawing& d)
    {
        const RowCase& c = GetParam();
        if (c.setUp)
            c.setUp(d);
        // Read after setUp, so that the line the array row copies does not count as a result.
        const int first = d.doc.GetNextEntityID();
        // The parameter is const and serves several tests, so the command gets its own copy to
        // work on.
        std::vector<CPoint3D> points = c.points;
        // EXPECT and not ASSERT, because ASSERT can only be used in a function returning void.
        // After a failure the callers still get whatever was made.
        EXPECT_EQ(RunCmdSaveRow(d.doc, c.command, points, int(points.size())), 1);
        return MadeSince(d.doc, first);
    }
};

TEST_P(CommandRow, MakesItsEntities)
{
    Drawing d;
    const std::vector<CDrawEntity*> made = Run(d);
    GetParam().check(d, made);
}

QImage Blank()
{
    // In this format the alpha reads back as 0xFF, so an untouched white pixel is exactly the
    // 0xFFFFFFFF that InkBox compares with.
    QImage image(kCanvasWidth, kCanvasHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

QRect InkBox(const QImage& image)
{
    // Starts as a null rectangle. Uniting with a null one yields the other operand, so the first
    // inked pixel sets the box, and an all-white image returns a null box that the caller can test
    // for.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != 0xFFFFFFFFu)
                box |= QRect(x, y, 1, 1);
    return box;
}

// The rows whose commands draw a rubber band of their own.
class CommandPreview : public CommandRow { };

TEST_P(CommandPreview, VanishesWhenDrawnTwiceAndTheEntityDrawsWhereItWas)
{
    const RowCase& c = GetParam();
    Drawing d;
    if (c.setUp)
        c.setUp(d);
    d.doc.SetCurrentCommand(c.command);

    QImage image = Blank();
    // One pixel that is not white, so a preview that wiped the background to white would not pass
    // for one that restored it.
    image.setPixel(5, 5, 0xFF123456u);
    const QImage before = image;
    {
        CDC dc;
        dc.AttachImage(&image);
        // This mode writes NOT (pen XOR pixel), which undoes itself when repeated. With a black
        // pen, white 0xFFFFFF becomes 0x000000 and then white again, and 0x123456 becomes 0xEDCBA9
        // and then 0x123456.
        dc.SetROP2(R2_NOTXORPEN);
        for (int pass = 0; pass < 2; ++pass) {
            // Copied for each pass: the two drawings cancel only if they start from identical
            // points, even if the call changes its argument.
            std::vector<CPoint3D> points = c.points;
            ASSERT_TRUE(DrawDrawingCommandPreview(
                &dc, d.view.handle(), c.command, points, int(points.size())));
            // Looked at after the first pass alone. A preview that draws nothing would also leave
            // the image equal to the original at the end.
            if (pass == 0) {
                int changed = 0;
                for (int y = 0; y < kCanvasHeight; ++y)
                    for (int x = 0; x < kCanvasWidth; ++x)
                        changed += image.pixel(x, y) != before.pixel(x, y);
                EXPECT_GT(changed, 0) << "nothing drawn";
            }
        }
        dc.DetachImage();
    }
    EXPECT_EQ(image, before);

    // Drawn once more, on a blank image and without the inverting mode, to find the area the
    // preview covers.
    QImage preview = Blank();
    {
        CDC dc;
        dc.AttachImage(&preview);
        std::vector<CPoint3D> points = c.points;
        DrawDrawingCommandPreview(&dc, d.view.handle(), c.command, points, int(points.size()));
        dc.DetachImage();
    }
    // Run calls setUp a second time on this drawing, so a row with a preview needs a setUp that
    // can be repeated. Setting the star's point count is; adding a line would not be.
    const std::vector<CDrawEntity*> made = Run(d);
    ASSERT_FALSE(made.empty());
    QImage final = Blank();
    {
        CDC dc;
        dc.AttachImage(&final);
        for (CDrawEntity* entity : made)
            entity->Draw(&dc, d.view.handle(), 0, 1);
        dc.DetachImage();
    }
    const QRect previewBox = InkBox(preview), finalBox = InkBox(final);
    // An empty preview would give meaningless edges below.
    ASSERT_FALSE(previewBox.isNull());
    // A pixel either way: the preview's polylines and the entity's own
    // outline round their last pixel differently.
    EXPECT_LE(std::abs(previewBox.left() - finalBox.left()), 1);
    EXPECT_LE(std::abs(previewBox.top() - finalBox.top()), 1);
    EXPECT_LE(std::abs(previewBox.right() - finalBox.right()), 1);
    EXPECT_LE(std::abs(previewBox.bottom() - finalBox.bottom()), 1);
}

TEST_P(CommandRow, EntitiesComeBackFromTheNativeFile)
{
    // Removes the directory and the saved file when the test ends.
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/made.tsy").toStdString();
    Drawing d;
    const std::vector<CDrawEntity*> made = Run(d);
    ASSERT_FALSE(made.empty());
    ASSERT_TRUE(d.doc.SaveDrawingFile(path.c_str()));

    CKrdDoc reopened;
    ASSERT_TRUE(reopened.LoadDrawingFile(path.c_str()));
    for (CDrawEntity* original : made) {
        SCOPED_TRACE(testing::Message() << "entity " << original->GetID());
        // Looked up by the original's id, so the file must keep ids as well as contents.
        auto* copy = dynamic_cast<CDrawEntity*>(reopened.GetEntity(original->GetID()));
        ASSERT_NE(copy, nullptr);
        // The type code alone is not enough: a smart line and a plain line can both carry
        // kLineType.
        EXPECT_STREQ(
            copy->GetRuntimeClass()->m_lpszClassName, original->GetRuntimeClass()->m_lpszClassName);
        EXPECT_EQ(copy->GetTypeCode(), original->GetTypeCode());
        EXPECT_EQ(copy->GetColor(), original->GetColor());
        EXPECT_EQ(copy->GetLayer(), original->GetLayer());
        EXPECT_EQ(copy->GetLineType(), original->GetLineType());
        EXPECT_EQ(copy->GetLineThickness(), original->GetLineThickness());
        // Compared exactly, as are the coordinates below: the file has to return the same values,
        // not merely close ones.
        EXPECT_EQ(copy->GetLineScale(), original->GetLineScale());
        EXPECT_EQ(copy->GetGroupKey(), original->GetGroupKey());
        EXPECT_EQ(copy->GetFillKind(), original->GetFillKind());
        EXPECT_EQ(copy->GetFillColor(0), original->GetFillColor(0));
        EXPECT_EQ(copy->GetLineStyleValue(0), original->GetLineStyleValue(0));
        EXPECT_EQ(copy->GetLineStyleValue(1), original->GetLineStyleValue(1));
        EXPECT_STREQ(copy->GetStoredName(), original->GetStoredName());
        const auto a = PointsOf(*original), b = PointsOf(*copy);
        // Fatal, because the loop indexes both vectors by the size of the first.
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].x, b[i].x);
            EXPECT_EQ(a[i].y, b[i].y);
            EXPECT_EQ(a[i].z, b[i].z);
        }
    }
}

std::vector<RowCase> PreviewCases()
{
    std::vector<RowCase> cases;
    // The table returned is a temporary that the loop keeps alive to its end; matching rows are
    // copied out of it.
    for (const RowCase& c : RowCases())
        if (c.hasPreview)
            cases.push_back(c);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandRow, ::testing::ValuesIn(RowCases()),
    [](const ::testing::TestParamInfo<RowCase>& info) { return info.param.name; });
// Tests defined on CommandRow are not run again for the derived suite, so these rows run only the
// preview test here.
INSTANTIATE_TEST_SUITE_P(Commands, CommandPreview, ::testing::ValuesIn(PreviewCases()),
    [](const ::testing::TestParamInfo<RowCase>& info) { return info.param.name; });

} // namespace

namespace {

// There is no check function: each refusal is held to the same rule, that the drawing is
// unchanged.
struct RefusalCase {
    std::string name;
    WORD command;
    std::vector<CPoint3D> points;
    std::function<void(Drawing&)> setUp;
};

void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

class Refusal : public ::testing::TestWithParam<RefusalCase> { };

// A refused row makes nothing: the next id, the point total and the failure
// reason are as they were, so the dispatcher's roll-back of the id can never
// hand out an id that an entity holds.
TEST_P(Refusal, LeavesTheDrawingAsItWas)
{
    const RefusalCase& c = GetParam();
    Drawing d;
    std::vector<CPoint3D> line { { 0, 0, 0 }, { 10, 10, 0 } };
    // Gives the drawing an id, points and a group member to begin with, so a refusal that reset
    // the counts would show as well as one that raised them.
    d.doc.AddEntity(kLineType, line.data(), 2, "");
    if (c.setUp)
        c.setUp(d);
    // Cleared after setUp, so a reason found afterwards can only come from the refused row.
    d.app.SetCommandErrorId(0);
    const int nextId = d.doc.GetNextEntityID();
    const int total = d.doc.GetTotalPoints();
    const std::size_t members = d.doc.GetRootGroup()->GetMemberIDs().size();
    std::vector<CPoint3D> points = c.points;
    EXPECT_EQ(RunCmdSaveRow(d.doc, c.command, points, int(points.size())), 0);
    EXPECT_EQ(d.doc.GetNextEntityID(), nextId);
    EXPECT_EQ(d.doc.GetTotalPoints(), total);
    EXPECT_EQ(d.doc.GetRootGroup()->GetMemberIDs().size(), members);
    EXPECT_EQ(d.app.GetCommandErrorId(), 0);
}

// Most cases give too few points. Two give enough but make no figure: a circle whose diameter is
// zero because both clicks are (5, 5), and a polygon of two sides.
INSTANTIATE_TEST_SUITE_P(Commands, Refusal,
    ::testing::ValuesIn(std::vector<RefusalCase> {
        { "BezierOfThreePoints", 10028, { { 0, 0, 0 }, { 1, 1, 0 }, { 2, 0, 0 } }, nullptr },
        { "NewBezierOfThreePoints", 10520, { { 0, 0, 0 }, { 1, 1, 0 }, { 2, 0, 0 } }, nullptr },
        { "CircleTwoOnOnePoint", 10074, { { 5, 5, 0 }, { 5, 5, 0 } }, nullptr },
        { "CircleOfOnePoint", 10030, { { 5, 5, 0 } }, nullptr },
        { "PolygonOfTwoSides", 10077, { { 0, 0, 0 }, { 10, 0, 0 } },
            [](Drawing& d) { d.app.polygonSides = 2; } },
        { "RectangleOfOnePoint", 10029, { { 5, 5, 0 } }, nullptr },
        { "ArrayWithoutAPoint", 10392, {}, nullptr },
        { "ArcThreeOfTwoPoints", 10076, { { 0, 0, 0 }, { 10, 0, 0 } }, nullptr },
    }),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

// Outlines longer than any fixed block the points might have been copied
// into are made whole.
TEST(GrowingBuffers, ShapesOfManyPointsAreMadeWhole)
{
    Drawing d;
    d.app.polygonSides = 12000;
    std::vector<CPoint3D> points { { 0, 0, 0 }, { 10, 0, 0 } };
    ASSERT_EQ(RunCmdSaveRow(d.doc, 10078, points, 2), 1);
    // The document was empty, so the polygon has id 1 and the star made next has id 2. Its 12000
    // corners and the closing point make 12001.
    const CEntity* polygon = d.doc.GetEntity(1);
    ASSERT_NE(polygon, nullptr);
    EXPECT_EQ(polygon->GetPointCount(), 12001);

    d.app.starPointCount = 300;
    points = { { 0, 100, 0 }, { 100, 0, 0 } };
    ASSERT_EQ(RunCmdSaveRow(d.doc, 10729, points, 2), 1);
    const CEntity* star = d.doc.GetEntity(2);
    ASSERT_NE(star, nullptr);
    // Two points for each tip and the closing one: 2 * 300 + 1.
    EXPECT_EQ(star->GetPointCount(), 601);
}

// A polyline curve longer than one line holds goes in lines that continue
// one another, ending on the last control point.
TEST(GrowingBuffers, LongCurveBecomesConnectedLines)
{
    Drawing d;
    d.app.arcCreateAs = 1; // the curve create-as option
    std::vector<CPoint3D> points;
    // A sawtooth that climbs in steps of 3 from 0 to 18 and drops back every seventh point; i = 8,
    // for example, gives (8, 3).
    for (int i = 0; i < 6000; ++i)
        points.emplace_back(i, (i % 7) * 3.0, 0.0);
    // Kept before the call, which is handed the vector itself.
    const CPoint3D last = points.back();
    ASSERT_EQ(RunCmdSaveRow(d.doc, 10026, points, int(points.size())), 1);
    const std::vector<CDrawEntity*> lines = MadeSince(d.doc, 1);
    ASSERT_EQ(lines.size(), 2u);
    const auto first = PointsOf(*lines[0]), second = PointsOf(*lines[1]);
    // The first line is filled to the limit before a second one is begun.
    EXPECT_EQ(first.size(), std::size_t(CKrdDoc::kMaxLinePoints));
    // The joint is stored in both lines, so no gap opens between them.
    ExpectPoint(second.front(), first.back().x, first.back().y);
    ExpectPoint(second.back(), last.x, last.y);
}

} // namespace
