// Shadow and the 3-D effects: the effect attributes of one picked entity.
// Drawing the shadow or the extrusion is the entity's own work.
#include "commands/exec/krd_cmd_exec.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "entities/group.h"
#include "geometry/type_codes.h"

namespace {

constexpr WORD kShadowCommand = 10471;
constexpr WORD kWireframeCommand = 10482;
constexpr WORD kSolidCommand = 10483;
constexpr WORD kGradientCommand = 10484;

// The effect kinds the entity stores.
constexpr BYTE kWireframeEffect = 1;
constexpr BYTE kSolidEffect = 2;
constexpr BYTE kGradientEffect = 3;
constexpr BYTE kShadowEffect = 4;

// The kinds the effects take: lines, curves, Bezier curves, circles and
// arcs, ellipses, elliptic arcs, Text Art and new Bezier curves.
constexpr char kEffectKinds[] = { 1, 4, 12, 16, 2, 7, 43, 91, 0 };
constexpr int kPickKindsFlag = 0x80;
constexpr double kPickTolerance = 20.0;
// The journal state of an entity saved for undo.
constexpr BYTE kChangedState = 3;

BYTE EffectKind(WORD command)
{
    switch (command) {
    case kShadowCommand:
        return kShadowEffect;
    case kWireframeCommand:
        return kWireframeEffect;
    case kSolidCommand:
        return kSolidEffect;
    case kGradientCommand:
        return kGradientEffect;
    default:
        return 0;
    }
}

} // namespace

// Saves the entity (or the open group that holds it) once per command: a
// second copy would hold what the command already changed.
void CKrdCmdExec::SaveForUndo(int id)
{
    CEntity* entity = m_document && id > 0 ? m_document->GetEntity(id) : nullptr;
    if (!entity)
        return;
    const CGroup* owner = entity->GetOwnerGroup();
    const CEntity* saved
        = owner && owner->GetID() >= 1 && !owner->GetOwnsMembers() ? owner : entity;
    if (saved->GetJournalState() == kChangedState && !saved->IsUndoRecorded())
        return;
    m_document->SaveEntityForUndo(id);
}

// The command classes of the document do not count the fill, effect and
// warp commands among those that leave an undo step, so the step is recorded
// here from the command's journal (a copy: the step's clean-up may journal
// further entities).
void CKrdCmdExec::RecordUndoStep(WORD command)
{
    if (!m_document)
        return;
    const std::vector<int> changed = m_document->GetChangedEntityIDs();
    m_document->RecordUndoStep(changed, command);
}

int CKrdCmdExec::ApplyEffect(WORD command, const CPoint3D* points, int count)
{
    const BYTE kind = EffectKind(command);
    if (!m_document || !points || count < 2 || kind == 0)
        return 0;
    CKrdDoc& doc = *m_document;
    CViewPort* view = doc.GetActiveView();

    CPoint3D at = points[0];
    int id = -1;
    int segment = -1;
    // A click on empty space changes nothing and is no success.
    if (!doc.PickEntity(view, at, &id, &segment, kPickKindsFlag, kPickTolerance, kEffectKinds))
        return 0;
    // A group stands for the entity before it.
    while (id > 0 && doc.GetEntityType(id) > kGroupedTypeOffset)
        --id;
    CEntity* entity = id > 0 ? doc.GetEntity(id) : nullptr;
    if (!entity || entity->IsErased())
        return 0;

    SaveForUndo(id);
    entity = doc.GetEntity(id);
    entity->InvalidateInViews(nullptr, 0);

    const CAppContext& app = GetAppContext();
    const CPoint3D mouse = ViewPortOf(view).GetCurrentPoint();
    const double dx = mouse.x - points[0].x;
    const double dy = mouse.y - points[0].y;
    doc.SetEntity3DEffect(id, kind);
    doc.SetEntity3DEffectOffsetX(id, dx);
    doc.SetEntity3DEffectOffsetY(id, dy);
    doc.SetEntity3DEffectOption(id, kind == kShadowEffect ? 0 : app.Get3DEffectOption());
    if (kind == kSolidEffect)
        doc.SetEntity3DEffectColor(id, app.GetCurrentColor(), 0);
    if (kind == kGradientEffect) {
        doc.SetEntity3DEffectColor(id, app.GetEffectColor1(), 0);
        doc.SetEntity3DEffectColor(id, app.GetEffectColor2(), 1);
    }
    doc.SetEntity3DEffectValue(id, app.GetEffectAngle());

    if (entity->GetTypeCode() != kTextArtType)
        entity->RecalcExtents(1, 0);
    entity->InvalidateInViews(nullptr, 0);
    doc.SetModifiedFlag(TRUE);
    RecordUndoStep(command);
    return 1;
}
