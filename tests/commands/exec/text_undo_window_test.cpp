// The commands of the Text menu that make text, given in a real drawing
// window as a person gives them: the lines they lay the text along drawn by
// clicks, the source text typed on the drawing and picked by a click, the
// menu item, the clicks each asks for. Ctrl+Z then takes back that command
// and nothing before it: the drawing and the picture are as they were before
// the menu item. Text Line-2 chosen while a text is typed leaves no letters
// of it on the screen.
#include "../../support/drawing_window.h"

#include "commands/dispatch/command_ribbon.h"
#include "geometry/type_codes.h"
#include "platform/dialog_controls.h"

#include <QLineEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kIdle = 10000;
constexpr WORD kLine = 10025;
constexpr WORD kCircle = 10030;
constexpr WORD kTextArt = 10110;
constexpr WORD kAttribute = 10114;
constexpr WORD kTextLine2 = 10457;
constexpr WORD kRedraw = 10040;
constexpr WORD kRegenerate = 10350;
constexpr int kRibbonText = 3014;
constexpr int kTextPixels = 40;

// A line by two clicks, or a circle by its centre and a point of its rim.
struct Drawn {
    WORD command;
    QPoint a, b;
};

struct Step {
    enum Kind { kClick, kType, kRibbonText } kind;
    QPoint at;
    const char* text = "";
};

Step At(int x, int y)
{
    return { Step::kClick, QPoint(x, y) };
}
// Keys typed to the window.
Step Type(const char* text)
{
    return { Step::kType, {}, text };
}
Step RibbonText(const char* text)
{
    return { Step::kRibbonText, {}, text };
}

struct UndoCase {
    const char* name;
    WORD id;
    // Drawn by the menu item and clicks, in this order, before the command.
    std::vector<Drawn> drawn;
    // Where a Text Art is typed on the drawing and then picked by a click on
    // its letters; none when the command takes its text from its ribbon.
    std::vector<QPoint> source;
    // After the menu item.
    std::vector<Step> input;
    // How many of the source text and the drawn lines the command's text
    // replaces.
    std::size_t replaced = 0;
};

void PrintTo(const UndoCase& c, std::ostream* out)
{
    *out << c.name;
}

// Where two pictures of one size differ: the box of the differing pixels,
// "none" when they are the same.
std::string Difference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return "the sizes";
    QRect box;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                box = box.united(QRect(x, y, 1, 1));
    return box.isEmpty() ? std::string("none")
                         : std::to_string(box.width()) + "x" + std::to_string(box.height()) + " at "
            + std::to_string(box.x()) + "," + std::to_string(box.y());
}

