/*
 * Keeps one process-wide frame pointer and hands out either the installed frame or a do-nothing
 * default, so callers need no null check.
 */
#include "context/frame_context.h"

#include "platform/profile.h"

namespace {

CFrameContext* g_frame = nullptr;

CFrameContext& PlainFrame()
{
    static CFrameContext plain;
    return plain;
}

} // namespace

BOOL CFrameContext::GetStorageCompression() const
{
    return GetProfileInt("Storage Compression", "Compression", 1) != 0;
}

void SetFrameContext(CFrameContext* context)
{
    g_frame = context;
}

CFrameContext& GetFrameContext()
{
    return g_frame ? *g_frame : PlainFrame();
}
