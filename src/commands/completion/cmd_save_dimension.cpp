// CKrdCmdSave: dimensions through the dimension engine, the arrow line and
// Merge's drawing-handle step.
#include "commands/completion/krd_cmd_save.h"

#include "context/app_context.h"
#include "dimension/kd_dim.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/entity.h"
#include "geometry/type_codes.h"
#include "platform/file.h"

#include <algorithm>
#include <map>

namespace {

// Turns collected points into dimensions or arrow lines, and merges a drawing file into the
// document. For a dimension, the command id selects a type code and a registered routine; the
// routine then runs on an engine given a record filled with the current settings, so it must be
// registered before the command completes. An arrow fills a similar record but goes straight to
// the document. The merge places the file's entities by the first points and can leave them
// selected with new reference points.
constexpr int kDimensionLinearType = 75;
constexpr int kDimensionAngleType = 74;
constexpr int kDimensionArcType = 77;
constexpr int kDimensionChamferType = 80;
constexpr int kDimensionDiameterRadiusType = 76;
constexpr int kDimensionCoordinateType = 81;
constexpr int kDimensionProgressType = 79;
constexpr int kDimensionRadiusProgressiveType = 78;

std::map<WORD, DimensionKindRoutine>& KindRoutines()
{
    // Built on first use, so that other files may register routines during their own static
    // initialisation, in whatever order that runs.
    static std::map<WORD, DimensionKindRoutine> routines;
    return routines;
}

} // namespace

void SetDimensionKindRoutine(WORD id, DimensionKindRoutine routine)
{
    // A null routine withdraws the registration, and a second routine for the same id replaces the
    // first.
    if (routine)
        KindRoutines()[id] = routine;
    else
        KindRoutines().erase(id);
}

DimensionKindRoutine GetDimensionKindRoutine(WORD id)
{
    // The lookup uses find because the index operator would insert an empty entry for each unknown
    // id.
    const auto found = KindRoutines().find(id);
    return found == KindRoutines().end() ? nullptr : found->second;
}

// Three answers are possible: a positive type code, 0 for a dimension command that has no type
// code of its own, and -1 for an id that is no dimension command.
int DimensionTypeForCommand(WORD id)
{
    switch (id) {
    case kDimLinearCommand:
    case kDimDistanceOnlyCommand:
    case kDimBaselineCommand:
    case kDimExtendedCommand:
        return kDimensionLinearType;
    case kDimAngularCommand:
        return kDimensionAngleType;
    case kDimArcCommand:
        return kDimensionArcType;
    case kDimChamferCommand:
        return kDimensionChamferType;
    case kDimDiameterCommand:
    case kDimRadiusCommand:
        return kDimensionDiameterRadiusType;
    case kDimCoordinateCommand:
        return kDimensionCoordinateType;
    case kDimProgressiveCommand:
        return kDimensionProgressType;
    case kDimRadiusProgressiveCommand:
        return kDimensionRadiusProgressiveType;
    case kDimPulloutCommand:
    case kDimBalloonCommand:
        return 0;
    default:
        return -1;
    }
}

int CKrdCmdSave::SaveDimension(int id, std::vector<CPoint3D>& points, int count)
{
    // The range is tested before the cast, since WORD keeps only 16 bits and an id of 65536 + n
    // would otherwise pass for command n.
    const int type = id >= 0 && id <= 0xFFFF ? DimensionTypeForCommand(WORD(id)) : -1;
    const DimensionKindRoutine routine = type >= 0 ? GetDimensionKindRoutine(WORD(id)) : nullptr;
    if (!m_document || !routine)
        return 0;
    count = std::clamp(count, 0, int(points.size()));
    const CAppContext& app = GetAppContext();
    CDrawEntity record;
    record.SetColor(
        m_document->GetDimColorCurrent() ? app.GetCurrentColor() : m_document->GetDimensionColor());
    record.SetLineThickness(0.0f);
    record.SetLineScale(app.GetLineScale());
    // Type 0 leaves the record's type code as it was constructed.
    if (type > 0)
        record.SetTypeCode(BYTE(type));
    record.SetGroupKey(0);
    // The count is held in a short, so 40000 points are recorded as 32767; the routine still
    // receives the full count.
    record.SetPointCount(short(std::min(count, 0x7FFF)));
    record.SetLineType(0);
    record.SetLayer(BYTE(m_document->GetDimLayerCurrent() ? m_document->GetCurrentLayer()
                                                          : m_document->GetDimensionLayer()));
    record.SetMark(0);
    CKdDim engine(m_document, m_view, "", &record);
    // The engine's answer is the command's: a refused dimension is a failed
    // command, whereas too few points make nothing and fail nothing.
    return routine(engine, points, count) ? 1 : 0;
}

