// CKrdDoc: the command stack, whose top record collects the running
// command's points, picks, texts and file path, and the start of a command.
#include "document/krd_doc.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "context/view_port.h"
#include "document/command_classes.h"
#include "document/entity_walker.h"
#include "document/kept_picture.h"
#include "entities/entity.h"
#include "geometry/file_names.h"

#include <algorithm>

namespace {

constexpr WORD kPanCommand = 10041;
constexpr WORD kEraseCommand = 10111;
constexpr WORD kCutCommand = 57635;
constexpr WORD kPick2DCommand = 10417;
constexpr WORD kWindow2DCommand = 10418;
constexpr WORD kSelectByTypeRepeat = 10122;
// A running program's request for a point from the user: its start leaves
// the cursor and feedback alone.
constexpr WORD kProgramPointRequest = 10444;

// Commands that draw no markers for their points: Pan, Sketch, Text Art.
bool EchoesPoints(WORD command)
{
    return command != kPanCommand && command != 10298 && command != 10110;
}

} // namespace

CCommandRecord* CKrdDoc::TopCommand()
{
    return m_commands.empty() ? nullptr : &m_commands.back();
}

const CCommandRecord* CKrdDoc::TopCommand() const
{
    return m_commands.empty() ? nullptr : &m_commands.back();
}

void CKrdDoc::PushCommandRecord(WORD commandId, WORD flags)
{
    CCommandRecord record;
    record.commandId = commandId;
    record.flags = flags;
    m_commands.push_back(std::move(record));
}

void CKrdDoc::PopCommandRecord()
{
    if (!m_commands.empty())
        m_commands.pop_back();
}

BOOL CKrdDoc::GetCommandFilePath(std::string& path) const
{
    const CCommandRecord* top = TopCommand();
    if (!top)
        return FALSE;
    path = top->path;
    return !path.empty();
}

void CKrdDoc::SetCommandFilePath(const char* path)
{
    CCommandRecord* top = TopCommand();
    if (!top) {
        SetWorkPath(path, 0);
        return;
    }
    top->path = path ? path : "";
}

void CKrdDoc::SetCommandFilePathExpanded(std::string& path)
{
    CString expanded(path.c_str());
    ExpandProgramPath(expanded);
    path = expanded.GetString();
    SetCommandFilePath(path.c_str());
}

int CKrdDoc::IsTopCommandFlagged() const
{
    const CCommandRecord* top = TopCommand();
    return top ? top->flags & 0x800 : 0;
}

int CKrdDoc::GetTopCommandFlag4000() const
{
    const CCommandRecord* top = TopCommand();
    return top ? top->flags & 0x4000 : 0;
}

WORD CKrdDoc::GetTopCommandFlags() const
{
    const CCommandRecord* top = TopCommand();
    return top ? top->flags : 0;
}

WORD CKrdDoc::GetTopCommandId(int index) const
{
    return index >= 0 && index < GetCommandDepth() ? m_commands.back().commandId : 0;
}

int CKrdDoc::SetTopCommandId(int index, WORD id)
{
    if (index < 0 || index >= GetCommandDepth())
        return 0;
    m_commands.back().commandId = id;
    return 1;
}

int CKrdDoc::SetTopCommandFlags(int index, WORD flags)
{
    if (index < 0 || index >= GetCommandDepth())
        return 0;
    m_commands.back().flags = flags;
    return 1;
}

int CKrdDoc::GetCommandPointCount(int index) const
{
    return index >= 0 && index < GetCommandDepth() ? int(m_commands.back().points.size()) : -1;
}

void CKrdDoc::SetCommandPoints(const CPoint3D* points, int count)
{
    CCommandRecord* top = TopCommand();
    if (!top)
        return;
    top->points.assign(points, points + std::max(count, 0));
    m_inputPointCount = 0;
}

int CKrdDoc::AddCommandPoint(CPoint3D point)
{
    point.flag = 0.0;
    if (CCommandRecord* top = TopCommand()) {
        top->points.push_back(point);
        ++m_inputPointCount;
    }
    if (EchoesPoints(m_currentCommand))
        ViewPortOf(GetActiveView()).DrawPointMarker(point);
    return 1;
}

BOOL CKrdDoc::RemoveLastCommandPoint()
{
    CCommandRecord* top = TopCommand();
    if (!top || top->points.empty())
        return FALSE;
    top->points.pop_back();
    top->pickCount = std::min(top->pickCount, int(top->points.size()));
    m_inputPointCount = std::max(m_inputPointCount - 1, 0);
    return TRUE;
}

