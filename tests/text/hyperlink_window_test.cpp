// Insert hyperlink: the address made into a URL, the shortcut files read,
// the history kept in the profile, and the dialog from the menu command.
#include "entities/draw_entity.h"
#include "geometry/type_codes.h"
#include "platform/profile.h"
#include "text/hyperlink_address.h"

#include "../support/drawing_window.h"
#include "../support/user_fields.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr WORD kHyperlink = 10999;

struct AddressCase {
    const char* name;
    const char* typed;
    const char* stored;
};

void PrintTo(const AddressCase& c, std::ostream* os)
{
    *os << c.name;
}

class AddressTest : public ::testing::TestWithParam<AddressCase> { };

TEST_P(AddressTest, BecomesAUrl)
{
    // NormalizeAddress rewrites its argument in place and reports 1, even where the address needs
    // no change, so the typed text is first copied into a CString.
    CString address = GetParam().typed;
    EXPECT_EQ(NormalizeAddress(address), 1);
    EXPECT_STREQ(address.GetString(), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(Hyperlink, AddressTest,
    ::testing::Values(AddressCase { "HostAndPath", "example.org/x", "http://example.org/x" },
        AddressCase { "AUrlStaysAsItIs", "https://example.org/a?b=c", "https://example.org/a?b=c" },
        AddressCase {
            "ALocalPathIsAFileUrl", "/home/u/plan one.tsy", "file:///home/u/plan one.tsy" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HyperlinkShortcut, TheUrlKeyIsReadWhereverItStands)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/site.url";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[{000214A0-0000-0000-C000-000000000046}]\r\nProp3=19,2\r\n"
               "[InternetShortcut]\r\nIDList=\r\nURL=https://example.org/a=b\r\nIconIndex=1\r\n");
    // Closed before reading, since bytes still in QFile's buffer would not yet be visible to
    // another reader of the file.
    file.close();
    EXPECT_STREQ(
        ReadShortcutAddress(path.toUtf8().constData()).GetString(), "https://example.org/a=b");
    // A file that does not exist gives an empty address.
    EXPECT_TRUE(ReadShortcutAddress((dir.path() + "/none.url").toUtf8().constData()).IsEmpty());
}

TEST(HyperlinkHistoryList, AnAddressUsedAgainMovesUpOnce)
{
    std::vector<CString> list { "http://a/", "http://b/", "http://c/" };
    // The spaces around the address are dropped before it is compared; otherwise it would count as
    // new and the list would grow to four. The entry at index 2 moves to 0 and the two before it
    // slide down in their old order.
    PromoteAddress(list, " http://c/ ");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_STREQ(list[0].GetString(), "http://c/");
    EXPECT_STREQ(list[1].GetString(), "http://a/");
    EXPECT_STREQ(list[2].GetString(), "http://b/");
}

class HyperlinkWindow : public test_support::DrawingWindowTest {
protected:
    void SetUp() override
    {
        DrawingWindowTest::SetUp();
        // Each test is a run of the program of its own.
        HyperlinkHistory().clear();
    }
    void TearDown() override
    {
        HyperlinkHistory().clear();
        DrawingWindowTest::TearDown();
    }
    int SelectedLine()
    {
        CPoint3D line[2] = { WorldAt(QPoint(100, 100)), WorldAt(QPoint(200, 150)) };
        const int id = NewEntity(kLineType, line, 2);
        // The flag is set on the entity itself, so the selection has to be rebuilt afterwards for
        // the command to find the line.
        doc->SetEntityFlags(id, 1);
        doc->RebuildSelection();
        return id;
    }
    // Types `address` in the dialog the command opens and presses `button`.
    void Answer(const QString& address, const QString& button)
    {
        // Command does not return while the dialog is open, so the answer has to be arranged
        // beforehand: a timer that fires inside the dialog's own event loop and looks for it every
        // 5 ms.
        auto* timer = new QTimer;
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [timer, address, button] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (!top->isVisible())
                    continue;
                // The dialog is recognised by having a Favorites button beside the one to press.
                // OK or Cancel alone could belong to some other window.
                QAbstractButton* favorites = nullptr;
                QAbstractButton* pressed = nullptr;
                // The dialog's own buttons: the main frame holds the dialog
                // among its children too.
                for (QAbstractButton* b : top->findChildren<QAbstractButton*>()) {
                    if (b->window() != top)
                        continue;
                    if (b->text() == "&Favorites")
                        favorites = b;
                    if (b->text() == button)
                        pressed = b;
                }
                if (!favorites || !pressed)
                    continue;
                // Made the active window first, as a person's first click
                // on it would; keys typed before that go elsewhere.
                if (!top->isActiveWindow()) {
                    // Activation may take effect later, so this tick ends here with the timer
                    // still running, and a later tick finds the window active.
                    top->activateWindow();
                    return;
                }
                // Stopped before the clicks and keys below, which can let events run: another tick
                // would answer the dialog a second time.
                timer->stop();
                timer->deleteLater();
                QComboBox* combo = nullptr;
                for (QComboBox* c : top->findChildren<QComboBox*>())
                    if (!combo && c->window() == top)
                        combo = c;
                ASSERT_TRUE(combo && combo->lineEdit());
                test_support::UserClickInto(combo->lineEdit());
                test_support::UserTypeOver(combo->lineEdit(), address);
                test_support::UserPressButton(pressed);
                // A dialog the answer left open fails the test rather than
                // hanging the run.
                QPointer<QWidget> guard(top);
                // The guard becomes null when the dialog is destroyed, so the late check does not
                // touch a dead window.
                QTimer::singleShot(10000, [guard] {
                    if (guard && guard->isVisible()) {
                        ADD_FAILURE() << "the dialog stayed open";
                        guard->close();
                    }
                });
                return;
            }
        });
        timer->start();
        Command(kHyperlink);
        QApplication::processEvents();
    }
    // The history section as Python's configparser reads it.
    std::string HistoryAsRead()
    {
        QProcess python;
        python.start("python3",
            { "-c",
                "import configparser, sys\n"
                "p = configparser.ConfigParser(interpolation=None)\n"
                "p.optionxform = str\n"
                "p.read(sys.argv[1], encoding='utf-8')\n"
                "s = 'DlgCtrlID:4372'\n"
                "print(';'.join(k + '=' + v for k, v in p.items(s)) if p.has_section(s) "
                "else '<none>')\n",
                dir.path() + "/tessaly.ini" });
        if (!python.waitForFinished(30000) || python.exitCode() != 0)
            return "<python failed>";
        return python.readAllStandardOutput().trimmed().toStdString();
    }
};

