// The "Date and Time" dialog, opened and used as a person does, and the
// list of texts it offers.
#include "ui/framework/date_time_dlg.h"

#include "platform/resources.h"
#include "wnd_test_support.h"

#include "../support/user_input.h"

#include <QAbstractItemView>
#include <QDateTime>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Copies the texts into std::string so that EXPECT_EQ can compare them with plain literals and
// print both lists when they differ.
std::vector<std::string> Strings(const std::vector<CString>& v)
{
    std::vector<std::string> out;
    for (const CString& s : v)
        out.emplace_back(s.GetString());
    return out;
}

class DateTimeTest : public ::testing::Test {
protected:
    // The default locale is shared by the whole process and decides day names, month names and
    // AM/PM, so it is fixed to US English before a test formats anything.
    void SetUp() override
    {
        m_previous = SetMessageHandler(&messages);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override
    {
        // The system locale is the default Qt starts with, so later tests don't inherit US English
        // from here.
        QLocale::setDefault(QLocale::system());
        // Must happen while the fixture still exists: the handler installed by SetUp is a member
        // and dies with it.
        SetMessageHandler(m_previous);
    }

    // Gives nullptr when the dialog has no control 1018 or its widget is not a list; the cast of a
    // null item is null as well.
    static QListWidget* ListOf(CDateTimeDlg& dialog)
    {
        auto* control = dynamic_cast<CDialogControl*>(dialog.GetDlgItem(1018));
        return control ? dynamic_cast<QListWidget*>(control->GetControlWidget()) : nullptr;
    }

    static QPushButton* ButtonOf(CDateTimeDlg& dialog, int id)
    {
        auto* control = dynamic_cast<CDialogControl*>(dialog.GetDlgItem(id));
        return control ? dynamic_cast<QPushButton*>(control->GetControlWidget()) : nullptr;
    }

    RecordingMessageHandler messages;

private:
    MessageHandler* m_previous = nullptr;
};

TEST_F(DateTimeTest, RepeatedTextsAppearOnceInEnumerationOrder)
{
    // 5 March 2026, 14:07:09 local time: "M/d/yy" and "MM/dd/yy" differ, two
    // spellings of the same date do not.
    const QDateTime when(QDate(2026, 3, 5), QTime(14, 7, 9));
    // Eight formats give six lines: the third short date repeats "3/5/26" and the last time
    // repeats "14:07". Each text keeps the place of its first appearance.
    DateTimeFormats formats;
    formats.shortDates = { "M/d/yy", "MM/dd/yy", "M/d/yy" };
    formats.longDates = { "dddd, MMMM d, yyyy", "dddd, MMMM dd, yyyy" };
    // Without AP, "hh" counts 24 hours: the last time repeats the first.
    formats.times = { "HH:mm", "h:mm:ss AP", "hh:mm" };
    EXPECT_EQ(Strings(FormatDateTimeLines(formats, when.toMSecsSinceEpoch())),
        (std::vector<std::string> { "3/5/26", "03/05/26", "Thursday, March 5, 2026",
            "Thursday, March 05, 2026", "14:07", "2:07:09 PM" }));

    // A time format that gives the same text as a date comes once, where the
    // date put it.
    formats = DateTimeFormats {};
    // The long dates stay empty after the reset and add no line. "yyyy" gives "2026" as a short
    // date and again as a time, so repeats are dropped across the groups, not just within one.
    formats.shortDates = { "yyyy" };
    formats.times = { "HH", "yyyy" };
    EXPECT_EQ(Strings(FormatDateTimeLines(formats, when.toMSecsSinceEpoch())),
        (std::vector<std::string> { "2026", "14" }));
}

TEST_F(DateTimeTest, LocaleFormatsShortDatesThenLongThenTimes)
{
    const DateTimeFormats f = LocaleDateTimeFormats();
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // front() on an empty vector is undefined, so these checks have to stop the test before the
    // comparisons.
    ASSERT_FALSE(f.shortDates.empty());
    ASSERT_FALSE(f.longDates.empty());
    ASSERT_FALSE(f.times.empty());
    EXPECT_EQ(f.shortDates.front().GetString(), us.dateFormat(QLocale::ShortFormat).toStdString());
    EXPECT_EQ(f.longDates.front().GetString(), us.dateFormat(QLocale::LongFormat).toStdString());
    // The first time format is the long one, unlike the short one that leads the dates.
    EXPECT_EQ(f.times.front().GetString(), us.timeFormat(QLocale::LongFormat).toStdString());
}

TEST_F(DateTimeTest, ChoosingALineWithOkReturnsIt)
{
    CDateTimeDlg dialog;
    std::vector<std::string> shown;
    std::string picked;
    // Registered before DoModal, which returns only once the dialog has ended; the steps run while
    // it is open and fill the locals checked afterwards.
    WhenModalShown(dialog, [&] {
        QListWidget* list = ListOf(dialog);
        ASSERT_NE(list, nullptr);
        CString caption;
        dialog.GetWindowText(caption);
        EXPECT_EQ(caption, "Date and Time");
        for (int i = 0; i < list->count(); ++i)
            shown.push_back(list->item(i)->text().toStdString());
        // The first line is chosen and the list has the focus.
        EXPECT_EQ(list->currentRow(), 0);
        EXPECT_EQ(CWnd::GetFocus(), dialog.GetDlgItem(1018));
        // Moves from row 0 to row 1, so the result can't be mistaken for the line chosen at the
        // start.
        test_support::UserKey(list, Qt::Key_Down);
        picked = list->currentItem()->text().toStdString();
        test_support::UserPressButton(ButtonOf(dialog, IDOK));
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    ASSERT_GE(shown.size(), 2u);
    // The texts of the locale's formats, each once.
    const DateTimeFormats f = LocaleDateTimeFormats();
    // Only the number of lines is compared, because the clock has moved on since the dialog was
    // filled and a text with seconds may differ.
    const std::size_t expected = FormatDateTimeLines(f, QDateTime::currentMSecsSinceEpoch()).size();
    EXPECT_EQ(shown.size(), expected);
    EXPECT_EQ(std::string(dialog.m_chosenText.GetString()), picked);
    EXPECT_EQ(picked, shown[1]);
    EXPECT_TRUE(messages.requests().empty());
}

TEST_F(DateTimeTest, DoubleClickIsOk)
{
    CDateTimeDlg dialog;
    std::string picked;
    WhenModalShown(dialog, [&] {
        QListWidget* list = ListOf(dialog);
        const int last = list->count() - 1;
        // visualItemRect answers in viewport coordinates, so a line scrolled out of view would put
        // the click outside the list.
        list->scrollToItem(list->item(last));
        picked = list->item(last)->text().toStdString();
        const QRect visible = list->visualItemRect(list->item(last));
        test_support::UserClick(list->viewport(), visible.center());
        // No button is pressed here, so the IDOK below can only come from the double click.
        test_support::UserDoubleClick(list->viewport(), visible.center());
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(std::string(dialog.m_chosenText.GetString()), picked);
}

TEST_F(DateTimeTest, CancelLeavesTheTextEmpty)
{
    CDateTimeDlg dialog;
    WhenModalShown(dialog, [&] {
        // The choice is moved first, so the empty text below shows that Escape discards a choice
        // already changed.
        test_support::UserKey(ListOf(dialog), Qt::Key_Down);
        test_support::UserKey(ListOf(dialog), Qt::Key_Escape);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(dialog.m_chosenText.IsEmpty());

    // The same dialog object is run a second time, now ended by the Cancel button instead of the
    // key.
    WhenModalShown(dialog, [&] { test_support::UserPressButton(ButtonOf(dialog, IDCANCEL)); });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(dialog.m_chosenText.IsEmpty());
}

} // namespace
