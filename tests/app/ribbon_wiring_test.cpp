// The option ribbon of a running command, end to end with a small ribbon of
// the test's own: the start makes, primes and shows it, Enter stores its
// field, a refused value keeps the command waiting with the old value shown,
// and the command's end takes the ribbon away.
#include "../support/test_view_port.h"
#include "app_test_support.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "platform/ddx.h"
#include "platform/dialog_template.h"
#include "platform/resources.h"
#include "ui/framework/edit_value.h"
#include "ui/framework/kd_dialog.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr WORD kCircleFour = 10306;

constexpr const char* kRadiusTemplate = R"(DIALOG 9052
CAPTION ""
SIZE 120 18
STYLE WS_POPUP | WS_BORDER | WS_VISIBLE
EDIT 3043 "" 40 3 50 12 WS_BORDER | WS_TABSTOP
BUTTON 1 "OK" 0 0 1 1 BS_DEFPUSHBUTTON | NOT WS_VISIBLE
BUTTON 2 "Cancel" 0 0 1 1 NOT WS_VISIBLE
)";

// One length field that holds the fixed circle radius in drawing units.
class RadiusRibbon : public CKdDialog {
public:
    RadiusRibbon(WORD command, CWnd* parent, std::vector<int>* loads)
        : CKdDialog(9052, command, parent)
        , loads(loads)
    {
    }
    BOOL CreateRibbonWindow() override
    {
        CString error;
        auto t = ParseDialogTemplate(kRadiusTemplate, "Radius", error);
        return t && CreateIndirect(*t);
    }
    void LoadSettings(CKrdDoc& doc, int startFlags) override
    {
        loads->push_back(startFlags);
        radius = GetAppContext().GetCircleRadius() / doc.GetDrawingUnit();
    }
    void StoreSettings(CKrdDoc& doc) override
    {
        GetAppContext().SetTangentCircleRadius(radius * doc.GetDrawingUnit());
    }

    double radius = 1.0;
    int edited = 1;
    std::vector<int>* loads;

protected:
    void DoDataExchange(CDataExchange* dx) override
    {
        ExchangeNumericField(dx,
            { 3043, 0.0000000001, 10000000000.0, kNoWrap, kLengthPrecision, 0x02 }, radius,
            &edited);
    }
};

class RibbonFrame : public CFrameContext {
public:
    RibbonFrame() { SetFrameContext(this); }
    ~RibbonFrame() override { SetFrameContext(nullptr); }
    BOOL IsFrameVisible() const override { return visible; }
    BOOL IsDialogInitialising() const override { return guard; }
    void SetDialogInitialising(BOOL on) override
    {
        guard = on;
        guardChanges.push_back(on);
    }
    BOOL SetModalActive(BOOL active) override
    {
        const BOOL old = modal;
        modal = active;
        return old;
    }

    BOOL visible = TRUE;
    BOOL guard = FALSE;
    BOOL modal = FALSE;
    std::vector<BOOL> guardChanges;
};

class RibbonWiring : public app_test::AppTest {
protected:
    RibbonWiring()
    {
        previousHandler = SetMessageHandler(&messages);
        doc.SetActiveView(&view);
        doc.SetDrawingUnit(1.0);
        app->SetTangentCircleRadius(4.0);
        app->SetRibbonMaker([this](WORD id, CWnd* parent) -> std::unique_ptr<CCommandRibbon> {
            made.push_back(id);
            if (id != kCircleFour)
                return nullptr;
            return std::make_unique<RadiusRibbon>(id, parent, &loads);
        });
    }
    ~RibbonWiring() override
    {
        doc.SetCommandRibbon(nullptr);
        SetMessageHandler(previousHandler);
    }

    RadiusRibbon* Ribbon() const { return dynamic_cast<RadiusRibbon*>(doc.GetCommandRibbon()); }
    std::string FieldText() const
    {
        CString text;
        if (RadiusRibbon* ribbon = Ribbon())
            ribbon->GetDlgItemText(3043, text);
        return text.GetString();
    }
    void Type(const char* text)
    {
        Ribbon()->SetDlgItemText(3043, text);
        Ribbon()->edited = 1;
    }

