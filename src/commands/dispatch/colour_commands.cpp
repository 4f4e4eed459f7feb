// Colour and fill commands of the drawing.
#include "commands/dispatch/colour_commands.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "context/view_port.h"
#include "document/direct_change_step.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/group.h"
#include "entities/shade_entity.h"
#include "platform/file_dialog.h"
#include "platform/resources.h"
#include "platform/wnd.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Carries out the colour and fill commands by id: OnColourCommand passes each one to a helper or
// sets the application's current values itself. Helpers that change entities first gather the
// selection into a list, then open a DirectChangeStep, report each entity to it and only then
// alter that entity. The custom colour commands must also get through StartCommand before their
// dialog, and finish by executing their own id with kImmediate. ParseColourNumbers lets the plain
// custom colour command take its colour from text instead of the dialog.
constexpr WORD kApplyColour = 10044;
constexpr WORD kCustomColour = 10023;
constexpr WORD kCustomPenColour = 10540;
constexpr WORD kCustomFillColour = 10539;
constexpr WORD kCustomEntityColour = 10036;
constexpr WORD kCustomBrushColour = 10538;
constexpr WORD kNoFillButton = 10522;
constexpr WORD kSolidFillButton = 10523;
constexpr WORD kPatternFillButton = 10525;
constexpr WORD kNoLine = 10537;
constexpr WORD kNoFill = 10916;
constexpr WORD kSolidFill = 10917;
constexpr int kNested = 0x0040;
constexpr WORD kImmediate = 0x2000;
constexpr BYTE kNoFillKind = 0;
constexpr BYTE kSolidFillKind = 1;
constexpr int kPatternFillMode = 3;
constexpr signed char kNoOutline = 99;
constexpr int kPolylineGroupType = 32;
constexpr DWORD CC_RGBINIT = 0x00000001;
constexpr DWORD CC_FULLOPEN = 0x00000002;

// The selected entities, found before any changes: a selected group's
// members carry the selection themselves, a shaded 3-D group stands for its
// members.
std::vector<CEntity*> SelectedEntities(CKrdDoc& document)
{
    std::vector<CEntity*> found;
    // The loop below has no early return, so EndEntityWalk is reached for each walk begun here;
    // keep that pairing when adding exits.
    document.BeginEntityWalk(document.GetRootGroup(), FALSE, 0, nullptr, FALSE);
    while (CEntity* entity = document.NextWalkEntity()) {
        // Only bit 0 of the mark counts: a mark of 3 passes, a mark of 2 does not.
        if (entity->IsErased() || !(entity->GetMark() & 1))
            continue;
        // A member of a shaded group is left out because its group is listed in its place; taking
        // both would change it twice.
        const CGroup* owner = entity->GetOwnerGroup();
        if (owner && owner->IsKindOf(RUNTIME_CLASS(CShadeEntity)))
            continue;
        // A shaded group is itself a CGroup, so the first test is what keeps it; plain groups drop
        // out and their marked members are met by the walk on their own.
        if (entity->IsKindOf(RUNTIME_CLASS(CShadeEntity))
            || !entity->IsKindOf(RUNTIME_CLASS(CGroup)))
            found.push_back(entity);
    }
    document.EndEntityWalk(nullptr);
    return found;
}

bool IsShaded(const CEntity* entity)
{
    return entity->IsKindOf(RUNTIME_CLASS(CShadeEntity));
}

void FocusActiveView(CKrdDoc& document)
{
    // Does nothing when there is no active view, when it is not a CWnd, or when its window does
    // not exist.
    if (auto* view = dynamic_cast<CWnd*>(document.GetActiveView()); view && view->GetSafeHwnd())
        view->SetFocus();
}

// The entity's fill: kind and colour, a shaded group's colour.
void FillEntity(CEntity* entity, BYTE kind, COLORREF colour, bool colourShaded)
{
    // Invalidated before and after the change, so that both the old and the new look are covered
    // by the redraw.
    entity->InvalidateInViews(nullptr, 0);
    entity->SetFillKind(kind);
    if (IsShaded(entity)) {
        // With No Fill the flag is false: a shaded group changes its fill kind but keeps its
        // colour.
        if (colourShaded)
            entity->SetColor(colour);
    } else {
        entity->SetPartColor(colour, 0);
    }
    entity->InvalidateInViews(nullptr, 0);
}