class TextWindowTest : public test_support::DrawingWindowTest {
protected:
    // The shipped string table withholds Attribute from every way in (its
    // availability entry reads "1"); an edition whose table offers it runs
    // it as here.
    bool offerAttribute = false;
    void SetUp() override
    {
        if (offerAttribute)
            AddStringTableText("15114\t\n");
        DrawingWindowTest::SetUp();
    }
    void TearDown() override
    {
        DrawingWindowTest::TearDown();
        if (offerAttribute)
            AddStringTableText("15114\t1\n");
        static QTemporaryDir rest;
        SetProfilePath((rest.path() + "/tessaly.ini").toUtf8().constData());
    }
    void Menu(WORD id)
    {
        Command(id);
        QApplication::processEvents();
    }
    void Draw(const Drawn& drawn)
    {
        Menu(drawn.command);
        Click(drawn.a);
        Click(drawn.b);
        if (drawn.command == kLine)
            Key(Qt::Key_Return);
        QApplication::processEvents();
    }
    // Text Art typed at `at`, finished by a click away from it.
    void TypeTextArt(QPoint at, const char* text)
    {
        Menu(kTextArt);
        Click(at);
        TypeText(text);
        QApplication::processEvents();
        Click(QPoint(900, 560));
        QApplication::processEvents();
    }
    void Give(const Step& step)
    {
        if (step.kind == Step::kClick) {
            Click(step.at);
        } else if (step.kind == Step::kType) {
            TypeText(step.text);
        } else {
            QLineEdit* field = RibbonField(kRibbonText);
            ASSERT_TRUE(field) << "no text field in the ribbon";
            test_support::UserKeyInto(field, Qt::Key_A, Qt::ControlModifier);
            test_support::UserTypeInto(field, step.text);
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
    // The middle of the newest Text Art's extents.
    QPoint NewestTextArt() const
    {
        for (int id = doc->GetNextEntityID() - 1; id > 0; --id)
            if (CEntity* e = doc->GetEntity(id);
                e && !e->IsErased() && e->GetTypeCode() == kTextArtType) {
                CPoint3D low, high;
                e->GetExtents(low, high);
                return WidgetAt(CPoint3D((low.x + high.x) / 2, (low.y + high.y) / 2, 0));
            }
        return {};
    }
    std::vector<int> Ids() const
    {
        std::vector<int> ids;
        for (CEntity* e : Entities())
            ids.push_back(e->GetID());
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    static std::string Describe(const std::vector<int>& ids)
    {
        std::string text;
        for (int id : ids)
            text += std::to_string(id) + " ";
        return text.empty() ? "none" : text;
    }
    std::string Said() const
    {
        std::string said;
        for (const auto& request : messages.requests())
            said += std::string("; the program said \"") + request.text.GetString() + "\"";
        return said;
    }
};

class TextUndoWindowTest : public TextWindowTest, public ::testing::WithParamInterface<UndoCase> {
protected:
    void SetUp() override
    {
        offerAttribute = GetParam().id == kAttribute;
        TextWindowTest::SetUp();
    }
};

TEST_P(TextUndoWindowTest, CtrlZTakesBackTheTextAndNothingBefore)
{
    const UndoCase& c = GetParam();
    app->SetTextSize(WorldAt(QPoint(0, 0)).y - WorldAt(QPoint(0, kTextPixels)).y);
    // Something made before, which the command's Undo must leave alone.
    Draw({ kLine, { 50, 520 }, { 150, 540 } });
    for (const Drawn& drawn : c.drawn)
        Draw(drawn);
    for (const QPoint& at : c.source)
        TypeTextArt(at, "HTE");
    Menu(kIdle);
    const std::vector<int> before = Ids();
    ASSERT_EQ(before.size(), 1 + c.drawn.size() + c.source.size()) << Said();
    const QImage picture = Shown();
    if (!c.source.empty()) {
        Click(NewestTextArt());
        QApplication::processEvents();
        ASSERT_TRUE(doc->HasSelection()) << "the click picked no text";
    }

    Menu(c.id);
    for (const Step& step : c.input)
        Give(step);
    ASSERT_NE(Ids(), before) << "the command made nothing" << Said();
    const std::vector<int> after = Ids();
    std::vector<int> kept;
    std::set_intersection(
        before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(kept));
    EXPECT_EQ(kept.size(), before.size() - c.replaced) << "what the command replaces goes";

    Key(Qt::Key_Z, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(Describe(Ids()), Describe(before));
    // Esc takes off the selection Undo may leave.
    Key(Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(Difference(Shown(), picture), "none")
        << "the window does not show the drawing as it was";
}

const UndoCase kCases[] = {
    { "TextArt", kTextArt, {}, {}, { At(400, 300), Type("HTE"), At(900, 560) } },
    { "TextArc", 10113, {}, {},
        { RibbonText("HTEHTE"), At(550, 420), At(506, 314), At(250, 420) } },
    { "Attribute", kAttribute, {}, {}, { RibbonText("HTE"), At(400, 300) } },
    { "TextLine", 10456, { { kLine, { 300, 400 }, { 700, 400 } } }, { { 300, 150 } },
        { At(310, 400) }, 1 },
    { "TextLine2", 10457, { { kLine, { 300, 400 }, { 700, 400 } } }, { { 300, 150 } },
        { At(310, 400) }, 1 },
    { "TextLine3", 10464, { { kLine, { 300, 400 }, { 700, 400 } } }, { { 300, 150 } },
        { At(310, 400) }, 2 },
    { "TextFit1", 10465,
        { { kLine, { 300, 400 }, { 700, 400 } }, { kLine, { 300, 330 }, { 700, 330 } } },
        { { 300, 150 } }, { At(310, 400), At(310, 330) }, 1 },
    { "TextFit2", 10466,
        { { kLine, { 300, 400 }, { 700, 400 } }, { kLine, { 300, 330 }, { 700, 330 } } },
        { { 300, 150 } }, { At(310, 400), At(310, 330) }, 3 },
    { "TextPatch1", 10468,
        { { kLine, { 200, 450 }, { 600, 450 } }, { kLine, { 200, 450 }, { 280, 250 } },
            { kLine, { 600, 450 }, { 520, 250 } }, { kLine, { 520, 250 }, { 280, 250 } } },
        { { 650, 100 } }, { At(250, 450), At(240, 350), At(560, 350), At(400, 250) }, 1 },
    { "TextPatch2", 10469,
        { { kLine, { 200, 450 }, { 600, 450 } }, { kLine, { 200, 450 }, { 280, 250 } },
            { kLine, { 600, 450 }, { 520, 250 } }, { kLine, { 520, 250 }, { 280, 250 } } },
        { { 650, 100 } }, { At(250, 450), At(240, 350), At(560, 350), At(400, 250) }, 5 },
    { "BalloonText", 10467, { { kCircle, { 500, 300 }, { 600, 300 } } }, {},
        { RibbonText("HTE"), At(600, 300) } },
};

INSTANTIATE_TEST_SUITE_P(Menus, TextUndoWindowTest, ::testing::ValuesIn(kCases),
    [](const ::testing::TestParamInfo<UndoCase>& info) { return std::string(info.param.name); });

// Text Line-2 chosen from the menu while a text is typed on the drawing:
// the typing ends with the Text Art command, and its letters go from the
// screen; View > Redraw shows what a regeneration of the whole view draws.
TEST_F(TextWindowTest, TextLine2ChosenWhileTypingTakesTheTypedTextOffTheScreen)
{
    app->SetTextSize(WorldAt(QPoint(0, 0)).y - WorldAt(QPoint(0, kTextPixels)).y);
    Draw({ kLine, { 300, 400 }, { 700, 400 } });
    Menu(kTextArt);
    Click({ 300, 150 });
    TypeText("HTE");
    QApplication::processEvents();

    Menu(kTextLine2);
    Click(QPoint(310, 400));
    QApplication::processEvents();
    const QImage shown = Shown();
    Menu(kRedraw);
    const QImage redrawn = Shown();
    Menu(kRegenerate);
    const QImage regenerated = Shown();
    EXPECT_EQ(Difference(shown, regenerated), "none") << "after the command";
    EXPECT_EQ(Difference(redrawn, regenerated), "none") << "after View > Redraw";
}

} // namespace