int CKrdDoc::AddCommandPointWithCode(CPoint3D point, int echo)
{
    point.flag = 1.0;
    if (CCommandRecord* top = TopCommand()) {
        // A position clicked before is stored without its code.
        const bool repeated = std::any_of(top->points.begin(), top->points.end(),
            [&point](const CPoint3D& p) { return p.x == point.x && p.y == point.y; });
        if (repeated)
            point.flag = 0.0;
        top->points.push_back(point);
        ++m_inputPointCount;
    }
    if (echo && EchoesPoints(m_currentCommand))
        ViewPortOf(GetActiveView()).DrawPointMarker(point);
    return 1;
}

int CKrdDoc::GetCommandLastPoint(CPoint3D* point) const
{
    const CCommandRecord* top = TopCommand();
    if (!top || top->points.empty())
        return 0;
    *point = top->points.back();
    return 1;
}

int CKrdDoc::GetCommandPoints(std::vector<CPoint3D>& points) const
{
    const CCommandRecord* top = TopCommand();
    if (!top) {
        points.clear();
        return 0;
    }
    points = top->points;
    return int(points.size());
}

int CKrdDoc::GetCommandTexts(std::vector<std::string>& texts, int max) const
{
    const CCommandRecord* top = TopCommand();
    if (!top)
        return 0;
    const int n = std::max(0, std::min({ top->textCount, max, CCommandRecord::kTextCount }));
    texts.assign(top->texts.begin(), top->texts.begin() + n);
    return n;
}

void CKrdDoc::SetCommandText(const char* text, int index)
{
    CCommandRecord* top = TopCommand();
    if (!top)
        return;
    if (index == -1) {
        // A fifth or later text is only counted.
        const int slot = top->textCount++;
        if (slot < CCommandRecord::kTextCount)
            top->texts[std::size_t(slot)] = text ? text : "";
        return;
    }
    if (index < 0 || index >= CCommandRecord::kTextCount)
        return;
    top->texts[std::size_t(index)] = text ? text : "";
    top->textCount = std::max(top->textCount, index + 1);
}

int CKrdDoc::SetCommandPick(int index, const CommandPick& pick)
{
    CCommandRecord* top = TopCommand();
    if (!top || index < 0 || index >= CCommandRecord::kPickCount)
        return 0;
    top->picks[std::size_t(index)] = pick;
    top->pickCount = std::max(top->pickCount, index + 1);
    return 1;
}

int CKrdDoc::GetCommandPicks(CommandPick* picks) const
{
    const CCommandRecord* top = TopCommand();
    if (!top)
        return 0;
    const int n = std::clamp(top->pickCount, 0, CCommandRecord::kPickCount);
    std::copy_n(top->picks.begin(), n, picks);
    return n;
}

void CKrdDoc::GetCommandPoint(CPoint3D* point, int index) const
{
    const CCommandRecord* top = TopCommand();
    if (top && index >= 0 && std::size_t(index) < top->points.size())
        *point = top->points[std::size_t(index)];
}

void CKrdDoc::SetCommandPoint(const CPoint3D& point, int index)
{
    CCommandRecord* top = TopCommand();
    if (!top || index < 0 || std::size_t(index) >= top->points.size())
        return;
    CPoint3D& stored = top->points[std::size_t(index)];
    stored = CPoint3D(point.x, point.y, point.z);
    stored.flag = 1.0;
}

void CKrdDoc::GetCommandPoints(CPoint3D* buffer, int* count) const
{
    const CCommandRecord* top = TopCommand();
    *count = top ? int(top->points.size()) : 0;
    if (top)
        std::copy(top->points.begin(), top->points.end(), buffer);
}

void CKrdDoc::GetCommandRecord(WORD* id, CPoint3D* items, int* count, std::string& path) const
{
    const CCommandRecord* top = TopCommand();
    if (!top) {
        *count = 0;
        path.clear();
        return;
    }
    *id = top->commandId;
    *count = int(top->points.size());
    for (std::size_t i = 0; i < top->points.size(); ++i) {
        items[i].x = top->points[i].x;
        items[i].y = top->points[i].y;
        items[i].z = top->points[i].z;
    }
    path = top->path;
}

void CKrdDoc::DrawCommandPointMarkers()
{
    const CCommandRecord* top = TopCommand();
    if (m_inputPointCount < 1 || !top)
        return;
    CViewPort* view = GetActiveView();
    for (const CPoint3D& point : top->points)
        ViewPortOf(view).DrawPointMarker(point);
}

