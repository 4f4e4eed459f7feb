// Units by a known distance, Erase Last, Options and Align && Distribute,
// and the row that runs them with Text Alignment.
#include "commands/exec/exec_dialogs.h"
#include "commands/exec/exec_rows_tools.h"
#include "commands/exec/krd_cmd_exec.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "entities/group.h"
#include "geometry/number_lists.h"
#include "platform/resources.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>

namespace {

constexpr WORD kTextAlignment = 10623;
constexpr WORD kUnits = 10137;
constexpr WORD kEraseLast = 10371;
constexpr WORD kOptions = 10300;
constexpr WORD kAlignDistribute = 10761;

const ExecDialogs* g_dialogs = nullptr;

// The dialogs, while there is a main window to show them over: a program
// without one (a script run, a test) asks no dialog.
const ExecDialogs* ShownDialogs()
{
    return GetFrameContext().IsFrameVisible() ? g_dialogs : nullptr;
}

// A value that can be a length: a number above 0.
bool IsLength(double value)
{
    return std::isfinite(value) && value > 0.0;
}

// The entity's owner just below the root group: the object a person sees.
CEntity* TopLevelOwner(CKrdDoc& doc, CEntity* entity)
{
    for (int guard = 0; entity && guard < 1000; ++guard) {
        const int owner = entity->GetOwnerID();
        if (owner <= 0)
            return entity;
        entity = doc.GetEntity(owner);
    }
    return nullptr;
}

void RedrawAllViews(CKrdDoc& doc)
{
    doc.SetFullRedraw(1);
    for (CViewPort* view : doc.GetViews())
        view->RedrawAllAndFeedback();
}

} // namespace

void SetExecDialogs(const ExecDialogs* dialogs)
{
    g_dialogs = dialogs;
}

const ExecDialogs* GetExecDialogs()
{
    return g_dialogs;
}

int CKrdCmdExec::SetUnits(const CPoint3D* points, int count)
{
    if (!m_document || !points || count < 2)
        return 0;
    CKrdDoc& doc = *m_document;
    const double distance = std::hypot(points[1].x - points[0].x, points[1].y - points[0].y);
    const double unit = doc.GetDrawingUnit();
    // Two points together give no length to scale by.
    if (!IsLength(distance) || !IsLength(unit))
        return 0;
    const double measured = distance / unit;
    double value = measured;
    std::string typed;
    std::array<double, kMaxNumberListValues> numbers {};
    if (doc.GetCommandFilePath(typed) && !typed.empty()
        && ParseNumberList(typed.c_str(), numbers) == 1) {
        value = numbers[0];
    } else {
        const ExecDialogs* dialogs = ShownDialogs();
        if (!dialogs || !dialogs->units)
            return 0;
        doc.SetCurrentCommand(0);
        GetAppContext().UpdateCursor(0, 0);
        CFrameContext& frame = GetFrameContext();
        const BOOL modal = frame.SetModalActive(TRUE);
        const int answer = dialogs->units(value);
        frame.SetModalActive(modal);
        if (answer != IDOK)
            return 1;
        if (GetAppContext().IsMacroRecording()) {
            // "%.4f" is the C locale's: the replay reads '.' as the point.
            char text[64];
            std::snprintf(text, sizeof text, "%.4f", value);
            doc.SetCommandFilePath(text);
        }
    }
    // A length of 0, below 0 or no number would make the unit infinite,
    // negative or not a number: every length of the drawing would be lost.
    if (!IsLength(value))
        return 0;
    if (value == measured)
        return 1;
    doc.SetDrawingUnit(distance / value);
    doc.SetModifiedFlag(TRUE);
    RedrawAllViews(doc);
    return 1;
}

void CKrdCmdExec::EraseLast()
{
    if (!m_document)
        return;
    CKrdDoc& doc = *m_document;
    if (doc.GetNextEntityID() <= 1)
        return;
    if (doc.HasSelection())
        doc.OnSelectionChanged(0, nullptr);
    doc.DeselectAll(8);
    // The newest object that is still shown: a solid's members come after
    // it, so the object is the top-level owner of the newest id.
    CEntity* last = nullptr;
    int id = doc.GetNextEntityID() - 1;
    for (; id > 0 && !last; --id) {
        CEntity* owner = TopLevelOwner(doc, doc.GetEntity(id));
        if (owner && owner->GetID() > 0 && !owner->IsErased())
            last = owner;
    }
    if (!last)
        return;
    std::vector<CEntity*> erase { last };
    if (const WORD key = last->GetGroupKey(); key != 0) {
        std::set<int> taken { last->GetID() };
        for (int below = id; below > 0; --below) {
            CEntity* owner = TopLevelOwner(doc, doc.GetEntity(below));
            if (!owner || owner->GetID() <= 0 || owner->IsErased() || taken.count(owner->GetID()))
                continue;
            if (owner->GetGroupKey() != key)
                break;
            taken.insert(owner->GetID());
            erase.push_back(owner);
        }
    }
    // Erased with an undo record: Undo brings them back.
    for (CEntity* entity : erase) {
        entity->InvalidateInViews(nullptr, 0);
        entity->Erase(1);
    }
    doc.RebuildSelection();
    if (doc.HasSelection())
        doc.OnSelectionChanged(0, nullptr);
    else
        doc.SetReferencePoints(nullptr, 0);
    doc.SetModifiedFlag(TRUE);
}

void CKrdCmdExec::ShowOptions()
{
    if (!m_document)
        return;
    const ExecDialogs* dialogs = ShownDialogs();
    if (dialogs && dialogs->options) {
        CFrameContext& frame = GetFrameContext();
        const BOOL modal = frame.SetModalActive(TRUE);
        dialogs->options();
        frame.SetModalActive(modal);
    }
    // Whatever the sheet changed shows at once.
    if (CViewPort* view = m_document->GetActiveView()) {
        m_document->SetFullRedraw(1);
        view->RedrawAllAndFeedback();
    }
}

void CKrdCmdExec::AlignAndDistribute()
{
    const ExecDialogs* dialogs = ShownDialogs();
    if (!dialogs || !dialogs->alignDistribute)
        return;
    AlignDistributeChoice choice;
    if (dialogs->alignDistribute(choice) != IDOK)
        return;
    CFrameContext& frame = GetFrameContext();
    switch (choice.vertical) {
    case 6998:
        frame.PostCommand(10762, 0);
        break;
    case 6999:
        frame.PostCommand(10763, 0);
        break;
    case 7000:
        frame.PostCommand(10764, 0);
        break;
    default:
        break;
    }
    switch (choice.horizontal) {
    case 7004:
        frame.PostCommand(10766, 0);
        break;
    case 7005:
        frame.PostCommand(10767, 0);
        break;
    case 7006:
        frame.PostCommand(10768, 0);
        break;
    default:
        break;
    }
    if (choice.distributeVertically)
        frame.PostCommand(10765, 0);
    if (choice.distributeHorizontally)
        frame.PostCommand(10769, 0);
}

int RunToolsCommand(CKrdDoc& doc, WORD id, std::vector<CPoint3D>& points, int count)
{
    CKrdCmdExec exec(&doc);
    const int n = std::min(count, int(points.size()));
    switch (id) {
    case kTextAlignment:
        return exec.AlignText(points.data(), n);
    case kUnits:
        return exec.SetUnits(points.data(), n);
    case kEraseLast:
        exec.EraseLast();
        return 1;
    case kOptions:
        exec.ShowOptions();
        return 1;
    case kAlignDistribute:
        exec.AlignAndDistribute();
        return 1;
    default:
        return 0;
    }
}
