// The commands of the Modify, Draw > Tangent and Text menus that end
// through the immediate run, given in a real drawing window as a person
// gives them: the drawing each works on, the entities selected by clicks,
// the menu item, the clicks it asks for. Each must show its result at the
// next ordinary paint: what the screen shows then is what View > Redraw
// shows and what a regeneration of the whole view draws, and it is not the
// picture from before the command. Draw > Tangent's items end through the
// completion instead; they are given the same way.
//
// Items of these menus left out: those this product greys (Curve to Line,
// Line to Curve, Tangent from a Circle, Perpendicular-1 and -2), Point Move
// (greyed without stored points), those that change no entity (Same Color
// As takes a colour up, Text Contour only checks the selection, Combine
// Lines, Text Fit and Align Left, Center and Right have nothing to run),
// those whose object is still to come (Wrap around Grid, Character
// Spacing, Text to Left, Right and Center, Zoom Text, Scale Text,
// Transparent Color, Select Color), and Align && Distribute, a dialog that
// gives other commands.
#include "../../support/drawing_window.h"

#include "commands/completion/krd_cmd_save.h"
#include "commands/dispatch/command_ribbon.h"
#include "entities/text_entity.h"
#include "geometry/type_codes.h"
#include "items/draw_item_entity.h"
#include "items/text_box_item.h"
#include "platform/dialog_controls.h"
#include "text/rich/frame.h"

#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kIdle = 10000;
constexpr WORD kRedraw = 10040;
constexpr WORD kRegenerate = 10350;
constexpr WORD kTextArt = 10110;
constexpr int kTextPixels = 40;

// An entity of the case's drawing, at widget positions of the view.
struct Shape {
    int type;
    std::vector<QPoint> at;
    COLORREF colour = RGB(0, 0, 0);
    COLORREF fill = kNoFill;
    int width = 0; // pixels; 0 for the thinnest line
    static constexpr COLORREF kNoFill = 0xFFFFFFFF;
};

Shape Line(QPoint a, QPoint b)
{
    return { kLineType, { a, b } };
}
Shape Polyline(std::vector<QPoint> at)
{
    return { kLineType, std::move(at) };
}
// An outline (not filled) of a rectangle, closed.
Shape Box(QPoint a, QPoint b)
{
    return { kLineType, { a, QPoint(b.x(), a.y()), b, QPoint(a.x(), b.y()), a } };
}
Shape Circle(QPoint centre, int radius)
{
    const QPoint rim = centre + QPoint(radius, 0);
    return { kCircleArcType, { centre, rim, rim } };
}
Shape Coloured(Shape shape, COLORREF colour)
{
    shape.colour = colour;
    return shape;
}
// Drawn `pixels` wide.
Shape Thick(Shape shape, int pixels)
{
    shape.width = pixels;
    return shape;
}
// Filled with the colour.
Shape Filled(Shape shape, COLORREF fill)
{
    shape.fill = fill;
    return shape;
}

// A Text Art object of the case's drawing: its text from the point on.
struct Text {
    QPoint at;
    const char* text;
};

// What a person does in the window: a click, a drag, a move, Enter, a
// text typed into the command's ribbon.
struct Step {
    enum Kind {
        kClick,
        kDrag,
        kMove,
        kEnter,
        kRibbonText,
        kOnText, // a click on the letters of text `control`
        kOnTextBase, // a click on the middle of the line text `control` stands on
    } kind;
    QPoint at;
    QPoint to;
    int control = 0; // the ribbon's field, or the text
    const char* text = "";
};

