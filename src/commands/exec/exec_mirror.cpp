// Selection Mirror and the transform with copy behind it: a similarity
// transform of the selection (scale, turn, optional mirror) that puts
// handle 0 on a target point, moving the selection or adding copies.
#include "commands/exec/exec_mirror.h"
#include "commands/exec/exec_transform_support.h"
#include "commands/exec/krd_cmd_exec.h"

#include "context/app_context.h"
#include "context/view_port.h"
#include "document/entity_walker.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "entities/entity_types.h"
#include "entities/group.h"
#include "entities/text_entity.h"
#include "geometry/line_intersection.h"
#include "geometry/mirror_axis.h"
#include "geometry/point_arrays.h"
#include "geometry/type_codes.h"
#include "geometry/vector_math.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

using namespace exec_transform;

namespace {

constexpr WORD kMirrorCommand = 10194;
constexpr WORD kDuplicateCommand = 10167;
constexpr BYTE kWorkingMark = 0x80;
constexpr char kFontSeparator = 20;
constexpr signed char kReversedTextArc = 100;

int AddWithDocument(CKrdDoc& document, int type, CPoint3D* points, int count, const char* text)
{
    return document.AddEntity(type, points, count, text);
}

ExecCopyAdder g_adder = nullptr;

// Adds one copy; 1 only when an entity took the next id.
int AddCopy(CKrdDoc& document, int type, CPoint3D* points, int count, const char* text)
{
    const int id = document.GetNextEntityID();
    const int added = (g_adder ? g_adder : AddWithDocument)(document, type, points, count, text);
    return added && document.GetNextEntityID() > id && document.GetEntity(id) ? 1 : 0;
}

// A Text Arc's text runs backwards in its mirror image: the characters
// before the font description are reversed byte by byte.
std::string ReverseTextPart(const CString& text)
{
    std::string s(text.GetString());
    const auto end = std::find(s.begin(), s.end(), kFontSeparator);
    std::reverse(s.begin(), end);
    return s;
}

signed char ToggledTextArcLineType(signed char lineType)
{
    return lineType == kReversedTextArc ? 0 : kReversedTextArc;
}

// A Text Arc's mirror image runs from its former end: the ends change
// places, and point 3 stays with the end it was on.
void TurnTextArcEnds(CKrdDoc& document, int id, CPoint3D* points, int count)
{
    if (count < 3)
        return;
    std::swap(points[1], points[2]);
    if (count >= 4) {
        // Where point 3 stood before the transform decides.
        CPoint3D old[3];
        document.GetEntityPoints(id, 1, 3, old);
        const bool followsStart
            = std::fabs(old[2].x - old[0].x) <= 0.001 && std::fabs(old[2].y - old[0].y) <= 0.001;
        points[3] = followsStart ? points[1] : points[2];
    }
}

// Duplicates the entity (a group with everything nested in it) with its
// owner. Duplicating makes each copy the source's undo copy; the sources
// keep the copies the command saved, which its undo step names.
int DuplicateKeepingUndoCopies(CKrdDoc& document, CEntity& entity)
{
    std::vector<std::pair<CEntity*, int>> kept { { &entity, entity.GetUndoCopyID() } };
    if (auto* group = dynamic_cast<CGroup*>(&entity)) {
        CGroupWalker walk(&document, group, FALSE, 0, nullptr);
        while (CEntity* member = document.NextWalkEntity())
            kept.emplace_back(member, member->GetUndoCopyID());
    }
    const int copy = entity.Duplicate(entity.GetOwnerID());
    for (const auto& [source, undoCopy] : kept)
        source->SetUndoCopyID(undoCopy);
    return copy;
}

// The entity as a group that owns its members (a merged drawing, a placed
// symbol), or null.
CGroup* OwningGroup(CEntity* entity)
{
    auto* group = dynamic_cast<CGroup*>(entity);
    return group && group->GetTypeCode() == kGroupTypeCode && group->GetOwnsMembers() ? group
                                                                                      : nullptr;
}

} // namespace

ExecCopyAdder SetExecCopyAdder(ExecCopyAdder adder)
{
    const ExecCopyAdder previous = g_adder;
    g_adder = adder;
    return previous;
}

int CKrdCmdExec::MirrorSelection(WORD id, const CPoint3D* points, int count)
{
    if (!m_document || !m_handles)
        return 0;
    m_document->OnSelectionChanged(2, nullptr);
    CPoint3D triple[5];
    int result = 1;
    if (id == kMirrorCommand) {
        const int n = std::clamp(count, 0, 2);
        std::copy(points, points + n, triple);
        result = TransformSelectionWithCopy(id, triple, count);
    } else if (id == kDuplicateCommand && count >= 2) {
        result = DuplicateSelection(points[0], points[1]);
    } else if ((count == 1 || m_handles->count == 1) && count >= 1) {
        result = DuplicateSelection(m_handles->points[0], points[0]);
    } else if (count >= 1) {
        const int n = PointsThroughHandles(points, count, triple);
        result = TransformSelectionWithCopy(id, triple, n);
    }
    m_document->OnSelectionChanged(0x81, nullptr);
    return result;
}