    RibbonFrame frame;
    TestViewPort view;
    CKrdDoc doc;
    RecordingMessageHandler messages;
    MessageHandler* previousHandler = nullptr;
    std::vector<WORD> made;
    std::vector<int> loads;
};

TEST_F(RibbonWiring, StartMakesPrimesAndShowsTheRibbon)
{
    doc.SetDrawingUnit(2.0);
    ASSERT_EQ(app->StartCommand(doc, kCircleFour, 0x0008), 1);
    EXPECT_EQ(made, std::vector<WORD> { kCircleFour });
    RadiusRibbon* ribbon = Ribbon();
    ASSERT_NE(ribbon, nullptr);
    EXPECT_EQ(loads, std::vector<int> { 0x0008 });
    // Lengths are shown in drawing units.
    EXPECT_DOUBLE_EQ(ribbon->radius, 2.0);
    ASSERT_TRUE(ribbon->HasRibbonWindow());
    EXPECT_EQ(FieldText(), "2.00");
}

TEST_F(RibbonWiring, EnterStoresTheTypedValueAndTheEndTakesTheRibbonAway)
{
    ASSERT_EQ(app->StartCommand(doc, kCircleFour, 0x0008), 1);
    Type("[2*1.25]");
    frame.guardChanges.clear();
    doc.OnFinishCommand();
    EXPECT_DOUBLE_EQ(app->GetCircleRadius(), 2.5);
    EXPECT_TRUE(messages.requests().empty());
    // The exchange ran under the guard, which is off again.
    ASSERT_FALSE(frame.guardChanges.empty());
    EXPECT_EQ(frame.guardChanges.front(), TRUE);
    EXPECT_EQ(frame.guard, FALSE);
    // Circle-4 had no point: Enter ended it, and its ribbon went with it.
    EXPECT_EQ(doc.GetCommandRibbon(), nullptr);
    EXPECT_EQ(doc.GetCurrentCommand(), 10000);
}

TEST_F(RibbonWiring, RefusedValueKeepsTheCommandWaitingWithTheOldValueShown)
{
    ASSERT_EQ(app->StartCommand(doc, kCircleFour, 0x0008), 1);
    Type("-3");
    doc.OnFinishCommand();
    ASSERT_EQ(messages.requests().size(), 1u);
    EXPECT_EQ(
        messages.requests()[0].text, "Please enter a number between 0.000 and 10000000000.000");
    EXPECT_DOUBLE_EQ(app->GetCircleRadius(), 4.0);
    EXPECT_EQ(doc.GetCurrentCommand(), kCircleFour);
    ASSERT_NE(Ribbon(), nullptr);
    EXPECT_EQ(FieldText(), "4.00");
    // The settings were written back into the ribbon without a start.
    EXPECT_EQ(loads, (std::vector<int> { 0x0008, -1 }));

    // A good value then completes as usual.
    Type("3");
    doc.OnFinishCommand();
    EXPECT_DOUBLE_EQ(app->GetCircleRadius(), 3.0);
    EXPECT_EQ(doc.GetCommandRibbon(), nullptr);
}

TEST_F(RibbonWiring, ReadRefusesWhileADialogExchangesItsData)
{
    ASSERT_EQ(app->StartCommand(doc, kCircleFour, 0x0008), 1);
    Type("7");
    frame.guard = TRUE;
    EXPECT_EQ(app->ReadCommandRibbon(doc, kCircleFour, nullptr, nullptr, 0, nullptr, nullptr), 0);
    EXPECT_DOUBLE_EQ(app->GetCircleRadius(), 4.0);
    frame.guard = FALSE;
    EXPECT_EQ(app->ReadCommandRibbon(doc, kCircleFour, nullptr, nullptr, 0, nullptr, nullptr), 1);
    EXPECT_DOUBLE_EQ(app->GetCircleRadius(), 7.0);
}

TEST_F(RibbonWiring, HiddenFrameGivesARibbonWithoutWindowThatReadsNothing)
{
    frame.visible = FALSE;
    ASSERT_EQ(app->StartCommand(doc, kCircleFour, 0x0008), 1);
    ASSERT_NE(Ribbon(), nullptr);
    EXPECT_FALSE(Ribbon()->HasRibbonWindow());
    Ribbon()->radius = 9.0;
    EXPECT_EQ(app->ReadCommandRibbon(doc, kCircleFour, nullptr, nullptr, 0, nullptr, nullptr), 1);
    EXPECT_DOUBLE_EQ(app->GetCircleRadius(), 4.0);
}