Step At(int x, int y)
{
    return { Step::kClick, QPoint(x, y), {} };
}
Step DragFrom(int x0, int y0, int x1, int y1)
{
    return { Step::kDrag, QPoint(x0, y0), QPoint(x1, y1) };
}
Step MoveTo(int x, int y)
{
    return { Step::kMove, QPoint(x, y), {} };
}
// The text typed into a field of the command's ribbon in place of what it
// shows.
Step RibbonText(int field, const char* text)
{
    return { Step::kRibbonText, {}, {}, field, text };
}
const Step kEnterKey { Step::kEnter, {}, {} };
// A click on the letters of the case's text `index`.
Step OnText(int index)
{
    return { Step::kOnText, {}, {}, index };
}
Step OnTextBase(int index)
{
    return { Step::kOnTextBase, {}, {}, index };
}

struct PaintCase {
    const char* name;
    WORD id;
    std::vector<Shape> drawing;
    // In Object Select Mode before the menu item.
    std::vector<Step> select;
    // After the menu item.
    std::vector<Step> input;
    // Text Art objects of the drawing, made after the shapes.
    std::vector<Text> texts = {};
    // Text boxes over these widget rectangles, the drawing saved and opened
    // again with them as it holds any stored box.
    std::vector<QRect> boxes = {};
};

void PrintTo(const PaintCase& c, std::ostream* out)
{
    *out << c.name;
}

