// The page under the drawing: paper, border, shadow, margins and fold line.
#include "render/page_boundary.h"
#include "render_test_support.h"

#include <QRegion>

#include <string>
#include <vector>

namespace {

using render_test::Canvas;
using render_test::kWhite;

// Draws the page into a small image and reads single pixels back, for decorated, undecorated,
// hidden, gridded and folded pages. The fixture fixes the geometry, so every pixel position below
// follows from it: the page covers 10 to 70 across and 10 to 50 down, with margins 5 pixels
// inside. The clip tests draw the page twice, once whole and once through a clip, and compare the
// two images pixel by pixel. Grid drawing is observed through a call counter on the test view.
constexpr COLORREF kPaper = RGB(255, 255, 200);

// A COLORREF keeps red in its lowest byte and a QRgb keeps blue there, so the channels are
// repacked before comparing with image pixels. qRgb also sets full opacity.
QRgb Rgb(COLORREF c)
{
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

// A 6 x 4 inch page at 10 units an inch from world (10, 10), y up on screen,
// with half-inch margins.
class PageTest : public render_test::RenderTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first, so the page values assigned here have the last word.
        RenderTest::SetUp();
        view.FlipY(60);
        PageSetup& page = view.page;
        page.origin = CPoint3D(10, 10, 0);
        // Inches times the drawing unit give world units: 6 * 10 = 60 across and 4 * 10 = 40 up,
        // from (10, 10) to (70, 50).
        page.width = 6;
        page.height = 4;
        page.drawingUnit = 10;
        page.paperColour = kPaper;
        page.marginLeft = page.marginRight = page.marginBottom = page.marginTop = 0.5;
    }

    // Pixels of `colour` on the column x between y0 and y1.
    static int CountOnColumn(const Canvas& canvas, int x, int y0, int y1, QRgb colour)
    {
        // Both ends of the range are included: y 16 to 44 is 29 pixels.
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            n += canvas.image.pixel(x, y) == colour;
        return n;
    }
};

TEST_F(PageTest, DecoratedPageHasBorderShadowAndMargins)
{
    Canvas canvas(100, 70);
    DrawPageBoundary(&canvas.dc, &view, 1);
    EXPECT_EQ(view.pageRect.left, 10);
    // The rectangle is not normalised: with y flipped, top holds the larger device value. Code
    // that reads pageRect must not assume top < bottom.
    EXPECT_EQ(view.pageRect.top, 50);
    EXPECT_EQ(view.pageRect.right, 70);
    EXPECT_EQ(view.pageRect.bottom, 10);
    // Each channel is 255 minus the paper's: 255, 255, 200 gives 0, 0, 55.
    EXPECT_EQ(canvas.image.pixel(10, 30), Rgb(RGB(0, 0, 55))); // border, inverted paper
    EXPECT_EQ(canvas.image.pixel(40, 30), Rgb(kPaper));
    // The shadow is the paper with 127 taken off each channel: 255 becomes 128 and 200 becomes 73.
    EXPECT_EQ(canvas.image.pixel(72, 30), Rgb(RGB(128, 128, 73))); // shadow right
    EXPECT_EQ(canvas.image.pixel(40, 52), Rgb(RGB(128, 128, 73))); // shadow below
    EXPECT_EQ(canvas.image.pixel(12, 52), kWhite); // shadow starts 7 in
    // The dotted margin line on x = 15 from y 15 to 45.
    int dots = CountOnColumn(canvas, 15, 16, 44, qRgb(128, 128, 128));
    // A solid line would fill all 29 pixels, so the upper bound proves gaps and the lower one
    // proves that a line is there.
    EXPECT_GT(dots, 10);
    EXPECT_LT(dots, 29);
    // Column 40 is the middle of the page, where a folded card would have its fold line.
    EXPECT_EQ(CountOnColumn(canvas, 40, 16, 44, qRgb(128, 128, 128)), 0);
    EXPECT_EQ(view.gridCalls, 0);
}

