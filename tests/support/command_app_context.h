// An application context whose command gate starts every command the way the
// application does once it has ended the running one, and records the starts
// and the failure reports; for tests of code that starts and ends commands.
#pragma once

#include "document/krd_doc.h"
#include "test_app_context.h"

#include <vector>

class CommandAppContext : public TestAppContext {
public:
    // A resume (0x10000) only makes the command current again.
    int StartCommand(CKrdDoc& document, WORD id, int flags) override
    {
        startedCommands.push_back({ id, flags });
        if (flags & 0x10000)
            document.SetCurrentCommand(id);
        else
            document.BeginCommand(id, WORD(flags), 0);
        return 1;
    }
    void ReportCommandFailure() override { failures.push_back(GetCommandErrorId()); }

    struct Start {
        WORD id;
        int flags;
    };
    std::vector<Start> startedCommands;
    // The failure id recorded at each report.
    std::vector<int> failures;
};