// The box of the pixels in which two pictures of one size differ; empty
// when they are the same.
QRect Difference(const QImage& a, const QImage& b)
{
    QRect box;
    if (a.size() != b.size())
        return a.rect().united(b.rect());
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

std::string Describe(const QRect& r)
{
    return r.isEmpty() ? std::string("none")
                       : std::to_string(r.width()) + "x" + std::to_string(r.height()) + " at "
            + std::to_string(r.x()) + "," + std::to_string(r.y());
}

class PaintWindowTest : public test_support::DrawingWindowTest {
protected:
    void Add(const Shape& shape)
    {
        std::vector<CPoint3D> points;
        for (QPoint at : shape.at)
            points.push_back(WorldAt(at));
        const int id = NewEntity(shape.type, points.data(), int(points.size()));
        ASSERT_GT(id, 0);
        doc->SetEntityColor(id, shape.colour);
        // Outlines only unless filled, so that what a command changes
        // inside shows.
        doc->SetEntityFillMode(id, shape.fill == Shape::kNoFill ? 0 : 1);
        if (shape.fill != Shape::kNoFill)
            doc->SetEntityFillColor(id, shape.fill, 0);
        if (shape.width > 0)
            doc->SetEntityLineThickness(id, shape.width / view->GetZoomFactor());
    }
    void TearDown() override
    {
        DrawingWindowTest::TearDown();
        static QTemporaryDir rest;
        SetProfilePath((rest.path() + "/tessaly.ini").toUtf8().constData());
    }
    void Menu(WORD id)
    {
        Command(id);
        QApplication::processEvents();
    }
    void Give(const Step& step)
    {
        switch (step.kind) {
        case Step::kClick:
            Click(step.at);
            break;
        case Step::kDrag:
            Drag(step.at, step.to);
            break;
        case Step::kOnText:
        case Step::kOnTextBase:
            Click(TextPoint(step));
            break;
        case Step::kMove:
            Move(step.at);
            break;
        case Step::kEnter:
            Key(Qt::Key_Return);
            break;
        case Step::kRibbonText: {
            QLineEdit* field = RibbonField(step.control);
            ASSERT_TRUE(field) << "no field " << step.control << " in the ribbon";
            test_support::UserKeyInto(field, Qt::Key_A, Qt::ControlModifier);
            test_support::UserTypeInto(field, step.text);
            break;
        }
        }
        QApplication::processEvents();
    }
    QLineEdit* RibbonField(int id) const
    {
        auto* ribbon = dynamic_cast<CWnd*>(doc->GetCommandRibbon());
        auto* field = ribbon ? dynamic_cast<CDialogControl*>(ribbon->GetDlgItem(id)) : nullptr;
        QWidget* control = field ? field->GetControlWidget() : nullptr;
        auto* edit = qobject_cast<QLineEdit*>(control);
        return edit || !control ? edit : control->findChild<QLineEdit*>();
    }
    void AddText(const Text& text)
    {
        std::vector<CPoint3D> corner { WorldAt(text.at) };
        const int first = doc->GetNextEntityID();
        ASSERT_EQ(CKrdCmdSave(doc).SaveTextCommand(corner, 1, text.text, kTextArt, 0, 0, 1.0f), 1);
        for (int id = first; id < doc->GetNextEntityID(); ++id)
            if (auto* art = dynamic_cast<CTextEntity*>(doc->GetEntity(id));
                art && art->GetTypeCode() == kTextArtType) {
                texts.push_back(art);
                return;
            }
        FAIL() << "no Text Art made of " << text.text;
    }
    void AddTextBox(const QRect& r)
    {
        const CPoint3D a = WorldAt(r.topLeft());
        const CPoint3D c = WorldAt(r.bottomRight());
        const CPoint3D corners[4]
            = { { a.x, a.y, 0 }, { c.x, a.y, 0 }, { c.x, c.y, 0 }, { a.x, c.y, 0 } };
        auto* item = new CTextBoxItem(doc);
        ASSERT_EQ(item->CreateContents(), 1);
        item->GetFrame()->InsertText("text");
        new CDrawItemEntity(doc, doc->GetRootGroup(), item, corners, 4);
    }
    QPoint TextPoint(const Step& step) const
    {
        const CTextEntity* art = texts.at(std::size_t(step.control));
        if (step.kind == Step::kOnText) {
            CPoint3D low, high;
            art->GetExtents(low, high);
            return WidgetAt(CPoint3D((low.x + high.x) / 2, (low.y + high.y) / 2, 0));
        }
        CPoint3D ends[2];
        art->GetChildEntity(1)->GetPoints(ends, 2, 0);
        return WidgetAt(CPoint3D((ends[0].x + ends[1].x) / 2, (ends[0].y + ends[1].y) / 2, 0));
    }
    std::vector<CTextEntity*> texts;
    // What the program told the user, if anything.
    std::string Said() const
    {
        std::string said;
        for (const auto& request : messages.requests())
            said += std::string("; the program said \"") + request.text.GetString() + "\"";
        return said;
    }
    // The drawing's entities in short: id, type and points of each.
    std::string Drawing() const
    {
        std::string text;
        for (CEntity* e : Entities())
            text += std::to_string(e->GetID()) + ":" + std::to_string(e->GetTypeCode()) + "/"
                + std::to_string(e->GetPointCount()) + (e->GetMark() & 1 ? "s " : " ");
        return text;
    }
    // What the screen shows after the command, then after View > Redraw,
    // each against the whole view drawn again, and that against `before`.
    // A picture that differs is kept in the temporary folder as
    // tessaly_immediate_<name>_*.png.
    void ExpectTheChangeShown(const std::string& name, const QImage& before)
    {
        const QImage after = Shown();
        const std::string made = Drawing();
        Menu(kRedraw);
        const QImage redrawn = Shown();
        Menu(kRegenerate);
        const QImage regenerated = Shown();

        const QRect changed = Difference(before, regenerated);
        EXPECT_FALSE(changed.isEmpty())
            << "the command changed nothing in the picture; the drawing is " << made
            << ", the command running " << doc->GetCurrentCommand() << Said();
        const QRect stale = Difference(after, regenerated);
        EXPECT_TRUE(stale.isEmpty())
            << "after the command the screen differs from the whole view drawn again in "
            << Describe(stale) << " (the command changed " << Describe(changed) << ")";
        const QRect redrawStale = Difference(redrawn, regenerated);
        EXPECT_TRUE(redrawStale.isEmpty())
            << "View > Redraw shows a picture that differs from the whole view drawn again in "
            << Describe(redrawStale);
        if (!stale.isEmpty())
            Keep(name + "_paint", after, regenerated);
        if (!redrawStale.isEmpty())
            Keep(name + "_redraw", redrawn, regenerated);
    }
    static void Keep(const std::string& stem, const QImage& shown, const QImage& expected)
    {
        const QString path = QDir::tempPath() + "/tessaly_immediate_" + stem.c_str();
        shown.save(path + "_shown.png");
        expected.save(path + "_expected.png");
    }
};

class ImmediatePaintTest : public PaintWindowTest,
                           public ::testing::WithParamInterface<PaintCase> { };

TEST_P(ImmediatePaintTest, TheNextPaintShowsWhatTheCommandDid)
{
    const PaintCase& c = GetParam();
    for (const Shape& shape : c.drawing)
        Add(shape);
    if (!c.texts.empty())
        app->SetTextSize(WorldAt(QPoint(0, 0)).y - WorldAt(QPoint(0, kTextPixels)).y);
    for (const Text& text : c.texts)
        AddText(text);
    for (const QRect& box : c.boxes)
        AddTextBox(box);
    if (!c.boxes.empty())
        SaveAndReopen("boxes.tsy");
    ASSERT_FALSE(HasFatalFailure());
    Menu(kIdle);
    for (const Step& step : c.select)
        Give(step);
    if (!c.select.empty()) {
        ASSERT_TRUE(doc->HasSelection()) << "the clicks selected nothing";
    }
    Menu(kRegenerate);
    const QImage before = Shown();

    Menu(c.id);
    for (const Step& step : c.input)
        Give(step);
    ExpectTheChangeShown(c.name, before);
}

const PaintCase kCases[] = {
    // Modify.
    { "Move", 10342, { Box({ 300, 200 }, { 400, 300 }) }, { At(300, 250) },
        { At(300, 250), At(500, 350) } },
    { "MovePoint", 10388, { Line({ 200, 300 }, { 500, 300 }) }, { At(350, 300) },
        { At(500, 300), At(600, 200) } },
    { "Rotate", 10171, { Box({ 300, 200 }, { 500, 300 }) }, { At(300, 250) },
        { At(500, 300), At(500, 400) } },
    // Freehand rotate takes the box off the views at its start; two clicks
    // end it (a plain box does not turn) and show the box again, and a click
    // away from it clears the selection.
    { "FreehandRotate", 10185, { Box({ 300, 200 }, { 500, 300 }) }, { At(300, 250) },
        { At(500, 300), At(500, 400), At(500, 400) } },
    { "Scale", 10192, { Box({ 300, 200 }, { 400, 300 }) }, { At(300, 250) },
        { RibbonText(3036, "2"), RibbonText(3037, "2"), kEnterKey } },
    { "ZoomSelection", 10193, { Box({ 300, 200 }, { 400, 300 }) }, { At(300, 250) },
        { RibbonText(3005, "2"), kEnterKey } },
    { "MirrorRight", 10932, { Box({ 300, 200 }, { 400, 250 }) }, { At(300, 225) },
        { At(500, 225) } },
    { "MirrorLeft", 10933, { Box({ 300, 200 }, { 400, 250 }) }, { At(300, 225) },
        { At(200, 225) } },
    { "MirrorDown", 10934, { Box({ 300, 200 }, { 400, 250 }) }, { At(300, 225) },
        { At(350, 400) } },
    { "MirrorUp", 10935, { Box({ 300, 200 }, { 400, 250 }) }, { At(300, 225) }, { At(350, 100) } },
    { "FlipRight", 10936, { Polyline({ { 300, 200 }, { 400, 200 }, { 300, 300 } }) },
        { At(350, 200) }, { At(500, 250) } },
    { "FlipLeft", 10937, { Polyline({ { 300, 200 }, { 400, 200 }, { 300, 300 } }) },
        { At(350, 200) }, { At(200, 250) } },
    { "FlipDown", 10938, { Polyline({ { 300, 200 }, { 400, 200 }, { 300, 300 } }) },
        { At(350, 200) }, { At(350, 450) } },
    { "FlipUp", 10939, { Polyline({ { 300, 200 }, { 400, 200 }, { 300, 300 } }) }, { At(350, 200) },
        { At(350, 100) } },
    { "Slant", 10299, { Box({ 300, 200 }, { 400, 300 }) }, { At(300, 250) },
        { At(400, 200), At(450, 200) } },
    { "Stretch", 10196, { Polyline({ { 200, 300 }, { 400, 300 }, { 400, 400 } }) }, {},
        { At(380, 280), At(420, 320), At(400, 300), At(450, 250) } },
    { "SelectionOrtho", 10050, { Line({ 200, 300 }, { 500, 320 }) }, { At(200, 300) }, {} },
    // Modify > Trim.
    { "Trim", 10155, { Line({ 200, 300 }, { 700, 300 }), Line({ 400, 150 }, { 400, 450 }) },
        { At(600, 300) }, { At(400, 200) } },
    { "TrimTwoLines", 10156, { Line({ 200, 300 }, { 700, 300 }), Line({ 400, 150 }, { 400, 450 }) },
        { At(600, 300) }, { At(400, 200), At(400, 200) } },
    { "TrimBetweenTwoLines", 10424,
        { Line({ 200, 300 }, { 700, 300 }), Line({ 350, 150 }, { 350, 450 }),
            Line({ 550, 150 }, { 550, 450 }) },
        {}, { At(450, 300), At(350, 200), At(550, 200) } },
    { "TrimDoubleLines", 10016,
        { Line({ 300, 300 }, { 700, 300 }), Line({ 300, 280 }, { 700, 280 }),
            Line({ 500, 100 }, { 500, 500 }), Line({ 520, 100 }, { 520, 500 }) },
        {}, { DragFrom(480, 320, 540, 260) } },
    { "Extend", 10428, { Line({ 200, 300 }, { 400, 300 }) }, {}, { At(390, 300), At(600, 250) } },
    { "SectionCutoff", 10312, { Line({ 200, 300 }, { 700, 300 }) }, { At(300, 300) },
        { At(400, 250), At(500, 350) } },
    { "SectionDelete", 10313, { Line({ 200, 300 }, { 700, 300 }) }, {},
        { At(400, 250), At(500, 350) } },
    // Modify > Lines.
    { "BreakLine", 10067,
        { Thick(Polyline({ { 200, 300 }, { 300, 200 }, { 400, 300 }, { 500, 200 } }), 9) },
        { At(250, 250) }, {} },
    { "JoinEndpoints", 10195,
        { Line({ 200, 200 }, { 400, 300 }), Line({ 406, 296 }, { 600, 200 }) }, {},
        { At(390, 280), At(420, 310) } },
    { "WeldTwo", 10473, { Box({ 200, 200 }, { 400, 400 }), Box({ 300, 300 }, { 500, 500 }) }, {},
        { At(200, 250), At(500, 450) } },
    { "WeldGroup", 10671, { Box({ 200, 200 }, { 400, 400 }), Box({ 300, 300 }, { 500, 500 }) }, {},
        { At(180, 180), At(520, 520) } },
    { "Chamfer", 10324, { Line({ 200, 400 }, { 500, 400 }), Line({ 500, 400 }, { 500, 100 }) }, {},
        { At(300, 400), At(500, 200) } },
    { "Fillet", 10325, { Line({ 200, 400 }, { 500, 400 }), Line({ 500, 400 }, { 500, 100 }) }, {},
        { At(300, 400), At(500, 200) } },
    { "RoundOffLine", 10629,
        { Polyline({ { 200, 400 }, { 400, 400 }, { 400, 200 }, { 600, 200 } }) }, {},
        { At(300, 400) } },
    { "RoundOffCorners", 10630,
        { Polyline({ { 200, 400 }, { 400, 400 }, { 400, 200 }, { 600, 200 } }) }, {},
        { At(300, 400) } },
    { "RemoveAPoint", 10625, { Polyline({ { 200, 300 }, { 300, 200 }, { 400, 300 } }) },
        { At(250, 250), MoveTo(300, 200) }, {} },
    { "AddAPoint", 10627, { Polyline({ { 200, 300 }, { 400, 300 }, { 400, 450 } }) },
        { At(400, 400), MoveTo(300, 300) }, {} },
    { "SmoothLine", 10079,
        { Polyline({ { 200, 300 }, { 230, 260 }, { 260, 330 }, { 290, 250 }, { 320, 340 },
            { 350, 260 }, { 380, 330 }, { 410, 250 }, { 440, 340 }, { 470, 270 }, { 500, 300 } }) },
        { At(200, 300) }, {} },
    { "VectorConvert", 10438, { Circle({ 400, 300 }, 80) }, { At(480, 300) }, {} },
    // Modify > Color.
    { "ChangeColor", 10407, { Filled(Box({ 300, 200 }, { 400, 300 }), RGB(255, 0, 0)) },
        { At(300, 250) }, {} },
    { "ChangeOutlineColor", 10410, { Coloured(Box({ 300, 200 }, { 400, 300 }), RGB(255, 0, 0)) },
        { At(300, 250) }, {} },
    // Modify > Effects.
    { "Shadow", 10471, { Box({ 300, 200 }, { 400, 300 }) }, {}, { At(400, 250), At(430, 280) } },
    { "Wireframe3DEffect", 10482, { Box({ 300, 200 }, { 400, 300 }) }, {},
        { At(400, 250), At(430, 280) } },
    { "Solid3DEffect", 10483, { Box({ 300, 200 }, { 400, 300 }) }, {},
        { At(400, 250), At(430, 280) } },
    { "Gradient3DEffect", 10484, { Box({ 300, 200 }, { 400, 300 }) }, {},
        { At(400, 250), At(430, 280) } },
    { "Pulse", 10996, { Circle({ 400, 300 }, 50) }, { At(450, 300) }, { At(300, 300) } },
    { "Film", 10997, { Circle({ 400, 300 }, 50) }, { At(450, 300) }, { At(400, 420) } },
    { "CookieCutter", 10965,
        { Filled(Circle({ 300, 300 }, 80), RGB(0, 0, 255)), Box({ 600, 100 }, { 660, 160 }) },
        { At(630, 100) }, { At(350, 330) } },
    { "FitToShape", 11206, { Box({ 400, 200 }, { 600, 360 }) }, { At(160, 102) }, { At(400, 280) },
        {}, { QRect(100, 100, 120, 60) } },
    // One guide line and Enter: a second pick would fit between two lines.
    { "SelectFit", 10108, { Box({ 300, 200 }, { 500, 350 }), Line({ 100, 500 }, { 900, 500 }) },
        { At(400, 200) }, { At(150, 500), kEnterKey } },
    { "SelectPatch", 10109,
        { Line({ 200, 450 }, { 600, 450 }), Line({ 200, 450 }, { 280, 150 }),
            Line({ 600, 450 }, { 520, 150 }), Line({ 520, 150 }, { 280, 150 }),
            Box({ 700, 100 }, { 750, 150 }) },
        { At(700, 125) }, { At(250, 450), At(240, 300), At(560, 300), At(400, 150) } },
    // Modify > Picture: the size of the selected text.
    { "DecreaseSize", 10791, {}, { OnText(0) }, {}, { { { 300, 300 }, "HTE" } } },
    { "IncreaseSize", 10792, {}, { OnText(0) }, {}, { { { 300, 300 }, "HTE" } } },
    // Text.
    // The line commands lay the selected Text Art's text along the lines.
    { "TextLine", 10456, { Line({ 300, 400 }, { 700, 400 }) }, { OnText(0) }, { At(310, 400) },
        { { { 300, 150 }, "HTE" } } },
    { "TextLine2", 10457, { Line({ 300, 400 }, { 700, 400 }) }, { OnText(0) }, { At(310, 400) },
        { { { 300, 150 }, "HTE" } } },
    { "TextLine3", 10464, { Line({ 300, 400 }, { 700, 400 }) }, { OnText(0) }, { At(310, 400) },
        { { { 300, 150 }, "HTE" } } },
    { "TextArc", 10113, {}, {},
        { RibbonText(3014, "HTEHTE"), At(550, 420), At(506, 314), At(250, 420) } },
    { "TextFit1", 10465, { Line({ 300, 400 }, { 700, 400 }), Line({ 300, 330 }, { 700, 330 }) },
        { OnText(0) }, { At(310, 400), At(310, 330) }, { { { 300, 150 }, "HTE" } } },
    { "TextFit2", 10466, { Line({ 300, 400 }, { 700, 400 }), Line({ 300, 330 }, { 700, 330 }) },
        { OnText(0) }, { At(310, 400), At(310, 330) }, { { { 300, 150 }, "HTE" } } },
    { "TextPatch1", 10468,
        { Line({ 200, 450 }, { 600, 450 }), Line({ 200, 450 }, { 280, 250 }),
            Line({ 600, 450 }, { 520, 250 }), Line({ 520, 250 }, { 280, 250 }) },
        { OnText(0) }, { At(250, 450), At(240, 350), At(560, 350), At(400, 250) },
        { { { 650, 100 }, "HTE" } } },
    { "TextPatch2", 10469,
        { Line({ 200, 450 }, { 600, 450 }), Line({ 200, 450 }, { 280, 250 }),
            Line({ 600, 450 }, { 520, 250 }), Line({ 520, 250 }, { 280, 250 }) },
        { OnText(0) }, { At(250, 450), At(240, 350), At(560, 350), At(400, 250) },
        { { { 650, 100 }, "HTE" } } },
    { "BalloonText", 10467, { { kEllipseType, { { 400, 330 }, { 600, 330 }, { 400, 250 } } } }, {},
        { RibbonText(3014, "HTE"), At(600, 330) } },
    { "TextAlignment", 10623, {}, {}, { OnText(0), OnTextBase(1) },
        { { { 500, 200 }, "Go" }, { { 250, 400 }, "On" } } },
    // Draw > Tangent.
    { "TangentToACircle", 10295, { Circle({ 400, 300 }, 80) }, {}, { At(700, 300), At(400, 220) } },
    { "TangentBetweenCircles", 10297, { Circle({ 300, 300 }, 60), Circle({ 600, 300 }, 80) }, {},
        { At(300, 240), At(600, 220) } },
};

INSTANTIATE_TEST_SUITE_P(Menus, ImmediatePaintTest, ::testing::ValuesIn(kCases),
    [](const ::testing::TestParamInfo<PaintCase>& info) { return std::string(info.param.name); });

} // namespace

namespace {

// Move Point as the handle of a selected line starts it: the line's end
// dragged in Object Select Mode.
TEST_F(PaintWindowTest, AnEndDraggedByItsHandleIsShownWhereItLands)
{
    Add(Line({ 200, 300 }, { 500, 300 }));
    ASSERT_FALSE(HasFatalFailure());
    Menu(kIdle);
    Click(QPoint(350, 300));
    ASSERT_TRUE(doc->HasSelection());
    Menu(kRegenerate);
    const QImage before = Shown();
    Drag(QPoint(500, 300), QPoint(600, 200));
    QApplication::processEvents();
    ASSERT_EQ(doc->GetCurrentCommand(), kIdle);
    ExpectTheChangeShown("EndDraggedByItsHandle", before);
}

} // namespace