int CKrdCmdSave::SaveArrow(WORD, std::vector<CPoint3D>& points, int count)
{
    if (!m_document)
        return 0;
    count = std::clamp(count, 0, int(points.size()));
    const CAppContext& app = GetAppContext();
    CDrawEntity record;
    record.SetColor(app.GetCurrentColor());
    record.SetLineThickness(app.GetLineThickness());
    record.SetLineScale(app.GetLineScale());
    record.SetTypeCode(BYTE(kArrowType));
    record.SetGroupKey(0);
    record.SetArrowheads(kNoArrowhead, short(app.GetArrowHeadType()));
    // The size option is a share of the text size.
    record.SetArrowheadSize(app.GetArrowHeadSize() * app.GetTextSize());
    record.SetLineType(app.GetLineType());
    record.SetLayer(BYTE(m_document->GetCurrentLayer()));
    record.SetMark(0);
    return m_document->AddEntityChunked(&record, nullptr, points.data(), count);
}

int CKrdCmdSave::CompleteMerge(WORD, std::vector<CPoint3D>& points, int count)
{
    if (!m_document)
        return 0;
    count = std::clamp(count, 0, std::min(int(points.size()), 4));
    const CAppContext& app = GetAppContext();
    CFile file;
    // Opened only to find out whether the file can be read, before the selection is touched. The
    // handle is closed again ahead of the merge, which works from the path.
    if (!file.Open(app.mergeFilePath, CFile::modeRead | CFile::shareDenyWrite))
        return 0;
    const bool selectsNew = app.GetMergeSelectsNew() != 0;
    if (selectsNew) {
        // The old selection is dropped first, so that it does not mix with the merged entities.
        m_document->DeselectAll(0);
        m_document->SetReferencePoints(points.data(), count);
    }
    file.Close();
    // The drawing's entities, selected, at the placement: one point moves
    // its lower corner there, two scale it into their box. The reading
    // keeps only the first point as reference point; the option wants all.
    m_document->SetCommandFilePath(app.mergeFilePath);
    // Up to four points are accepted, but only the first two place the drawing; the others serve
    // just as reference points.
    const int placement = std::min(count, 2);
    if (!m_document->MergeAndReleaseStorage(placement > 0 ? points.data() : nullptr, placement))
        return 0;
    if (selectsNew)
        m_document->SetReferencePoints(points.data(), count);
    if (selectsNew) {
        if (m_document->GetNextEntityID() != 0) {
            m_document->RebuildSelection();
            // Without a handle point the centre of the drawing's extents becomes one: extents from
            // (0, 0) to (10, 4) give (5, 2).
            if (m_document->GetHandlePoints()->count == 0) {
                CPoint3D minimum, maximum;
                m_document->GetDrawingExtents(&minimum, &maximum, FALSE, FALSE, FALSE);
                const CPoint3D centre(
                    (minimum.x + maximum.x) / 2.0, (minimum.y + maximum.y) / 2.0, 0.0);
                m_document->SetReferencePoints(&centre, 1);
            }
        } else {
            m_document->SetReferencePoints(nullptr, 0);
        }
    }
    m_document->SetModifiedFlag();
    return 1;
}
