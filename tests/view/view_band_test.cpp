// The rubber bands the drawing view draws itself, in a real drawing window on
// the offscreen platform: a band drawn twice leaves the window's picture as
// it was, a refresh moves it, and the entity the command makes lies where the
// band was; a band dragged into the border leaves nothing once the view has
// scrolled. A sketch shows its stroke while the mouse draws it; Paste shows
// the copied drawing's box where the copy goes.
#include "../support/drawing_window.h"
#include "commands/exec/exec_clipboard.h"
#include "entities/connector.h"
#include "frame/main_frame.h"
#include "geometry/type_codes.h"
#include "platform/clipboard.h"
#include "platform/dc.h"
#include "platform/gdi_objects.h"
#include "render/dimension_previews.h"
#include "render/line_settings.h"
#include "view/command_feedback.h"
#include "view/connector_feedback.h"

#include <cstdlib>
#include <functional>
#include <ostream>
#include <random>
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

constexpr WORD kRegenerateAllViews = 10350;

// A drawing window of the main frame, as the program opens it.
class DrawingWindow : public test_support::DrawingWindowTest {
protected:
    // What the window shows once View > Regenerate All Views, chosen from
    // the menu, has drawn everything again: what a full redraw shows.
    QImage Regenerated()
    {
        Command(kRegenerateAllViews);
        return Shown();
    }
};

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
        { "RoundBox", 11146, box },
        { "Clock", 11195, box },
        { "Lightning", 10730, box },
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
    const QImage empty = Regenerated();
    int line = 0;
    if (row.copiesALine) {
        CPoint3D ends[2] = { WorldAt(kLineStart), WorldAt(kLineEnd) };
        line = NewEntity(kLineType, ends, 2);
        ASSERT_GT(line, 0);
    }
    // Without the new entities or a selection.
    const QImage plain = Regenerated();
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

    // The pointer stands where the band's cursor will be, as a person's
    // does while drawing.
    Move(row.points.back());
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

    // The redraw from the menu puts the running command's band back, as a
    // person sees it: drawn once more it comes off, and the picture is the
    // drawing alone.
    Command(kRegenerateAllViews);
    view->DrawRubberBand(row.command, cursor, -1);
    const QImage before = Shown();
    view->DrawRubberBand(row.command, cursor, -1);
    const QImage band = Shown();
    EXPECT_EQ(band, Regenerated()) << "the redraw does not show the band";
    const QRect bandBox = ChangedBox(before, band);
    ASSERT_FALSE(bandBox.isNull()) << "no band drawn";
    view->DrawRubberBand(row.command, cursor, -1);
    EXPECT_EQ(Shown(), before) << "the band is not erased";

    // A refresh takes the band from a nearby point to the cursor.
    const CPoint3D aside = WorldAt(row.points.back() + QPoint(17, 11));
    view->DrawRubberBand(row.command, aside, -1);
    view->RefreshRubberBand(aside, cursor, -1);
    EXPECT_EQ(Shown(), band) << "the refresh left another picture";

    // The band stays at the current point; the last click or Enter ends the
    // command, erasing it.
    if (!row.cursorOnly)
        doc->AddCommandPoint(cursor);
    Key(Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(doc->GetCurrentCommand(), 10000);
    const std::size_t existing = row.copiesALine ? 1 : 0;
    ASSERT_EQ(Entities().size(), existing + row.made);
    const QImage finished = Shown();
    EXPECT_EQ(finished, Regenerated()) << "the band is left in the window";
    doc->DeselectAll(0);
    const QImage drawn = Regenerated();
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
    const QImage plain = Regenerated();
    // The product's menus do not offer Sketch; a program starts it.
    ASSERT_TRUE(app->StartCommand(*doc, 10298, 8));
    ASSERT_EQ(doc->GetCurrentCommand(), 10298);
    const QPoint from(140, 160), to(260, 230);
    Move(from);
    MousePress(from);
    EXPECT_EQ(doc->GetInputPointCount(), 1);
    Move(to);
    const QRect shown = ChangedBox(plain, Shown());
    ASSERT_FALSE(shown.isNull()) << "the stroke does not show while drawn";
    MouseRelease(to);
    QApplication::processEvents();

    // The two points the stroke collected make a line; the release, with
    // no point left, adds no empty one.
    const std::vector<CEntity*> made = Entities();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->GetTypeCode(), kLineType);
    doc->DeselectAll(0);
    const QRect drawn = ChangedBox(plain, Regenerated());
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
    const QImage plain = Regenerated();

    Command(57637);
    ASSERT_EQ(doc->GetCurrentCommand(), 57637);
    const CPoint3D cursor = WorldAt(QPoint(300, 200));
    view->StorePointInAllViews(cursor);
    const QImage before = Regenerated();
    view->DrawRubberBand(57637, cursor, -1);
    const QRect bandBox = ChangedBox(before, Shown());
    ASSERT_FALSE(bandBox.isNull()) << "no band drawn";
    view->DrawRubberBand(57637, cursor, -1);
    EXPECT_EQ(Shown(), before) << "the band is not erased";
    view->DrawRubberBand(57637, cursor, -1);

    doc->AddCommandPoint(cursor);
    Key(Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(Entities().size(), 2u);
    doc->DeselectAll(0);
    const QRect pasted = ChangedBox(plain, Regenerated());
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

namespace {

// What a band must never change: the drawing's entities, the next id, the
// journal and undo steps, the modified flag.
struct DrawingState {
    std::size_t entities;
    int nextId;
    std::vector<int> journal;
    std::size_t undoSteps;
    BOOL modified;
};

class BandWindow : public DrawingWindow {
protected:
    DrawingState State() const
    {
        return { Entities().size(), doc->GetNextEntityID(), doc->GetChangedEntityIDs(),
            doc->GetUndoSteps().size(), doc->IsModified() };
    }
    // A closed box of lines between two widget corners.
    int Box(QPoint a, QPoint b)
    {
        CPoint3D corners[5] = { WorldAt(a), WorldAt(QPoint(b.x(), a.y())), WorldAt(b),
            WorldAt(QPoint(a.x(), b.y())), WorldAt(a) };
        return NewEntity(kLineType, corners, 5);
    }
};

// The band of a running command, moved a hundred times, leaves the drawing
// as it was, and the last erase leaves the window's picture as it was.
struct QuietRow {
    std::string name;
    WORD command;
    std::vector<QPoint> collected;
    bool twoBoxes = false;
};

void PrintTo(const QuietRow& row, std::ostream* os)
{
    *os << row.name;
}

class QuietBand : public BandWindow, public ::testing::WithParamInterface<QuietRow> { };

TEST_P(QuietBand, AHundredMovesLeaveTheDrawingAlone)
{
    const QuietRow& row = GetParam();
    if (row.twoBoxes) {
        ASSERT_GT(Box({ 100, 200 }, { 160, 250 }), 0);
        ASSERT_GT(Box({ 320, 180 }, { 380, 240 }), 0);
    }
    Command(row.command);
    ASSERT_EQ(doc->GetCurrentCommand(), row.command);
    for (const QPoint& p : row.collected)
        doc->AddCommandPoint(WorldAt(p));
    const QImage before = Regenerated();
    const DrawingState state = State();
    CPoint3D at = WorldAt(QPoint(330, 210));
    view->StorePointInAllViews(at);
    view->DrawRubberBand(row.command, at, -1);
    EXPECT_NE(Shown(), before) << "no band drawn";
    for (int i = 0; i < 100; ++i) {
        const CPoint3D next = WorldAt(QPoint(300 + i % 40, 190 + (i * 7) % 50));
        view->RefreshRubberBand(at, next, -1);
        at = next;
    }
    view->DrawRubberBand(row.command, at, -1);
    EXPECT_EQ(Shown(), before) << "the band is not erased";
    const DrawingState after = State();
    EXPECT_EQ(after.entities, state.entities);
    EXPECT_EQ(after.nextId, state.nextId);
    EXPECT_EQ(after.journal, state.journal);
    EXPECT_EQ(after.undoSteps, state.undoSteps);
    EXPECT_EQ(after.modified, state.modified);
}

INSTANTIATE_TEST_SUITE_P(Commands, QuietBand,
    ::testing::Values(QuietRow { "Line", 10025, { { 120, 140 } } },
        QuietRow { "RoundBox", 11146, { { 150, 120 } } },
        QuietRow { "Clock", 11195, { { 150, 120 } } },
        QuietRow { "Lightning", 10730, { { 150, 120 } } },
        QuietRow { "Connector", 10151, { { 160, 225 } }, true },
        QuietRow { "SmartSketch", 10998, { { 120, 140 }, { 200, 180 }, { 260, 140 } } },
        QuietRow { "Cloud", 10752, { { 150, 120 } } },
        QuietRow { "Moon", 10731, { { 150, 120 } } }),
    [](const ::testing::TestParamInfo<QuietRow>& info) { return info.param.name; });

// A band dragged into the window's border scrolls the view a line at each
// move there; the scroll moves the picture and the band with it, and the
// cursor put back after each line makes a move of its own. When the button
// is let go (a select window) or the point is clicked (a line), the window
// shows what a full redraw shows: no band, whole or in pieces, is left.
struct BorderRow {
    std::string name;
    WORD command;
    QPoint from;
    // Which border: (1, 0) the right one, (0, -1) the top one.
    QPoint toward;
};

void PrintTo(const BorderRow& row, std::ostream* os)
{
    *os << row.name;
}

class BorderBand : public BandWindow, public ::testing::WithParamInterface<BorderRow> {
protected:
    // A point 5 pixels inside the client area's edge the row goes toward,
    // level with `from`.
    QPoint InBorder(QPoint from, QPoint toward) const
    {
        const CRect client = view->GetClientRect();
        const CPoint at = ClientAt(from);
        QPoint to = from;
        if (toward.x() > 0)
            to.rx() += client.right - at.x - 5;
        else if (toward.x() < 0)
            to.rx() += client.left - at.x + 5;
        if (toward.y() > 0)
            to.ry() += client.bottom - at.y - 5;
        else if (toward.y() < 0)
            to.ry() += client.top - at.y + 5;
        return to;
    }
};

TEST_P(BorderBand, LeavesNoBandAfterScrollingTheView)
{
    const BorderRow& row = GetParam();
    for (int i = 0; i < 6; ++i)
        ASSERT_GT(Box(QPoint(40 + 140 * i, 80 + 20 * i), QPoint(100 + 140 * i, 420 - 15 * i)), 0);
    Regenerated();
    const QPoint probe(300, 250);
    const CPoint3D before = WorldAt(probe);
    const QPoint border = InBorder(row.from, row.toward);
    // Two moves in the border, a pixel apart, each a line's scroll.
    const QPoint last = border - row.toward;
    Move(row.from);
    if (row.command == 10000) {
        // The select tool, as its button gives it.
        Command(10000);
        MousePress(row.from);
    } else {
        Command(row.command);
        ASSERT_EQ(doc->GetCurrentCommand(), row.command);
        Click(row.from);
        ASSERT_EQ(doc->GetInputPointCount(), 1);
    }
    for (int i = 1; i <= 3; ++i) {
        Move(row.from + (border - row.from) * i / 4);
        QApplication::processEvents();
    }
    Move(border);
    QApplication::processEvents();
    Move(last);
    QApplication::processEvents();
    const CPoint3D scrolled = WorldAt(probe);
    EXPECT_TRUE(scrolled.x != before.x || scrolled.y != before.y) << "the view did not scroll";
    if (row.command == 10000) {
        MouseRelease(last);
    } else {
        // The click gives Line its second point, and Enter makes it.
        MousePress(last);
        MouseRelease(last);
        ASSERT_EQ(doc->GetInputPointCount(), 2);
        Key(Qt::Key_Return);
    }
    QApplication::processEvents();
    const QImage shown = Shown();
    const QRect left = ChangedBox(shown, Regenerated());
    EXPECT_TRUE(left.isEmpty()) << "pixels left at " << Describe(left);
}

INSTANTIATE_TEST_SUITE_P(Borders, BorderBand,
    ::testing::Values(BorderRow { "SelectWindowIntoTheRight", 10000, { 400, 300 }, { 1, 0 } },
        BorderRow { "SelectWindowIntoTheBottom", 10000, { 400, 300 }, { 0, 1 } },
        BorderRow { "SelectWindowIntoTheLeft", 10000, { 400, 300 }, { -1, 0 } },
        BorderRow { "SelectWindowIntoTheTop", 10000, { 400, 300 }, { 0, -1 } },
        BorderRow { "SelectWindowFlatIntoTheRight", 10000, { 420, 200 }, { 1, 0 } },
        BorderRow { "LineIntoTheRight", 10025, { 300, 300 }, { 1, 0 } },
        BorderRow { "LineIntoTheTop", 10025, { 300, 300 }, { 0, -1 } }),
    [](const ::testing::TestParamInfo<BorderRow>& info) { return info.param.name; });

// The lock word holds the band where it holds the click: with the previous
// segment's angle, the band and the collected point lie on that segment's
// line, not at the cursor.
TEST_F(BandWindow, TheBandAndTheClickFollowTheSameLock)
{
    Command(10025);
    ASSERT_EQ(doc->GetCurrentCommand(), 10025);
    doc->AddCommandPoint(WorldAt(QPoint(120, 300)));
    doc->AddCommandPoint(WorldAt(QPoint(220, 300)));
    frame->SetAngleLockMode(1024);
    const QPoint cursor(320, 250);
    const CPoint3D at = WorldAt(cursor);
    view->StorePointInAllViews(at);
    const QImage before = Regenerated();
    view->DrawRubberBand(10025, at, -1);
    const QRect band = ChangedBox(before, Shown());
    ASSERT_FALSE(band.isNull());
    view->DrawRubberBand(10025, at, -1);
    // The segment's line runs along y 300; the cursor stands 50 above it.
    EXPECT_LE(std::abs(band.top() - 300), 1) << Describe(band);
    EXPECT_LE(std::abs(band.bottom() - 300), 1) << Describe(band);

    Click(cursor);
    QApplication::processEvents();
    // The click gives the line its third point where the lock put it; Enter
    // makes the line.
    ASSERT_EQ(doc->GetInputPointCount(), 3);
    Key(Qt::Key_Return);
    const std::vector<CEntity*> made = Entities();
    ASSERT_FALSE(made.empty());
    const CEntity& line = *made.front();
    const int n = line.GetPointCount();
    ASSERT_EQ(n, 3);
    std::vector<CPoint3D> ends(static_cast<std::size_t>(n));
    line.GetPoints(ends.data(), n, 0);
    const QPoint clicked = WidgetAt(ends.back());
    EXPECT_LE(std::abs(clicked.y() - 300), 1);
    EXPECT_LE(std::abs(clicked.x() - band.right()), 2) << Describe(band);
}

// With the horizontal and length locks the band goes to the locked length.
TEST_F(BandWindow, TheHorizontalLengthLockSetsTheBandsEnd)
{
    Command(10025);
    const CPoint3D start = WorldAt(QPoint(200, 300));
    doc->AddCommandPoint(start);
    frame->SetAngleLockMode(1 | 0x8000);
    frame->SetLastDistance(1.0);
    const CPoint3D at = WorldAt(QPoint(200, 250));
    view->StorePointInAllViews(at);
    const QImage before = Regenerated();
    view->DrawRubberBand(10025, at, -1);
    const QRect band = ChangedBox(before, Shown());
    view->DrawRubberBand(10025, at, -1);
    CPoint3D end = start;
    end.x += doc->GetDrawingUnit();
    const QPoint expected = WidgetAt(end);
    ASSERT_FALSE(band.isNull());
    // The last pixel of a line is not drawn.
    EXPECT_EQ(band.right() + 1 - band.left(), expected.x() - 200) << Describe(band);
    EXPECT_LE(band.height(), 1) << Describe(band);
}

// A click that a lock moves is still a click: the release where the button
// went down adds no segment to the pointer (the offscreen window system, like
// Wayland, does not move the pointer where the view puts it).
TEST_F(BandWindow, AClickHeldByALockMakesNoSecondSegment)
{
    Command(10025);
    const QPoint first(120, 300);
    Click(first);
    QApplication::processEvents();
    frame->SetAngleLockMode(1);
    const QPoint second(260, 240);
    Click(second);
    QApplication::processEvents();
    EXPECT_EQ(doc->GetInputPointCount(), 2);
    Key(Qt::Key_Return);
    const std::vector<CEntity*> made = Entities();
    ASSERT_EQ(made.size(), 1u);
    const int n = made.front()->GetPointCount();
    ASSERT_EQ(n, 2);
    std::vector<CPoint3D> points(static_cast<std::size_t>(n));
    made.front()->GetPoints(points.data(), n, 0);
    const QPoint start = WidgetAt(points[0]);
    const QPoint end = WidgetAt(points[1]);
    EXPECT_LE((start - first).manhattanLength(), 1);
    EXPECT_LE(std::abs(end.x() - second.x()), 1);
    EXPECT_LE(std::abs(end.y() - first.y()), 1);
}

// The bands of commands that do not start from the menu yet, drawn by the
// feedback routine into a picture of random pixels: drawn twice they leave
// it as it was bit for bit.
struct WaitingRow {
    std::string name;
    WORD command;
    std::vector<QPoint> collected;
    QPoint cursor;
    // Whether anything shows; when it does, the box it must stay within.
    bool shows;
    QRect within = QRect();
    std::function<void(CKrdDoc&)> setUp = {};
    // The view's zoom, when the row needs one.
    double zoom = 0.0;
};

void PrintTo(const WaitingRow& row, std::ostream* os)
{
    *os << row.name;
}

class WaitingBand : public BandWindow, public ::testing::WithParamInterface<WaitingRow> {
protected:
    // The picture's changed box after one drawing, or null; EXPECTs that a
    // second drawing restores every pixel.
    QRect DrawTwiceOnNoise(WORD command, const CPoint3D& cursor)
    {
        QImage image(1000, 800, QImage::Format_RGB32);
        std::mt19937 random(44);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, random() | 0xFF000000u);
        const QImage noise = image.copy();
        CDC dc;
        dc.AttachImage(&image);
        CPen pen(PS_SOLID, 1, COLORREF(0));
        CPen* old = dc.SelectObject(&pen);
        dc.SetROP2(R2_NOTXORPEN);
        DrawCommandFeedback(&dc, view, *doc, command, &cursor, -1);
        const QImage once = image.copy();
        DrawCommandFeedback(&dc, view, *doc, command, &cursor, -1);
        dc.SelectObject(old);
        EXPECT_EQ(image, noise) << "the second drawing did not restore the picture";
        return ChangedBox(noise, once);
    }
};

TEST_P(WaitingBand, DrawnTwiceRestoresEveryPixel)
{
    const WaitingRow& row = GetParam();
    doc->PushCommandRecord(row.command, 0);
    doc->SetCurrentCommand(row.command);
    if (row.setUp)
        row.setUp(*doc);
    if (row.zoom > 0.0) {
        view->SetZoomFactor(row.zoom);
        ASSERT_EQ(view->GetZoomFactor(), row.zoom);
    }
    for (const QPoint& p : row.collected)
        doc->AddCommandPoint(WorldAt(p));
    const double angle = app->GetTextAngle();
    const QRect changed = DrawTwiceOnNoise(row.command, WorldAt(row.cursor));
    EXPECT_EQ(app->GetTextAngle(), angle) << "the text angle was not put back";
    EXPECT_EQ(!changed.isNull(), row.shows) << Describe(changed);
    if (row.shows && !row.within.isNull()) {
        // Sizes, not places: the picture has the device origin of the view.
        EXPECT_LE(std::abs(changed.width() - row.within.width()), 2) << Describe(changed);
        EXPECT_LE(std::abs(changed.height() - row.within.height()), 2) << Describe(changed);
    }
}

void SetPicture(CKrdDoc& doc, int width, int height)
{
    doc.SetPictureRect(0, 0, width, height);
}

INSTANTIATE_TEST_SUITE_P(Commands, WaitingBand,
    ::testing::Values(
        // The box of the first two points, not of the cursor.
        WaitingRow { "TrimDoubleLinesBoxOfTwo", 10016, { { 150, 150 }, { 250, 220 } }, { 400, 400 },
            true, QRect(QPoint(150, 150), QPoint(250, 220)) },
        WaitingRow { "StretchBoxOfTwo", 10196, { { 150, 150 }, { 250, 220 } }, { 400, 400 }, true,
            QRect(QPoint(150, 150), QPoint(250, 220)) },
        WaitingRow { "TextToLeftWhileTwo", 10459, { { 150, 150 } }, { 250, 220 }, true,
            QRect(QPoint(150, 150), QPoint(250, 220)) },
        WaitingRow { "TextToLeftAfterTwoNothing", 10459, { { 150, 150 }, { 250, 220 } },
            { 300, 300 }, false },
        WaitingRow { "ZoomTextWhileTwo", 10462, { { 150, 150 } }, { 250, 220 }, true,
            QRect(QPoint(150, 150), QPoint(250, 220)) },
        WaitingRow { "AddAPointNothing", 10627, { { 150, 150 } }, { 250, 220 }, false },
        // At zoom 1 the picture keeps its pixel size; a width of 0 gives 2.
        WaitingRow { "PictureAtTheCursor", 10209, {}, { 300, 300 }, true,
            QRect(QPoint(300, 270), QPoint(340, 300)), [](CKrdDoc& d) { SetPicture(d, 40, 30); },
            1.0 },
        WaitingRow { "PictureOfNoWidth", 10855, {}, { 300, 300 }, true,
            QRect(QPoint(300, 270), QPoint(302, 300)), [](CKrdDoc& d) { SetPicture(d, 0, 30); },
            1.0 },
        WaitingRow { "BearingNeedsThreePoints", 10086, { { 150, 150 } }, { 250, 220 }, false,
            QRect(), [](CKrdDoc& d) { d.SetCommandFilePath("N 45"); } },
        WaitingRow { "Bearing", 10086, { { 150, 150 }, { 250, 220 } }, { 300, 300 }, true, QRect(),
            [](CKrdDoc& d) { d.SetCommandFilePath("N 45"); } },
        WaitingRow { "Attribute", 10114, { { 150, 150 }, { 250, 220 } }, { 300, 300 }, true,
            QRect(), [](CKrdDoc& d) { d.SetCommandFilePath("Part"); } }),
    [](const ::testing::TestParamInfo<WaitingRow>& info) { return info.param.name; });

// Smart Sketch's band shows however many points were collected.
// The pixels of `area` in `before` against those `by` further on in
// `after`: the count that differ.
int MovedPixelsThatDiffer(const QImage& before, const QImage& after, QRect area, QPoint by)
{
    int differ = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            differ += before.pixel(x, y) != after.pixel(x + by.x(), y + by.y());
    return differ;
}

// Pan: while the button is held the picture follows the cursor, and where
// the button is let go the drawing stays as the band showed it.
TEST_F(BandWindow, PanMovesThePictureWithTheCursorAndTheReleaseKeepsIt)
{
    Box(QPoint(100, 100), QPoint(160, 150));
    const QImage plain = Regenerated();
    const QRect area(90, 90, 80, 70);
    ASSERT_GT(MovedPixelsThatDiffer(plain, plain, area, QPoint(40, 30)), 0);
    Command(10041);
    ASSERT_EQ(doc->GetCurrentCommand(), 10041);
    const QPoint from(300, 300), to(340, 330);
    Move(from);
    MousePress(from);
    for (int i = 1; i <= 4; ++i)
        Move(from + (to - from) * i / 4);
    const QImage during = Shown();
    EXPECT_EQ(MovedPixelsThatDiffer(plain, during, area, to - from), 0);
    // Nothing is drawn into the drawing while it moves.
    EXPECT_EQ(Entities().size(), 1u);

    MouseRelease(to);
    QApplication::processEvents();
    EXPECT_EQ(MovedPixelsThatDiffer(plain, Shown(), area, to - from), 0);
    EXPECT_EQ(MovedPixelsThatDiffer(plain, Regenerated(), area, to - from), 0);
    EXPECT_EQ(Entities().size(), 1u);
}

TEST_F(BandWindow, ASketchOfSixThousandPointsShowsItsBand)
{
    Command(10998);
    ASSERT_EQ(doc->GetCurrentCommand(), 10998);
    for (int i = 0; i < 6000; ++i)
        doc->AddCommandPoint(WorldAt(QPoint(100 + (i % 600), 150 + ((i / 600) % 2) * 40 + i % 3)));
    ASSERT_EQ(doc->GetInputPointCount(), 6000);
    const CPoint3D at = WorldAt(QPoint(700, 300));
    const QImage before = Regenerated();
    view->DrawRubberBand(10998, at, -1);
    EXPECT_FALSE(ChangedBox(before, Shown()).isNull()) << "no band";
    view->DrawRubberBand(10998, at, -1);
    EXPECT_EQ(Shown(), before);
}

// The connector between two boxes: none for points 5 pixels apart or with
// no object at the start; both ends on one object leave the end free.
TEST_F(BandWindow, TheConnectorsEndsFindTheirObjects)
{
    const int a = Box({ 100, 200 }, { 160, 250 });
    const int b = Box({ 320, 180 }, { 380, 240 });
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    const CPoint3D onA = WorldAt(QPoint(160, 225));
    const CPoint3D onB = WorldAt(QPoint(320, 210));
    EXPECT_FALSE(CreateConnectorBetween(view, onA, WorldAt(QPoint(164, 229))));
    EXPECT_FALSE(CreateConnectorBetween(view, WorldAt(QPoint(600, 500)), onB));
    const auto between = CreateConnectorBetween(view, onA, onB);
    ASSERT_TRUE(between);
    EXPECT_EQ(between->m_pStartEntity, doc->GetEntity(a));
    EXPECT_EQ(between->m_pEndEntity, doc->GetEntity(b));
    EXPECT_EQ(between->m_attachStart.side, kSideRight);
    EXPECT_EQ(between->m_attachEnd.side, kSideLeft);
    EXPECT_EQ(between->GetTypeCode(), kArrowType);
    CPoint3D route[6];
    EXPECT_EQ(between->RoutePath(route), 2);
    const auto same = CreateConnectorBetween(view, onA, WorldAt(QPoint(100, 225)));
    ASSERT_TRUE(same);
    EXPECT_EQ(same->m_pEndEntity, nullptr);
    EXPECT_EQ(same->m_attachEnd.side, kSideTop);
    const auto dimension = CreateDimensionBetween(view, onA, onB);
    ASSERT_TRUE(dimension);
    EXPECT_EQ(dimension->m_nStartEntityId, a);
    EXPECT_EQ(dimension->m_nEndEntityId, b);
}

// An object between the two ends sends the route around it.
TEST_F(BandWindow, AnObjectInTheWaySendsTheRouteAround)
{
    const int a = Box({ 100, 200 }, { 160, 250 });
    const int b = Box({ 320, 180 }, { 380, 240 });
    ASSERT_GT(Box({ 220, 150 }, { 260, 300 }), 0);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    const auto between
        = CreateConnectorBetween(view, WorldAt(QPoint(160, 225)), WorldAt(QPoint(320, 210)));
    ASSERT_TRUE(between);
    CPoint3D route[6];
    EXPECT_GT(between->RoutePath(route), 2);
}

// A dimension command's band goes to the engine's drawers once it has the
// points its kind needs: an angular dimension with the cursor as its third.
std::vector<int> g_previewCounts;

void RecordPreview(DimensionPreviewKind kind, CDC*, CViewPort*, CPoint3D*, int count)
{
    if (kind == DimensionPreviewKind::Angular)
        g_previewCounts.push_back(count);
}

DeviceClipRect g_clipSeen;
int g_clipCalls = 0;

void RecordClip(DimensionPreviewKind, CDC*, CViewPort*, CPoint3D*, int)
{
    g_clipSeen = LineClipRect();
    ++g_clipCalls;
}

// The band's lines are clipped to the device context's clip box grown by a
// unit, or, when the clip is not one rectangle, to the square of 3001 units
// about the origin; the rectangle the view had is there again afterwards.
TEST_F(BandWindow, TheBandClipsToTheClipBoxOrToTheSquareAboutTheOrigin)
{
    static constexpr DimensionDrawers kRecording { nullptr, &RecordClip };
    struct Case {
        const char* name;
        std::vector<CRect> rects;
        DeviceClipRect expected;
    };
    const std::vector<Case> cases {
        { "one rectangle", { CRect(10, 20, 200, 150) }, { 9, 19, 201, 151 } },
        { "two rectangles", { CRect(10, 20, 60, 70), CRect(100, 120, 200, 150) },
            { -3001, -3001, 3001, 3001 } },
    };
    Command(10121);
    ASSERT_EQ(doc->GetCurrentCommand(), 10121);
    doc->AddCommandPoint(WorldAt(QPoint(200, 200)));
    doc->AddCommandPoint(WorldAt(QPoint(300, 200)));
    const CPoint3D at = WorldAt(QPoint(300, 150));
    const DimensionDrawers* previous = SetDimensionDrawers(&kRecording);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DeviceClipRect before { 1, 2, 3, 4 };
        LineClipRect() = before;
        CRgn clip;
        clip.CreateRectRgnIndirect(&c.rects[0]);
        for (std::size_t i = 1; i < c.rects.size(); ++i) {
            CRgn more;
            more.CreateRectRgnIndirect(&c.rects[i]);
            clip.CombineRgn(&clip, &more, RGN_OR);
        }
        CDC* dc = view->GetDC();
        ASSERT_NE(dc, nullptr);
        dc->SelectClipRgn(&clip);
        g_clipCalls = 0;
        DrawCommandFeedback(dc, view, *doc, 10121, &at, -1);
        view->ReleaseDC(dc);
        EXPECT_EQ(g_clipCalls, 1);
        EXPECT_EQ(g_clipSeen.xmin, c.expected.xmin);
        EXPECT_EQ(g_clipSeen.ymin, c.expected.ymin);
        EXPECT_EQ(g_clipSeen.xmax, c.expected.xmax);
        EXPECT_EQ(g_clipSeen.ymax, c.expected.ymax);
        EXPECT_EQ(LineClipRect().xmin, before.xmin);
        EXPECT_EQ(LineClipRect().ymax, before.ymax);
    }
    SetDimensionDrawers(previous);
}

TEST_F(BandWindow, AnAngularDimensionsBandReachesTheEngineWithThreePoints)
{
    static constexpr DimensionDrawers kRecording { nullptr, &RecordPreview };
    const DimensionDrawers* previous = SetDimensionDrawers(&kRecording);
    g_previewCounts.clear();
    Command(10121);
    ASSERT_EQ(doc->GetCurrentCommand(), 10121);
    doc->AddCommandPoint(WorldAt(QPoint(200, 200)));
    const CPoint3D at = WorldAt(QPoint(300, 150));
    view->DrawRubberBand(10121, at, -1);
    EXPECT_TRUE(g_previewCounts.empty());
    doc->AddCommandPoint(WorldAt(QPoint(300, 200)));
    view->DrawRubberBand(10121, at, -1);
    SetDimensionDrawers(previous);
    ASSERT_EQ(g_previewCounts.size(), 1u);
    EXPECT_EQ(g_previewCounts[0], 3);
}

} // namespace