// No Fill (10916) and Solid Fill (10917) on the selection.
void FillSelection(CKrdDoc& document, WORD id)
{
    const CAppContext& app = GetAppContext();
    const bool solid = id == kSolidFill;
    const std::vector<CEntity*> selected = SelectedEntities(document);
    {
        // The inner block destroys the step before the selection change is announced below.
        DirectChangeStep step(document, id);
        for (CEntity* entity : selected) {
            step.Changing(entity);
            // No Fill also stores the paper colour as the part colour, so the entity's earlier
            // fill colour is not kept.
            FillEntity(entity, solid ? kSolidFillKind : kNoFillKind,
                solid ? app.GetCurrentFillColor() : app.GetPaperColor(), solid);
        }
    }
    document.OnSelectionChanged(0, nullptr);
}

// Color Apply to Selection (10044): the current colour to every selected
// entity, a group's members with it.
void ApplyColour(CKrdDoc& document)
{
    const COLORREF colour = GetAppContext().GetCurrentColor();
    const std::vector<CEntity*> selected = SelectedEntities(document);
    {
        DirectChangeStep step(document, kApplyColour);
        for (CEntity* entity : selected) {
            step.Changing(entity);
            document.SetEntityColor(entity->GetID(), colour);
            // A polyline group's lines follow it.
            if (entity->GetTypeCode() == kPolylineGroupType)
                for (int k = 1; k <= entity->GetPointCount(); ++k)
                    if (CEntity* member = document.GetEntity(entity->GetID() + k)) {
                        // Members are found by number: for entity 40 with 3 points, ids 41, 42 and
                        // 43 are tried, and an id without an entity is skipped.
                        step.Changing(member);
                        document.SetEntityColor(member->GetID(), colour);
                    }
            entity->InvalidateInViews(nullptr, 0);
        }
    }
    GetFrameContext().OnSelectionChanged();
}

// The colour dialog with the frame modal meanwhile; false when cancelled.
bool ChooseColour(COLORREF initial, COLORREF& chosen)
{
    CFrameContext& frame = GetFrameContext();
    // The mask drops the high byte, where palette flags sit: 0x02123456 goes to the dialog as
    // 0x123456.
    CColorDialog dialog(initial & 0xFFFFFF, CC_RGBINIT | CC_FULLOPEN);
    // The previous state is put back afterwards, not plain FALSE, so a modal state that was
    // already on survives this dialog.
    const BOOL was = frame.SetModalActive(TRUE);
    const bool ok = dialog.DoModal() == IDOK;
    frame.SetModalActive(was);
    if (ok)
        chosen = PaletteColor(GetRValue(dialog.GetColor()), GetGValue(dialog.GetColor()),
            GetBValue(dialog.GetColor()));
    return ok;
}

CEntity* FirstSelected(CKrdDoc& document)
{
    return document.HasSelection() ? document.GetFirstSelectedEntity() : nullptr;
}

void CustomSelectionColour(CKrdDoc& document, WORD id)
{
    // Both tests are needed: even after a successful start another command may be the current one,
    // and then no dialog is shown.
    if (!GetAppContext().StartCommand(document, id, kNested) || document.GetCurrentCommand() != id)
        return;
    CAppContext& app = GetAppContext();
    CEntity* first = FirstSelected(document);
    // Without an entity to start from the current colour is offered.
    COLORREF initial = app.GetCurrentColor();
    // The pen colour command keeps the current colour as its start even with a selection, as does
    // the brush command when the first entity is no CDrawEntity.
    if (id == kCustomFillColour)
        initial = app.GetCurrentFillColor();
    else if (id == kCustomEntityColour && first)
        initial = first->GetColor();
    else if (id == kCustomBrushColour && first)
        if (auto* drawn = dynamic_cast<CDrawEntity*>(first))
            initial = drawn->GetFillColor(0);
    COLORREF chosen = 0;
    if (ChooseColour(initial, chosen)) {
        const bool selection = document.HasSelection();
        const std::vector<CEntity*> selected
            = selection ? SelectedEntities(document) : std::vector<CEntity*> {};
        bool changed = false;
        {
            DirectChangeStep step(document, id);
            for (CEntity* entity : selected) {
                // Skipped before the step hears of it, so an entity without a brush colour neither
                // enters the step nor sets `changed`.
                if (id == kCustomBrushColour && !entity->IsKindOf(RUNTIME_CLASS(CDrawEntity)))
                    continue;
                step.Changing(entity);
                entity->InvalidateInViews(nullptr, 0);
                if (id == kCustomPenColour || id == kCustomEntityColour) {
                    entity->SetColor(chosen);
                } else if (id == kCustomFillColour) {
                    // Picking a fill colour also makes the fill solid, whatever kind the entity
                    // had; shaded groups take the colour too.
                    FillEntity(entity, kSolidFillKind, chosen, true);
                } else if (auto* drawn = dynamic_cast<CDrawEntity*>(entity)) {
                    drawn->SetFillColor(chosen, 0);
                }
                entity->InvalidateInViews(nullptr, 0);
                changed = true;
            }
        }
        // Without a selection the list is empty and only the current pen or fill colour can
        // change.
        if (!selection) {
            if (id == kCustomPenColour) {
                app.SetCurrentColor(chosen);
                document.OnColorChanged();
            } else if (id == kCustomFillColour) {
                app.SetCurrentFillColor(chosen);
                document.OnColorChanged();
            }
        }
        if (changed) {
            document.UpdateViewWindows();
            if (id == kCustomEntityColour || id == kCustomBrushColour)
                document.OnSelectionChanged(0, nullptr);
        }
    }
    // Reached after OK and Cancel alike, so a command started above is also finished when nothing
    // was chosen.
    document.ExecuteCommand(id, kImmediate);
}

