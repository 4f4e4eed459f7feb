// What the tests of ending commands share: a main frame that records what it
// is asked, and a document with an application whose gate starts commands.
#pragma once

#include "../../support/command_app_context.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"

#include <gtest/gtest.h>

#include <vector>

class RecordingFrame : public CFrameContext {
public:
    RecordingFrame() { SetFrameContext(this); }
    ~RecordingFrame() override { SetFrameContext(nullptr); }

    void PressToolboxButton(WORD command) override { pressed.push_back(command); }
    void PostCommand(WORD command, int code) override { posted.push_back({ command, code }); }
    void ShowPrompt(WORD command, const char*) override { prompts.push_back(command); }

    struct Post {
        WORD command;
        int code;
    };
    std::vector<WORD> pressed;
    std::vector<Post> posted;
    std::vector<WORD> prompts;
};

class DispatchTest : public ::testing::Test {
protected:
    // Starts the command as the application's gate does and gives it the
    // points collected so far.
    void Start(WORD id, std::vector<CPoint3D> points = {}, int flags = 8)
    {
        app.StartCommand(doc, id, flags);
        for (const CPoint3D& point : points)
            doc.AddCommandPoint(point);
    }
    // The number of entities in the map, the root group aside.
    int EntityCount() const
    {
        int n = 0;
        for (int id = 1; id < doc.GetNextEntityID(); ++id)
            n += doc.GetEntity(id) != nullptr;
        return n;
    }

    CommandAppContext app;
    RecordingFrame frame;
    CKrdDoc doc;
};
