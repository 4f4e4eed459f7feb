#include "../support/drawing_window.h"
#include <cstdio>
namespace {
using test_support::DrawingWindowTest;
class DumpIds : public DrawingWindowTest {};
TEST_F(DumpIds, Dump)
{
    FILE* f = std::fopen("/tmp/cmdnames_ids.txt", "w");
    for (UINT id = 1; id < 65536; ++id) {
        AFX_CMDHANDLERINFO info;
        if (frame->OnCmdMsg(id, CN_COMMAND, nullptr, &info))
            std::fprintf(f, "%u %s\n", id, info.pTarget ? info.pTarget->GetRuntimeClass()->m_lpszClassName : "?");
    }
    std::fclose(f);
}
}