int CKrdCmdExec::TransformSelectionWithCopy(WORD id, CPoint3D* points, int count)
{
    if (!m_document || !m_handles || count < 1)
        return 0;
    const CAppContext& app = GetAppContext();
    const bool mirror = id == kMirrorCommand;
    int mode = app.GetMirrorMode();
    const bool copy = mirror ? app.GetMirrorCopy() != 0 : true;
    double frameAngle = 0.0;
    CPoint3D a0 = m_handles->points[0];

    if (mirror && mode == 2 && count >= 2) {
        VectorAngle(points[1].x - points[0].x, points[1].y - points[0].y, &frameAngle);
        frameAngle = -frameAngle;
        double fx = 0.0;
        double fy = 0.0;
        PerpendicularFoot(points[0].x, points[0].y, points[1].x, points[1].y, a0.x, a0.y, &fx, &fy);
        points[0] = CPoint3D(2 * fx - a0.x, 2 * fy - a0.y, 0.0);
        count = 1;
        mode = 1;
    } else if (mirror && mode == 3) {
        double angle = 0.0;
        VectorAngle(points[0].x - a0.x, points[0].y - a0.y, &angle);
        frameAngle = 1.5707963267949 - angle;
        mode = 1;
    }
    const CPoint3D target = points[0];

    // The reference direction: handle 1, or x with one handle and in a
    // turned frame. (The second axis of the triple plays no part in a
    // similarity transform.)
    CPoint3D a1
        = m_handles->count == 1 || frameAngle != 0.0 ? a0.Offset(10, 0, 0) : m_handles->points[1];
    a1.z = 0.0;
    const CPoint3D b1 = count >= 2 ? points[1] : target.Offset(a1.x - a0.x, a1.y - a0.y, 0.0);

    double scale = 1.0;
    int mirrorMode = -1;
    if (mirror) {
        mirrorMode = mode;
    } else {
        const double reference = std::hypot(a1.x - a0.x, a1.y - a0.y);
        scale = reference > 0.0 ? std::hypot(b1.x - target.x, b1.y - target.y) / reference : 1.0;
    }
    double from = 0.0;
    double to = 0.0;
    double turn = 0.0;
    VectorAngle(a1.x - a0.x, a1.y - a0.y, &from);
    VectorAngle(b1.x - target.x, b1.y - target.y, &to);
    AngleDifference(from, to, &turn);
    const double sine = std::sin(turn);
    const double cosine = std::cos(turn);
    if (frameAngle != 0.0)
        RotatePointsAboutOrigin(&a0, 1, frameAngle);

    // The linear part of the transform, for gradient vectors.
    const auto transformVector = [&](CPoint3D vector) {
        CPoint3D ends[2] = { CPoint3D(), vector };
        if (frameAngle != 0.0)
            RotatePointsAboutOrigin(ends, 2, frameAngle);
        TransformPoints2D(ends, 2, a0, scale, scale, sine, cosine, mirrorMode);
        if (frameAngle != 0.0)
            RotatePointsAboutOrigin(ends, 2, -frameAngle);
        return CPoint3D(ends[1].x - ends[0].x, ends[1].y - ends[0].y, 0.0);
    };

    // An entity's points transformed into `buffer`, the ends of a mirrored
    // Text Arc turned; returns their count.
    std::vector<CPoint3D> buffer;
    const auto transformedPoints = [&](int id0, int type) {
        int n = 0;
        TransformEntity(
            id0, buffer, &n, target, a0, scale, scale, sine, cosine, mirrorMode, frameAngle);
        if (mirror && type == kTextArcType)
            TurnTextArcEnds(*m_document, id0, buffer.data(), n);
        return n;
    };
    // One entity changed in place: its points, and for a mirrored Text Arc
    // its text and line type, and its gradient vector.
    const auto transformInPlace = [&](CEntity& entity) {
        const int id0 = entity.GetID();
        const int type = entity.GetTypeCode();
        const int n = transformedPoints(id0, type);
        const bool textArc = mirror && type == kTextArcType;
        m_document->SetEntityPoints(buffer.data(), n, id0, 0, 0);
        entity.RecalcExtents(1, 1);
        if (textArc) {
            CString text;
            m_document->GetEntityText(text, id0);
            m_document->SetEntityText(ReverseTextPart(text).c_str(), id0);
            entity.SetLineType(ToggledTextArcLineType(entity.GetLineType()));
        }
        CPoint3D gradient;
        if (mirror && m_document->GetEntityGradientPoint(id0, &gradient))
            m_document->SetEntityGradientPoint(id0, transformVector(gradient));
    };
    // A group that owns its members is transformed as one: every entity
    // nested in it, and the reference points of it and its inner groups.
    const auto transformGroup = [&](CGroup& group) {
        std::vector<CEntity*> nested;
        {
            CEntityWalker walk(m_document, &group, FALSE, 0, nullptr);
            while (CEntity* member = m_document->NextWalkEntity())
                nested.push_back(member);
        }
        nested.push_back(&group);
        for (CEntity* member : nested) {
            // Embedded items (above 100) stay as they are, as they do
            // outside a group.
            if (member->GetTypeCode() > 100)
                continue;
            if (auto* inner = dynamic_cast<CGroup*>(member)) {
                std::vector<CPoint3D> reference { inner->GetReferencePoint() };
                int n = 1;
                TransformEntity(-1, reference, &n, target, a0, scale, scale, sine, cosine,
                    mirrorMode, frameAngle);
                inner->SetReferencePoint(reference[0]);
            } else if (member->GetTypeCode() != kTextArtType) {
                transformInPlace(*member);
            } else if (member->IsKindOf(RUNTIME_CLASS(CTextEntity))) {
                // A Text Art object is drawn along its members; those of a
                // text entity are in no group for the walk to reach.
                const int members = GetTextArtMemberCount(*m_document, *member);
                for (int i = 1; i <= members; ++i) {
                    if (CEntity* line = GetTextArtMember(*m_document, *member, i))
                        transformInPlace(*line);
                }
                member->RecalcExtents(1, 1);
            }
        }
        group.RecalcExtents(1, 1);
    };

    const int firstCopy = m_document->GetNextEntityID();
    std::vector<int> selected;
    {
        CEntityWalker walk(
            m_document, m_document->GetRootGroup(), FALSE, CKrdDoc::kWalkSkipClosedGroups, nullptr);
        while (CEntity* entity = m_document->NextWalkEntity()) {
            if (!(entity->GetMark() & kSelectedBit) || entity->GetTypeCode() > 100)
                continue;
            // A plain group's selected members are transformed one by one;
            // a type-92 entity that is no group is left alone.
            if (entity->GetTypeCode() == kGroupTypeCode && !OwningGroup(entity))
                continue;
            selected.push_back(entity->GetID());
        }
    }

    CViewPort& view = ViewPortOf(m_document->GetActiveView());
    std::vector<int> copies;
    bool failed = false;
    for (const int id0 : selected) {
        CEntity* entity = m_document->GetEntity(id0);
        if (!entity)
            continue;
        if (!copy)
            view.RedrawEntity(id0);
        const int type = entity->GetTypeCode();
        if (CGroup* group = OwningGroup(entity)) {
            CGroup* placed = group;
            if (copy) {
                const int copyId = DuplicateKeepingUndoCopies(*m_document, *group);
                placed = copyId > 0 ? OwningGroup(m_document->GetEntity(copyId)) : nullptr;
                if (copyId > 0)
                    copies.push_back(copyId);
                if (!placed) {
                    failed = true;
                    break;
                }
            }
            transformGroup(*placed);
            view.RedrawEntity(placed->GetID());
            continue;
        }
        if (type == kTextArtType) {
            int target0 = id0;
            if (copy) {
                target0 = DuplicateKeepingUndoCopies(*m_document, *entity);
                if (target0 <= 0) {
                    failed = true;
                    break;
                }
                copies.push_back(target0);
            }
            // The copy of a text entity has members of its own.
            CEntity* art = m_document->GetEntity(target0);
            const int members = art ? GetTextArtMemberCount(*m_document, *art) : 0;
            for (int i = 1; i <= members; ++i) {
                const CEntity* line = GetTextArtMember(*m_document, *art, i);
                if (!line)
                    continue;
                const int member = line->GetID();
                int n = 0;
                TransformEntity(member, buffer, &n, target, a0, scale, scale, sine, cosine,
                    mirrorMode, frameAngle);
                m_document->SetEntityPoints(buffer.data(), n, member, 0, 0);
                m_document->GetEntity(member)->RecalcExtents(1, 1);
            }
            if (CEntity* done = m_document->GetEntity(target0)) {
                done->RecalcExtents(1, 1);
                view.RedrawEntity(target0);
            }
            continue;
        }

        if (!copy) {
            transformInPlace(*entity);
            view.RedrawEntity(id0);
            continue;
        }
        const int n = transformedPoints(id0, type);
        const bool textArc = mirror && type == kTextArcType;
        CString text;
        if (IsTextBearingType(type))
            m_document->GetEntityText(text, id0);
        const std::string newText = textArc ? ReverseTextPart(text) : std::string(text.GetString());

        CPoint3D gradient;
        const bool hasGradient = mirror && m_document->GetEntityGradientPoint(id0, &gradient);
        const int created = m_document->GetNextEntityID();
        if (!AddCopy(*m_document, type, buffer.data(), n,
                IsTextBearingType(type) ? newText.c_str() : "")) {
            failed = true;
            break;
        }
        copies.push_back(created);
        CEntity* added = m_document->GetEntity(created);
        added->SetColor(entity->GetColor());
        added->SetLayer(entity->GetLayer());
        added->SetGroupKey(entity->GetGroupKey());
        added->SetLineThickness(entity->GetLineThickness());
        added->SetLineScale(entity->GetLineScale());
        added->SetLineType(
            textArc ? ToggledTextArcLineType(entity->GetLineType()) : entity->GetLineType());
        if (hasGradient)
            m_document->SetEntityGradientPoint(created, transformVector(gradient));
    }

    if (failed) {
        // The copies made so far go again before the caller gives their ids
        // back: no entity may keep an id that will be handed out again.
        for (const int created : copies) {
            if (CEntity* added = m_document->GetEntity(created))
                added->SetMark(BYTE(added->GetMark() | kWorkingMark));
        }
        if (!copies.empty())
            m_document->DeleteFlaggedEntities(kWorkingMark);
        return 0;
    }
    for (const int created : copies)
        m_document->SetEntityDeleted(created, 2);

    if (copy) {
        if (!copies.empty())
            m_document->ReassignGroupKeys(firstCopy, m_document->GetNextEntityID() - 1);
    } else {
        CPoint3D handles[3];
        const int handleCount = CopyHandles(*m_handles, handles);
        if (frameAngle != 0.0)
            RotatePointsAboutOrigin(handles, handleCount, frameAngle);
        TransformPoints2D(handles, handleCount, a0, scale, scale, sine, cosine, mirrorMode);
        if (frameAngle != 0.0)
            RotatePointsAboutOrigin(handles, handleCount, -frameAngle);
        for (int i = 0; i < handleCount; ++i)
            m_handles->points[i] = CPoint3D(target.x + handles[i].x, target.y + handles[i].y, 0);
    }
    return 1;
}

