// What the executor's selection, clipboard and handle tests share: a
// document with one plain view (device = world, y down from 200), an
// application whose gate starts commands, and a main frame that records the
// selection counts it is told.
#pragma once

#include "../../support/command_app_context.h"
#include "../../support/test_view_port.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"

#include <gtest/gtest.h>

#include <vector>

class CEntity;

class CountingFrame : public CFrameContext {
public:
    CountingFrame() { SetFrameContext(this); }
    ~CountingFrame() override { SetFrameContext(nullptr); }
    void PostSelectionCount(int count, CKrdDoc*) override { counts.push_back(count); }

    std::vector<int> counts;
};

class ExecTest : public ::testing::Test {
protected:
    ExecTest();
    ~ExecTest() override;

    // A line (type 1) through the points; its id.
    int Line(std::vector<CPoint3D> points);
    // The ids whose selected bit is set, oldest first.
    std::vector<int> Selected() const;
    // Selects exactly these entities, as a click and Shift-clicks would.
    void Select(const std::vector<int>& ids);
    // Gives the views, in one gathering as a pick does, the rectangles of
    // the entities as each gives them on its own and the places of the
    // handle record's marks: `before` when it was shown, the present one
    // when something is selected.
    void GiveAsAPick(const std::vector<CEntity*>& changed, const CHandleRecord& before, bool shownBefore);
    // Starts the command as the application's gate does, gives it the points
    // and runs it on the immediate path with the mouse key state.
    int Run(WORD id, std::vector<CPoint3D> points = {}, int keyState = 0);

    CommandAppContext app;
    CountingFrame frame;
    CKrdDoc doc;
    TestViewPort view;
};