void CustomColour(CKrdDoc& document)
{
    if (!GetAppContext().StartCommand(document, kCustomColour, kNested)
        || document.GetCurrentCommand() != kCustomColour)
        return;
    CAppContext& app = GetAppContext();
    std::string path;
    // The command's file path text is read here as colour numbers; when it is present no dialog
    // appears.
    if (document.GetCommandFilePath(path) && !path.empty()) {
        app.SetCurrentColor(ParseColourNumbers(path.c_str(), app.GetCurrentColor()));
        document.OnColorChanged();
    } else if (COLORREF chosen = 0; ChooseColour(app.GetCurrentColor(), chosen)) {
        app.SetCurrentColor(chosen);
        document.OnColorChanged();
    }
    document.ExecuteCommand(kCustomColour, kImmediate);
}

} // namespace

// Works on a copy cut at ';'. Over a start of 10, 20, 30 the text "255, 300 7 ; note" gives 255,
// 20, 7: 300 is out of range, so green stays. Null or empty text returns the start colour,
// flagged.
COLORREF ParseColourNumbers(const char* text, COLORREF start)
{
    int bytes[3] = { GetRValue(start), GetGValue(start), GetBValue(start) };
    std::string s(text ? text : "");
    if (const auto comment = s.find(';'); comment != std::string::npos)
        s.resize(comment);
    int index = 0;
    const char* p = s.c_str();
    while (*p && index < 3) {
        while (*p == ' ' || *p == ',' || *p == '\t')
            ++p;
        if (!*p)
            break;
        char* end = nullptr;
        const long value = std::strtol(p, &end, 10);
        // "12 x 5" therefore sets red to 12 and leaves green and blue as they were.
        if (end == p) {
            // Not a number: the rest says nothing.
            break;
        }
        // strtol clamps a number too long for it to the limits of long, so that fails this range
        // test as well.
        if (value >= 0 && value <= 255)
            bytes[index] = int(value);
        // A rejected number still uses up its place; otherwise the next one would land in the
        // wrong byte.
        ++index;
        p = end;
    }
    return PaletteColor(BYTE(bytes[0]), BYTE(bytes[1]), BYTE(bytes[2]));
}

BOOL OnColourCommand(CKrdDoc& document, UINT id, void*)
{
    CAppContext& app = GetAppContext();
    switch (id) {
    case kApplyColour:
        ApplyColour(document);
        break;
    case kCustomColour:
        CustomColour(document);
        break;
    case kCustomPenColour:
    case kCustomFillColour:
    case kCustomEntityColour:
    case kCustomBrushColour:
        CustomSelectionColour(document, WORD(id));
        break;
    case kNoFillButton:
    case kSolidFillButton:
        // With a selection the buttons act as the menu commands and the step gets the menu id;
        // without one they set the fill mode for later.
        if (document.HasSelection())
            FillSelection(document, id == kNoFillButton ? kNoFill : kSolidFill);
        else
            app.currentFillMode = id == kNoFillButton ? kNoFillKind : kSolidFillKind;
        FocusActiveView(document);
        break;
    case kPatternFillButton:
        // Pattern Fill sets only the mode, even when entities are selected.
        app.currentFillMode = kPatternFillMode;
        FocusActiveView(document);
        break;
    case kNoLine:
        app.SetLineType(kNoOutline);
        // The line colour is made equal to the fill colour as well; the selection is not touched.
        app.SetCurrentColor(app.GetCurrentFillColor());
        FocusActiveView(document);
        break;
    case kNoFill:
    case kSolidFill:
        // Unlike the buttons, the menu commands do nothing without a selection, yet still count as
        // handled.
        if (document.HasSelection())
            FillSelection(document, WORD(id));
        break;
    default:
        // FALSE tells the caller that the id is not one of these commands.
        return FALSE;
    }
    return TRUE;
}
