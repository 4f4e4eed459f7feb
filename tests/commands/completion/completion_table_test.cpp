// Every plain drawing command the way a person gives it: the command starts,
// its points arrive, Enter ends it. What each makes, that its rubber band
// erases itself and lies where the entity is drawn, and that the entities
// come back from the native file.
#include "../dispatch/dispatch_test_support.h"

#include "../../support/test_view_port.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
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
#include <utility>
#include <vector>

namespace {

// The pixel size of the test images. Drawing passes the same height to FlipY, so changing kHeight
// alters the view and the images together.
constexpr int kWidth = 200;
constexpr int kHeight = 120;

// One document with its view and application context, wired by plain pointers. The destructor body
// takes the view off the document while both still exist. The members then go in reverse order, so
// the view is destroyed before doc.
struct Drawing {
    Drawing()
    {
        view.FlipY(kHeight);
        view.document = &doc;
        doc.AddView(&view);
        app.activeDocument = &doc;
        // Fixed radii, set before a row's setUp runs, so a row may replace them.
        app.circleRadius = 30.0;
        app.arcRadius = 40.0;
    }
    ~Drawing() { doc.RemoveView(&view); }
    CommandAppContext app;
    RecordingFrame frame;
    CKrdDoc doc;
    TestViewPort view;
};

std::vector<CPoint3D> PointsOf(CEntity& entity)
{
    // A negative point count is raised to 0 before it becomes a size; cast directly, it would ask
    // for an enormous vector.
    std::vector<CPoint3D> points(std::size_t(std::max<int>(entity.GetPointCount(), 0)));
    // An entity without points gives an empty vector, whose data() may be null, so GetPoints is
    // not called for it.
    if (!points.empty())
        entity.GetPoints(points.data(), int(points.size()), 0);
    return points;
}

// Compares x and y only. The checks are EXPECT, so one wrong point does not hide the next.
void ExpectPoint(const CPoint3D& p, double x, double y)
{
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
}

using Made = std::vector<CDrawEntity*>;

// One table entry, shared by all the tests here. The name becomes part of the test's name, so
// GoogleTest needs it unique and made of letters, digits or underscores.
struct TableRow {
    std::string name;
    WORD command;
    std::vector<CPoint3D> points;
    // May be empty, so callers test it before the call. It runs before the command starts, and Run
    // reads the first new id after it, so entities it adds are not counted as made.
    std::function<void(Drawing&)> setUp;
    // The entities made; without a check one entity of `typeCode`.
    int typeCode = 0;
    // When set, it replaces the one-entity and type code test completely, and `typeCode` is not
    // read.
    std::function<void(Drawing&, const Made&)> check;
    // The band shows more than the entity, or another shape: the tangent
    // handles of Bezier Curve; Circle/Ellipse, whose entity the dispatcher
    // takes from the box of the first and last point.
    bool boxDiffers = false;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in messages;
// without it the parameter would be shown as raw bytes.
void PrintTo(const TableRow& row, std::ostream* os)
{
    *os << row.name;
}

// A selected line to copy, the selection positioned by its start.
void SelectOneLine(Drawing& d)
{
    std::vector<CPoint3D> line { { 20, 20, 0 }, { 30, 20, 0 } };
    d.doc.AddEntity(kLineType, line.data(), 2, "");
    d.doc.SetEntityFlags(1, 1);
    // Only the start, (20, 20), is passed as reference. The array row's expected offsets are
    // measured from it.
    d.doc.SetReferencePoints(line.data(), 1);
}

// A row that makes one entity of `typeCode`, and a row with its own check.
TableRow Makes(std::string name, WORD command, std::vector<CPoint3D> points,
    std::function<void(Drawing&)> setUp, int typeCode, bool boxDiffers = false)
{
    // The null check sends EnterMakesTheEntities to its default test: exactly one entity, of this
    // type code.
    return { std::move(name), command, std::move(points), std::move(setUp), typeCode, nullptr,
        boxDiffers };
}

TableRow Checks(std::string name, WORD command, std::vector<CPoint3D> points,
    std::function<void(Drawing&)> setUp, std::function<void(Drawing&, const Made&)> check)
{
    return { std::move(name), command, std::move(points), std::move(setUp), 0, std::move(check),
        false };
}

// Builds a new list on each call. It is called once for the full table and once more by
// PreviewRows, which keeps a part of it.
std::vector<TableRow> Rows()
{
    const std::vector<CPoint3D> two { { 60, 40, 0 }, { 120, 80, 0 } };
    // The second and third points lie 40 from the first, one along x and one along y.
    const std::vector<CPoint3D> three { { 100, 60, 0 }, { 140, 60, 0 }, { 100, 100, 0 } };
    const std::vector<CPoint3D> chain { { 20, 80, 0 }, { 40, 20, 0 }, { 100, 90, 0 },
        { 120, 40, 0 }, { 160, 100, 0 }, { 180, 60, 0 } };
    // The first corner has the smaller x but the larger y, so the box, 120 by 80, is not given
    // from its minimum corner.
    const std::vector<CPoint3D> box { { 40, 100, 0 }, { 160, 20, 0 } };
    return {
        Makes("Line", 10025, two, nullptr, kLineType),
        Makes("OrthoLine", 10211, two, nullptr, kLineType),
        Makes("Sketch", 10298, { { 20, 20, 0 }, { 40, 30, 0 }, { 60, 25, 0 } }, nullptr, kLineType),
        Makes("SmartSketch", 10998, { { 20, 20, 0 }, { 40, 30, 0 }, { 60, 25, 0 } }, nullptr,
            kSketchType),
        Checks(
            "SmartLineStoresScaleInDrawingUnits", 10025, two,
            [](Drawing& d) {
                d.app.SetLineType(1);
                d.app.SetLineScale(1.0f);
                d.doc.SetDrawingUnit(2.0);
            },
            [](Drawing&, const Made& made) {
                ASSERT_EQ(made.size(), 1u);
                // The class is tested because a type code need not tell a smart line from a plain
                // one: RectangleAsRoad also sets line type 1 and still expects kLineType.
                ASSERT_NE(dynamic_cast<CSmartLineEntity*>(made[0]), nullptr);
                EXPECT_EQ(made[0]->GetLineType(), 1);
                // A scale of 1 set with a drawing unit of 2 is stored as 1 / 2 = 0.5.
                EXPECT_FLOAT_EQ(made[0]->GetLineScale(), 0.5f);
            }),
        Makes("Circle", 10030, { { 100, 60, 0 }, { 140, 60, 0 } }, nullptr, kCircleArcType),
        Checks("Circle2", 10074, { { 0, 0, 0 }, { 10, 0, 0 } }, nullptr,
            [](Drawing&, const Made& made) {
                ASSERT_EQ(made.size(), 1u);
                EXPECT_EQ(made[0]->GetTypeCode(), kCircleArcType);
                const auto p = PointsOf(*made[0]);
                // The two points given are the ends of a diameter: (0, 0) and (10, 0) put the
                // centre at (5, 0), followed by a point on the circle at (10, 0).
                ExpectPoint(p[0], 5, 0);
                ExpectPoint(p[1], 10, 0);
            }),
        Makes("Circle3", 10075, { { 60, 60, 0 }, { 100, 20, 0 }, { 140, 60, 0 } }, nullptr,
            kCircleArcType),
        Makes("Circle4", 10306, { { 100, 60, 0 } }, nullptr, kCircleArcType),
        Makes("Arc", 10068, { { 100, 60, 0 }, { 140, 60, 0 } }, nullptr, kCircleArcType),
        Makes("Arc2", 10219, { { 70, 60, 0 }, { 130, 60, 0 } }, nullptr, kCircleArcType),
        Makes("Arc3", 10076, three, nullptr, kEllipseArcType),
        Makes("Arc4", 10220, three, nullptr, kCircleArcType),
        Makes("Arc5", 10221, { { 60, 60, 0 }, { 140, 60, 0 }, { 100, 30, 0 } }, nullptr,
            kCircleArcType),
        Makes("Arc6", 10311, { { 60, 60, 0 }, { 80, 60, 0 }, { 90, 80, 0 } }, nullptr,
            kCircleArcType),
        Makes("QuarterCircle", 10303, { { 60, 60, 0 }, { 140, 60, 0 } }, nullptr, kCircleArcType),
        Makes("SemiCircle", 10304, { { 60, 60, 0 }, { 140, 60, 0 } }, nullptr, kCircleArcType),
        Makes(
            "CircleEllipse", 10200, { { 40, 30, 0 }, { 160, 90, 0 } }, nullptr, kEllipseType, true),
        Makes("EllipticalArc", 10305, { { 100, 60, 0 }, { 160, 60, 0 }, { 100, 90, 0 } }, nullptr,
            kEllipseArcType),
        Checks(
            "PolygonOfSixSides", 10077, { { 80, 40, 0 }, { 120, 40, 0 } },
            [](Drawing& d) { d.app.polygonSides = 6; },
            [](Drawing&, const Made& made) {
                ASSERT_EQ(made.size(), 1u);
                EXPECT_EQ(made[0]->GetTypeCode(), kLineType);
                const auto p = PointsOf(*made[0]);
                // Six sides are stored as a line of seven points, the last repeating the first to
                // close it. The size must be asserted before p[6] is read.
                ASSERT_EQ(p.size(), 7u);
                ExpectPoint(p[6], p[0].x, p[0].y);
            }),
        Makes(
            "Polygon2", 10078, { { 100, 60, 0 }, { 140, 60, 0 } },
            [](Drawing& d) { d.app.polygonSides = 6; }, kLineType),
        Makes("Curve", 10026, { { 20, 20, 0 }, { 60, 100, 0 }, { 100, 30, 0 }, { 160, 90, 0 } },
            nullptr, kCurveType),
        Makes("BezierCurve", 10028, chain, nullptr, kBezierCurveType, true),
        Makes("NewBezierCurve", 10520,
            { { 20, 80, 0 }, { 40, 20, 0 }, { 100, 90, 0 }, { 120, 40, 0 } }, nullptr,
            kNewBezierType),
        Checks("Rectangle", 10029, { { 30, 20, 0 }, { 170, 110, 0 } }, nullptr,
            [](Drawing&, const Made& made) {
                ASSERT_EQ(made.size(), 1u);
                EXPECT_EQ(made[0]->GetTypeCode(), kLineType);
                // One point more than the four corners, as the six-sided polygon has seven.
                EXPECT_EQ(made[0]->GetPointCount(), 5);
            }),
        Makes(
            "RectangleAsRoad", 10029, { { 30, 20, 0 }, { 170, 110, 0 } },
            [](Drawing& d) { d.app.SetLineType(1); }, kLineType),
        Makes(
            "CircleAsRoad", 10030, { { 100, 60, 0 }, { 140, 60, 0 } },
            [](Drawing& d) { d.app.SetLineType(1); }, kCircleArcType),
        Makes(
            "Star", 10729, box, [](Drawing& d) { d.app.starPointCount = 5; }, kStarType),
        Checks("MoonInA40By20Box", 10731, { { 40, 0, 0 }, { 0, 20, 0 } }, nullptr,
            [](Drawing&, const Made& made) {
                ASSERT_EQ(made.size(), 1u);
                EXPECT_EQ(made[0]->GetTypeCode(), kMoonType);
                const auto p = PointsOf(*made[0]);
                ASSERT_EQ(p.size(), 4u);
                // p[0] and p[2] are each equally far from p[1] and p[3]: 15 across and 15 up or
                // down from p[0], 30 across and 15 up or down from p[2]. Circles round them
                // through p[1] therefore also pass through p[3]. Those two lie 30 apart, more than
                // the box's height of 20.
                ExpectPoint(p[0], 15, 5);
                ExpectPoint(p[1], 0, 20);
                ExpectPoint(p[2], 30, 5);
                ExpectPoint(p[3], 0, -10);
            }),
        Makes("Sun", 10732, box, nullptr, kSunType),
        Makes("Cloud", 10752, box, nullptr, kCloudType),
        Makes("FourPointStar", 10753, box, nullptr, kLineType),
        Makes("Heart", 10956, box, nullptr, kHeartType),
        Makes("Face", 10957, box, nullptr, kFaceType),
        Checks(
            "Array3By2", 10392, { { 30, 20, 0 }, { 20, 25, 0 } },
            [](Drawing& d) {
                d.app.SetArrayCopies(3, 2);
                SelectOneLine(d);
            },
            [](Drawing&, const Made& made) {
                // 3 by 2 gives six places, and the selected line already holds one, so five
                // entities are new.
                ASSERT_EQ(made.size(), 5u);
                // The steps are the command's points less the reference (20, 20): (30, 20) gives
                // 10 across and (20, 25) gives 5 up. The copies come row by row, without (0, 0),
                // where the original lies. made[3], for example, starts at (30, 25).
                const double offsets[5][2]
                    = { { 10, 0 }, { 20, 0 }, { 0, 5 }, { 10, 5 }, { 20, 5 } };
                for (std::size_t i = 0; i < 5; ++i)
                    ExpectPoint(PointsOf(*made[i])[0], 20 + offsets[i][0], 20 + offsets[i][1]);
            }),
        Checks(
            "CircularArray", 10134, { { 60, 60, 0 } },
            [](Drawing& d) {
                // The count includes the selected line, so four places make three new entities.
                d.app.circularArrayCount = 4;
                SelectOneLine(d);
            },
            [](Drawing&, const Made& made) { EXPECT_EQ(made.size(), 3u); }),
    };
}

class CompletionTable : public ::testing::TestWithParam<TableRow> {
protected:
    // The line settings are reached without a Drawing and so outlast it. Resetting them keeps one
    // row's line type or scale from reaching the next test.
    void SetUp() override { CurrentLineSettings() = LineSettings {}; }
    // Start, the points, Enter; the entities made.
    Made Run(Drawing& d)
    {
        const TableRow& row = GetParam();
        if (row.setUp)
            row.setUp(d);
        // Read after setUp, so a line it added for copying stays out of the result.
        const int first = d.doc.GetNextEntityID();
        d.app.StartCommand(d.doc, row.command, 8);
        for (const CPoint3D& point : row.points)
            d.doc.AddCommandPoint(point);
        d.doc.OnFinishCommand();
        // The message is evaluated only when the expectation fails, so front() is never called on
        // an empty list.
        EXPECT_TRUE(d.app.failures.empty()) << "failed with " << d.app.failures.front();
        // Collects the ids from first up to the next free one, skipping any that give no
        // CDrawEntity. The pointers are the document's own, so use them only while the Drawing
        // lives.
        Made made;
        for (int id = first; id < d.doc.GetNextEntityID(); ++id)
            if (auto* entity = dynamic_cast<CDrawEntity*>(d.doc.GetEntity(id)))
                made.push_back(entity);
        return made;
    }
};

TEST_P(CompletionTable, EnterMakesTheEntities)
{
    Drawing d;
    const Made made = Run(d);
    const TableRow& row = GetParam();
    if (row.check) {
        row.check(d, made);
        return;
    }
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->GetTypeCode(), row.typeCode);
}

QImage Blank()
{
    // In this format a white pixel reads as 0xFFFFFFFF, the value InkBox takes as no ink.
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Joins a one-pixel rectangle for each pixel that is not white. An image without ink gives a null
// rectangle.
QRect InkBox(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != 0xFFFFFFFFu)
                box |= QRect(x, y, 1, 1);
    return box;
}

// The points with the cursor: the last point, or beside a lone one.
std::vector<CPoint3D> WithCursor(const TableRow& row)
{
    std::vector<CPoint3D> points = row.points;
    // A lone point gets a cursor 10 away in x and y: Circle4's (100, 60) is followed by (110, 70).
    if (points.size() == 1)
        points.push_back(points[0].Offset(10, 10, 0));
    return points;
}

// The rubber band of the command while its last point is the cursor.
bool DrawPreview(Drawing& d, const TableRow& row, QImage& image, int rop)
{
    CDC dc;
    // Draws into the caller's image without clearing it, so a second call lands on top of the
    // first.
    dc.AttachImage(&image);
    dc.SetROP2(rop);
    std::vector<CPoint3D> points = WithCursor(row);
    const bool drawn
        = DrawDrawingCommandPreview(&dc, d.view.handle(), row.command, points, int(points.size()));
    dc.DetachImage();
    return drawn;
}

// The commands whose band the rendering layer draws; the others' bands are
// the view's.
class CompletionPreview : public CompletionTable { };

// Checks the band twice over: first that drawing it again restores the image, then that its
// extents match those of the finished entity. The points are held back until the band has been
// drawn, since the band gets them directly.
TEST_P(CompletionPreview, ErasesItselfAndLiesWhereTheEntityDraws)
{
    const TableRow& row = GetParam();
    Drawing d;
    if (row.setUp)
        row.setUp(d);
    d.app.StartCommand(d.doc, row.command, 8);
    QImage image = Blank();
    // A coloured pixel on the white ground, so a band that erased by painting everything white
    // would be noticed.
    image.setPixel(5, 5, 0xFF123456u);
    const QImage before = image;
    // NOTXOR undoes itself when repeated: a white bit under a black pen turns to 0, and the same
    // pen turns it back to 1.
    ASSERT_TRUE(DrawPreview(d, row, image, R2_NOTXORPEN));
    // Without this a band that draws nothing would pass the erase test below.
    EXPECT_NE(image, before) << "nothing drawn";
    DrawPreview(d, row, image, R2_NOTXORPEN);
    EXPECT_EQ(image, before);
    if (row.boxDiffers)
        return;

    // A fresh image and a plain copy pen, so that the band's ink can be measured by itself.
    QImage preview = Blank();
    DrawPreview(d, row, preview, R2_COPYPEN);
    for (const CPoint3D& point : row.points)
        d.doc.AddCommandPoint(point);
    d.doc.OnFinishCommand();
    // A next id of 2 means that id 1 is the only one given out, and that is the entity drawn
    // below. A row whose setUp adds an entity would fail here.
    ASSERT_EQ(d.doc.GetNextEntityID(), 2) << "one entity";
    QImage final = Blank();
    {
        CDC dc;
        dc.AttachImage(&final);
        d.doc.GetEntity(1)->Draw(&dc, d.view.handle(), 0, 1);
        dc.DetachImage();
    }
    const QRect previewBox = InkBox(preview), finalBox = InkBox(final);
    // An empty band has no extents to compare, so it must stop the test here.
    ASSERT_FALSE(previewBox.isNull());
    // A pixel either way: polylines and the entity's outline round their
    // last pixel differently.
    EXPECT_LE(std::abs(previewBox.left() - finalBox.left()), 1);
    EXPECT_LE(std::abs(previewBox.top() - finalBox.top()), 1);
    EXPECT_LE(std::abs(previewBox.right() - finalBox.right()), 1);
    EXPECT_LE(std::abs(previewBox.bottom() - finalBox.bottom()), 1);
}

TEST_P(CompletionTable, EntitiesComeBackFromTheNativeFile)
{
    // Declared first so that it is destroyed last: the directory and its file are removed after
    // both documents are gone.
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/made.tsy").toStdString();
    Drawing d;
    const Made made = Run(d);
    // With nothing made, the loop below would compare nothing and the test would pass.
    ASSERT_FALSE(made.empty());
    ASSERT_TRUE(d.doc.SaveDrawingFile(path.c_str()));
    CKrdDoc reopened;
    ASSERT_TRUE(reopened.LoadDrawingFile(path.c_str()));
    for (CDrawEntity* original : made) {
        SCOPED_TRACE(testing::Message() << "entity " << original->GetID());
        // Looked up by the original's id, so the file must keep ids as well as contents.
        auto* copy = dynamic_cast<CDrawEntity*>(reopened.GetEntity(original->GetID()));
        ASSERT_NE(copy, nullptr);
        EXPECT_STREQ(
            copy->GetRuntimeClass()->m_lpszClassName, original->GetRuntimeClass()->m_lpszClassName);
        EXPECT_EQ(copy->GetTypeCode(), original->GetTypeCode());
        EXPECT_EQ(copy->GetColor(), original->GetColor());
        EXPECT_EQ(copy->GetLayer(), original->GetLayer());
        EXPECT_EQ(copy->GetLineType(), original->GetLineType());
        EXPECT_EQ(copy->GetLineThickness(), original->GetLineThickness());
        EXPECT_EQ(copy->GetLineScale(), original->GetLineScale());
        EXPECT_EQ(copy->GetGroupKey(), original->GetGroupKey());
        EXPECT_EQ(copy->GetFillKind(), original->GetFillKind());
        EXPECT_EQ(copy->GetLineStyleValue(0), original->GetLineStyleValue(0));
        EXPECT_EQ(copy->GetLineStyleValue(1), original->GetLineStyleValue(1));
        EXPECT_STREQ(copy->GetStoredName(), original->GetStoredName());
        const auto a = PointsOf(*original), b = PointsOf(*copy);
        // Must stop on a mismatch, because the loop indexes both lists by the size of the first.
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            // Compared exactly, not within the 1e-9 of ExpectPoint: saving and loading may not
            // change a coordinate at all.
            EXPECT_EQ(a[i].x, b[i].x);
            EXPECT_EQ(a[i].y, b[i].y);
            EXPECT_EQ(a[i].z, b[i].z);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, CompletionTable, ::testing::ValuesIn(Rows()),
    [](const ::testing::TestParamInfo<TableRow>& info) { return info.param.name; });

// Picks the rows by asking the preview function itself, so a command whose band it starts to draw
// joins the preview tests without a list to keep up.
std::vector<TableRow> PreviewRows()
{
    std::vector<TableRow> rows;
    for (const TableRow& row : Rows()) {
        std::vector<CPoint3D> points = WithCursor(row);
        // Called with no device and no view, only for its answer. No row's setUp has run, so the
        // answer rests on the command and its points, not on the row's settings.
        if (DrawDrawingCommandPreview(nullptr, nullptr, row.command, points, int(points.size())))
            rows.push_back(row);
    }
    return rows;
}

// Needs its own instantiation: GoogleTest ties rows to the suite name, so deriving from
// CompletionTable brings the fixture's methods but neither its rows nor its tests.
INSTANTIATE_TEST_SUITE_P(Commands, CompletionPreview, ::testing::ValuesIn(PreviewRows()),
    [](const ::testing::TestParamInfo<TableRow>& info) { return info.param.name; });

} // namespace
