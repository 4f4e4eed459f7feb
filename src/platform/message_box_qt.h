// The message handler of the running program: real message boxes and the
// system beep.
#pragma once

#include "platform/resources.h"

class DesktopMessageHandler : public MessageHandler {
public:
    int ShowMessage(const CString& text, const CString& caption, UINT type) override;
    void Beep(UINT type) override;
};

// Routes the message gate to a DesktopMessageHandler for the rest of the run.
void InstallQtMessageHandler();
