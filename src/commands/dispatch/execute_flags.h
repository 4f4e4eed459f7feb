// The flags of CKrdDoc::ExecuteCommand beside the completion flags the input
// entries use (command_input_spec.h), and the start flag of a resume.
#pragma once

#include "commands/dispatch/command_input_spec.h"

// Callers that did the work themselves: only the ending steps run.
inline constexpr int kEndOnlyFlag = 0x0004;
// Empty the command stack: nothing resumes.
inline constexpr int kEndAllFlags = 0x0008 | 0x0010;
// Empty the bottom record instead of popping; not a repeatable command.
inline constexpr int kResetBaseFlag = 0x0080;
// The pressed tool button stays pressed and the sticky tool does not restart.
inline constexpr int kKeepBarStateFlag = 0x0100;
// StartCommand's flag for a command that resumes below an ended one.
inline constexpr int kResumeStartFlag = 0x10000;
