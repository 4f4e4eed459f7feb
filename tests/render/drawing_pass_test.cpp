// The drawing pass over a document and the redraw that Escape stops.
#include "../entities/test_entity.h"
#include "document/doc_services.h"
#include "document/krd_doc.h"
#include "geometry/type_codes.h"
#include "render/drawing_pass.h"
#include "render_test_support.h"

#include <vector>

namespace {

using render_test::Canvas;

struct Progress {
    int done, total, start, span;
    bool operator==(const Progress&) const = default;
};

// Records what the pass asks for; Escape waits after `escapeAfter` checks.
class RecordingServices : public DrawPassServices {
public:
    bool macroRunning = false;
    int dragCommand = 0;
    int escapeAfter = -1;
    mutable int prompts = 0;
    mutable std::vector<WORD> restored;
    mutable std::vector<Progress> progress;
    mutable std::vector<std::pair<int, bool>> redrawn;
    mutable int checks = 0;

    bool IsMacroRunning() const override { return macroRunning; }
    void BeginRedrawPrompt() const override { ++prompts; }
    void EndRedrawPrompt(WORD command) const override { restored.push_back(command); }
    void ShowProgress(int done, int total, int start, int span) const override
    {
        progress.push_back({ done, total, start, span });
    }
    int GetDragCommand(const CViewPort*) const override { return dragCommand; }
    bool IsSelectionDragCommand(int command) const override { return command == 10030; }
    void DrawInAllViews(CEntity* entity, bool highlight) const override
    {
        redrawn.emplace_back(entity->GetID(), highlight);
    }
    bool CheckRedrawInterrupt() const override { return checks++ == escapeAfter; }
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
        SetDrawPassServices(&services);
        for (int i = 0; i < 4; ++i) {
            CTestEntity* e = AddTestEntity(doc, nullptr, { { 1.0 * i, 0, 0 } });
            e->SetLayer(BYTE(i + 1));
            doc.SetLayerFlags(i + 1, 14);
            entities.push_back(e);
        }
    }
    void TearDown() override
    {
        SetDrawPassServices(nullptr);
        RenderTest::TearDown();
    }

    std::vector<int> DrawCounts() const
    {
        std::vector<int> counts;
        for (CTestEntity* e : entities)
            counts.push_back(e->drawCount);
        return counts;
    }

    RecordingServices services;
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
    EXPECT_EQ(services.prompts, 1);
    EXPECT_EQ(services.restored, (std::vector<WORD> { 10025 }));
}

TEST_F(DrawingPassTest, SelectedOnlyAndMacroRuns)
{
    entities[1]->SetMark(1);
    services.macroRunning = true;
    Canvas canvas;
    DrawDocumentEntities(doc, &canvas.dc, nullptr, nullptr, kPassShowPrompt, 1, 0);
    EXPECT_EQ(DrawCounts(), (std::vector<int> { 0, 1, 0, 0 }));
    EXPECT_EQ(services.prompts, 0);
    EXPECT_TRUE(services.restored.empty());
}

TEST_F(DrawingPassTest, DragHidesWhatItsFeedbackDraws)
{
    entities[2]->SetMark(1);
    doc.SetCommandStartId(entities[0]->GetID());
    struct Case {
        int command;
        std::vector<int> counts;
    };
    const Case cases[] = { { 0, { 1, 1, 1, 1 } }, { 10675, { 0, 1, 1, 1 } },
        { 10030, { 1, 1, 0, 1 } }, { 10025, { 1, 1, 1, 1 } } };
    for (const Case& c : cases) {
        services.dragCommand = c.command;
        for (CTestEntity* e : entities)
            e->drawCount = 0;
        Canvas canvas;
        DrawDocumentEntities(doc, &canvas.dc, nullptr, nullptr, 0, 0, 1);
        EXPECT_EQ(DrawCounts(), c.counts) << c.command;
    }
}

TEST_F(DrawingPassTest, PrintingMovesTheProgressBarEntityByEntity)
{
    PrintingDC dc;
    DrawDocumentEntities(doc, &dc, nullptr, nullptr, kPassShowPrompt, 0, 1);
    EXPECT_EQ(services.progress,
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
        services.redrawn.clear();
        RedrawDocumentEntities(
            doc, 1, cs.filter.empty() ? nullptr : cs.filter.data(), int(cs.filter.size()));
        std::vector<int> ids;
        for (const auto& [id, highlight] : services.redrawn) {
            ids.push_back(id);
            EXPECT_FALSE(highlight);
        }
        EXPECT_EQ(ids, cs.ids);
    }
}

TEST_F(DrawingPassTest, EscapeStopsTheRedraw)
{
    services.escapeAfter = 2;
    doc.SetLayerFlags(2, 0);
    RedrawDocumentEntities(doc, 0, nullptr, 0);
    // Hidden layers are not even checked; Escape is found before the fourth.
    ASSERT_EQ(services.redrawn.size(), 2u);
    EXPECT_EQ(services.redrawn[0].first, entities[0]->GetID());
    EXPECT_EQ(services.redrawn[1].first, entities[2]->GetID());
    EXPECT_TRUE(services.redrawn[0].second);
}

// The document hands both passes to this code; the selection's redraw
// reaches it through the default document services.
TEST_F(DrawingPassTest, DocumentForwardsToThePass)
{
    Canvas canvas;
    doc.DrawEntities(&canvas.dc, &view, nullptr, 0, 0, 1);
    EXPECT_EQ(DrawCounts(), (std::vector<int> { 1, 1, 1, 1 }));

    entities[1]->SetMark(1 | 0x40);
    const BYTE filter[] = { 0x24, 0 };
    doc.RedrawVisibleEntities(0, filter, sizeof filter);
    GetDocumentServices().RedrawVisibleEntities(doc, 1, 0x24);
    const int id = entities[1]->GetID();
    EXPECT_EQ(
        services.redrawn, (std::vector<std::pair<int, bool>> { { id, true }, { id, false } }));
}

} // namespace
