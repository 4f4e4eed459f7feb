// The executor tests' document, view and small drawings.
#include "exec_test_support.h"

#include "commands/exec/exec_select_support.h"
#include "entities/entity.h"
#include "entities/view_update_batch.h"
#include "geometry/type_codes.h"

// Sets up a document with one attached view, then offers the steps of a command test. Line adds
// entities, Select marks them, and Run starts a command, feeds it the points and executes it.
ExecTest::ExecTest()
{
    view.FlipY(200.0);
    view.clientRect = CRect(0, 0, 200, 200);
    doc.AddView(&view);
    doc.SetActiveView(&view);
}

ExecTest::~ExecTest()
{
    // The view is declared after the document and so is destroyed first; detaching it here keeps
    // the document from holding a dangling pointer.
    doc.RemoveView(&view);
}

int ExecTest::Line(std::vector<CPoint3D> points)
{
    // Read before the add, which uses up this id.
    const int id = doc.GetNextEntityID();
    doc.AddEntity(kLineType, points.data(), int(points.size()), "");
    return id;
}

std::vector<int> ExecTest::Selected() const
{
    std::vector<int> ids;
    for (int id = 1; id < doc.GetNextEntityID(); ++id) {
        const CEntity* entity = doc.GetEntity(id);
        if (entity && !entity->IsErased() && (entity->GetMark() & 1))
            ids.push_back(id);
    }
    return ids;
}

void ExecTest::GiveAsAPick(
    const std::vector<CEntity*>& changed, const CHandleRecord& before, bool shownBefore)
{
    // The marks that the entities' rectangles hold add nothing.
    const CDrawingRectGathering gathered(&doc);
    for (CEntity* entity : changed)
        entity->InvalidateInViews(nullptr, 0);
    if (shownBefore)
        InvalidateRecordMarks(doc, before);
    // This reads the document's present record, so the selection must already have changed when
    // the caller gets here.
    if (doc.HasSelection())
        InvalidateRecordMarks(doc, *doc.GetHandlePoints());
}

void ExecTest::Select(const std::vector<int>& ids)
{
    doc.DeselectAll(0);
    for (const int id : ids)
        doc.GetEntity(id)->SetMark(1);
    // The marks were set directly on the entities, so the selection is rebuilt from them.
    doc.RebuildSelection();
}

int ExecTest::Run(WORD id, std::vector<CPoint3D> points, int keyState)
{
    app.StartCommand(doc, id, 8);
    for (const CPoint3D& point : points)
        doc.AddCommandPoint(point);
    return doc.RunImmediateCommand(id, keyState);
}
