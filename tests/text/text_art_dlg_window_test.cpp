// The Text Art dialog as a person uses it in the running program: Text Art
// from the menu, the text, size and gallery shape chosen, OK, and a click
// that places the object; Cancel; a double click on the object, Bold, OK.
#include "commands/completion/krd_cmd_save.h"
#include "commands/dispatch/text_art_start.h"
#include "commands/exec/exec_clipboard.h"
#include "entities/text_entity.h"
#include "geometry/type_codes.h"
#include "platform/clipboard.h"
#include "platform/profile.h"
#include "ui/dialogs/text_art_dlg.h"

#include "text_test_support.h"

#include "../support/drawing_window.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <string>

namespace {

constexpr WORD kTextArtCommand = 10838;
constexpr WORD kObjectSelect = 10000;

class TextArtDialogWindow : public test_support::DrawingWindowTest {
protected:
    // Runs `act` on the dialog once its modal loop runs; the test's command
    // returns when the dialog has ended.
    static void WhenOpen(std::function<void(CTextArtDlg&)> act)
    {
        auto* timer = new QTimer;
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [timer, act] {
            CTextArtDlg* dialog = CTextArtDlg::GetOpenDialog();
            if (!dialog || !dialog->IsModalRunning() || !dialog->GetWidget()
                || !dialog->GetWidget()->isVisible())
                return;
            timer->stop();
            timer->deleteLater();
            act(*dialog);
            QTimer::singleShot(5000, dialog->GetWidget(), [dialog] {
                ADD_FAILURE() << "the dialog stayed open";
                dialog->EndDialog(IDCANCEL);
            });
        });
        timer->start();
    }
    static QWidget* Item(CTextArtDlg& dialog, int id)
    {
        CWnd* item = dialog.GetDlgItem(id);
        return item ? item->GetWidget() : nullptr;
    }
    // Types `text` over the field of an editable combo box and leaves it.
    static void TypeInto(CTextArtDlg& dialog, int id, const QString& text)
    {
        QWidget* item = Item(dialog, id);
        ASSERT_TRUE(item);
        auto* combo = qobject_cast<QComboBox*>(item);
        if (!combo)
            combo = item->findChild<QComboBox*>();
        ASSERT_TRUE(combo && combo->lineEdit());
        combo->lineEdit()->setFocus();
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo->lineEdit(), text);
        QApplication::processEvents();
    }
    static void Press(CTextArtDlg& dialog, int id)
    {
        QWidget* item = Item(dialog, id);
        ASSERT_TRUE(item);
        QWidget* button = qobject_cast<QAbstractButton*>(item);
        if (!button)
            button = item->findChild<QAbstractButton*>();
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }
    // Picks cell `cell` of the style gallery the style button opens.
    static void ChooseStyle(CTextArtDlg& dialog, int cell)
    {
        auto* timer = new QTimer;
        timer->setInterval(5);
        QWidget* own = dialog.GetWidget();
        QObject::connect(timer, &QTimer::timeout, [timer, own, cell] {
            // The gallery is the shown window with a cell 19.
            QWidget* gallery = nullptr;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top != own && top->isVisible())
                    for (QAbstractButton* button : top->findChildren<QAbstractButton*>())
                        if (button->text() == "19")
                            gallery = top;
            if (!gallery)
                return;
            timer->stop();
            timer->deleteLater();
            for (QAbstractButton* button : gallery->findChildren<QAbstractButton*>())
                if (button->text() == QString::number(cell)) {
                    QTest::mouseClick(button, Qt::LeftButton);
                    return;
                }
            ADD_FAILURE() << "no cell " << cell;
        });
        timer->start();
        Press(dialog, CTextArtDlg::IDC_STYLE);
    }

    // Text Art from the menu, "Hello" at 24 points in gallery shape 1, OK.
    void MakeHello()
    {
        WhenOpen([](CTextArtDlg& dialog) {
            TypeInto(dialog, CTextArtDlg::IDC_TEXT, "Hello");
            TypeInto(dialog, CTextArtDlg::IDC_SIZE, "24");
            ChooseStyle(dialog, 1);
            Press(dialog, IDOK);
        });
        Command(kTextArtCommand);
        QApplication::processEvents();
    }

    std::vector<CTextEntity*> Texts() const
    {
        std::vector<CTextEntity*> texts;
        for (CEntity* e : Entities())
            if (auto* text = dynamic_cast<CTextEntity*>(e))
                texts.push_back(text);
        return texts;
    }
    std::vector<std::string> RecentTexts()
    {
        std::vector<std::string> texts;
        const TextListBlock* list = app->LockTextList();
        for (int i = 0; i < list->count; ++i)
            texts.emplace_back(list->texts[i]);
        return texts;
    }
    // The profile as Python's configparser reads it: section|key|value.
    std::string ProfileValue(const char* section, const char* key)
    {
        QProcess python;
        python.start("python3",
            { "-c",
                "import configparser, sys\n"
                "p = configparser.ConfigParser(interpolation=None)\n"
                "p.optionxform = str\n"
                "p.read(sys.argv[1], encoding='utf-8')\n"
                "print(p.get(sys.argv[2], sys.argv[3], fallback='<none>'))\n",
                dir.path() + "/tessaly.ini", section, key });
        if (!python.waitForFinished(30000) || python.exitCode() != 0)
            return "<python failed>";
        return python.readAllStandardOutput().trimmed().toStdString();
    }
};

