// What the fill and pick-up tests share: a document with one plain view
// (device = world, y down from 200), an application whose gate starts
// commands and that records what the style take-over hands it, and the
// attributes of an entity as one value.
#pragma once

#include "../../support/command_app_context.h"
#include "../../support/test_view_port.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "platform/messages.h"
#include "platform/resources.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

inline constexpr WORD kUndo = 57643;
inline constexpr WORD kRedo = 57644;
inline constexpr WORD kImmediateRun = 0x2000;

// Keeps the texts of the message boxes instead of showing them.
class SilentMessages : public MessageHandler {
public:
    SilentMessages() { previous = SetMessageHandler(this); }
    ~SilentMessages() override { SetMessageHandler(previous); }
    int ShowMessage(const CString&, const CString&, UINT) override { return IDOK; }
    void Beep(UINT) override { }

    MessageHandler* previous = nullptr;
};

// Records each take-over call with the style text it was given.
class StyleRecordingApp : public CommandAppContext {
public:
    void ApplyFontTag(const CString& text) override
    {
        calls.push_back(std::string("font ") + text.GetString());
    }
    void TakeDimArrowStyle(const CEntity& dimension, const CString& style) override
    {
        Record("arrows", dimension, style);
    }
    void TakeDimExtensionStyle(
        const CEntity& dimension, const CString& style, const CPoint3D* points) override
    {
        Record("extension", dimension, style);
        lastPoints = points;
    }
    void TakeDimTextStyle(
        const CEntity& dimension, const CString& style, const CPoint3D* points) override
    {
        Record("text", dimension, style);
        lastPoints = points;
    }
    void TakeDimTolerance(const CEntity& dimension, CString& style) override
    {
        Record("tolerance", dimension, style);
        style = style.Left(2); // the tolerance part is cut off the string
    }
    void TakeDimAffixes(const CEntity& dimension, CString& style) override
    {
        Record("affixes", dimension, style);
    }

    std::vector<std::string> calls;
    const CPoint3D* lastPoints = nullptr;
    int lastType = 0;
    int lastPointCount = 0;
    float lastLineScale = 0.0f;

private:
    void Record(const char* what, const CEntity& dimension, const CString& style)
    {
        calls.push_back(std::string(what) + " " + style.GetString());
        lastType = dimension.GetTypeCode();
        lastPointCount = dimension.GetPointCount();
        lastLineScale = dimension.GetLineScale();
    }
};

// The attributes the fill and line-style commands write, and the state the
// user sees.
struct EntityState {
    bool erased = false;
    COLORREF color = 0;
    int lineType = 0;
    double lineScale = 0.0;
    double lineThickness = 0.0;
    int fillKind = 0;
    COLORREF fillColor[2] {};
    std::string pattern;
    double hatchScale = 0.0;
    double hatchAngle = 0.0;
    double gradientX = 0.0;
    double gradientY = 0.0;

    bool operator==(const EntityState& o) const
    {
        return erased == o.erased && color == o.color && lineType == o.lineType
            && lineScale == o.lineScale && lineThickness == o.lineThickness
            && fillKind == o.fillKind && fillColor[0] == o.fillColor[0]
            && fillColor[1] == o.fillColor[1] && pattern == o.pattern && hatchScale == o.hatchScale
            && hatchAngle == o.hatchAngle && gradientX == o.gradientX && gradientY == o.gradientY;
    }
};

inline void PrintTo(const EntityState& s, std::ostream* os)
{
    *os << "{erased " << s.erased << ", colour " << std::hex << s.color << ", line " << std::dec
        << s.lineType << "/" << s.lineScale << "/" << s.lineThickness << ", fill " << s.fillKind
        << " " << std::hex << s.fillColor[0] << " " << s.fillColor[1] << std::dec << " \""
        << s.pattern << "\" " << s.hatchScale << " " << s.hatchAngle << " (" << s.gradientX << ", "
        << s.gradientY << ")}";
}

class FillExecTest : public ::testing::Test {
protected:
    FillExecTest()
    {
        // New closed shapes start unfilled.
        app.currentFillMode = 0;
        // A fresh document counts as having ended a command well; the
        // failure report of the first refusal must not be skipped.
        doc.SetCommandSucceeded(0);
        view.FlipY(200.0);
        view.clientRect = CRect(0, 0, 200, 200);
        doc.AddView(&view);
        doc.SetActiveView(&view);
    }
    ~FillExecTest() override { doc.RemoveView(&view); }

    // An entity of the type through the points (z 0); its id.
    int Add(int type, const std::vector<CPoint3D>& points, const char* text = "")
    {
        std::vector<CPoint3D> copy = points;
        const int id = doc.GetNextEntityID();
        doc.AddEntity(type, copy.data(), int(copy.size()), text);
        return id;
    }
    // Starts the command as the application's gate does, gives it the points
    // and ends it on the immediate path, undo step included. The result is
    // what the dispatcher makes of it: a refusal (0) is reported as a
    // failure, a success (1) is not.
    int RunFull(WORD id, const std::vector<CPoint3D>& points = {})
    {
        app.StartCommand(doc, id, 0);
        for (const CPoint3D& point : points)
            doc.AddCommandPoint(point);
        const std::size_t failures = app.failures.size();
        doc.ExecuteCommand(id, kImmediateRun);
        return app.failures.size() == failures ? 1 : 0;
    }
    EntityState State(int id) const
    {
        EntityState s;
        const CEntity* entity = doc.GetEntity(id);
        s.erased = !entity || entity->IsErased();
        s.color = doc.GetEntityColor(id);
        s.lineType = doc.GetEntityLineType(id);
        s.lineScale = doc.GetEntityLineScale(id);
        s.lineThickness = doc.GetEntityLineThickness(id);
        s.fillKind = doc.GetEntityFillMode(id);
        s.fillColor[0] = doc.GetFillColor(id, 0);
        s.fillColor[1] = doc.GetFillColor(id, 1);
        char name[21] {};
        doc.GetEntityHatchName(id, name);
        // The first byte doubles as the wide-line fill flag.
        s.pattern = name[0] == 1 ? std::string() : std::string(name);
        s.hatchScale = doc.GetEntityHatchScale(id);
        s.hatchAngle = doc.GetEntityHatchAngle(id);
        CPoint3D gradient;
        doc.GetEntityGradientPoint(id, &gradient);
        s.gradientX = gradient.x;
        s.gradientY = gradient.y;
        return s;
    }
    // The ids a walk of the drawing shows, oldest first.
    std::vector<int> Visible()
    {
        std::vector<int> ids;
        doc.BeginEntityWalk(doc.GetRootGroup(), FALSE, 0, nullptr, FALSE);
        while (CEntity* entity = doc.NextWalkEntity())
            ids.push_back(entity->GetID());
        doc.EndEntityWalk(nullptr);
        return ids;
    }

    StyleRecordingApp app;
    CFrameContext frame;
    SilentMessages messages;
    CKrdDoc doc;
    TestViewPort view;
};
