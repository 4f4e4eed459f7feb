// The drawing pass over a document's entities and the interruptible redraw.
#include "render/drawing_pass.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "context/view_port.h"
#include "document/draw_hooks.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/draw_entity_scratch.h"
#include "entities/entity.h"
#include "entities/entity_types.h"
#include "entities/group.h"
#include "geometry/type_codes.h"
#include "platform/dc.h"
#include "platform/escape_watch.h"
#include "platform/resources.h"
#include "render/page_boundary.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr BYTE kLayerVisible = 2;
constexpr BYTE kMarkSelected = 1;
constexpr BYTE kMarkSelectionChanged = 0x40;
// The Box, Cone, Cylinder, Sphere, Hemisphere and Donut commands drag the
// entity they started with.
constexpr int kFirstSolidCommand = 10673;
constexpr int kLastSolidCommand = 10678;
constexpr UINT kRedrawPrompt = 64069; // "To stop redraw: press Esc"

bool OnVisibleLayer(const CKrdDoc& document, const CEntity* entity)
{
    return (document.GetLayerFlags(entity->GetLayer()) & kLayerVisible) != 0;
}

// A group that does not own its members draws nothing itself: the walk
// hands out its members, which draw themselves.
bool DrawsNothing(const CEntity* entity)
{
    return entity->IsKindOf(RUNTIME_CLASS(CGroup))
        && !static_cast<const CGroup*>(entity)->GetOwnsMembers();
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

// The pass draws the first selected entity's marks again after every entity,
// so that nothing covers them. A plain draw entity's own draw ends with those
// same marks, drawn opaquely over what lies under them: the later drawing
// alone gives the same picture, and the entity is drawn without them.
bool MarksDrawnAtTheEnd(const CEntity* first, const CDC* dc)
{
    return first && first->GetRuntimeClass() == RUNTIME_CLASS(CDrawEntity)
        && dc->GetROP2() == R2_COPYPEN;
}

// Steps through the entities of one pass, drawing those that qualify;
// `marksLater` is drawn without its selection marks.
void DrawWalk(CKrdDoc& document, CDC* dc, CViewPort* view, const double* clip, int selectedOnly,
    int selectionMarks, const CEntity* marksLater)
{
    RECT clipRect {};
    if (clip)
        clipRect = RECT { int(clip[0]), int(clip[1]), int(clip[2]), int(clip[3]) };
    const bool printing = dc->IsPrinting();
    const int total = printing ? CountEntities(document) : 0;
    int drawn = 0;
    // The clip test and the drawing of one group's entities share its
    // transform, composed once.
    const CGroup::DeviceTransformReuse reuse;
    // A repaint of a part of the view walks only the entities the spatial
    // index finds there (each is still tested against the clip); a printed
    // pass counts every entity for its progress.
    std::optional<std::vector<int>> candidates;
    // Printing lets the view move on between entities: each is measured.
    std::optional<QuickClipAccept> quick;
    if (clip && !printing) {
        candidates = document.CollectRootCandidates(nullptr, view, CRect(clipRect), true);
        quick.emplace(view, clipRect);
    }
    // Groups whose members the walk hands out draw nothing themselves.
    document.BeginEntityWalk(document.GetRootGroup(), FALSE,
        CKrdDoc::kWalkSkipClosedGroups | CKrdDoc::kWalkLeaveOutOpenGroups, view, FALSE, candidates);
    // Drawing starts no command: a view without a drag hides nothing
    // during the walk (a printed pass, which lets the view move on, asks
    // each time).
    const bool dragging = printing || ViewPortOf(view).GetDragCommand() != 0;
    // Plain draw entities find the pen of their colour selected; any other
    // entity finds the context's own pen, as it would without the pass's.
    PassPen pen(dc);
    while (CEntity* entity = document.NextWalkEntityInView(view)) {
        // A plain draw entity is no group.
        const bool plain = entity->GetRuntimeClass() == RUNTIME_CLASS(CDrawEntity);
        if ((!plain && DrawsNothing(entity))
            || (dragging && IsHiddenDuringDrag(document, view, entity)))
            continue;
        if (clip && !(quick && quick->Accepts(*entity)) && !EntityMeetsClip(entity, view, clipRect))
            continue;
        if (!OnVisibleLayer(document, entity)
            || (selectedOnly && !(entity->GetMark() & kMarkSelected)))
            continue;
        if (plain)
            pen.Use(entity->GetColor());
        else
            pen.Release();
        entity->Draw(dc, view, 0, entity == marksLater ? 1 : selectionMarks);
        if (printing && total > 0) {
            ++drawn;
            GetFrameContext().ShowProgress(
                int(double(drawn - 1) / total * 100), 1000, int(double(drawn) / total * 100), 1);
            // Showing progress may let the view move on.
            CGroup::ForgetDeviceTransform();
        }
    }
    pen.Release();
    document.EndEntityWalk(view);
}

// The document's drawing pass is this file's; set before main runs.
[[maybe_unused]] const bool g_hooksSet = [] {
    SetDocumentDrawHooks({ DrawDocumentEntities, RedrawDocumentEntities });
    return true;
}();

} // namespace

// The outline rectangle is a closed entity's region box and an open one's
// points' box: neither holds a wide band, which the extents do. An entity
// is drawn where either meets the clip, so that a repaint draws what a full
// redraw draws there.
bool EntityMeetsClip(CEntity* entity, CViewPort* view, const RECT& clip)
{
    CRect screen(0, 0, 0, 0);
    entity->GetScreenRect(&screen, view, 0);
    CRect common;
    if (common.IntersectRect(screen, clip))
        return true;
    CRect extents(0, 0, 0, 0);
    entity->GetScreenRect(&extents, view, 1);
    return common.IntersectRect(extents, clip) != FALSE;
}

