// The completion object's geometry workers behind the rubber bands of the
// parallel, tangent-circle and perpendicular commands. The rendering layer
// cannot reach this library, so the workers are installed into it when the
// program is loaded, as the command map is installed into the document.
#include "render/command_previews.h"

#include <vector>

namespace {

// The workers come with the completion of those commands (their picked
// lines and circles, the pick record and the offset outline); until then
// each answers 0, so the previews draw nothing and the completions refuse.
int BuildParallel(CKrdDoc&, int, std::vector<CPoint3D>&, int*, int*, CDC*, const CViewPort*)
{
    return 0;
}

int BuildTangentCircle(CKrdDoc&, int, std::vector<CPoint3D>&, int)
{
    return 0;
}

int BuildPerpendicular(CKrdDoc&, int, std::vector<CPoint3D>&, int)
{
    return 0;
}

constexpr PreviewBuilders kBuilders { &BuildParallel, &BuildTangentCircle, &BuildPerpendicular };

const bool g_installed = (SetPreviewBuilders(&kBuilders), true);

} // namespace
