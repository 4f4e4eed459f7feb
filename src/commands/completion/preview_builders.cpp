// The completion object's geometry workers behind the rubber bands of the
// parallel, tangent-circle, perpendicular and tangent-line commands. The
// rendering layer cannot reach this library, so the workers are installed
// into it when the program is loaded, as the command map is installed into
// the document.
#include "commands/completion/krd_cmd_save.h"
#include "render/command_previews.h"

#include <vector>

namespace {

int BuildParallel(CKrdDoc& document, int command, std::vector<CPoint3D>& points, int* count,
    int* typeCode, CDC* dc, const CViewPort* view)
{
    CKrdCmdSave save(&document);
    return save.ComputeParallel(dc, const_cast<CViewPort*>(view), typeCode, points, count,
        command == kCommandParallelByDistance, TRUE);
}

int BuildTangentCircle(CKrdDoc& document, int command, std::vector<CPoint3D>& points, int count)
{
    CKrdCmdSave save(&document);
    return command == kCommandCircleTangent ? save.ComputeCircleTangentToTwo(points, count)
                                            : save.ComputeCircleTangentToThree(points, count);
}

int BuildPerpendicular(CKrdDoc& document, int command, std::vector<CPoint3D>& points, int count)
{
    CKrdCmdSave save(&document);
    return command == kCommandPerpendicular1 ? save.ComputePerpendicularTo(points, count)
                                             : save.ComputePerpendicularFrom(points, count);
}

int BuildTangentLine(CKrdDoc& document, int command, std::vector<CPoint3D>& points, int count)
{
    CKrdCmdSave save(&document);
    switch (command) {
    case kCommandTangentToCircle:
        return save.ComputeTangentToCircle(points, count);
    case kCommandTangentFromCircle:
        return save.ComputeTangentFromCircle(points, count);
    case kCommandTangentBetweenCircles:
        return save.ComputeTangentBetweenCircles(points, count);
    default:
        return 0;
    }
}

constexpr PreviewBuilders kBuilders { &BuildParallel, &BuildTangentCircle, &BuildPerpendicular,
    &BuildTangentLine };

const bool g_installed = (SetPreviewBuilders(&kBuilders), true);

} // namespace