QuickClipAccept::QuickClipAccept(CViewPort* view, const RECT& clip)
    : m_view(view)
    , m_low { clip.left + 1.0, clip.top + 1.0 }
    , m_high { clip.right - 1.0, clip.bottom - 1.0 }
{
}

bool QuickClipAccept::Accepts(CEntity& entity)
{
    // The outline rectangle of such a line is its points' device positions,
    // each rounded, boxed and grown by 2 (an angle only grows it): it meets
    // the clip when one point rounds to a pixel inside, which a point whose
    // unrounded position lies a unit inside does.
    const int count = entity.GetPointCount();
    if (entity.GetTypeCode() != kLineType || count < 1 || count > kFewPoints
        || entity.GetShadowStyle() != 0 || entity.GetRuntimeClass() != RUNTIME_CLASS(CDrawEntity)
        || !ScaleFor(entity) || entity.HasArrowheads() || entity.IsClosed())
        return false;
    int stored = 0;
    entity.GetAllPoints(m_points, &stored);
    for (int i = 0; i < stored; ++i) {
        const CPoint3D& p = m_points[i];
        const double x = m_scale[0] * p.x + m_shift[0];
        const double y = m_scale[1] * p.y + m_shift[1];
        // The exact route multiplies z by 0, which only a finite z survives.
        if (x >= m_low[0] && x <= m_high[0] && y >= m_low[1] && y <= m_high[1]
            && std::isfinite(p.z))
            return true;
    }
    return false;
}

bool QuickClipAccept::ScaleFor(const CEntity& entity)
{
    const int owner = entity.GetOwnerID();
    if (!m_known || owner != m_owner) {
        // Without an owner group the points go through the view and are
        // truncated: those lines take the exact route.
        CGroup* group = entity.GetOwnerGroup();
        m_owner = owner;
        m_known = true;
        m_scaled = group && group->GetDeviceScale(m_view, m_scale, m_shift);
    }
    return m_scaled;
}

void DrawDocumentEntities(CKrdDoc& document, CDC* dc, CViewPort* view, const double* clip,
    int flags, int selectedOnly, int selectionMarks)
{
    if (!dc)
        return;
    CAppContext& app = GetAppContext();
    CFrameContext& frame = GetFrameContext();
    if (!app.IsPrinting() && document.GetShowPage() && !document.IsCreatedNew())
        DrawPageBoundary(dc, view, 1);
    if (!document.HasWalkEntity())
        return;
    if (app.IsScriptRunning())
        flags &= ~(kPassShowPrompt | kPassUnused);
    const WORD command = document.GetCurrentCommand();
    const bool toView = !app.IsPrinting() && document.GetOffscreenDrawFlag() == 0;
    if (toView && (flags & kPassShowPrompt)) {
        frame.UseRedrawAccelerators(TRUE);
        CString prompt;
        LoadString(kRedrawPrompt, prompt);
        frame.ShowPrompt(0, prompt.GetString());
    } else if (toView && (flags & kPassClearFrameFlag)) {
        frame.ClearRedrawFlag();
    }
    dc->SetBkMode(TRANSPARENT);

    // Drawing changes no selection: the first selected entity is the same
    // after the walk.
    CEntity* first = selectionMarks ? nullptr : document.GetFirstSelectedEntity();
    DrawWalk(document, dc, view, clip, selectedOnly, selectionMarks,
        MarksDrawnAtTheEnd(first, dc) ? first : nullptr);
    document.SetRegenerateFlag(0);
    if (first)
        first->DrawSelection(dc, view);
    if (toView && (flags & kPassShowPrompt)) {
        frame.UseRedrawAccelerators(FALSE);
        frame.ShowPrompt(command, nullptr);
    }
    document.SetCurrentCommand(command);
}

bool IsHiddenDuringDrag(const CKrdDoc& document, const CViewPort* view, const CEntity* entity)
{
    const int command = ViewPortOf(view).GetDragCommand();
    if (command == 0 || !entity)
        return false;
    if (command >= kFirstSolidCommand && command <= kLastSolidCommand)
        return entity->GetID() == document.GetCommandStartId();
    if (IsSelectionDragCommand(command))
        return (entity->GetMark() & kMarkSelected) != 0;
    return false;
}

bool IsSelectionDragCommand(int command)
{
    // Single commands and closed ranges of ids.
    static constexpr std::pair<int, int> kCommands[] = { { 10038, 10039 }, { 10041, 10041 },
        { 10299, 10299 }, { 10337, 10337 }, { 10341, 10341 }, { 10388, 10388 }, { 10487, 10510 },
        { 10625, 10627 }, { 10902, 10903 }, { 10907, 10910 }, { 11172, 11183 } };
    for (const auto& [first, last] : kCommands)
        if (command >= first && command <= last)
            return true;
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
    const CEscapeWatch escape;
    document.BeginEntityWalk(document.GetRootGroup(), FALSE, 0, nullptr, FALSE);
    while (CEntity* entity = document.NextWalkEntity()) {
        if (!OnVisibleLayer(document, entity))
            continue;
        if (CheckEscapePressed())
            break;
        const BYTE type = entity->GetTypeCode();
        if (type == kGroupTypeCode || type > 100
            || !RedrawFilterAccepts(filter, filterSize, entity))
            continue;
        for (CViewPort* view : document.GetViews())
            view->DrawEntityInWindow(*entity, mode == 0 ? TRUE : FALSE);
    }
    document.EndEntityWalk(nullptr);
}
