// The completion rows of the construction commands.
#include "commands/completion/cmd_save_constructions.h"

#include "commands/completion/krd_cmd_save.h"

namespace {

// Routes the construction commands to the CKrdCmdSave methods that build their geometry. One
// function tells whether a command id belongs to this group, the other calls the matching method
// with the collected points. Both switches have to list the same ids: a row accepted by the first
// but absent from the second would return 0, as if refused.
constexpr WORD kCircleTangent = 10201;
constexpr WORD kCircleTangent3 = 10202;
constexpr WORD kPerpendicular1 = 10203;
constexpr WORD kPerpendicular2 = 10204;
constexpr WORD kTangentToCircle = 10295;
constexpr WORD kTangentFromCircle = 10296;
constexpr WORD kTangentBetweenCircles = 10297;
constexpr WORD kParallelByDistance = 10323;
constexpr WORD kParallel = 10328;
constexpr WORD kTickmark = 10393;

} // namespace

bool IsConstructionRow(WORD id)
{
    switch (id) {
    case kCircleTangent:
    case kCircleTangent3:
    case kPerpendicular1:
    case kPerpendicular2:
    case kTangentToCircle:
    case kTangentFromCircle:
    case kTangentBetweenCircles:
    case kParallelByDistance:
    case kParallel:
    case kTickmark:
        return true;
    default:
        return false;
    }
}

int CallConstructionCreator(CKrdCmdSave& save, WORD id, std::vector<CPoint3D>& points, int count)
{
    switch (id) {
    case kCircleTangent:
    case kCircleTangent3:
        // The id goes along because two commands share this method; methods that serve a single
        // command do not take it.
        return save.SaveTangentCircle(id, points, count);
    case kPerpendicular1:
    case kPerpendicular2:
        return save.SavePerpendicular(id, points, count);
    case kTangentToCircle:
        return save.SaveTangentToCircle(points, count);
    case kTangentFromCircle:
        return save.SaveTangentFromCircle(points, count);
    case kTangentBetweenCircles:
        return save.SaveTangentBetweenCircles(points, count);
    case kParallelByDistance:
    case kParallel:
        return save.SaveParallel(id, points, count);
    case kTickmark:
        return save.SaveTickmarks(points, count);
    default:
        return 0;
    }
}
