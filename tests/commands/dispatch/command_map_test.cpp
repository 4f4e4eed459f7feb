// The document's command table: its entries by kind, the handler forms as
// a command routed to the document runs them, the order rules, the
// refusals of handlers that are not built, and that every id it names
// reaches a handler or a listed refusal.
#include "commands/dispatch/command_map.h"
#include "commands/dispatch/completion_rows.h"
#include "dispatch_fakes.h"

#include "document/krd_doc.h"
#include "entities/entity.h"
#include "items/draw_item.h"
#include "items/draw_item_entity.h"
#include "platform/cmd_target.h"
#include "platform/dialog_controls.h"
#include "platform/resources.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <utility>

namespace {

using namespace map_fakes;

constexpr WORD kLine = 10025;
constexpr WORD kIdle = 10000;

// A drawing with one line and, while its command runs, a Line with one point.
class CommandMapTest : public ::testing::Test {
protected:
    CommandMapTest()
    {
        app.activeDocument = &doc;
        doc.AddView(&view);
    }

    void AddLine()
    {
        std::array<CPoint3D, 2> points { CPoint3D(0, 0, 0), CPoint3D(10, 0, 0) };
        doc.AddEntity(1, points.data(), 2, "");
    }
    void SelectLastEntity() { doc.UpdateSelectionList(doc.GetNextEntityID() - 1, 1); }
    void RunLine()
    {
        doc.BeginCommand(kLine, 8, 0);
        doc.SetCurrentCommand(kLine);
        doc.AddCommandPoint(CPoint3D(0, 0, 0));
        app.starts.clear();
    }
    BOOL Route(UINT id) { return doc.OnCmdMsg(id, CN_COMMAND, nullptr, nullptr); }

