// The rubber bands the drawing view draws itself, in a real drawing window on
// the offscreen platform: a band drawn twice leaves the window's picture as
// it was, a refresh moves it, and the entity the command makes lies where the
// band was. A sketch shows its stroke while the mouse draws it; Paste shows
// the copied drawing's box where the copy goes.
#include "../support/drawing_window.h"
#include "commands/exec/exec_clipboard.h"
#include "geometry/type_codes.h"
#include "platform/clipboard.h"

#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

// The box of the pixels in which two pictures of one size differ.
QRect ChangedBox(const QImage& before, const QImage& after)
{
    QRect box;
    for (int y = 0; y < std::min(before.height(), after.height()); ++y)
        for (int x = 0; x < std::min(before.width(), after.width()); ++x)
            if (before.pixel(x, y) != after.pixel(x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

std::string Describe(const QRect& r)
{
    return std::to_string(r.left()) + "," + std::to_string(r.top()) + " - "
        + std::to_string(r.right()) + "," + std::to_string(r.bottom());
}

// A drawing window of the main frame, as the program opens it.
using DrawingWindow = test_support::DrawingWindowTest;

// One drawing command whose band the view draws: its points in widget
// pixels, the last one where the cursor stands while the band shows.
struct BandRow {
    std::string name;
    WORD command;
    std::vector<QPoint> points;
    // The line an array copies, selected before the command starts.
    bool copiesALine = false;
    std::function<void(CKrdApp&)> settings = {};
    // The entities the command makes.
    std::size_t made = 1;
    // A lone point needs a cursor beside it; the cursor is not collected.
    bool cursorOnly = false;
    // The band's last copy lies over the original (a full circle of copies).
    bool bandCoversOriginal = false;
};

void PrintTo(const BandRow& row, std::ostream* os)
{
    *os << row.name;
}

const QPoint kLineStart(120, 300);
const QPoint kLineEnd(180, 300);

std::vector<BandRow> BandRows()
{
    const std::vector<QPoint> box { { 150, 120 }, { 330, 260 } };
    return {
        { "Line", 10025, { { 120, 140 }, { 300, 230 }, { 360, 120 } } },
        { "Polygon", 10077, { { 180, 200 }, { 260, 200 } }, false,
            [](CKrdApp& a) { a.SetPolygonSides(6); } },
        { "Polygon2", 10078, { { 220, 200 }, { 290, 200 } }, false,
            [](CKrdApp& a) { a.SetPolygonSides(5); } },
        { "Curve", 10026, { { 120, 300 }, { 180, 140 }, { 260, 280 }, { 360, 160 } } },
        { "Arc3", 10076, { { 240, 200 }, { 320, 200 }, { 240, 120 } } },
        { "Moon", 10731, box },
        { "Sun", 10732, box },
        { "Cloud", 10752, box },
        { "Heart", 10956, box },
        { "Face", 10957, box },
        { "Array3By2", 10392, { { 200, 300 }, { 120, 250 } }, true,
            [](CKrdApp& a) { a.SetArrayCopies(3, 2); }, 5 },
        { "CircularArray", 10134, { { 260, 220 }, { 270, 230 } }, true,
            [](CKrdApp& a) { a.SetCircularArrayCopies(4); }, 3, true, true },
    };
}

class ViewBand : public DrawingWindow, public ::testing::WithParamInterface<BandRow> { };

TEST_P(ViewBand, ErasesItselfAndTheEntityLiesWhereItWas)
{
    const BandRow& row = GetParam();
    if (row.settings)
        row.settings(*app);
    const QImage empty = Repainted();
    int line = 0;
    if (row.copiesALine) {
        CPoint3D ends[2] = { WorldAt(kLineStart), WorldAt(kLineEnd) };
        line = NewEntity(kLineType, ends, 2);
        ASSERT_GT(line, 0);
    }
    // Without the new entities or a selection.
    const QImage plain = Repainted();
    if (row.copiesALine) {
        CPoint3D start = WorldAt(kLineStart);
        doc->SetEntityFlags(line, 1);
        doc->SetReferencePoints(&start, 1);
        // The frame of the selection, which the array bands copy. Nothing
        // records it from the selection yet, so it is set here as the
        // line's extents.
        CPoint3D low, high;
        ASSERT_TRUE(doc->GetEntityExtents(line, &low, &high));
        doc->GetHandlePoints()->corners[0] = low;
        doc->GetHandlePoints()->corners[1] = high;
    }

    // The menu does not start the arrays yet (their starters wait for the
    // selection transforms): they start as the starter would start them.
    if (row.copiesALine)
        app->StartCommand(*doc, row.command, 8);
    else
        Command(row.command);
    ASSERT_EQ(doc->GetCurrentCommand(), row.command);
    std::vector<CPoint3D> world;
    for (const QPoint& p : row.points)
        world.push_back(WorldAt(p));
    const CPoint3D cursor = world.back();
    for (std::size_t i = 0; i + 1 < world.size(); ++i)
        doc->AddCommandPoint(world[i]);
    view->StorePointInAllViews(cursor);

    const QImage before = Repainted();
    view->DrawRubberBand(row.command, cursor, -1);
    const QImage band = Picture();
    const QRect bandBox = ChangedBox(before, band);
    ASSERT_FALSE(bandBox.isNull()) << "no band drawn";
    view->DrawRubberBand(row.command, cursor, -1);
    EXPECT_EQ(Picture(), before) << "the band is not erased";

    // A refresh takes the band from a nearby point to the cursor.
    const CPoint3D aside = WorldAt(row.points.back() + QPoint(17, 11));
    view->DrawRubberBand(row.command, aside, -1);
    view->RefreshRubberBand(aside, cursor, -1);
    EXPECT_EQ(Picture(), band) << "the refresh left another picture";

    // The band stays at the current point; the last click or Enter ends the
    // command, erasing it.
    if (!row.cursorOnly)
        doc->AddCommandPoint(cursor);
    QTest::keyClick(widget, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(doc->GetCurrentCommand(), 10000);
    const std::size_t existing = row.copiesALine ? 1 : 0;
    ASSERT_EQ(Entities().size(), existing + row.made);
    const QImage finished = Picture();
    EXPECT_EQ(finished, Repainted()) << "the band is left in the window";
    doc->DeselectAll(0);
    const QImage drawn = Repainted();
    const QRect entityBox = ChangedBox(row.bandCoversOriginal ? empty : plain, drawn);
    ASSERT_FALSE(entityBox.isNull()) << "the entity does not show";
    // Within two pixels: the band and the entity's outline are generated
    // by different routines that round their end pixels differently.
    EXPECT_LE(std::abs(bandBox.left() - entityBox.left()), 2)
        << "band " << Describe(bandBox) << ", entity " << Describe(entityBox);
    EXPECT_LE(std::abs(bandBox.top() - entityBox.top()), 2)
        << "band " << Describe(bandBox) << ", entity " << Describe(entityBox);
    EXPECT_LE(std::abs(bandBox.right() - entityBox.right()), 2)
        << "band " << Describe(bandBox) << ", entity " << Describe(entityBox);
    EXPECT_LE(std::abs(bandBox.bottom() - entityBox.bottom()), 2)
        << "band " << Describe(bandBox) << ", entity " << Describe(entityBox);
}

INSTANTIATE_TEST_SUITE_P(Commands, ViewBand, ::testing::ValuesIn(BandRows()),
    [](const ::testing::TestParamInfo<BandRow>& info) { return info.param.name; });

} // namespace

namespace {

// Sketch collects points while the button is held: the stroke shows as the
// mouse draws it, and the line made of it lies on that stroke.
TEST_F(DrawingWindow, ASketchShowsItsStrokeWhileDrawnAndTheLineLiesOnIt)
{
    const QImage plain = Repainted();
    // The product's menus do not offer Sketch; a program starts it.
    ASSERT_TRUE(app->StartCommand(*doc, 10298, 8));
    ASSERT_EQ(doc->GetCurrentCommand(), 10298);
    const QPoint from(140, 160), to(260, 230);
    QTest::mouseMove(widget, from);
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    EXPECT_EQ(doc->GetInputPointCount(), 1);
    QTest::mouseMove(widget, to);
    const QRect shown = ChangedBox(plain, Picture());
    ASSERT_FALSE(shown.isNull()) << "the stroke does not show while drawn";
    QTest::mouseRelease(widget, Qt::LeftButton, {}, to);
    QApplication::processEvents();

    // The two points the stroke collected make a line; the release, with
    // no point left, adds no empty one.
    const std::vector<CEntity*> made = Entities();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->GetTypeCode(), kLineType);
    doc->DeselectAll(0);
    const QRect drawn = ChangedBox(plain, Repainted());
    EXPECT_LE(std::abs(shown.left() - drawn.left()), 1)
        << "stroke " << Describe(shown) << ", line " << Describe(drawn);
    EXPECT_LE(std::abs(shown.top() - drawn.top()), 1)
        << "stroke " << Describe(shown) << ", line " << Describe(drawn);
    EXPECT_LE(std::abs(shown.right() - drawn.right()), 1)
        << "stroke " << Describe(shown) << ", line " << Describe(drawn);
    EXPECT_LE(std::abs(shown.bottom() - drawn.bottom()), 1)
        << "stroke " << Describe(shown) << ", line " << Describe(drawn);
}

// Paste: the box of the copied drawing hangs at the cursor by its lower
// corner, and the click puts the copy there.
TEST_F(DrawingWindow, PasteShowsTheCopiedDrawingsBoxWhereTheCopyIsPlaced)
{
    CPoint3D diagonal[2] = { WorldAt(QPoint(100, 300)), WorldAt(QPoint(160, 260)) };
    const int line = NewEntity(kLineType, diagonal, 2);
    ASSERT_GT(line, 0);
    doc->SetEntityFlags(line, 1);
    doc->RebuildSelection();
    Command(57634); // Copy
    ASSERT_TRUE(IsClipboardFormatAvailable(GetNativeClipboardFormat()));
    doc->DeselectAll(0);
    const QImage plain = Repainted();

    Command(57637);
    ASSERT_EQ(doc->GetCurrentCommand(), 57637);
    const CPoint3D cursor = WorldAt(QPoint(300, 200));
    view->StorePointInAllViews(cursor);
    const QImage before = Repainted();
    view->DrawRubberBand(57637, cursor, -1);
    const QRect bandBox = ChangedBox(before, Picture());
    ASSERT_FALSE(bandBox.isNull()) << "no band drawn";
    view->DrawRubberBand(57637, cursor, -1);
    EXPECT_EQ(Picture(), before) << "the band is not erased";
    view->DrawRubberBand(57637, cursor, -1);

    doc->AddCommandPoint(cursor);
    QTest::keyClick(widget, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(Entities().size(), 2u);
    doc->DeselectAll(0);
    const QRect pasted = ChangedBox(plain, Repainted());
    // The diagonal runs from corner to corner of its box.
    EXPECT_LE(std::abs(bandBox.left() - pasted.left()), 1)
        << "band " << Describe(bandBox) << ", copy " << Describe(pasted);
    EXPECT_LE(std::abs(bandBox.top() - pasted.top()), 1)
        << "band " << Describe(bandBox) << ", copy " << Describe(pasted);
    EXPECT_LE(std::abs(bandBox.right() - pasted.right()), 1)
        << "band " << Describe(bandBox) << ", copy " << Describe(pasted);
    EXPECT_LE(std::abs(bandBox.bottom() - pasted.bottom()), 1)
        << "band " << Describe(bandBox) << ", copy " << Describe(pasted);
}

} // namespace