TEST_F(HyperlinkWindow, AHostAndPathIsStoredWithHttpAndKept)
{
    const int id = SelectedLine();
    Answer("example.org/x", "OK");
    auto* line = dynamic_cast<CDrawEntity*>(doc->GetEntity(id));
    ASSERT_TRUE(line);
    EXPECT_STREQ(line->GetHyperlink().GetString(), "http://example.org/x");
    EXPECT_EQ(HistoryAsRead(), "String1=http://example.org/x");
}

TEST_F(HyperlinkWindow, SixteenAddressesKeepTheNewestFifteen)
{
    // The profile is filled before the dialog opens, to its full length of fifteen.
    for (int i = 1; i <= 15; ++i) {
        CString key;
        key.Format("String%d", i);
        CString value;
        value.Format("http://site%d.org/", i);
        WriteProfileString("DlgCtrlID:4372", key, value);
    }
    SelectedLine();
    Answer("new.org", "OK");
    // The new address takes place 1 and the old ones move down by one: site1 becomes String2 and
    // site14 becomes String15, while site15 drops out.
    std::string expected = "String1=http://new.org";
    for (int i = 2; i <= 15; ++i)
        expected
            += ";String" + std::to_string(i) + "=http://site" + std::to_string(i - 1) + ".org/";
    EXPECT_EQ(HistoryAsRead(), expected);
}

TEST_F(HyperlinkWindow, AnAddressUsedAgainMovesToTheTop)
{
    WriteProfileString("DlgCtrlID:4372", "String1", "http://a.org/");
    WriteProfileString("DlgCtrlID:4372", "String2", "http://b.org/");
    SelectedLine();
    Answer("http://b.org/", "OK");
    // Still two entries: the address used again is moved from place 2, not added a second time.
    EXPECT_EQ(HistoryAsRead(), "String1=http://b.org/;String2=http://a.org/");
}

TEST_F(HyperlinkWindow, CancelWritesNothing)
{
    const int id = SelectedLine();
    Answer("example.org/x", "Cancel");
    // The address was typed before Cancel was pressed, yet neither the profile section nor the
    // entity's link may come into being.
    EXPECT_EQ(HistoryAsRead(), "<none>");
    auto* line = dynamic_cast<CDrawEntity*>(doc->GetEntity(id));
    ASSERT_TRUE(line);
    EXPECT_TRUE(line->GetHyperlink().IsEmpty());
}

} // namespace