QRect InkBox(const QImage& image, const QRect& within)
{
    QRect box;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (image.valid(x, y) && image.pixel(x, y) != text_test::kWhite)
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST_F(TextArtDialogWindow, HelloInShapeOneIsPlacedWhereTheUserClicks)
{
    // A text already in the list in another case moves up, once.
    TextListBlock* list = app->LockTextList();
    *list = TextListBlock {};
    std::strcpy(list->texts[0], "hello");
    std::strcpy(list->texts[1], "other");
    list->count = 2;

    MakeHello();
    ASSERT_EQ(doc->GetCurrentCommand(), kTextArtCommand);
    EXPECT_TRUE(Entities().empty());
    EXPECT_TRUE(IsClipboardFormatAvailable(GetNativeClipboardFormat()));
    EXPECT_TRUE(IsTextArtPlacementPending(*doc));
    const QPoint at(400, 420);
    Click(at);
    QApplication::processEvents();

    const std::vector<CTextEntity*> texts = Texts();
    ASSERT_EQ(Entities().size(), 1u);
    ASSERT_EQ(texts.size(), 1u);
    CTextEntity& art = *texts[0];
    EXPECT_EQ(art.GetTypeCode(), kTextArtType);
    const std::string text = art.GetText().GetString();
    EXPECT_EQ(text.substr(0, text.find(kTextFontMark)), "Hello");
    EXPECT_EQ(art.GetTextArtFlags() & 0xFF, 1);
    EXPECT_EQ(art.GetPointSize(), 24);

    // The object lies at the click: its lower left corner there.
    CPoint3D low;
    CPoint3D high;
    art.GetExtents(low, high);
    const CPoint3D click = WorldAt(at);
    const double pixel = 1.0 / view->GetZoomFactor();
    EXPECT_NEAR(low.x, click.x, 3 * pixel + 1e-6);
    EXPECT_NEAR(low.y, click.y, 3 * pixel + 1e-6);

    // The picture: the same text laid out at that place by the text
    // command itself.
    const QImage placed = Repainted().convertToFormat(QImage::Format_RGB32);
    const QRect around(at.x() - 20, at.y() - 300, 700, 320);
    const QRect ink = InkBox(placed, around);
    ASSERT_FALSE(ink.isEmpty());
    CPoint3D first;
    art.GetFirstChildFirstPoint(&first);
    art.SetErased(TRUE);
    std::vector<CPoint3D> points { first };
    doc->SetCurrentCommand(kObjectSelect);
    CKrdCmdSave save(doc);
    ASSERT_EQ(save.SaveTextCommand(points, 1, "Hello", 1, 0, 0, 1.0f), 1);
    const QImage expected = Repainted().convertToFormat(QImage::Format_RGB32);
    const QRect expectedInk = InkBox(expected, around);
    EXPECT_NEAR(ink.left(), expectedInk.left(), 2);
    EXPECT_NEAR(ink.right(), expectedInk.right(), 2);
    EXPECT_NEAR(ink.top(), expectedInk.top(), 2);
    EXPECT_NEAR(ink.bottom(), expectedInk.bottom(), 2);
    EXPECT_LT(text_test::Mismatch(placed.copy(around), expected.copy(around)), 0.05);

    // The settings: the size kept in the profile, the text newest, once.
    EXPECT_EQ(ProfileValue("Text Art", "Size"), "24");
    EXPECT_EQ(RecentTexts(), (std::vector<std::string> { "other", "Hello" }));
    EXPECT_TRUE(messages.requests().empty());
}

TEST_F(TextArtDialogWindow, CancelPlacesNothing)
{
    WhenOpen([](CTextArtDlg& dialog) {
        TypeInto(dialog, CTextArtDlg::IDC_TEXT, "Hello");
        Press(dialog, IDCANCEL);
    });
    Command(kTextArtCommand);
    QApplication::processEvents();
    Click(QPoint(400, 420));
    QApplication::processEvents();
    EXPECT_TRUE(Entities().empty());
    EXPECT_NE(doc->GetCurrentCommand(), kTextArtCommand);
}

// The clipboard busy at OK: the message, and the drawing the clipboard held
// before never reaches the drawing.
TEST_F(TextArtDialogWindow, AClipboardThatDoesNotOpenPastesNothing)
{
    CPoint3D box[2] = { WorldAt(QPoint(100, 100)), WorldAt(QPoint(150, 150)) };
    const int id = NewEntity(kLineType, box, 2);
    ASSERT_GT(id, 0);
    doc->SetEntityFlags(id, 1);
    doc->RebuildSelection();
    Command(57634); // Copy
    QApplication::processEvents();
    ASSERT_TRUE(IsClipboardFormatAvailable(GetNativeClipboardFormat()));
    doc->DeselectAll(0);

    WhenOpen([](CTextArtDlg& dialog) {
        TypeInto(dialog, CTextArtDlg::IDC_TEXT, "Hello");
        ASSERT_TRUE(OpenClipboard(nullptr));
        Press(dialog, IDOK);
        CloseClipboard();
    });
    Command(kTextArtCommand);
    QApplication::processEvents();
    Click(QPoint(400, 420));
    QApplication::processEvents();
    EXPECT_EQ(Entities().size(), 1u);
    EXPECT_TRUE(Texts().empty());
    ASSERT_EQ(messages.requests().size(), 1u);
    EXPECT_STREQ(messages.requests()[0].text.GetString(), "Failed to open Clipboard!");
}

// A double click on the object opens the dialog on it; Bold and OK make it
// bold in its place, and nothing else is pasted.
TEST_F(TextArtDialogWindow, DoubleClickBoldOkMakesTheObjectBoldInPlace)
{
    MakeHello();
    const QPoint at(400, 420);
    Click(at);
    QApplication::processEvents();
    ASSERT_EQ(Texts().size(), 1u);
    CPoint3D before;
    Texts()[0]->GetFirstChildFirstPoint(&before);
    ASSERT_EQ(doc->GetCurrentCommand(), kObjectSelect);
    CPoint3D low;
    CPoint3D high;
    Texts()[0]->GetExtents(low, high);
    const QPoint on = WidgetAt(CPoint3D((low.x + high.x) / 2, (low.y + high.y) / 2, 0));
    doc->DeselectAll(0);

    WhenOpen([](CTextArtDlg& dialog) {
        EXPECT_EQ(dialog.m_bold, 0);
        Press(dialog, CTextArtDlg::IDC_BOLD);
        Press(dialog, IDOK);
    });
    Click(on);
    QApplication::processEvents();
    ASSERT_TRUE(doc->HasSelection());
    QTest::mouseDClick(widget, Qt::LeftButton, {}, on);
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    // Where the next click would place a drawing, nothing is pasted.
    Click(QPoint(200, 200));
    QApplication::processEvents();

    const std::vector<CTextEntity*> texts = Texts();
    ASSERT_EQ(Entities().size(), 1u);
    ASSERT_EQ(texts.size(), 1u);
    const LOGFONT font = GetTextFont(*texts[0]);
    EXPECT_EQ(font.lfWeight, 700);
    CPoint3D after;
    texts[0]->GetFirstChildFirstPoint(&after);
    EXPECT_NEAR(after.x, before.x, 1e-6);
    EXPECT_NEAR(after.y, before.y, 1e-6);
    EXPECT_EQ(texts[0]->GetTextArtFlags() & 0xFF, 1);
}

} // namespace