int CKrdCmdExec::DuplicateSelection(CPoint3D from, CPoint3D to)
{
    if (!m_document)
        return 1;
    const CPoint3D d(to.x - from.x, to.y - from.y, to.z - from.z);
    std::vector<CEntity*> selected;
    m_document->BeginEntityWalk(
        m_document->GetRootGroup(), FALSE, CKrdDoc::kWalkSkipClosedGroups, nullptr, TRUE);
    while (CEntity* entity = m_document->NextWalkEntity()) {
        if ((entity->GetMark() & kSelectedBit) && entity->GetTypeCode() != kUnlistedPolylineType)
            selected.push_back(entity);
    }
    m_document->EndEntityWalk(nullptr);
    for (CEntity* entity : selected) {
        const int copyId = entity->Duplicate(entity->GetOwnerID());
        if (CEntity* copy = copyId > 0 ? m_document->GetEntity(copyId) : nullptr) {
            copy->Move(d, 0);
            copy->InvalidateInViews(nullptr, 0);
        }
    }
    if (!selected.empty())
        m_document->UpdateViewWindows();
    return 1;
}

int MirrorFlipSelection(CKrdDoc& document, WORD id, const CPoint3D* points, int count)
{
    std::vector<CEntity*> selected;
    document.BeginEntityWalk(document.GetRootGroup(), FALSE, 0, nullptr, FALSE);
    while (CEntity* entity = document.NextWalkEntity())
        if ((entity->GetMark() & 1) && !entity->IsErased())
            selected.push_back(entity);
    document.EndEntityWalk(nullptr);
    for (CEntity* entity : selected) {
        // The band left it turned, without its extents.
        entity->RecalcExtents(1, 1);
        entity->SetAngle(-entity->GetAngle());
        entity->InvalidateInViews(nullptr, 1);
    }
    if (MirrorKeepsCopy(id))
        document.DuplicateInPlace(points, std::min(count, 1));
    if (count > 0)
        document.SetReferencePoints(points, 1);
    document.RefreshSelectionHandles();
    document.UpdateViewWindows();
    return 1;
}