    QuietMessages quiet;
    RecordingApp app;
    RecordingFrame frame;
    CKrdDoc doc;
    BandView view;
};

enum class Setup { Nothing, Entity, Selection };

struct FormCase {
    const char* name;
    UINT id;
    Setup setup;
    bool accept;
    WORD startedId; // 0: nothing started
    int flag;
    bool runs; // the immediate phase ran
    int bands; // first rubber bands of the started command
};

void PrintTo(const FormCase& c, std::ostream* os)
{
    *os << c.name;
}

// Ids of each handler form, accepted and refused.
const FormCase kFormCases[] = {
    { "Line starts", 10025, Setup::Nothing, true, 10025, 8, false, 0 },
    { "Zoom In starts nested", 10038, Setup::Nothing, true, 10038, 0x40, false, 0 },
    { "Edit Text starts its own id of the range", 10839, Setup::Nothing, true, 10839, 8, false, 0 },
    { "Align Drawing needs an entity", 10624, Setup::Nothing, true, 0, 0, false, 0 },
    { "Align Drawing starts with an entity", 10624, Setup::Entity, true, 10624, 8, false, 0 },
    { "Increase size ignores a selected line", 10792, Setup::Selection, true, 0, 0, false, 0 },
    { "Decrease size ignores a selected line", 10791, Setup::Selection, true, 0, 0, false, 0 },
    { "Erase starts and runs", 10111, Setup::Nothing, true, 10111, 8, true, 0 },
    { "refused Erase does not run", 10111, Setup::Nothing, false, 10111, 8, false, 0 },
    { "10004 runs Copy", 10004, Setup::Nothing, true, 57634, 8, true, 0 },
    { "10700 runs Redraw", 10700, Setup::Nothing, true, 10040, 0x40, true, 0 },
    { "Gradient Fill runs the fill effects", 10524, Setup::Nothing, true, 64409, 0x40, true, 0 },
    { "refused Change Color does not run", 10407, Setup::Nothing, false, 10407, 0x40, false, 0 },
    { "Change Color starts and runs", 10407, Setup::Selection, true, 10407, 0x40, true, 0 },
    { "refused Fill effects does not run", 10988, Setup::Nothing, false, 64438, 0x40, false, 0 },
    { "Selection Scale needs a selection", 10192, Setup::Entity, true, 0, 0, false, 0 },
    { "Selection Scale starts", 10192, Setup::Selection, true, 10192, 8, false, 0 },
    { "Mirror right shows its band", 10932, Setup::Selection, true, 10932, 8, false, 1 },
    { "refused Mirror right still shows it", 10932, Setup::Selection, false, 10932, 8, false, 1 },
    { "refused Slant shows none", 10503, Setup::Selection, false, 10503, 8, false, 0 },
    { "Text Arc shows its band", 10113, Setup::Nothing, true, 10113, 8, false, 1 },
    { "Options starts and runs", 10300, Setup::Nothing, true, 10300, 0x40, true, 0 },
    { "refused Options does not run", 10300, Setup::Nothing, false, 10300, 0x40, false, 0 },
    { "refused Object Select Mode still runs", 10000, Setup::Nothing, false, 10000, 8, true, 0 },
    { "Select All needs an entity", 10133, Setup::Nothing, true, 0, 0, false, 0 },
    { "Select All runs", 10133, Setup::Entity, true, 10133, 8, true, 0 },
    { "Group Define needs a selection", 10188, Setup::Entity, true, 0, 0, false, 0 },
    { "Group Define runs", 10188, Setup::Selection, true, 10188, 8, true, 0 },
    { "Selection Move reaches the starter", 10342, Setup::Nothing, true, 10342, 8, false, 0 },
    { "Color Apply is refused", 10044, Setup::Nothing, true, 0, 0, false, 0 },
    { "Rotate needs a selection", 10171, Setup::Entity, true, 0, 0, false, 0 },
    { "Rotate starts on the selection", 10171, Setup::Selection, true, 10171, 8, false, 0 },
    { "Freehand rotate starts", 10185, Setup::Selection, true, 10185, 8, false, 0 },
    { "Array needs a selection", 10392, Setup::Entity, true, 0, 0, false, 0 },
    { "Array shows its band", 10392, Setup::Selection, true, 10392, 8, false, 1 },
    { "Circular Array shows its band", 10134, Setup::Selection, true, 10134, 8, false, 1 },
    { "refused Array shows none", 10392, Setup::Selection, false, 10392, 8, false, 0 },
    { "Alt+Up nudges at once", 10989, Setup::Selection, true, 10989, 8, true, 0 },
    { "refused Alt+Up does not run", 10989, Setup::Selection, false, 10989, 8, false, 0 },
};

class HandlerForms : public CommandMapTest, public ::testing::WithParamInterface<FormCase> { };

TEST_P(HandlerForms, RouteToTheDocument)
{
    const FormCase& c = GetParam();
    if (c.setup != Setup::Nothing)
        AddLine();
    if (c.setup == Setup::Selection)
        SelectLastEntity();
    RunLine();
    app.accept = c.accept;

    EXPECT_TRUE(Route(c.id));

    if (c.startedId == 0) {
        EXPECT_TRUE(app.starts.empty());
    } else {
        ASSERT_FALSE(app.starts.empty());
        EXPECT_EQ(app.starts[0].id, c.startedId);
        EXPECT_EQ(app.starts[0].flags, c.flag);
    }
    // Without the immediate phase the started command (or the Line a
    // refused start left) is still the running one.
    const WORD running = c.accept && c.startedId ? c.startedId : kLine;
    EXPECT_EQ(doc.GetCurrentCommand() != running, c.runs);
    // Bands of the command started: a resumed Line puts its own back.
    int bands = 0;
    for (const BandView::Band& band : view.bands)
        bands += band.command == c.startedId;
    EXPECT_EQ(bands, c.bands);
}

INSTANTIATE_TEST_SUITE_P(Sample, HandlerForms, ::testing::ValuesIn(kFormCases));

TEST_F(CommandMapTest, EntriesByKindAsTheDocumentMapHasThem)
{
    int commands = 0, withResult = 0, ranges = 0, updates = 0, combos = 0;
    for (const DocCommandRow& row : GetDocumentCommandRows()) {
        switch (row.kind) {
        case DocEntryKind::Command:
            ++commands;
            ranges += row.firstId != row.lastId;
            break;
        case DocEntryKind::CommandWithResult:
            ++withResult;
            break;
        case DocEntryKind::Update:
            ++updates;
            break;
        case DocEntryKind::LayerComboSelEnd:
            ++combos;
            break;
        }
    }
    EXPECT_EQ(commands, 537); // Text Art (10110) is the view's, Hyperlink (10999) the application's
    EXPECT_EQ(ranges, 1);
    EXPECT_EQ(withResult, 6);
    // 224, the snap rule of Midpoint (15438), which the rule of 15425 to
    // 15446 covers, and the check of Material & Texture (15434) while its
    // sheet shows.
    EXPECT_EQ(updates, 226);
    EXPECT_EQ(combos, 1);
}

// Every id of every row reaches the document, and the row that answers it
// is built or names the handler it waits for and what that waits for.
TEST_F(CommandMapTest, EveryIdResolvesToAHandlerOrAListedRefusal)
{
    int refused = 0;
    for (const DocCommandRow& row : GetDocumentCommandRows()) {
        for (UINT id = row.firstId; id <= row.lastId; ++id) {
            const DocCommandRow* first = FindDocumentCommandRow(id, row.kind);
            ASSERT_NE(first, nullptr) << id;
            AFX_CMDHANDLERINFO info;
            const int code = row.kind == DocEntryKind::Update ? CN_UPDATE_COMMAND_UI
                : row.kind == DocEntryKind::LayerComboSelEnd  ? int(CBN_SELENDOK)
                                                              : CN_COMMAND;
            EXPECT_TRUE(doc.OnCmdMsg(id, code, nullptr, &info)) << id;
            EXPECT_EQ(info.pTarget, &doc) << id;
            if (first->IsRefused()) {
                ++refused;
                EXPECT_STRNE(first->handlerName, "") << id;
                EXPECT_STRNE(first->waitsFor, "") << id;
            } else {
                const bool starts = first->form != DocHandlerForm::Handler
                    && first->form != DocHandlerForm::UpdateRule;
                EXPECT_TRUE(starts || first->handler) << id;
            }
        }
    }
    EXPECT_GT(refused, 0);
}

TEST_F(CommandMapTest, IdsTheMapDoesNotNamePassOn)
{
    for (const UINT id : { 10001u, 10003u, 57600u, 64000u }) {
        EXPECT_EQ(FindDocumentCommandRow(id, DocEntryKind::Command), nullptr) << id;
        EXPECT_FALSE(Route(id)) << id;
    }
    EXPECT_TRUE(app.starts.empty());
}

TEST_F(CommandMapTest, EarlierEntriesWin)
{
    EXPECT_EQ(FindDocumentCommandRow(10342, DocEntryKind::Command)->form, DocHandlerForm::Start);
    EXPECT_STREQ(
        FindDocumentCommandRow(11600, DocEntryKind::Command)->handlerName, "OnRunProgramMenuItem");
    EXPECT_STREQ(
        FindDocumentCommandRow(10965, DocEntryKind::Update)->handlerName, "with a selection");
    EXPECT_STREQ(FindDocumentCommandRow(10155, DocEntryKind::Update)->handlerName,
        "picks what it works on after it starts");
}

TEST_F(CommandMapTest, RefusedCommandsBeepAndAResultPassesOn)
{
    EXPECT_TRUE(Route(57610)); // Update File
    EXPECT_EQ(quiet.messages.beeps().size(), 1u);
    // A palette cell that is not handled goes on to the next target.
    EXPECT_FALSE(Route(10231));
    EXPECT_EQ(quiet.messages.beeps().size(), 2u);
    EXPECT_TRUE(app.starts.empty());
}

// A program menu item runs the Plexscript program its string (id + 9500)
// names, as Run Plexscript does: started with 8 and run at once; a program
// that is not there is told. An item without a program, and the start-up
// program (the application runs those), pass on without a beep.
TEST_F(CommandMapTest, ProgramMenuItemsRunTheirProgramOrPassOnQuietly)
{
    EXPECT_FALSE(Route(11500));
    EXPECT_FALSE(Route(11999));
    EXPECT_TRUE(app.starts.empty());
    EXPECT_TRUE(quiet.messages.beeps().empty());

    AddStringTableText("21000\tdemo.pxs\n");
    EXPECT_TRUE(Route(11500));
    AddStringTableText("21000\t\n");
    ASSERT_EQ(app.starts.size(), 1u);
    EXPECT_EQ(app.starts[0].id, 11500);
    EXPECT_EQ(app.starts[0].flags, 8);
    ASSERT_EQ(quiet.messages.requests().size(), 1u);
    EXPECT_EQ(quiet.messages.requests()[0].text.Find("Error opening file demo.pxs"), 0);
    EXPECT_EQ(doc.GetCurrentCommand(), kIdle);
    EXPECT_TRUE(quiet.messages.beeps().empty());
}

// A command whose handler still waits shows greyed, whatever its own rule
// says; a built one, and a waiting row a built one shadows, do not. The
// light positions (with result) are built and always offered.
TEST_F(CommandMapTest, WaitingCommandsShowGreyed)
{
    struct Item {
        UINT id;
        bool enabled;
    };
    for (const Item item : { Item { 57610, false }, Item { 10941, false }, Item { 10010, false },
             Item { 34001, true }, Item { 34005, true }, Item { 34009, true }, Item { 10151, true },
             Item { 10153, true }, Item { 11600, true } }) {
        CTestCmdUI state(item.id);
        state.m_bEnabled = !item.enabled;
        state.DoUpdate(&doc, TRUE);
        EXPECT_EQ(bool(state.m_bEnabled), item.enabled) << item.id;
    }
}

// Slant becomes the running command without the start gate.
TEST_F(CommandMapTest, SlantNeedsNoStart)
{
    app.accept = true;
    EXPECT_TRUE(Route(10299));
    EXPECT_TRUE(app.starts.empty());
    EXPECT_EQ(doc.GetCurrentCommand(), 10299);
}

TEST_F(CommandMapTest, UpdateRulesNotBuiltLeaveTheItemEnabled)
{
    for (const UINT id : { 10927u }) {
        CTestCmdUI state(id);
        state.m_bEnabled = FALSE;
        EXPECT_TRUE(state.DoUpdate(&doc, TRUE)) << id;
        EXPECT_TRUE(state.m_bEnabled) << id;
    }
}

// Erase needs a selection, Undo a step to undo, Auto Trace and the picture
// adjustments a picture: in a fresh drawing they show greyed.
TEST_F(CommandMapTest, BuiltRulesGreyWhatCannotWorkNow)
{
    for (const UINT id :
        { 10111u, 57643u, 57644u, 10133u, 10617u, 10485u, 10880u, 10887u, 10904u }) {
        CTestCmdUI state(id);
        EXPECT_TRUE(state.DoUpdate(&doc, TRUE)) << id;
        EXPECT_FALSE(state.m_bEnabled) << id;
    }
}

// The commands that pick what they work on after they start, or work on the
// whole drawing, are offered with nothing selected: a drawing whose new
// entities are not selected as they are made still offers Trim and Fillet.
TEST_F(CommandMapTest, CommandsThatPickAfterTheyStartAreOfferedWithNothingSelected)
{
    AddLine();
    ASSERT_FALSE(doc.HasSelection());
    for (const UINT id : { 10016u, 10046u, 10047u, 10052u, 10083u, 10126u, 10131u, 10155u, 10156u,
             10195u, 10196u, 10201u, 10202u, 10203u, 10204u, 10216u, 10312u, 10313u, 10320u, 10323u,
             10324u, 10325u, 10355u, 10393u, 10413u, 10424u, 10428u, 10471u, 10479u, 10480u, 10482u,
             10483u, 10484u }) {
        CTestCmdUI state(id);
        state.m_bEnabled = FALSE;
        EXPECT_TRUE(state.DoUpdate(&doc, TRUE)) << id;
        EXPECT_TRUE(state.m_bEnabled) << id;
    }
    // Surface Area has the same rule but nothing starts it yet: greyed.
    CTestCmdUI surfaceArea(10307);
    EXPECT_TRUE(surfaceArea.DoUpdate(&doc, TRUE));
    EXPECT_FALSE(surfaceArea.m_bEnabled);
}

// Explode wants a drawing item as the first selected entity; Ruler is offered
// in every drawing but one the embedding side made, which has no rulers.
TEST_F(CommandMapTest, ExplodeAndRulerFollowTheirRules)
{
    struct Case {
        const char* name;
        bool item; // the selected entity places a drawing item (else a line)
        bool selected;
        BOOL createdNew;
        bool explode;
        bool ruler;
    };
    for (const Case& c : { Case { "nothing selected", false, false, FALSE, false, true },
             Case { "a line selected", false, true, FALSE, false, true },
             Case { "a drawing item selected", true, true, FALSE, true, true },
             Case { "a drawing item not selected", true, false, FALSE, false, true },
             Case { "a new embedded document", true, true, TRUE, true, false } }) {
        SCOPED_TRACE(c.name);
        CKrdDoc drawing;
        drawing.SetCreatedNew(c.createdNew);
        if (c.item) {
            const CPoint3D corners[4] = { { 0, 10, 0 }, { 10, 10, 0 }, { 10, 0, 0 }, { 0, 0, 0 } };
            new CDrawItemEntity(
                &drawing, drawing.GetRootGroup(), new CDrawItem(&drawing), corners, 4);
        } else {
            std::array<CPoint3D, 2> points { CPoint3D(0, 0, 0), CPoint3D(10, 0, 0) };
            drawing.AddEntity(1, points.data(), 2, "");
        }
        if (c.selected) {
            drawing.GetEntity(drawing.GetNextEntityID() - 1)->SetMark(1);
            drawing.RebuildSelection();
        }
        for (const auto& [id, wanted] :
            { std::pair { 11218u, c.explode }, std::pair { 10215u, c.ruler } }) {
            CTestCmdUI state(id);
            state.m_bEnabled = !wanted;
            EXPECT_TRUE(state.DoUpdate(&drawing, TRUE)) << id;
            EXPECT_EQ(bool(state.m_bEnabled), wanted) << id;
        }
    }
}

TEST_F(CommandMapTest, OptionsPageShortcutOpensTheStoredPage)
{
    // Layer Options... reads the fourth page number.
    app.optionPages[3] = 0;
    EXPECT_TRUE(Route(10011));
    EXPECT_TRUE(app.starts.empty());
    EXPECT_EQ(frame.optionsStartPage, 0);

    app.optionPages[3] = 3;
    EXPECT_TRUE(Route(10011));
    EXPECT_EQ(frame.optionsStartPage, 3);
    ASSERT_EQ(app.starts.size(), 1u);
    EXPECT_EQ(app.starts[0].id, 10300);
    EXPECT_EQ(app.starts[0].flags, 0x40);
    EXPECT_EQ(doc.GetCurrentCommand(), kIdle); // run at once
}

TEST_F(CommandMapTest, EnterAndEscapeAreTheDocumentsKeys)
{
    RunLine();
    EXPECT_TRUE(Route(10070)); // Esc takes the point off
    EXPECT_EQ(doc.GetCommandPointCount(0), 0);
    EXPECT_EQ(doc.GetCurrentCommand(), kLine);
    EXPECT_TRUE(Route(10073)); // Enter without points ends the Line
    EXPECT_EQ(doc.GetCurrentCommand(), kIdle);
}

} // namespace
