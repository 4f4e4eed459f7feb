/*
 * Hands out the frame context last set, unowned, or one shared plain context while none is set.
 */
#include "geometry/frame_context.h"

namespace {

CFrameContext* g_frame = nullptr;

CFrameContext& PlainFrame()
{
    static CFrameContext plain;
    return plain;
}

} // namespace

void SetFrameContext(CFrameContext* context)
{
    g_frame = context;
}

CFrameContext& GetFrameContext()
{
    return g_frame ? *g_frame : PlainFrame();
}
