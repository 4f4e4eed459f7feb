// Command tables: which handler answers, in what order, and what update
// handlers leave in a CCmdUI.
#include "platform/cmd_target.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Handlers append to this log, so its contents show both which of them ran and in what order.
std::vector<std::string> g_ran;

// Answers 5 and 6. Derived has an entry for 6 too but none for 5, so the pair shows both
// overriding and falling back.
class Base : public CCmdTarget {
public:
    void OnBaseOnly() { g_ran.push_back("base 5"); }
    void OnShared() { g_ran.push_back("base 6"); }

protected:
    // The table is built at the first call and lives on, so the returned pointer stays valid. The
    // parent's function is named with its class to bypass virtual dispatch; an unqualified call
    // would come back here without end.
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
    // The test sets these three to choose what the handlers below return or write.
    BOOL answer = FALSE;
    BOOL enabled = TRUE;
    bool continueRouting = false;

    void OnShared() { g_ran.push_back("derived 6"); }
    void OnRange(UINT id) { g_ran.push_back("range " + std::to_string(id)); }
    // Logs before it answers, so that a call which declines still leaves a trace.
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
    // Entries are searched from the top, and Base's table comes after this one. Their order
    // therefore matters: moving the single 21 above the range 20-29 would change which handler
    // runs. Ranges include both ends.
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

// Each test gets a new target, so changed settings do not carry over. The log is global and has to
// be emptied by hand.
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
    // 13 lies just past the range 10-12 and is in neither table, so the call fails and logs
    // nothing.
    EXPECT_FALSE(target.OnCmdMsg(13, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(g_ran, (std::vector<std::string> { "derived 6", "base 5", "range 11" }));
}

TEST_F(CommandTables, AHandlerThatDeclinesEndsTheSearch)
{
    // The range 20-29 finds 21 first and its handler returns FALSE. That becomes the result: the
    // later entry for 21 is not tried, so "after maybe" is missing from the log.
    EXPECT_FALSE(target.OnCmdMsg(21, CN_COMMAND, nullptr, nullptr));
    target.answer = TRUE;
    EXPECT_TRUE(target.OnCmdMsg(21, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(g_ran, (std::vector<std::string> { "maybe 21", "maybe 21" }));
}

TEST_F(CommandTables, NotificationsMatchTheirCode)
{
    // The entry for 40 wants code 3. Another notification code does not match it, and neither does
    // a command with the same id.
    EXPECT_FALSE(target.OnCmdMsg(40, 2, nullptr, nullptr));
    EXPECT_FALSE(target.OnCmdMsg(40, CN_COMMAND, nullptr, nullptr));
    EXPECT_TRUE(target.OnCmdMsg(40, 3, nullptr, nullptr));
    EXPECT_EQ(g_ran, (std::vector<std::string> { "notify" }));
}

TEST_F(CommandTables, AskingForAHandlerRunsNothing)
{
    AFX_CMDHANDLERINFO info;
    // Passing an info block turns the call into a question. The entry for 5 stands in Base's
    // table, but the target reported is the object that was asked.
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
    // Id 5 has a command handler and no update handler. The item is disabled beforehand, so ending
    // up enabled must be the work of DoUpdate.
    CTestCmdUI handled(5);
    handled.m_bEnabled = FALSE;
    handled.DoUpdate(&target, TRUE);
    EXPECT_TRUE(handled.m_bEnabled);

    CTestCmdUI unhandled(99);
    // Nothing handles 99. With TRUE the item is disabled for lack of a handler; with FALSE, below,
    // it keeps its state.
    unhandled.DoUpdate(&target, TRUE);
    EXPECT_FALSE(unhandled.m_bEnabled);

    CTestCmdUI kept(99);
    kept.DoUpdate(&target, FALSE);
    EXPECT_TRUE(kept.m_bEnabled);
}


// Every id and code of a table whose entries overlap answers with the first
// entry in table order that holds the id and answers the code, whatever mix
// of single ids and ranges comes before it.
TEST(CommandMapLookup, TheFirstMatchingEntryInTableOrderAnswers)
{
    using Kind = CommandMap::Kind;
    struct Row {
        Kind kind;
        int code;
        UINT first, last;
    };
    // A row's position is the answer it stands for: the tests compare these indexes, counted from
    // 0, so a row put in the middle shifts the numbers expected further down.
    const std::vector<Row> rows = {
        { Kind::Command, CN_COMMAND, 7, 7 },
        { Kind::Command, CN_COMMAND, 5, 9 }, // after the single 7: holds 5, 6, 8, 9
        { Kind::Update, CN_UPDATE_COMMAND_UI, 8, 8 },
        { Kind::Update, CN_UPDATE_COMMAND_UI, 1, 20 }, // before the later single 12
        { Kind::Command, CN_COMMAND, 12, 12 },
        { Kind::Update, CN_UPDATE_COMMAND_UI, 12, 12 }, // never: the range answers
        { Kind::Notification, 0, 14, 14 }, // code 0 is also a command's
        { Kind::Command, CN_COMMAND, 14, 14 },
        { Kind::Notification, 3, 15, 16 },
        { Kind::CommandWithResult, CN_COMMAND, 16, 16 },
        { Kind::Command, CN_COMMAND, 19, 18 }, // holds no id
        { Kind::Command, CN_COMMAND, 19, 19 },
        { Kind::Command, CN_COMMAND, 0xFFFFFFF0u, 0xFFFFFFFFu },
    };
    int answered = -1;
    std::vector<CommandMap::Entry> entries;
    // Each entry's call stores its own index. The index is captured by value, since the loop
    // variable changes, and the result by reference, so the map must not be used after that
    // variable is gone.
    for (std::size_t i = 0; i < rows.size(); ++i)
        entries.push_back({ rows[i].kind, rows[i].code, rows[i].first, rows[i].last,
            [i, &answered](CCmdTarget&, UINT, void*) {
                answered = int(i);
                return TRUE;
            } });
    const CommandMap map(nullptr, entries);

    // Commands and updates match by their kind alone, while a notification compares the code
    // stored in its row.
    const auto answers = [](const Row& r, int code) {
        switch (r.kind) {
        case Kind::Command:
        case Kind::CommandWithResult:
            return code == CN_COMMAND;
        case Kind::Update:
            return code == CN_UPDATE_COMMAND_UI;
        case Kind::Notification:
            return code == r.code;
        }
        return false;
    };
    std::vector<UINT> ids;
    for (UINT id = 0; id <= 22; ++id)
        ids.push_back(id);
    // These sit just below the last range, at its start and at the largest UINT, where a lookup
    // that computed last + 1 would wrap to 0.
    ids.insert(ids.end(), { 0xFFFFFFEFu, 0xFFFFFFF0u, 0xFFFFFFFFu });
    CCmdTarget target;
    for (UINT id : ids) {
        // Code 3 belongs to one notification row, and 4 to none.
        for (int code : { CN_COMMAND, CN_UPDATE_COMMAND_UI, 3, 4 }) {
            // A plain scan from the top that stops at the first match, as a yardstick for the
            // map's own lookup.
            int expected = -1;
            for (std::size_t i = 0; i < rows.size() && expected < 0; ++i)
                if (id >= rows[i].first && id <= rows[i].last && answers(rows[i], code))
                    expected = int(i);
            // Reset each time, so that a lookup that finds nothing compares as -1 and not as the
            // previous answer.
            answered = -1;
            if (const CommandMap::Entry* e = map.Find(id, code))
                e->call(target, id, nullptr);
            EXPECT_EQ(answered, expected) << "id " << id << ", code " << code;
        }
    }
    // A few answers spelled out, so that the rule above is not only checked
    // against itself.
    const auto find = [&](UINT id, int code) {
        answered = -1;
        if (const CommandMap::Entry* e = map.Find(id, code))
            e->call(target, id, nullptr);
        return answered;
    };
    EXPECT_EQ(find(7, CN_COMMAND), 0);
    EXPECT_EQ(find(8, CN_COMMAND), 1);
    EXPECT_EQ(find(8, CN_UPDATE_COMMAND_UI), 2);
    EXPECT_EQ(find(12, CN_UPDATE_COMMAND_UI), 3);
    EXPECT_EQ(find(12, CN_COMMAND), 4);
    // The notification with code 0 stands before the command for 14, and so takes the command.
    EXPECT_EQ(find(14, CN_COMMAND), 6);
    EXPECT_EQ(find(16, CN_COMMAND), 9);
    EXPECT_EQ(find(16, 3), 8);
    // Row 10 runs from 19 down to 18 and is empty, which leaves 19 to row 11.
    EXPECT_EQ(find(19, CN_COMMAND), 11);
    EXPECT_EQ(find(21, CN_UPDATE_COMMAND_UI), -1);
    EXPECT_EQ(find(0xFFFFFFFFu, CN_COMMAND), 12);
}

} // namespace