// A ribbon that refuses every read, counting what the transfer asks of it.
class RefusingRibbon : public CCommandRibbon {
public:
    using CCommandRibbon::CCommandRibbon;
    BOOL HasRibbonWindow() const override { return TRUE; }
    void LoadSettings(CKrdDoc&, int startFlags) override { loads.push_back(startFlags); }
    BOOL ExchangeRibbon(BOOL save) override
    {
        (save ? saves : shows)++;
        return !save;
    }
    void StoreSettings(CKrdDoc&) override { ++stores; }

    std::vector<int> loads;
    int saves = 0;
    int shows = 0;
    int stores = 0;
};

struct RefusalCase {
    const char* name;
    WORD command;
    bool stored; // whatever the ribbon holds is stored
    int result; // what the read answers
};

void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

class RibbonRefusal : public RibbonWiring, public ::testing::WithParamInterface<RefusalCase> {
protected:
    RibbonRefusal()
    {
        app->SetRibbonMaker([](WORD id, CWnd*) -> std::unique_ptr<CCommandRibbon> {
            return std::make_unique<RefusingRibbon>(id);
        });
    }
};

// A refused value keeps a command waiting with its settings shown again;
// the ribbons of check boxes and choices store what they hold and never
// hold a command up; the Angle Away From commands show the setting again
// but go on.
TEST_P(RibbonRefusal, ReadAnswersAsTheCommandsRibbonWants)
{
    const RefusalCase& c = GetParam();
    ASSERT_EQ(app->StartCommand(doc, c.command, 0x0008), 1);
    auto* ribbon = dynamic_cast<RefusingRibbon*>(doc.GetCommandRibbon());
    ASSERT_NE(ribbon, nullptr);
    ribbon->loads.clear();
    ribbon->shows = 0;
    EXPECT_EQ(
        app->ReadCommandRibbon(doc, c.command, nullptr, nullptr, 0, nullptr, nullptr), c.result);
    EXPECT_EQ(ribbon->saves, 1);
    EXPECT_EQ(ribbon->stores, c.stored ? 1 : 0);
    // Refused and not stored: the settings go back into the ribbon.
    EXPECT_EQ(ribbon->loads, c.stored ? std::vector<int> {} : std::vector<int> { -1 });
    EXPECT_EQ(ribbon->shows, c.stored ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Commands, RibbonRefusal,
    ::testing::Values(RefusalCase { "CircleFourWaits", 10306, false, 0 },
        RefusalCase { "PolygonWaits", 10077, false, 0 },
        RefusalCase { "AngleAwayFromALineGoesOn", 10096, false, 1 },
        RefusalCase { "AngleAwayFromTwoPointsGoesOn", 10097, false, 1 },
        RefusalCase { "RectangleStores", 10029, true, 1 },
        RefusalCase { "RoundBoxStores", 11146, true, 1 },
        RefusalCase { "CookieCutterStores", 10965, true, 1 },
        RefusalCase { "SelectionMirrorStores", 10194, true, 1 },
        RefusalCase { "JoinEndpointsStores", 10195, true, 1 },
        RefusalCase { "StretchStores", 10196, true, 1 },
        RefusalCase { "TrimDoubleLinesStores", 10016, true, 1 },
        RefusalCase { "ExtendStores", 10428, true, 1 },
        RefusalCase { "SectionCutoffStores", 10312, true, 1 },
        RefusalCase { "BoxViewStores", 10673, true, 1 },
        RefusalCase { "HemisphereViewStores", 10677, true, 1 }),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST_F(RibbonWiring, CommandsWithoutARibbonOpenNone)
{
    ASSERT_EQ(app->StartCommand(doc, 10025, 0x0008), 1);
    EXPECT_EQ(made, std::vector<WORD> { 10025 });
    EXPECT_EQ(doc.GetCommandRibbon(), nullptr);
}

} // namespace
