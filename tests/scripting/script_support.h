// What the Plexscript tests share: the application and frame contexts a run
// asks, a recorder of message boxes, and a run of a program text.
#pragma once

#include "../support/test_app_context.h"
#include "context/frame_context.h"
#include "platform/resources.h"
#include "scripting/plexscript/script_run_dlg.h"

#include <memory>
#include <string>
#include <vector>

namespace script_test {

// The main frame as a run sees it: the prompt line keeps every text shown,
// posted commands are kept in order.
class RecordingFrame : public CFrameContext {
public:
    RecordingFrame() { SetFrameContext(this); }
    ~RecordingFrame() override { SetFrameContext(nullptr); }
    void ShowPrompt(WORD command, const char* text) override
    {
        if (command == 0 && text)
            prompts.emplace_back(text);
    }
    void PostCommand(WORD command, int code) override { posted.emplace_back(command, code); }

    std::vector<std::string> prompts;
    std::vector<std::pair<WORD, int>> posted;
};

// Installs a recording message handler for its lifetime.
class MessageRecorder {
public:
    MessageRecorder() { m_previous = SetMessageHandler(&handler); }
    ~MessageRecorder() { SetMessageHandler(m_previous); }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    RecordingMessageHandler handler;

private:
    MessageHandler* m_previous = nullptr;
};

struct Evaluation {
    int kind = 0;
    double number = 0.0;
    std::string text;
    int error = 0;
};

// Evaluates `text` in a fresh run that is not running (no variables).
Evaluation Evaluate(const std::string& text, int mode = plexscript::kSingleValue);

// Loads `source` (a file's bytes) and runs it as the Run command does: run
// mode 2, then the run loop. Answers the lines printed.
struct RunResult {
    int loaded = 0;
    std::vector<std::string> printed;
    std::vector<RecordingMessageHandler::Request> messages;
    int error = 0;
};
RunResult RunSource(const std::string& source);

} // namespace script_test
