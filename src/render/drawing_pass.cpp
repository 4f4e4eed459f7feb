// The drawing pass over a document's entities and the interruptible redraw.
#include "render/drawing_pass.h"

#include "document/draw_hooks.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "entities/entity_types.h"
#include "entities/group.h"
#include "platform/dc.h"
#include "platform/escape_watch.h"
#include "render/page_boundary.h"

#include <cstring>

namespace {

const DrawPassServices g_defaults;
const DrawPassServices* g_services = &g_defaults;

constexpr BYTE kLayerVisible = 2;
constexpr BYTE kMarkSelected = 1;
constexpr BYTE kMarkSelectionChanged = 0x40;
// The Box, Cone, Cylinder, Sphere, Hemisphere and Donut commands drag the
// entity they started with.
constexpr int kFirstSolidCommand = 10673;
constexpr int kLastSolidCommand = 10678;

bool OnVisibleLayer(const CKrdDoc& document, const CEntity* entity)
{
    return (document.GetLayerFlags(entity->GetLayer()) & kLayerVisible) != 0;
}

bool MeetsClip(CEntity* entity, CViewPort* view, const RECT& clip)
{
    CRect screen(0, 0, 0, 0);
    entity->GetScreenRect(&screen, view, 0);
    CRect common;
    return common.IntersectRect(screen, clip) != FALSE;
}

int CountEntities(CKrdDoc& document)
{
    int total = 0;
    document.BeginEntityWalk(document.GetRootGroup(), FALSE, 0, nullptr, FALSE);
    while (document.NextWalkEntity())
        ++total;
    document.EndEntityWalk(nullptr);
    return total;
}

// Steps through the entities of one pass, drawing those that qualify.
void DrawWalk(CKrdDoc& document, CDC* dc, CViewPort* view, const double* clip, int selectedOnly,
    int selectionMarks)
{
    const DrawPassServices& services = GetDrawPassServices();
    RECT clipRect {};
    if (clip)
        clipRect = RECT { int(clip[0]), int(clip[1]), int(clip[2]), int(clip[3]) };
    const bool printing = dc->IsPrinting();
    const int total = printing ? CountEntities(document) : 0;
    int drawn = 0;
    // The clip test and the drawing of one group's entities share its
    // transform, composed once.
    const CGroup::DeviceTransformReuse reuse;
    document.BeginEntityWalk(
        document.GetRootGroup(), FALSE, CKrdDoc::kWalkSkipClosedGroups, view, FALSE);
    while (CEntity* entity = document.NextWalkEntityInView(view)) {
        if (IsHiddenDuringDrag(document, view, entity))
            continue;
        if (clip && !MeetsClip(entity, view, clipRect))
            continue;
        if (!OnVisibleLayer(document, entity)
            || (selectedOnly && !(entity->GetMark() & kMarkSelected)))
            continue;
        entity->Draw(dc, view, 0, selectionMarks);
        if (printing && total > 0) {
            ++drawn;
            services.ShowProgress(
                int(double(drawn - 1) / total * 100), 1000, int(double(drawn) / total * 100), 1);
            // Showing progress may let the view move on.
            CGroup::ForgetDeviceTransform();
        }
    }
    document.EndEntityWalk(view);
}

// The document's drawing pass is this file's; set before main runs.
[[maybe_unused]] const bool g_hooksSet = [] {
    SetDocumentDrawHooks({ DrawDocumentEntities, RedrawDocumentEntities });
    return true;
}();

} // namespace

bool DrawPassServices::IsPrintJobRunning() const
{
    return false;
}

bool DrawPassServices::IsMacroRunning() const
{
    return false;
}

bool DrawPassServices::IsPageShown(const CKrdDoc&) const
{
    return true;
}

bool DrawPassServices::IsDrawingToTarget(const CKrdDoc&) const
{
    return false;
}

void DrawPassServices::ClearRegenerateFlag(CKrdDoc&) const
{
}

void DrawPassServices::BeginRedrawPrompt() const
{
}

void DrawPassServices::EndRedrawPrompt(WORD) const
{
}

void DrawPassServices::ClearMainFrameRedrawFlag() const
{
}

void DrawPassServices::ShowProgress(int, int, int, int) const
{
}