void CKrdDoc::SaveSelectionForUndo(WORD id)
{
    if (!IsEntityChangingCommand(id) || IsViewOnlyCommand(id))
        return;
    // Erase and Cut only mark their entities erased: no copies are needed.
    if (id == kEraseCommand || id == kCutCommand)
        return;
    std::vector<int> selected;
    std::vector<CEntity*> marked;
    if (CollectMarkedRootMembers(marked, false, true)) {
        for (const CEntity* entity : marked)
            selected.push_back(entity->GetID());
    } else {
        CEntityWalker walk(this, m_rootGroup.get(), FALSE, 0, nullptr);
        while (CEntity* entity = NextWalkEntity()) {
            if (!entity->IsErased() && (entity->GetMark() & 1))
                selected.push_back(entity->GetID());
        }
    }
    for (const int entity : selected)
        SaveEntityForUndo(entity);
}

BOOL CKrdDoc::IsCursorInView() const
{
    for (CViewPort* view : m_views)
        if (view && view->IsScreenCursorInWindow())
            return TRUE;
    return FALSE;
}

namespace {
int g_keptPictureScopes = 0;
} // namespace

CKeptPictureScope::CKeptPictureScope()
{
    ++g_keptPictureScopes;
}

CKeptPictureScope::~CKeptPictureScope()
{
    --g_keptPictureScopes;
}

bool CKeptPictureScope::Active()
{
    return g_keptPictureScopes > 0;
}

void CKrdDoc::BeginCommand(WORD id, WORD flags, WORD extraFlags)
{
    CAppContext& app = GetAppContext();
    m_startMark = m_nextEntityID;
    // The prompt shows at once, not when the mouse next crosses the view.
    GetFrameContext().ShowPrompt(id, nullptr);
    app.SetCommandBusy(1);
    CViewPort* view = GetActiveView();
    if (flags & CCommandRecord::kNestedFlag) {
        // The record below resumes: it keeps its points and journal.
        m_currentCommand = id;
        if (view)
            view->SetPendingCommand(0);
        return;
    }

    CPoint3D point;
    if (view && m_currentCommand != kProgramPointRequest) {
        if (IsCursorHidden()) {
            // Only the feedback needs a clean picture here: a view whose
            // kept picture is current puts it back instead of drawing every
            // entity again (a zoom or fit started now draws its view anyway).
            const CKeptPictureScope kept;
            view->RedrawAllAndFeedback();
        }
        app.UpdateCursor(m_currentCommand, 0);
        point = view->GetCurrentPoint();
        view->SetCommandCursor(point);
    }

    // The 2-D select commands start in mode 0; a parameter given with the
    // command sets the mode afterwards. Select by type starts from an empty
    // mask, which its parameter then fills.
    if (id == kPick2DCommand || id == kWindow2DCommand)
        app.SetSelect2DMode(0);
    else if (id == kSelectByTypeRepeat)
        app.ClearTypeMask();

    // The running command's band and markers are drawn in XOR: drawn once
    // more they come off, and its resume puts them back. A command without
    // points shows neither, and no window is drawn for it.
    const auto takeFeedbackOff = [&](bool markers) {
        if (!view || m_inputPointCount < 1)
            return;
        view->DrawRubberBand(m_currentCommand, point, -1);
        if (markers)
            DrawCommandPointMarkers();
    };
    const auto startPlain = [&] {
        m_inputPointCount = 0;
        m_currentCommand = id;
        m_commands.clear();
        PushCommandRecord(id, WORD(flags | extraFlags));
    };
    if ((flags & kNestedStart) && m_currentCommand != 0) {
        takeFeedbackOff(EchoesPoints(m_currentCommand));
        PushCommandRecord(id, WORD(flags | extraFlags));
        m_commands.back().flags |= CCommandRecord::kNestedFlag;
        m_inputPointCount = 0;
        m_currentCommand = id;
    } else if ((flags & kAutomationStart) && id == kAutomationPointCommand) {
        if (GetTopCommandId(0) != kAutomationPointCommand)
            startPlain();
        m_commands.back().points.push_back(m_automationPoint);
        ++m_inputPointCount;
    } else if (flags & kAutomationStart) {
        takeFeedbackOff(m_currentCommand != kPanCommand);
        if (GetTopCommandId(0) == kAutomationPointCommand) {
            // The command takes the automation points collected so far.
            SetTopCommandId(0, id);
            SetTopCommandFlags(0, flags);
            m_currentCommand = id;
        } else {
            startPlain();
        }
    } else {
        startPlain();
    }
    m_changedEntities.clear();
    m_journalledUnit.reset();
    if (!view) {
        app.UpdateCursor(m_currentCommand, 0);
        return;
    }
    SaveSelectionForUndo(id);
    view->SetPendingCommand(0);
    if (IsCursorInView()) {
        app.UpdateCursor(m_currentCommand, 0);
        view->SetCommandCursor(view->GetCurrentPoint());
    } else {
        // A command chosen with the mouse outside the drawing: the drawing
        // cursor comes back when the mouse does.
        SetFocusHold(0);
    }
}