// A page drawn through a clip rectangle (a repaint of a damaged part)
// shows there what the whole page shows, the shadow's edge pixels too.
TEST_F(PageTest, AClippedPageShowsWhatTheWholeShowsThere)
{
    Canvas whole(100, 70);
    DrawPageBoundary(&whole.dc, &view, 1);
    const struct {
        const char* name;
        QRect clip;
    } cases[] = {
        { "inside the paper", QRect(20, 20, 30, 20) },
        { "the right shadow's outer edge", QRect(73, 20, 4, 10) },
        { "the bottom shadow's lower edge", QRect(30, 53, 10, 4) },
        { "the shadow's corner", QRect(69, 49, 8, 8) },
        { "where the bottom shadow starts", QRect(10, 50, 8, 6) },
        { "off the page", QRect(80, 0, 20, 70) },
        { "the whole picture", QRect(0, 0, 100, 70) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas part(100, 70);
        CRgn clip;
        // QRect's right and bottom are the last pixels inside, while a region's right and bottom
        // edges are exclusive, hence the + 1.
        clip.CreateRectRgn(c.clip.left(), c.clip.top(), c.clip.right() + 1, c.clip.bottom() + 1);
        part.dc.SelectClipRgn(&clip);
        DrawPageBoundary(&part.dc, &view, 1);
        int wrong = 0;
        for (int y = 0; y < 70; ++y)
            for (int x = 0; x < 100; ++x)
                wrong += part.image.pixel(x, y)
                    != (c.clip.contains(x, y) ? whole.image.pixel(x, y) : kWhite);
        EXPECT_EQ(wrong, 0);
    }
}

// The margins' dotted outline and a folded card's fold line drawn through
// a clip of one or two rectangles (damaged parts) that meet them or lie
// beside them show there what the whole page shows.
TEST_F(PageTest, AClippedPageShowsItsMarginsAndFoldAsTheWholeDoes)
{
    // The margin lines lie at x 15 and 65 and y 15 and 45, and the fold at x 40. Clips of two
    // rectangles matter because their bounding box can cross a line that neither piece touches, as
    // x 18 to 57 crosses the fold.
    const struct {
        const char* name;
        std::vector<QRect> clip;
    } cases[] = {
        { "on the left margin", { QRect(14, 20, 3, 10) } },
        { "a pixel beside the left margin", { QRect(16, 20, 4, 10) } },
        { "between the border and the top margin", { QRect(20, 11, 10, 3) } },
        { "on the bottom margin's corner", { QRect(62, 43, 6, 6) } },
        { "inside the margins", { QRect(18, 18, 15, 10) } },
        { "on the fold", { QRect(38, 20, 5, 5) } },
        { "inside the margins and on the right margin", { QRect(18, 18, 8, 8), QRect(63, 30, 4, 4) } },
        { "inside the margins on both sides of the fold", { QRect(18, 18, 8, 8), QRect(50, 30, 8, 8) } },
        { "off the page and inside it", { QRect(85, 5, 10, 10), QRect(20, 20, 10, 10) } },
    };
    for (const bool folded : { false, true }) {
        // Layout 4 with card page 2 has a fold line and 0 with 0 has none. Both are set before the
        // whole page is drawn, so that the reference has the same lines.
        view.page.layoutKind = folded ? 4 : 0;
        view.page.cardPage = folded ? 2 : 0;
        Canvas whole(100, 70);
        DrawPageBoundary(&whole.dc, &view, 1);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (folded ? ", a folded card" : ""));
            Canvas part(100, 70);
            QRegion area;
            for (std::size_t i = 0; i < c.clip.size(); ++i) {
                const QRect& r = c.clip[i];
                CRgn piece;
                piece.CreateRectRgn(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
                // The first piece replaces the clip and later ones are added to it. The QRegion
                // gathers the same union for the comparison below.
                part.dc.SelectClipRgn(&piece, i == 0 ? RGN_COPY : RGN_OR);
                area += r;
            }
            DrawPageBoundary(&part.dc, &view, 1);
            int wrong = 0;
            for (int y = 0; y < 70; ++y)
                for (int x = 0; x < 100; ++x)
                    wrong += part.image.pixel(x, y)
                        != (area.contains(QPoint(x, y)) ? whole.image.pixel(x, y) : kWhite);
            EXPECT_EQ(wrong, 0);
        }
    }
}

TEST_F(PageTest, UndecoratedPageIsAllPaper)
{
    Canvas canvas(100, 70);
    DrawPageBoundary(&canvas.dc, &view, 0);
    for (int y = 0; y < canvas.image.height(); ++y)
        for (int x = 0; x < canvas.image.width(); ++x) {
            QRgb p = canvas.image.pixel(x, y);
            // ASSERT ends the test at the first wrong pixel instead of reporting thousands.
            ASSERT_TRUE(p == kWhite || p == Rgb(kPaper)) << x << "," << y;
        }
    // In this mode the paper reaches past the page edge at x = 70, over the place where the shadow
    // would be.
    EXPECT_EQ(canvas.image.pixel(72, 30), Rgb(kPaper));
}

TEST_F(PageTest, HiddenBoundaryDrawsOnlyTheGrid)
{
    view.page.paperBoundaryHidden = true;
    for (bool grid : { false, true }) {
        view.page.showGrid = grid;
        // The counter keeps adding up across draws, so it is cleared for each round.
        view.gridCalls = 0;
        Canvas canvas(100, 70);
        DrawPageBoundary(&canvas.dc, &view, 1);
        // The test view counts the grid call without leaving ink, so the canvas stays blank even
        // when the grid is on.
        EXPECT_TRUE(canvas.InkBox().isNull());
        EXPECT_EQ(view.gridCalls, grid ? 1 : 0);
    }
}

TEST_F(PageTest, GridReplacesTheMargins)
{
    view.page.showGrid = true;
    Canvas canvas(100, 70);
    DrawPageBoundary(&canvas.dc, &view, 1);
    EXPECT_EQ(view.gridCalls, 1);
    // The column that carries margin dots on a page without a grid must have none here.
    EXPECT_EQ(CountOnColumn(canvas, 15, 16, 44, qRgb(128, 128, 128)), 0);
}

TEST_F(PageTest, FoldLineOnlyInsideAFoldedCard)
{
    struct Case {
        int layout, page;
        bool fold;
    };
    // Both values matter: layout 4 has the fold on page 2 but not on page 1, and layout 3 has none
    // even on page 2.
    const Case cases[] = { { 4, 2, true }, { 5, 2, true }, { 4, 1, false }, { 3, 2, false } };
    for (const Case& c : cases) {
        view.page.layoutKind = c.layout;
        view.page.cardPage = c.page;
        Canvas canvas(100, 70);
        DrawPageBoundary(&canvas.dc, &view, 1);
        // The fold is at 10 + 60 / 2 = 40. Rows 15 and 45 are left out because the horizontal
        // margin lines cross this column there and could be taken for a fold.
        EXPECT_EQ(CountOnColumn(canvas, 40, 16, 44, qRgb(128, 128, 128)) > 0, c.fold)
            << c.layout << "/" << c.page;
    }
}

} // namespace
