// The display grid in a real drawing window: the three grid types against
// their expected pictures, the fine and main spacing at 150 %, the grid over
// the whole window while the paper boundary is hidden, and Display Grid from
// the menu.
#include "../support/drawing_window.h"
#include "../support/expected_picture.h"

#include <QApplication>
#include <QImage>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using test_support::DrawingWindowTest;

constexpr COLORREF kGridColour = RGB(200, 0, 0);
constexpr WORD kDisplayGrid = 10333;
constexpr WORD kPaperBoundary = 10970;
constexpr WORD kRegenerateAllViews = 10350;

class GridWindow : public DrawingWindowTest {
protected:
    void ShowGrid(int type)
    {
        app->SetGridColor(kGridColour);
        doc->SetGridType(type);
        doc->SetShowGrid(TRUE);
    }
    // What the window shows once View > Regenerate All Views, chosen from
    // the menu, has drawn everything again: what a full redraw shows.
    QImage Regenerated()
    {
        Command(kRegenerateAllViews);
        return Shown();
    }
    bool IsGrid(const QImage& image, int x, int y) const
    {
        return image.pixel(x, y) == qRgb(200, 0, 0);
    }
    // The grid's pixels of a picture: black where the grid colour is.
    QImage GridMask(const QImage& image, const QRect& area) const
    {
        QImage mask(area.size(), QImage::Format_RGB32);
        for (int y = 0; y < area.height(); ++y)
            for (int x = 0; x < area.width(); ++x)
                mask.setPixel(x, y,
                    IsGrid(image, area.left() + x, area.top() + y) ? qRgb(0, 0, 0)
                                                                   : qRgb(255, 255, 255));
        return mask;
    }
    // The client position of a world point.
    QPoint ClientOf(const CPoint3D& world) const
    {
        POINT logical {};
        view->WorldToDevicePoints(&world, &logical, 1);
        const CPoint scroll = view->GetScrollPosition();
        return QPoint(int(logical.x - scroll.x), int(logical.y - scroll.y));
    }
    // Device pixels one world unit spans across.
    double PixelsPerUnit() const
    {
        CPoint3D a(0, 0, 0), b(1000, 0, 0), da, db;
        view->WorldToDeviceExact(&a, &da, 1);
        view->WorldToDeviceExact(&b, &db, 1);
        return (db.x - da.x) / 1000.0;
    }
    // Compares with tests/data/view/<name>.png.
    void ExpectPicture(const QImage& actual, const std::string& name)
    {
        test_support::ExpectPicture(actual, "view/" + name);
    }
    // Columns of a band of rows whose pixels are all (solid line) or about
    // half (dotted line) of the grid colour.
    struct Columns {
        std::vector<int> solid, dotted;
    };
    Columns GridColumns(const QImage& image, int fromY, int rows, int fromX, int toX) const
    {
        Columns c;
        for (int x = fromX; x < toX; ++x) {
            int n = 0;
            for (int y = fromY; y < fromY + rows; ++y)
                n += IsGrid(image, x, y) ? 1 : 0;
            if (n == rows)
                c.solid.push_back(x);
            else if (n >= rows / 3)
                c.dotted.push_back(x);
        }
        return c;
    }
};

// The spacing between neighbouring columns, as a set with counts.
std::map<int, int> Gaps(const std::vector<int>& columns)
{
    std::map<int, int> gaps;
    for (std::size_t i = 1; i < columns.size(); ++i)
        ++gaps[columns[i] - columns[i - 1]];
    return gaps;
}

struct GridTypeCase {
    int type;
    const char* picture;
};
void PrintTo(const GridTypeCase& c, std::ostream* os)
{
    *os << c.picture;
}

class GridTypePicture : public GridWindow, public ::testing::WithParamInterface<GridTypeCase> { };

// The corner of the page at the drawing's origin: the page's lower-left.
TEST_P(GridTypePicture, MatchesTheExpectedPicture)
{
    ShowGrid(GetParam().type);
    const QImage picture = Regenerated();
    const QPoint corner = ClientOf(*doc->GetOriginPoint());
    const QRect area(corner.x() - 8, corner.y() - 152, 200, 160);
    ASSERT_TRUE(picture.rect().contains(area)) << corner.x() << ", " << corner.y();
    ExpectPicture(GridMask(picture, area), GetParam().picture);
}

INSTANTIATE_TEST_SUITE_P(GridWindow, GridTypePicture,
    ::testing::Values(GridTypeCase { 1, "grid_lines" }, GridTypeCase { 2, "grid_ticks" },
        GridTypeCase { 3, "grid_dots" }),
    [](const ::testing::TestParamInfo<GridTypeCase>& info) {
        return std::string(info.param.picture);
    });

