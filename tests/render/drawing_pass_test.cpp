// The drawing pass over a document and the redraw that Escape stops.
#include "../entities/test_entity.h"
#include "document/krd_doc.h"
#include "geometry/type_codes.h"
#include "render/drawing_pass.h"
#include "render_test_support.h"

#include "../support/test_app_context.h"
#include "context/frame_context.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <optional>
#include <vector>

namespace {

using render_test::Canvas;

struct Progress {
    int done, total, start, span;
    bool operator==(const Progress&) const = default;
};

// An application whose macro run the test switches on.
class ScriptApp : public TestAppContext {
public:
    bool scriptRunning = false;
    BOOL IsScriptRunning() const override { return scriptRunning ? TRUE : FALSE; }
};

// Records the prompts, accelerator swaps and progress the pass shows.
class RecordingFrame : public CFrameContext {
public:
    RecordingFrame() { SetFrameContext(this); }
    ~RecordingFrame() override { SetFrameContext(nullptr); }

    std::vector<std::pair<WORD, std::string>> prompts; // command, text ("" for none)
    std::vector<BOOL> accelerators;
    int flagClears = 0;
    std::vector<Progress> progress;

    void ShowPrompt(WORD command, const char* text) override
    {
        prompts.emplace_back(command, text ? text : "");
    }
    void UseRedrawAccelerators(BOOL redraw) override { accelerators.push_back(redraw); }
    void ClearRedrawFlag() override { ++flagClears; }
    void ShowProgress(int done, int total, int start, int span) override
    {
        progress.push_back({ done, total, start, span });
    }
};

class PrintingDC : public CDC {
public:
    BOOL IsPrinting() const override { return TRUE; }
};

class DrawingPassTest : public render_test::RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        doc.AddView(&view);
        for (int i = 0; i < 4; ++i) {
            CTestEntity* e = AddTestEntity(doc, nullptr, { { 1.0 * i, 0, 0 } });
            e->SetLayer(BYTE(i + 1));
            doc.SetLayerFlags(i + 1, 14);
            entities.push_back(e);
        }
    }
    void TearDown() override
    {
        doc.RemoveView(&view);
        RenderTest::TearDown();
    }

    std::vector<int> DrawCounts() const
    {
        std::vector<int> counts;
        for (CTestEntity* e : entities)
            counts.push_back(e->drawCount);
        return counts;
    }

    ScriptApp app;
    RecordingFrame frame;
    CKrdDoc doc;
    std::vector<CTestEntity*> entities;
};

TEST_F(DrawingPassTest, DrawsEntitiesOnVisibleLayersOverThePage)
{
    view.page.width = 5;
    view.page.height = 3;
    view.page.drawingUnit = 10;
    doc.SetLayerFlags(3, 14 & ~2);
    Canvas canvas;
    doc.SetCurrentCommand(10025);
    DrawDocumentEntities(doc, &canvas.dc, nullptr, nullptr, kPassShowPrompt, 0, 1);
    EXPECT_EQ(DrawCounts(), (std::vector<int> { 1, 1, 0, 1 }));
    EXPECT_EQ(entities[0]->lastNoSelection, 1);
    EXPECT_TRUE(canvas.Inked(0, 0)); // the page's border
    // The redraw prompt and keys while the pass runs, then the command's own.
    EXPECT_EQ(frame.prompts,
        (std::vector<std::pair<WORD, std::string>> {
            { 0, "To stop redraw: press Esc" }, { 10025, "" } }));
    EXPECT_EQ(frame.accelerators, (std::vector<BOOL> { TRUE, FALSE }));
    EXPECT_EQ(doc.GetCurrentCommand(), 10025);
}