int DrawPassServices::GetDragCommand(const CViewPort*) const
{
    return 0;
}

bool DrawPassServices::IsSelectionDragCommand(int) const
{
    return false;
}

void DrawPassServices::DrawClientItems(CKrdDoc&, CDC*) const
{
}

void DrawPassServices::DrawInAllViews(CEntity*, bool) const
{
}

bool DrawPassServices::CheckRedrawInterrupt() const
{
    return CheckEscapePressed() != FALSE;
}

void SetDrawPassServices(const DrawPassServices* services)
{
    g_services = services ? services : &g_defaults;
}

const DrawPassServices& GetDrawPassServices()
{
    return *g_services;
}

void DrawDocumentEntities(CKrdDoc& document, CDC* dc, CViewPort* view, const double* clip, int flags,
    int selectedOnly, int selectionMarks)
{
    if (!dc)
        return;
    const DrawPassServices& services = GetDrawPassServices();
    if (!services.IsPrintJobRunning() && services.IsPageShown(document) && !document.IsCreatedNew())
        DrawPageBoundary(dc, view, 1);
    if (!document.HasWalkEntity())
        return;
    if (services.IsMacroRunning())
        flags &= ~(kPassShowPrompt | kPassUnused);
    const WORD command = document.GetCurrentCommand();
    const bool toView = !services.IsPrintJobRunning() && !services.IsDrawingToTarget(document);
    if (toView && (flags & kPassShowPrompt))
        services.BeginRedrawPrompt();
    else if (toView && (flags & kPassClearFrameFlag))
        services.ClearMainFrameRedrawFlag();
    dc->SetBkMode(TRANSPARENT);

    DrawWalk(document, dc, view, clip, selectedOnly, selectionMarks);
    services.ClearRegenerateFlag(document);
    if (!selectionMarks)
        if (CEntity* first = document.GetFirstSelectedEntity())
            first->DrawSelection(dc, view);
    if (toView && (flags & kPassShowPrompt))
        services.EndRedrawPrompt(command);
    services.DrawClientItems(document, dc);
    document.SetCurrentCommand(command);
}

bool IsHiddenDuringDrag(const CKrdDoc& document, const CViewPort* view, const CEntity* entity)
{
    const DrawPassServices& services = GetDrawPassServices();
    const int command = services.GetDragCommand(view);
    if (command == 0 || !entity)
        return false;
    if (command >= kFirstSolidCommand && command <= kLastSolidCommand)
        return entity->GetID() == document.GetCommandStartId();
    if (services.IsSelectionDragCommand(command))
        return (entity->GetMark() & kMarkSelected) != 0;
    return false;
}

bool RedrawFilterAccepts(const BYTE* filter, int filterSize, const CEntity* entity)
{
    if (!filter || filterSize < 1)
        return true;
    const BYTE flags = filter[0];
    const BYTE mark = entity->GetMark();
    if ((flags & kRedrawSelected) && !(mark & kMarkSelected))
        return false;
    const BYTE* types = filter + 1;
    const std::size_t typeCount = strnlen(reinterpret_cast<const char*>(types), filterSize - 1);
    const bool listed = std::memchr(types, entity->GetTypeCode(), typeCount) != nullptr;
    if (flags & kRedrawTheseTypes)
        return listed;
    if (flags & kRedrawOtherTypes)
        return !listed;
    if (flags & kRedrawSelectionChanged)
        return (mark & kMarkSelectionChanged) != 0;
    return true;
}

void RedrawDocumentEntities(CKrdDoc& document, int mode, const BYTE* filter, int filterSize)
{
    const DrawPassServices& services = GetDrawPassServices();
    const CEscapeWatch escape;
    document.BeginEntityWalk(document.GetRootGroup(), FALSE, 0, nullptr, FALSE);
    while (CEntity* entity = document.NextWalkEntity()) {
        if (!OnVisibleLayer(document, entity))
            continue;
        if (services.CheckRedrawInterrupt())
            break;
        const BYTE type = entity->GetTypeCode();
        if (type == kGroupTypeCode || type > 100
            || !RedrawFilterAccepts(filter, filterSize, entity))
            continue;
        services.DrawInAllViews(entity, mode == 0);
    }
    document.EndEntityWalk(nullptr);
}