// At 150 % the zoom step doubles the fine division: dotted lines an eighth
// of the drawing unit apart, solid ones half of it.
TEST_F(GridWindow, AtOneAndAHalfTimesTheFineGridDividesTheUnitByEight)
{
    ShowGrid(1);
    ASSERT_EQ(doc->GetGridSpaceType(), 0);
    view->SetZoomFactor(1.5);
    view->UpdateViewTransform();
    const QImage picture = Regenerated();
    const double unit = doc->GetDrawingUnit() * PixelsPerUnit();
    const QPoint corner = ClientOf(*doc->GetOriginPoint());
    const int fromX = std::max(corner.x() + 1, 0);
    const int toX = std::min(fromX + int(2 * unit), picture.width());
    // A band of rows just above the bottom edge, between horizontal lines.
    const Columns c = GridColumns(picture, corner.y() - int(unit / 16) - 2, 4, fromX, toX);
    ASSERT_GE(c.solid.size(), 2u);
    ASSERT_GE(c.dotted.size(), 4u);
    for (const auto& [gap, count] : Gaps(c.solid))
        EXPECT_NEAR(gap, unit / 2, 1.0) << count << " gaps";
    std::vector<int> all = c.solid;
    all.insert(all.end(), c.dotted.begin(), c.dotted.end());
    std::sort(all.begin(), all.end());
    for (const auto& [gap, count] : Gaps(all))
        EXPECT_NEAR(gap, unit / 8, 1.0) << count << " gaps";
}

// With the paper boundary hidden (Paper Boundary from the menu) the grid
// reaches every edge of the window; shown again, it stays on the paper.
TEST_F(GridWindow, WithThePaperBoundaryHiddenTheGridCoversTheWindow)
{
    ShowGrid(1);
    // The grid was set behind the window's back: the user has it drawn.
    Regenerated();
    Command(kPaperBoundary);
    QApplication::processEvents();
    ASSERT_TRUE(frame->GetNoPaperBoundary());
    const QImage picture = Shown();
    const int step = int(doc->GetDrawingUnit() * PixelsPerUnit() / 2) + 1;
    auto lineNear = [&](bool vertical, int from, int to) {
        for (int i = from; i < to; ++i) {
            bool full = true;
            const int length = vertical ? picture.height() : picture.width();
            for (int j = 1; j + 1 < length && full; ++j)
                full = vertical ? IsGrid(picture, i, j) : IsGrid(picture, j, i);
            if (full)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(lineNear(true, 0, step));
    EXPECT_TRUE(lineNear(true, picture.width() - step, picture.width()));
    EXPECT_TRUE(lineNear(false, 0, step));
    EXPECT_TRUE(lineNear(false, picture.height() - step, picture.height()));

    // Given again, the boundary is back: the grid stays on the paper.
    Command(kPaperBoundary);
    QApplication::processEvents();
    EXPECT_FALSE(frame->GetNoPaperBoundary());
    const QImage bounded = Shown();
    bool full = false;
    for (int i = 0; i < step && !full; ++i) {
        full = true;
        for (int j = 1; j + 1 < bounded.height() && full; ++j)
            full = IsGrid(bounded, i, j);
    }
    EXPECT_FALSE(full);
}

// A grid step that is no positive number draws no grid, and the window
// still paints; a sound one draws it again.
TEST_F(GridWindow, StepOfNoPositiveNumberDrawsNoGrid)
{
    const double sound = doc->GetDrawingUnit();
    auto gridPixels = [&] {
        const QImage picture = Regenerated();
        int grid = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                grid += IsGrid(picture, x, y) ? 1 : 0;
        return grid;
    };
    for (const int type : { 1, 2, 3 }) {
        ShowGrid(type);
        for (const double unit : { 0.0, -96.0, std::nan("") }) {
            SCOPED_TRACE(std::to_string(unit) + " type " + std::to_string(type));
            doc->SetDrawingUnit(unit);
            EXPECT_EQ(gridPixels(), 0);
        }
        doc->SetDrawingUnit(sound);
        EXPECT_GT(gridPixels(), 0) << "type " << type;
    }
}

// Snap Grid runs Display Grid and then follows the grid: from a hidden grid
// it shows the grid and snaps, from a shown one it hides it and stops.
TEST_F(GridWindow, SnapGridFollowsTheDisplayGrid)
{
    constexpr WORD kSnapGrid = 10212;
    ASSERT_FALSE(doc->GetShowGrid());
    Command(kSnapGrid);
    EXPECT_TRUE(doc->GetShowGrid());
    EXPECT_TRUE(doc->GetSnapMode(18));
    EXPECT_EQ(app->smartMousePriority, std::vector<int> { kSnapGrid });
    Command(kSnapGrid);
    EXPECT_FALSE(doc->GetShowGrid());
    EXPECT_FALSE(doc->GetSnapMode(18));
    EXPECT_TRUE(app->smartMousePriority.empty());
    // The mismatched start: the grid shown with the snap off.
    doc->SetShowGrid(TRUE);
    Command(kSnapGrid);
    EXPECT_FALSE(doc->GetShowGrid());
    EXPECT_FALSE(doc->GetSnapMode(18));
}

// Display Grid from the menu shows the grid and, given again, hides it.
TEST_F(GridWindow, DisplayGridFromTheMenuTogglesTheGrid)
{
    app->SetGridColor(kGridColour);
    doc->SetGridType(1);
    ASSERT_FALSE(doc->GetShowGrid());
    auto gridPixels = [&] {
        const QImage picture = Shown();
        int n = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                n += IsGrid(picture, x, y) ? 1 : 0;
        return n;
    };
    EXPECT_EQ(gridPixels(), 0);
    Command(kDisplayGrid);
    QApplication::processEvents();
    EXPECT_TRUE(doc->GetShowGrid());
    EXPECT_GT(gridPixels(), 1000);
    Command(kDisplayGrid);
    QApplication::processEvents();
    EXPECT_FALSE(doc->GetShowGrid());
    EXPECT_EQ(gridPixels(), 0);
}

} // namespace
