// Command tables: which handler answers, in what order, and what update
// handlers leave in a CCmdUI.
#include "platform/cmd_target.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_ran;

class Base : public CCmdTarget {
public:
    void OnBaseOnly() { g_ran.push_back("base 5"); }
    void OnShared() { g_ran.push_back("base 6"); }

protected:
    const CommandMap* GetCommandMap() const override
    {
        using E = CommandEntries<Base>;
        static const CommandMap map(CCmdTarget::GetCommandMap(),
            { E::Command(5, &Base::OnBaseOnly), E::Command(6, &Base::OnShared) });
        return &map;
    }
};

class Derived : public Base {
public:
    BOOL answer = FALSE;
    BOOL enabled = TRUE;
    bool continueRouting = false;

    void OnShared() { g_ran.push_back("derived 6"); }
    void OnRange(UINT id) { g_ran.push_back("range " + std::to_string(id)); }
    BOOL OnMaybe(UINT id)
    {
        g_ran.push_back("maybe " + std::to_string(id));
        return answer;
    }
    void OnAfterMaybe() { g_ran.push_back("after maybe"); }
    void OnUpdate(CCmdUI* ui)
    {
        ui->Enable(enabled);
        ui->SetCheck(1);
        if (continueRouting)
            ui->ContinueRouting();
    }
    void OnNotify() { g_ran.push_back("notify"); }

protected:
    const CommandMap* GetCommandMap() const override
    {
        using E = CommandEntries<Derived>;
        static const CommandMap map(Base::GetCommandMap(),
            {
                E::Command(6, &Derived::OnShared),
                E::CommandRange(10, 12, &Derived::OnRange),
                E::CommandWithResult(20, 29, &Derived::OnMaybe),
                // Never reached for 20-29: the entry above answers first.
                E::Command(21, &Derived::OnAfterMaybe),
                E::Update(6, &Derived::OnUpdate),
                E::Notification(40, 3, &Derived::OnNotify),
            });
        return &map;
    }
};

class CommandTables : public ::testing::Test {
protected:
    void SetUp() override { g_ran.clear(); }
    Derived target;
};

TEST_F(CommandTables, TheClassEntryWinsOverTheBaseClass)
{
    EXPECT_TRUE(target.OnCmdMsg(6, CN_COMMAND, nullptr, nullptr));
    EXPECT_TRUE(target.OnCmdMsg(5, CN_COMMAND, nullptr, nullptr));
    EXPECT_TRUE(target.OnCmdMsg(11, CN_COMMAND, nullptr, nullptr));
    EXPECT_FALSE(target.OnCmdMsg(13, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(g_ran, (std::vector<std::string> { "derived 6", "base 5", "range 11" }));
}

TEST_F(CommandTables, AHandlerThatDeclinesEndsTheSearch)
{
    EXPECT_FALSE(target.OnCmdMsg(21, CN_COMMAND, nullptr, nullptr));
    target.answer = TRUE;
    EXPECT_TRUE(target.OnCmdMsg(21, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(g_ran, (std::vector<std::string> { "maybe 21", "maybe 21" }));
}

TEST_F(CommandTables, NotificationsMatchTheirCode)
{
    EXPECT_FALSE(target.OnCmdMsg(40, 2, nullptr, nullptr));
    EXPECT_FALSE(target.OnCmdMsg(40, CN_COMMAND, nullptr, nullptr));
    EXPECT_TRUE(target.OnCmdMsg(40, 3, nullptr, nullptr));
    EXPECT_EQ(g_ran, (std::vector<std::string> { "notify" }));
}

TEST_F(CommandTables, AskingForAHandlerRunsNothing)
{
    AFX_CMDHANDLERINFO info;
    EXPECT_TRUE(target.OnCmdMsg(5, CN_COMMAND, nullptr, &info));
    EXPECT_EQ(info.pTarget, &target);
    EXPECT_TRUE(g_ran.empty());
}

TEST_F(CommandTables, UpdateHandlersFillTheCmdUI)
{
    target.enabled = FALSE;
    CTestCmdUI ui(6);
    EXPECT_TRUE(target.OnCmdMsg(6, CN_UPDATE_COMMAND_UI, &ui, nullptr));
    EXPECT_FALSE(ui.m_bEnabled);
    EXPECT_EQ(ui.m_nCheck, 1);

    // A handler that lets the request go on leaves it unanswered here.
    target.continueRouting = true;
    CTestCmdUI more(6);
    EXPECT_FALSE(target.OnCmdMsg(6, CN_UPDATE_COMMAND_UI, &more, nullptr));
}

TEST_F(CommandTables, WithoutUpdateHandlerAnItemFollowsItsCommandHandler)
{
    CTestCmdUI handled(5);
    handled.m_bEnabled = FALSE;
    handled.DoUpdate(&target, TRUE);
    EXPECT_TRUE(handled.m_bEnabled);

    CTestCmdUI unhandled(99);
    unhandled.DoUpdate(&target, TRUE);
    EXPECT_FALSE(unhandled.m_bEnabled);

    CTestCmdUI kept(99);
    kept.DoUpdate(&target, FALSE);
    EXPECT_TRUE(kept.m_bEnabled);
}

} // namespace