// Printing, or a pass into a picture or preview, shows no prompt and leaves
// the frame's keys alone; flag 0x20 clears the frame's redraw flag instead.
TEST_F(DrawingPassTest, PromptOnlyForAPassIntoAView)
{
    struct Case {
        const char* name;
        bool printing;
        WORD offscreen;
        int flags;
        std::size_t prompts;
        int flagClears;
    };
    const Case cases[] = {
        { "view", false, 0, kPassShowPrompt, 2, 0 },
        { "print job", true, 0, kPassShowPrompt, 0, 0 },
        { "picture", false, 1, kPassShowPrompt, 0, 0 },
        { "frame flag", false, 0, kPassClearFrameFlag, 0, 1 },
        { "frame flag while printing", true, 0, kPassClearFrameFlag, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame.prompts.clear();
        frame.flagClears = 0;
        app.SetPrinting(c.printing ? 1 : 0);
        doc.SetOffscreenDrawFlag(c.offscreen);
        Canvas canvas;
        DrawDocumentEntities(doc, &canvas.dc, nullptr, nullptr, c.flags, 0, 1);
        EXPECT_EQ(frame.prompts.size(), c.prompts);
        EXPECT_EQ(frame.flagClears, c.flagClears);
    }
}

// Only a pass that draws the page boundary under its entities inks the
// corner: the document shows its page, no print job runs, and the document
// was not made new for a picture.
TEST_F(DrawingPassTest, PageUnlessHiddenPrintingOrMadeNew)
{
    view.page.width = 5;
    view.page.height = 3;
    view.page.drawingUnit = 10;
    struct Case {
        const char* name;
        int showPage;
        bool printing;
        BOOL createdNew;
        bool inked;
    };
    const Case cases[] = {
        { "shown", 1, false, FALSE, true },
        { "hidden", 0, false, FALSE, false },
        { "print job", 1, true, FALSE, false },
        { "made new", 1, false, TRUE, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.SetShowPage(c.showPage);
        app.SetPrinting(c.printing ? 1 : 0);
        doc.SetCreatedNew(c.createdNew);
        Canvas canvas;
        DrawDocumentEntities(doc, &canvas.dc, nullptr, nullptr, 0, 0, 1);
        EXPECT_EQ(canvas.Inked(0, 0), c.inked);
    }
}

TEST_F(DrawingPassTest, EveryPassClearsTheRegenerateFlag)
{
    doc.SetRegenerateFlag(1);
    Canvas canvas;
    DrawDocumentEntities(doc, &canvas.dc, nullptr, nullptr, 0, 0, 1);
    EXPECT_EQ(doc.GetRegenerateFlag(), 0);
}

TEST_F(DrawingPassTest, SelectedOnlyAndMacroRuns)
{
    entities[1]->SetMark(1);
    app.scriptRunning = true;
    Canvas canvas;
    DrawDocumentEntities(doc, &canvas.dc, nullptr, nullptr, kPassShowPrompt, 1, 0);
    EXPECT_EQ(DrawCounts(), (std::vector<int> { 0, 1, 0, 0 }));
    EXPECT_TRUE(frame.prompts.empty());
    EXPECT_TRUE(frame.accelerators.empty());
}

TEST_F(DrawingPassTest, DragHidesWhatItsFeedbackDraws)
{
    entities[2]->SetMark(1);
    doc.SetCommandStartId(entities[0]->GetID());
    struct Case {
        int command;
        std::vector<int> counts;
    };
    // 10675 drags the solid it started with, Move Point (10388) the
    // selection; 10025 draws no entity of its own.
    const Case cases[] = { { 0, { 1, 1, 1, 1 } }, { 10675, { 0, 1, 1, 1 } },
        { 10388, { 1, 1, 0, 1 } }, { 10025, { 1, 1, 1, 1 } } };
    for (const Case& c : cases) {
        view.dragCommand = c.command;
        for (CTestEntity* e : entities)
            e->drawCount = 0;
        Canvas canvas;
        DrawDocumentEntities(doc, &canvas.dc, &view, nullptr, 0, 0, 1);
        EXPECT_EQ(DrawCounts(), c.counts) << c.command;
    }
}

TEST_F(DrawingPassTest, PrintingMovesTheProgressBarEntityByEntity)
{
    PrintingDC dc;
    DrawDocumentEntities(doc, &dc, nullptr, nullptr, kPassShowPrompt, 0, 1);
    EXPECT_EQ(frame.progress,
        (std::vector<Progress> {
            { 0, 1000, 25, 1 }, { 25, 1000, 50, 1 }, { 50, 1000, 75, 1 }, { 75, 1000, 100, 1 } }));
}

TEST_F(DrawingPassTest, RedrawFilters)
{
    entities[0]->SetMark(1 | 0x40);
    entities[1]->SetMark(1);
    entities[2]->SetMark(0x40);
    entities[3]->SetTypeCode(kAttributeType);
    const int a = entities[0]->GetID(), b = entities[1]->GetID(), c = entities[2]->GetID(),
              d = entities[3]->GetID();
    struct Case {
        std::vector<BYTE> filter;
        std::vector<int> ids;
    };
    const std::vector<Case> cases = {
        { {}, { a, b, c, d } }, { { 0x24, 0 }, { a } }, { { 0x20, 0 }, { a, c } },
        { { 8, 15, 0 }, { d } }, { { 0x10, 15, 0 }, { a, b, c } },
        { { 8 }, {} }, // no type list at all
    };
    for (const Case& cs : cases) {
        view.drawnInWindow.clear();
        RedrawDocumentEntities(
            doc, 1, cs.filter.empty() ? nullptr : cs.filter.data(), int(cs.filter.size()));
        std::vector<int> ids;
        for (const auto& [id, highlight] : view.drawnInWindow) {
            ids.push_back(id);
            EXPECT_FALSE(highlight);
        }
        EXPECT_EQ(ids, cs.ids);
    }
}

// Escape typed while the second entity is drawn: the redraw's Escape watch
// takes it before the next entity, on the offscreen platform.
TEST_F(DrawingPassTest, EscapeStopsTheRedraw)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "test_render";
    char* argv[] = { name, nullptr };
    // The text tests' application serves when the program has one.
    std::optional<QApplication> qt;
    if (!QApplication::instance())
        qt.emplace(argc, argv);
    QWidget keys;
    view.afterWindowDraw = [&] {
        if (view.drawnInWindow.size() == 2)
            QCoreApplication::postEvent(
                &keys, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    };
    doc.SetLayerFlags(2, 0);
    RedrawDocumentEntities(doc, 0, nullptr, 0);
    view.afterWindowDraw = nullptr;
    // The hidden layer's entity is passed over; the fourth is never drawn.
    ASSERT_EQ(view.drawnInWindow.size(), 2u);
    EXPECT_EQ(view.drawnInWindow[0].first, entities[0]->GetID());
    EXPECT_EQ(view.drawnInWindow[1].first, entities[2]->GetID());
    EXPECT_TRUE(view.drawnInWindow[0].second);
}

TEST(SelectionDragCommands, TheCommandsWhoseFeedbackDrawsTheSelection)
{
    for (int command : { 10038, 10039, 10041, 10299, 10337, 10341, 10388, 10487, 10500, 10510,
             10625, 10627, 10902, 10903, 10907, 10910, 11172, 11183 })
        EXPECT_TRUE(IsSelectionDragCommand(command)) << command;
    for (int command :
        { 0, 10025, 10037, 10040, 10486, 10511, 10628, 10904, 10911, 11171, 11184, 10675 })
        EXPECT_FALSE(IsSelectionDragCommand(command)) << command;
}

// The document hands both passes to this code, the selection's redraw
// included.
TEST_F(DrawingPassTest, DocumentForwardsToThePass)
{
    Canvas canvas;
    doc.DrawEntities(&canvas.dc, &view, nullptr, 0, 0, 1);
    EXPECT_EQ(DrawCounts(), (std::vector<int> { 1, 1, 1, 1 }));

    entities[1]->SetMark(1 | 0x40);
    const BYTE filter[] = { 0x24, 0 };
    doc.RedrawVisibleEntities(0, filter, sizeof filter);
    doc.RedrawVisibleEntities(1, filter, sizeof filter);
    const int id = entities[1]->GetID();
    EXPECT_EQ(
        view.drawnInWindow, (std::vector<std::pair<int, bool>> { { id, true }, { id, false } }));
}

} // namespace
