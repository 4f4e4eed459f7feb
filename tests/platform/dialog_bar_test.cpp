// Dialog bars: a ribbon's template along the top of a frame window, its
// controls found by id, what they report arriving at the frame.
#include "platform/dialog_bar.h"
#include "platform/resources.h"

#include "wnd_test_support.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class DialogBarTest : public WndTest {
protected:
    void SetUp() override
    {
        SetScreenDpi(96);
        WndTest::SetUp();
    }
};

TEST_F(DialogBarTest, LiesAlongTheTopAndPassesNotificationsToTheFrame)
{
    CDialogBar bar;
    ASSERT_TRUE(bar.Create(&wnd, 4007, CBRS_TOP | CBRS_TOOLTIPS, 4039));
    EXPECT_EQ(bar.GetDlgCtrlID(), 4039);
    EXPECT_EQ(wnd.GetDlgItem(4039), &bar);
    EXPECT_TRUE(bar.IsWindowVisible()); // the template asks for it
    EXPECT_EQ(bar.GetBarStyle(), DWORD(CBRS_TOP | CBRS_TOOLTIPS | WS_VISIBLE));
    CRect r;
    bar.GetWindowRect(&r);
    wnd.ScreenToClient(&r);
    EXPECT_EQ(r, CRect(0, 0, kClientSize.cx, 18 * 12 / 8));
    EXPECT_EQ(bar.m_sizeDefault, CSize(216 * 6 / 4, 18 * 12 / 8));

    auto* edit = dynamic_cast<CEdit*>(bar.GetDlgItem(3011));
    ASSERT_TRUE(edit);
    wnd.Watch({ "OnCommand" });
    auto* line = dynamic_cast<QLineEdit*>(edit->GetControlWidget());
    line->setFocus();
    QTest::keyClicks(line, "7");
    ASSERT_FALSE(wnd.calls.empty());
    EXPECT_EQ(wnd.calls.back(),
        Call("OnCommand", MAKEWPARAM(3011, EN_CHANGE),
            UINT(reinterpret_cast<std::uintptr_t>(edit->GetSafeHwnd()))));

    // Enter in a bar is the frame's business too.
    wnd.Watch({ "OnCommand" });
    QTest::keyClick(line, Qt::Key_Return);
    ASSERT_EQ(wnd.calls.size(), 1u);
    EXPECT_EQ(LOWORD(wnd.calls[0].a), IDOK);
    EXPECT_TRUE(bar.IsWindowVisible());
}

TEST_F(DialogBarTest, AnOwnerOtherThanTheParentGetsTheNotifications)
{
    RecordingWnd owner;
    ASSERT_TRUE(owner.Create(nullptr, "owner", WS_OVERLAPPED, CRect(0, 0, 50, 50), nullptr, 0));
    CDialogBar bar;
    ASSERT_TRUE(bar.Create(&wnd, 4007, CBRS_BOTTOM, 4040));
    bar.SetOwner(&owner);
    CRect r;
    bar.GetWindowRect(&r);
    wnd.ScreenToClient(&r);
    EXPECT_EQ(r.bottom, kClientSize.cy);
    owner.Watch({ "OnCommand" });
    wnd.Watch({ "OnCommand" });
    bar.SetDlgItemText(3011, "9");
    EXPECT_EQ(owner.calls.size(), 1u);
    EXPECT_TRUE(wnd.calls.empty());
    EXPECT_FALSE(bar.Create(nullptr, 4007, CBRS_TOP, 1));
}

} // namespace
