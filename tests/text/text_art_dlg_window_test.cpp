// The Text Art dialog as a person uses it in the running program: Text Art
// from the menu, the text, size and gallery shape chosen, OK, and a click
// that places the object; Cancel; a double click on the object, Bold, OK.
#include "commands/completion/krd_cmd_save.h"
#include "commands/dispatch/text_art_start.h"
#include "commands/exec/exec_clipboard.h"
#include "context/app_context.h"
#include "entities/grid_entity.h"
#include "entities/text_entity.h"
#include "geometry/type_codes.h"
#include "items/draw_item_entity.h"
#include "items/text_box_item.h"
#include "platform/clipboard.h"
#include "platform/dialog_controls.h"
#include "platform/profile.h"
#include "text/editing/txtbxctl.h"
#include "text/text_art_sample.h"
#include "ui/dialogs/text_art_dlg.h"
#include "ui/dialogs/text_art_fill_popup.h"
#include "ui/dialogs/text_art_effect_dlgs.h"
#include "ui/framework/color_picker.h"

#include "text_test_support.h"

#include "../support/drawing_window.h"
#include "../support/expected_picture.h"
#include "../support/user_fields.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHelpEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QTimer>
#include <QToolTip>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iostream>
#include <string>

namespace {

constexpr WORD kTextArtCommand = 10838;
constexpr WORD kObjectSelect = 10000;
constexpr WORD kRegenerateAllViews = 10350;

// A main frame that keeps the commands posted to it.
class PostRecordingFrame : public CMainFrame {
public:
    void PostCommand(WORD command, int code) override
    {
        posted.push_back(command);
        CMainFrame::PostCommand(command, code);
    }
    std::vector<WORD> posted;
};

class TextArtDialogWindow
    : public test_support::RecordingDrawingWindowTest<CKrdView, PostRecordingFrame> {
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
        test_support::UserClickInto(combo->lineEdit());
        test_support::UserTypeOver(combo->lineEdit(), text);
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
        test_support::UserPressButton(button);
        QApplication::processEvents();
    }
    // Picks cell `cell` of the style gallery the style button opens (after
    // `galleryShown` has looked at the gallery).
    static void ChooseStyle(
        CTextArtDlg& dialog, int cell, std::function<void(QWidget&)> galleryShown = {})
    {
        auto* timer = new QTimer;
        timer->setInterval(5);
        QWidget* own = dialog.GetWidget();
        QObject::connect(timer, &QTimer::timeout, [timer, own, cell, galleryShown] {
            // The gallery is the shown window with a cell 19.
            QWidget* gallery = nullptr;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top != own && top->isVisible())
                    for (QAbstractButton* button : top->findChildren<QAbstractButton*>())
                        if (button->window() == top && button->text() == "19")
                            gallery = top;
            if (!gallery)
                return;
            timer->stop();
            timer->deleteLater();
            if (galleryShown)
                galleryShown(*gallery);
            for (QAbstractButton* button : gallery->findChildren<QAbstractButton*>())
                if (button->text() == QString::number(cell)) {
                    test_support::UserPressButton(button);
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

    // Selects the object at `on` with a click and double-clicks it; then
    // clicks where the next click would place a drawing, so that anything
    // wrongly waiting is pasted.
    void DoubleClickThenClickElsewhere(QPoint on)
    {
        Click(on);
        QApplication::processEvents();
        EXPECT_TRUE(doc->HasSelection());
        DoubleClick(on);
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
        Click(QPoint(200, 200));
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
    const QImage placed = Shown().convertToFormat(QImage::Format_RGB32);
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
    // The text was laid out behind the window's back: Regenerate All Views
    // from the menu draws it, as a person has the window draw it again.
    Command(kRegenerateAllViews);
    QApplication::processEvents();
    const QImage expected = Shown().convertToFormat(QImage::Format_RGB32);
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
    DoubleClickThenClickElsewhere(on);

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

    // Undo gives the object back as it was before the edit.
    Command(57643);
    QApplication::processEvents();
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_NE(Texts()[0], texts[0]);
    EXPECT_NE(GetTextFont(*Texts()[0]).lfWeight, 700);
}

// The area of the dialog from the first control's top left to the last
// one's bottom right, as the dialog shows it.
QImage Grab(CTextArtDlg& dialog, std::initializer_list<int> ids)
{
    QRect area;
    QWidget* own = dialog.GetWidget();
    for (int id : ids) {
        QWidget* item = dialog.GetDlgItem(id) ? dialog.GetDlgItem(id)->GetWidget() : nullptr;
        if (item)
            area |= QRect(item->mapTo(own, QPoint(0, 0)), item->size());
    }
    return own->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
}

// The picture buttons as the dialog draws them: Bold, Italic and Vertical
// look pressed while their setting is on and raised again when it is off;
// the 3-D row shows its greyed pictures. The sample shows the bold italic
// text in the gallery's shape 1, and the gallery its twenty pictures.
TEST_F(TextArtDialogWindow, PictureButtonsGalleryAndSampleShowTheSettings)
{
    WhenOpen([](CTextArtDlg& dialog) {
        TypeInto(dialog, CTextArtDlg::IDC_TEXT, "Hello");
        TypeInto(dialog, CTextArtDlg::IDC_SIZE, "24");
        const auto row = { CTextArtDlg::IDC_BOLD, CTextArtDlg::IDC_SHADE };
        const QImage raised = Grab(dialog, row);
        for (int id :
            { CTextArtDlg::IDC_BOLD, CTextArtDlg::IDC_ITALIC, CTextArtDlg::IDC_VERTICAL }) {
            SCOPED_TRACE(id);
            const QImage off = Grab(dialog, { id });
            Press(dialog, id);
            EXPECT_NE(Grab(dialog, { id }), off);
            EXPECT_TRUE(dialog.ShowsPressed(id));
            Press(dialog, id);
            EXPECT_EQ(Grab(dialog, { id }), off);
        }
        EXPECT_EQ(Grab(dialog, row), raised);
        text_test::CompareWithPicture(raised, "art_dlg_buttons.png");

        CRect button;
        dialog.GetDlgItem(CTextArtDlg::IDC_STYLE)->GetWindowRect(&button);
        ChooseStyle(dialog, 1, [button](QWidget& gallery) {
            const QRect area = gallery.screen()->geometry();
            const CRect place = TextArtGalleryPlace(
                button, CRect(area.left(), area.top(), area.right() + 1, area.bottom() + 1));
            EXPECT_EQ(
                gallery.geometry(), QRect(place.left, place.top, place.Width(), place.Height()));
            text_test::CompareWithPicture(
                gallery.grab().toImage().convertToFormat(QImage::Format_RGB32),
                "art_dlg_gallery.png");
        });
        Press(dialog, CTextArtDlg::IDC_BOLD);
        Press(dialog, CTextArtDlg::IDC_ITALIC);
        QApplication::processEvents();
        text_test::CompareWithPicture(
            Grab(dialog, { CTextArtDlg::IDC_SAMPLE_VIEW }), "art_dlg_sample_bold_italic.png");
        Press(dialog, IDCANCEL);
    });
    Command(kTextArtCommand);
    QApplication::processEvents();
    EXPECT_TRUE(Texts().empty());
}

// The 3-D button extrudes the sample: a 3-D grid of a front and a back face
// with its caps in place of the flat object, its text kept as the grid's
// attached copy; Bevel adds the third face; 3-D off gives the flat object
// back and turns Bevel off. Bevel does nothing while 3-D is off. The sphere
// shape bends the sample in depth even with 3-D off. OK places the 3-D object
// where the user clicks.
TEST_F(TextArtDialogWindow, ThreeDAndBevelExtrudeTheSample)
{
    ASSERT_FALSE(IsTextArt3D());
    WhenOpen([](CTextArtDlg& dialog) {
        CKrdDoc& sample = *dialog.GetSampleDocument();
        auto grids = [&sample] {
            std::vector<C3DGridEntity*> found;
            for (int id : sample.GetRootGroup()->GetMemberIDs())
                if (auto* grid = dynamic_cast<C3DGridEntity*>(sample.GetEntity(id));
                    grid && !grid->IsErased())
                    found.push_back(grid);
            return found;
        };
        TypeInto(dialog, CTextArtDlg::IDC_TEXT, "Hello");
        TypeInto(dialog, CTextArtDlg::IDC_SIZE, "24");
        Press(dialog, CTextArtDlg::IDC_BEVEL);
        EXPECT_EQ(dialog.m_bevel, 0);
        const QImage flat = Grab(dialog, { CTextArtDlg::IDC_SAMPLE_VIEW });

        Press(dialog, CTextArtDlg::IDC_3D);
        EXPECT_TRUE(IsTextArt3D());
        ASSERT_EQ(grids().size(), 1u);
        C3DGridEntity& grid = *grids()[0];
        EXPECT_EQ(grid.GetProfileCount(), 2);
        EXPECT_EQ(grid.GetColumnLines(), 0);
        auto* copy = dynamic_cast<CTextEntity*>(grid.GetAttached());
        ASSERT_NE(copy, nullptr);
        const std::string text = copy->GetText().GetString();
        EXPECT_EQ(text.substr(0, text.find(kTextFontMark)), "Hello");
        EXPECT_EQ(dialog.FindSampleTextEntity(), nullptr);
        QApplication::processEvents();
        EXPECT_NE(Grab(dialog, { CTextArtDlg::IDC_SAMPLE_VIEW }), flat);
        text_test::CompareWithPicture(
            Grab(dialog, { CTextArtDlg::IDC_SAMPLE_VIEW }), "art_dlg_sample_3d.png");

        Press(dialog, CTextArtDlg::IDC_BEVEL);
        EXPECT_EQ(dialog.m_bevel, 1);
        ASSERT_EQ(grids().size(), 1u);
        EXPECT_EQ(grids()[0]->GetProfileCount(), 3);

        Press(dialog, CTextArtDlg::IDC_3D);
        EXPECT_FALSE(IsTextArt3D());
        EXPECT_EQ(dialog.m_bevel, 0);
        EXPECT_TRUE(grids().empty());
        EXPECT_NE(dialog.FindSampleTextEntity(), nullptr);

        // The sphere shape is extruded with 3-D off, and turns 3-D on.
        ChooseStyle(dialog, 17);
        EXPECT_TRUE(IsTextArt3D());
        ASSERT_EQ(grids().size(), 1u);
        CPoint3D low;
        CPoint3D high;
        grids()[0]->GetExtents(low, high);
        // On a sphere of radius at least 5 around the box's bottom edge,
        // where a flat extrusion lies between 0 and 1 deep.
        EXPECT_LT(low.z, -4.5);
        Press(dialog, IDOK);
    });
    Command(kTextArtCommand);
    QApplication::processEvents();
    Click(QPoint(400, 420));
    QApplication::processEvents();
    SetTextArt3D(false);
    const std::vector<CEntity*> placed = Entities();
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_NE(dynamic_cast<C3DGridEntity*>(placed[0]), nullptr);
}

// On a machine whose paper is Letter: the drawing's page, and so the view's
// zoom, is Letter's. A Text Art's outlines are flattened for the zoom it is
// drawn at, so its extents differ by a little from one zoom to another.
class TextArtDialogOnLetter : public TextArtDialogWindow {
protected:
    void PrepareApplication() override
    {
        TextArtDialogWindow::PrepareApplication();
        m_hadPaper = qEnvironmentVariableIsSet("PAPERSIZE");
        m_paper = qgetenv("PAPERSIZE");
        qputenv("PAPERSIZE", "letter");
    }
    void TearDown() override
    {
        TextArtDialogWindow::TearDown();
        if (m_hadPaper)
            qputenv("PAPERSIZE", m_paper);
        else
            qunsetenv("PAPERSIZE");
    }
    bool m_hadPaper = false;
    QByteArray m_paper;
};

// A double click on a 3-D Text Art opens the dialog on the text it keeps,
// with 3-D on; Bold and OK put a bold 3-D object in its place, its extents
// starting where the old one's did, and nothing else is pasted. Undo puts
// the old object back as it was drawn.
TEST_F(TextArtDialogOnLetter, DoubleClickOnA3DTextArtEditsItInPlace)
{
    struct Flat {
        ~Flat() { SetTextArt3D(false); }
    } flat;
    WhenOpen([](CTextArtDlg& dialog) {
        TypeInto(dialog, CTextArtDlg::IDC_TEXT, "Hello");
        TypeInto(dialog, CTextArtDlg::IDC_SIZE, "24");
        ChooseStyle(dialog, 1);
        Press(dialog, CTextArtDlg::IDC_3D);
        Press(dialog, IDOK);
    });
    Command(kTextArtCommand);
    QApplication::processEvents();
    const QPoint at(400, 420);
    Click(at);
    QApplication::processEvents();
    ASSERT_EQ(Entities().size(), 1u);
    auto* old = dynamic_cast<C3DGridEntity*>(Entities()[0]);
    ASSERT_NE(old, nullptr);
    CPoint3D oldLow;
    CPoint3D oldHigh;
    old->GetExtents(oldLow, oldHigh);
    doc->DeselectAll(0);
    const QImage before = Shown().convertToFormat(QImage::Format_RGB32);
    // Around the object, with room for a bolder one to its right and above.
    const QRect drawn
        = QRect(WidgetAt(oldLow), WidgetAt(CPoint3D(oldHigh.x, oldHigh.y, oldLow.z))).normalized();
    const QRect around = drawn.adjusted(-10, -40, 80, 4);
    const QRect oldInk = InkBox(before, around);
    ASSERT_FALSE(oldInk.isEmpty());
    const QPoint on = WidgetAt(CPoint3D((oldLow.x + oldHigh.x) / 2, (oldLow.y + oldHigh.y) / 2, 0));
    SetTextArt3D(false);

    WhenOpen([](CTextArtDlg& dialog) {
        EXPECT_TRUE(IsTextArt3D());
        EXPECT_EQ(dialog.m_bold, 0);
        EXPECT_STREQ(dialog.m_text.GetString(), "Hello");
        EXPECT_NE(dialog.FindSample3DGridEntity(), nullptr);
        Press(dialog, CTextArtDlg::IDC_BOLD);
        Press(dialog, IDOK);
    });
    DoubleClickThenClickElsewhere(on);

    ASSERT_EQ(Entities().size(), 1u);
    auto* edited = dynamic_cast<C3DGridEntity*>(Entities()[0]);
    ASSERT_NE(edited, nullptr);
    ASSERT_NE(edited, old);
    EXPECT_TRUE(old->IsErased());
    auto* text = dynamic_cast<CTextEntity*>(edited->GetAttached());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(GetTextFont(*text).lfWeight, 700);
    CPoint3D low;
    CPoint3D high;
    edited->GetExtents(low, high);
    EXPECT_NEAR(low.x, oldLow.x, 1e-6);
    EXPECT_NEAR(low.y, oldLow.y, 1e-6);
    EXPECT_NEAR(low.z, oldLow.z, 1e-6);
    EXPECT_GT(high.x, oldHigh.x);
    doc->DeselectAll(0);
    // Every outline is drawn where the extents say: the picture starts
    // where the old one did and fills the new extents.
    const QImage bold = Shown().convertToFormat(QImage::Format_RGB32);
    const QRect ink = InkBox(bold, around);
    EXPECT_NEAR(ink.left(), oldInk.left(), 2);
    EXPECT_NEAR(ink.bottom(), oldInk.bottom(), 2);
    const QPoint lowCorner = WidgetAt(low);
    const QPoint highCorner = WidgetAt(CPoint3D(high.x, high.y, low.z));
    EXPECT_NEAR(ink.right(), highCorner.x(), 3);
    EXPECT_NEAR(ink.top(), highCorner.y(), 3);
    EXPECT_NEAR(ink.left(), lowCorner.x(), 3);
    EXPECT_NE(bold, before);

    Command(57643); // Undo
    QApplication::processEvents();
    ASSERT_EQ(Entities().size(), 1u);
    EXPECT_EQ(Entities()[0], old);
    doc->DeselectAll(0);
    EXPECT_EQ(Shown().convertToFormat(QImage::Format_RGB32), before);
}

// Fill drops the colour grid down under its button, looking pressed while
// it is open; a colour chosen there colours the sample, the current colour
// stays what it was, and OK places the object in that colour.
// A word in the sphere shape (style 17) is extruded onto the sphere; made
// shaded with Wireframe, the screen shows it shaded as its expected picture
// (tests/data/shading), and the saved and reopened drawing shows it so.
TEST_F(TextArtDialogWindow, ASphereShapedWordShowsShadedAndSavingKeepsIt)
{
    struct Flat {
        ~Flat()
        {
            SetTextArt3D(false);
            GetFrameContext().SetTextArtStyle(0);
        }
    } flat;
    WhenOpen([](CTextArtDlg& dialog) {
        TypeInto(dialog, CTextArtDlg::IDC_TEXT, "Oak");
        ChooseStyle(dialog, 17);
        TypeInto(dialog, CTextArtDlg::IDC_SIZE, "120");
        Press(dialog, IDOK);
    });
    Command(kTextArtCommand);
    QApplication::processEvents();
    Click(QPoint(400, 300));
    QApplication::processEvents();
    auto word = [this]() -> C3DGridEntity* {
        for (CEntity* entity : Entities())
            if (auto* grid = dynamic_cast<C3DGridEntity*>(entity))
                return grid;
        return nullptr;
    };
    ASSERT_TRUE(word());
    CPoint3D low;
    CPoint3D high;
    word()->GetExtents(low, high);
    EXPECT_LT(low.z, -4.5); // bent onto the sphere
    // View > Zoom > Zoom In, about the word, until it is large.
    for (int i = 0; i < 5; ++i) {
        CRect at;
        word()->GetScreenRect(&at, view, 1);
        Command(10038);
        Click(QPoint((at.left + at.right) / 2, (at.top + at.bottom) / 2));
        QApplication::processEvents();
        Command(10070);
    }
    Command(10133); // Select All
    Command(10756); // Wireframe: off, shaded
    ASSERT_EQ(word()->GetFillKind(), 1);
    Command(10070);
    Click(QPoint(780, 560));
    CRect box;
    word()->GetScreenRect(&box, view, 1);
    const QRect area(box.left - 4, box.top - 4, box.Width() + 8, box.Height() + 8);
    const QImage shaded = Shown().copy(area);
    int ink = 0;
    for (int y = 0; y < shaded.height(); ++y)
        for (int x = 0; x < shaded.width(); ++x)
            ink += qGray(shaded.pixel(x, y)) < 200;
    EXPECT_GT(ink, 200);
    test_support::ExpectPicture(shaded, "shading/text_art_sphere_shaded");

    // The drawing opens at its saved zoom: the word where it was.
    SaveAndReopen("sphere_word.tsy");
    ASSERT_TRUE(word());
    EXPECT_EQ(word()->GetFillKind(), 1);
    Click(QPoint(780, 560));
    test_support::ExpectPicture(Shown().copy(area), "shading/text_art_sphere_shaded");
}

TEST_F(TextArtDialogWindow, FillColoursTheSample)
{
    constexpr int kCell = 10;
    const ColorTableSource table = GetColorTableSource();
    ASSERT_NE(table, nullptr);
    const COLORREF chosen = table(ColorGridEntry(kCell));
    const COLORREF current = app->GetCurrentColor();
    ASSERT_NE(chosen, current);
    WhenOpen([&](CTextArtDlg& dialog) {
        TypeInto(dialog, CTextArtDlg::IDC_TEXT, "Hello");
        TypeInto(dialog, CTextArtDlg::IDC_SIZE, "24");
        const QImage raised = Grab(dialog, { CTextArtDlg::IDC_FILL });
        Press(dialog, CTextArtDlg::IDC_FILL);
        CColorPopup* popup = dialog.GetFillPopup();
        ASSERT_NE(popup, nullptr);
        EXPECT_NE(Grab(dialog, { CTextArtDlg::IDC_FILL }), raised);
        CRect button;
        dialog.GetDlgItem(CTextArtDlg::IDC_FILL)->GetWindowRect(&button);
        CRect shown;
        popup->GetWindowRect(&shown);
        EXPECT_EQ(shown.left, button.left);
        EXPECT_EQ(shown.top, button.bottom);
        CColorGridList& grid = popup->GetGrid();
        const CSize cell = grid.GetCellSize();
        test_support::UserClick(grid.GetWidget(),
            QPoint((kCell / 8) * cell.cx + cell.cx / 2, (kCell % 8) * cell.cy + cell.cy / 2));
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        EXPECT_EQ(dialog.GetFillPopup(), nullptr);
        EXPECT_EQ(Grab(dialog, { CTextArtDlg::IDC_FILL }), raised);
        CTextEntity* sample = dialog.FindSampleTextEntity();
        ASSERT_NE(sample, nullptr);
        EXPECT_EQ(sample->GetFillColor(0), chosen);
        EXPECT_EQ(GetAppContext().GetCurrentColor(), current);
        text_test::CompareWithPicture(
            Grab(dialog, { CTextArtDlg::IDC_SAMPLE_VIEW }), "art_dlg_sample_filled.png");
        Press(dialog, IDOK);
    });
    Command(kTextArtCommand);
    QApplication::processEvents();
    Click(QPoint(400, 420));
    QApplication::processEvents();
    const std::vector<CTextEntity*> texts = Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->GetFillColor(0), chosen);
}

// The fill popup of a text sample carries the four fill commands under its
// grid, all offered (Fill Effects opens the dialog's own sheet), and Esc
// closes the popup without colouring anything.
TEST_F(TextArtDialogWindow, TheFillPopupCarriesTheTextFillCommands)
{
    WhenOpen([&](CTextArtDlg& dialog) {
        TypeInto(dialog, CTextArtDlg::IDC_TEXT, "Hello");
        Press(dialog, CTextArtDlg::IDC_FILL);
        auto* popup = dynamic_cast<CFillColorPopup*>(dialog.GetFillPopup());
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->GetToolCommands(), (std::vector<WORD> { 10916, 10917, 10988, 10538 }));
        CRect grid;
        popup->GetGrid().GetWindowRect(&grid);
        for (const WORD command : popup->GetToolCommands()) {
            CButton* tool = popup->GetToolButton(command);
            ASSERT_NE(tool, nullptr) << command;
            EXPECT_TRUE(tool->IsWindowVisible()) << command;
            EXPECT_TRUE(tool->IsWindowEnabled()) << command;
            CRect place;
            tool->GetWindowRect(&place);
            EXPECT_GE(place.top, grid.bottom) << command;
        }
        const COLORREF fill = dialog.FindSampleTextEntity()->GetFillColor(0);
        test_support::UserKey(popup->GetWidget(), Qt::Key_Escape);
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        EXPECT_EQ(dialog.GetFillPopup(), nullptr);
        EXPECT_EQ(dialog.FindSampleTextEntity()->GetFillColor(0), fill);
        Press(dialog, IDCANCEL);
    });
    Command(kTextArtCommand);
    QApplication::processEvents();
}

// Each control's tip as the mouse resting on it asks for it: the string of
// the control's id (for Spacing the part after its first line), none for OK
// and Cancel. Underline's command toggles underline, which its check state
// shows, as Italic's shows italic.
TEST_F(TextArtDialogWindow, ToolTipsAndTheUnderlineCommand)
{
    struct Tip {
        int id;
        const char* text;
    };
    static const Tip tips[] = {
        { CTextArtDlg::IDC_TEXT, "Change text content" },
        { CTextArtDlg::IDC_FONT, "Change font" },
        { CTextArtDlg::IDC_SIZE, "Change text size" },
        { CTextArtDlg::IDC_VERTICAL, "Vertical text" },
        { CTextArtDlg::IDC_3D, "3-D Text" },
        { CTextArtDlg::IDC_BEVEL, "Bevel text" },
        { CTextArtDlg::IDC_DIRECTION, "Change viewing direction" },
        { CTextArtDlg::IDC_SHADE, "Wireframe or Shading" },
        { CTextArtDlg::IDC_SHADOW, "Shadow" },
        { CTextArtDlg::IDC_STYLE, "Change text style" },
        { CTextArtDlg::IDC_BOLD, "Bold\nBold" },
        { CTextArtDlg::IDC_ITALIC, "Italic\nItalic" },
        { CTextArtDlg::IDC_SPACING, "Character Spacing" },
        { IDOK, "" },
        { IDCANCEL, "" },
    };
    WhenOpen([](CTextArtDlg& dialog) {
        for (const Tip& tip : tips) {
            SCOPED_TRACE(tip.id);
            auto* control = dynamic_cast<CDialogControl*>(dialog.GetDlgItem(tip.id));
            QWidget* item = control ? control->GetControlWidget() : nullptr;
            ASSERT_TRUE(item);
            CString text;
            EXPECT_EQ(dialog.GetToolTipText(tip.id, text), *tip.text ? TRUE : FALSE);
            if (!*tip.text)
                continue;
            const QPoint inside(item->width() / 2, item->height() / 2);
            test_support::UserMove(item, inside);
            QHelpEvent rest(QEvent::ToolTip, inside, item->mapToGlobal(inside));
            QApplication::sendEvent(item, &rest);
            EXPECT_EQ(QToolTip::text().toStdString(), tip.text);
        }
        QToolTip::hideText();

        EXPECT_FALSE(dialog.IsCommandChecked(10782));
        dialog.SendMessage(WM_COMMAND, 10782, 0);
        EXPECT_EQ(dialog.m_underline, 1);
        EXPECT_TRUE(dialog.IsCommandChecked(10782));
        LOGFONT font {};
        GetAppContext().GetCurrentFont(font);
        EXPECT_EQ(font.lfUnderline, 1);
        EXPECT_FALSE(dialog.IsCommandChecked(CTextArtDlg::IDC_ITALIC));
        Press(dialog, CTextArtDlg::IDC_ITALIC);
        EXPECT_TRUE(dialog.IsCommandChecked(CTextArtDlg::IDC_ITALIC));
        dialog.SendMessage(WM_COMMAND, 10782, 0);
        EXPECT_FALSE(dialog.IsCommandChecked(10782));
        GetAppContext().GetCurrentFont(font);
        EXPECT_EQ(font.lfUnderline, 0);
        Press(dialog, IDCANCEL);
    });
    Command(kTextArtCommand);
    QApplication::processEvents();
}

// The gallery opens under the style button, kept on the screen; with no
// room below it opens above the button.
TEST(TextArtGalleryPlace, UnderTheButtonAndKeptOnTheScreen)
{
    struct Case {
        const char* name;
        CRect button;
        CRect expected;
    };
    const CRect screen(0, 0, 800, 600);
    const Case cases[] = {
        { "Under", CRect(100, 50, 130, 75), CRect(100, 75, 248, 255) },
        { "PastTheRightEdge", CRect(700, 50, 730, 75), CRect(652, 75, 800, 255) },
        { "LeftOfTheScreen", CRect(-20, 50, 10, 75), CRect(0, 75, 148, 255) },
        { "NoRoomBelow", CRect(100, 500, 130, 525), CRect(100, 320, 248, 500) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextArtGalleryPlace(c.button, screen), c.expected);
    }
}

// ---------------------------------------------------------------------------
// Spacing Between Characters and Shadow

// The shown window other than the Text Art dialog that has a child button
// or list entry reading `text`.
QWidget* WindowWith(const QString& text)
{
    QWidget* own
        = CTextArtDlg::GetOpenDialog() ? CTextArtDlg::GetOpenDialog()->GetWidget() : nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top == own || !top->isVisible())
            continue;
        // Our dialogs are windows among the main frame's children: a match
        // counts only in the window that holds it.
        for (QAbstractButton* button : top->findChildren<QAbstractButton*>())
            if (button->window() == top && button->text() == text)
                return top;
        for (QListWidget* list : top->findChildren<QListWidget*>())
            if (list->window() == top && !list->findItems(text, Qt::MatchExactly).isEmpty())
                return top;
    }
    return nullptr;
}

// Runs `act` on the window with `text` once it is shown.
void WhenShown(const QString& text, std::function<void(QWidget&)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, text, act] {
        QWidget* window = WindowWith(text);
        if (!window)
            return;
        timer->stop();
        timer->deleteLater();
        act(*window);
    });
    timer->start();
}

QAbstractButton* ButtonOf(QWidget& window, const QString& text)
{
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

void ClickButton(QWidget& window, const QString& text)
{
    QAbstractButton* button = ButtonOf(window, text);
    ASSERT_TRUE(button) << text.toStdString();
    test_support::UserPressButton(button);
    QApplication::processEvents();
}

// The edit of `window` that holds the percent or the distance.
QLineEdit* EditOf(QWidget& window)
{
    for (QLineEdit* edit : window.findChildren<QLineEdit*>())
        if (edit->isVisible() && !edit->isReadOnly())
            return edit;
    return nullptr;
}

void TypeOver(QLineEdit* edit, const QString& text)
{
    ASSERT_TRUE(edit);
    test_support::UserClickInto(edit);
    test_support::UserTypeOver(edit, text);
    QApplication::processEvents();
}

class TextArtEffectWindow : public TextArtDialogWindow {
protected:
    // A selected two-line "Hello" made by the text command; its upper line
    // runs to x = `end` from `start`.
    CTextEntity* MakeSelectedHello()
    {
        std::vector<CPoint3D> points { WorldAt(QPoint(300, 400)) };
        CKrdCmdSave save(doc);
        const int first = doc->GetNextEntityID();
        if (save.SaveTextCommand(points, 1, "Hello", 1, 0, 0, 1.0f) != 1)
            return nullptr;
        CTextEntity* art = nullptr;
        for (int id = first; id < doc->GetNextEntityID(); ++id)
            if (auto* text = dynamic_cast<CTextEntity*>(doc->GetEntity(id)))
                art = text;
        if (!art)
            return nullptr;
        doc->SetEntityFlags(art->GetID(), 1);
        doc->RebuildSelection();
        return art;
    }
    // The second member's first point, and the first member's last x.
    static double LineEnd(CTextEntity& art)
    {
        CEntity* member = art.GetChildEntity(1);
        CPoint3D points[2];
        member->GetPoints(points, 2, 0);
        return points[1].x;
    }
    static double Anchor(CTextEntity& art)
    {
        CPoint3D p;
        art.GetSecondChildFirstPoint(&p);
        return p.x;
    }
    bool Posted(WORD command) const
    {
        return std::count(frame->posted.begin(), frame->posted.end(), command) > 0;
    }
};

struct SpacingChoice {
    const char* name;
    const char* button;
    double spacing;
    bool bit;
};

void PrintTo(const SpacingChoice& c, std::ostream* os)
{
    *os << c.name;
}

class SpacingFromTheMenu : public TextArtEffectWindow,
                           public ::testing::WithParamInterface<SpacingChoice> { };

// Character Spacing through the command gate on the selected object: five
// characters stretch by ((n - 1) s + 1) / n about the start of the second
// line; the command ends.
TEST_P(SpacingFromTheMenu, StretchesTheSelectedTextArt)
{
    const SpacingChoice& c = GetParam();
    CTextEntity* art = MakeSelectedHello();
    ASSERT_NE(art, nullptr);
    art->SetTextArtFlags(art->GetTextArtFlags() | kTextArtSpacingBit);
    const double p = Anchor(*art);
    const double before = LineEnd(*art) - p;
    WhenShown("Very Ti&ght", [&c](QWidget& window) {
        ClickButton(window, c.button);
        ClickButton(window, "OK");
    });
    Command(10993);
    QApplication::processEvents();
    const double expected = before * ((4 * c.spacing + 1) / 5);
    EXPECT_NEAR(LineEnd(*art) - p, expected, 1e-4 * std::max(1.0, before));
    EXPECT_NEAR(art->GetCharacterSpacing(), c.spacing, 1e-6);
    EXPECT_EQ((art->GetTextArtFlags() & kTextArtSpacingBit) != 0, c.bit);
    EXPECT_TRUE(Posted(10073));
}

INSTANTIATE_TEST_SUITE_P(TextArt, SpacingFromTheMenu,
    ::testing::Values(SpacingChoice { "Loose120", "&Loose", 1.2, true },
        SpacingChoice { "Normal100", "&Normal", 1.0, false },
        SpacingChoice { "VeryTight80", "Very Ti&ght", 0.8, true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextArtEffectWindow, ASpacingOf115ShowsAsCustom)
{
    CTextEntity* art = MakeSelectedHello();
    ASSERT_NE(art, nullptr);
    art->SetCharacterSpacing(1.15f);
    QString shown;
    bool custom = false;
    WhenShown("Very Ti&ght", [&](QWidget& window) {
        QLineEdit* edit = EditOf(window);
        shown = edit ? edit->text() : QString();
        QAbstractButton* button = ButtonOf(window, "&Custom");
        custom = button && button->isChecked();
        ClickButton(window, "Cancel");
    });
    Command(10993);
    QApplication::processEvents();
    EXPECT_EQ(shown, "115%");
    EXPECT_TRUE(custom);
}

// 600 % is refused: the dialog stays, the object keeps its width and
// nothing is posted until the user leaves.
TEST_F(TextArtEffectWindow, ARefusedSpacingKeepsTheDialogOpen)
{
    CTextEntity* art = MakeSelectedHello();
    ASSERT_NE(art, nullptr);
    const double before = LineEnd(*art);
    bool stayed = false;
    bool postedMeanwhile = true;
    WhenShown("Very Ti&ght", [&](QWidget& window) {
        TypeOver(EditOf(window), "600");
        ClickButton(window, "OK");
        stayed = window.isVisible();
        postedMeanwhile = Posted(10073);
        ClickButton(window, "Cancel");
    });
    Command(10993);
    QApplication::processEvents();
    EXPECT_TRUE(stayed);
    EXPECT_FALSE(postedMeanwhile);
    EXPECT_FALSE(messages.requests().empty());
    EXPECT_DOUBLE_EQ(LineEnd(*art), before);
    EXPECT_FLOAT_EQ(art->GetCharacterSpacing(), 1.0f);
}

void SelectStyle(QWidget& window, int style)
{
    auto* list = window.findChild<QListWidget*>();
    ASSERT_TRUE(list);
    QListWidgetItem* item = list->item(style);
    ASSERT_TRUE(item);
    list->scrollToItem(item);
    QApplication::processEvents();
    const QRect rect = list->visualItemRect(item);
    test_support::UserClick(list->viewport(), rect.center());
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// Shadow through the command gate: style 4 and a distance of 20 reach the
// object at once and show; styles without a distance hide its field; Cancel
// gives the object its shadow back.
TEST_F(TextArtEffectWindow, ShadowAppliesAtOnceAndCancelRestores)
{
    CTextEntity* art = MakeSelectedHello();
    ASSERT_NE(art, nullptr);
    art->SetShadowStyle(1);
    art->SetShadowOffset(7);
    art->SetShadowSoftness(3);
    art->SetShadowColor(RGB(10, 200, 30));
    const QImage plain = Shown();
    int styleMeanwhile = -1;
    int distanceMeanwhile = -1;
    int changedPixels = 0;
    std::vector<std::pair<int, bool>> distanceShown;
    WhenShown("Shadow 4", [&](QWidget& window) {
        SelectStyle(window, 4);
        TypeOver(EditOf(window), "20");
        styleMeanwhile = art->GetShadowStyle();
        distanceMeanwhile = art->GetShadowOffset();
        const QImage shadowed = Shown().convertToFormat(QImage::Format_RGB32);
        CPoint3D low;
        CPoint3D high;
        art->GetExtents(low, high);
        const QRect around
            = QRect(WidgetAt(low), WidgetAt(high)).normalized().adjusted(-40, -40, 40, 40);
        text_test::CompareWithPicture(
            shadowed.copy(around), "art_shadow_dlg_style4_distance20.png");
        for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x < plain.width(); ++x)
                changedPixels += plain.pixel(x, y) != shadowed.pixel(x, y);
        for (int style : { 0, 1, 2, 3, 4, 5, 6 }) {
            SelectStyle(window, style);
            distanceShown.emplace_back(style, EditOf(window) != nullptr);
        }
        ClickButton(window, "Cancel");
    });
    Command(10927);
    QApplication::processEvents();
    EXPECT_EQ(styleMeanwhile, 4);
    EXPECT_EQ(distanceMeanwhile, 20);
    EXPECT_GT(changedPixels, 50);
    EXPECT_EQ(distanceShown,
        (std::vector<std::pair<int, bool>> { { 0, false }, { 1, true }, { 2, false }, { 3, false },
            { 4, true }, { 5, true }, { 6, false } }));
    EXPECT_EQ(art->GetShadowStyle(), 1);
    EXPECT_EQ(art->GetShadowOffset(), 7);
    EXPECT_EQ(art->GetShadowSoftness(), 3);
    EXPECT_EQ(art->GetShadowColor(), RGB(10, 200, 30));
    EXPECT_TRUE(Posted(10073));
}

// The styles are seven pictures of 50 x 50 pixels side by side, each the
// style's own bitmap inside its frame; a click on a picture picks its style.
TEST_F(TextArtEffectWindow, ShadowStylesArePicturesInColumns)
{
    CTextEntity* art = MakeSelectedHello();
    ASSERT_NE(art, nullptr);
    std::vector<QRect> cells;
    std::vector<QImage> shown;
    int picked = -1;
    WhenShown("Shadow 4", [&](QWidget& window) {
        auto* list = window.findChild<QListWidget*>();
        ASSERT_TRUE(list);
        ASSERT_EQ(list->count(), 7);
        for (int style = 0; style < 7; ++style) {
            const QRect cell = list->visualItemRect(list->item(style));
            cells.push_back(cell);
            shown.push_back(test_support::ShownPicture(list->viewport(), cell));
        }
        SelectStyle(window, 2);
        picked = art->GetShadowStyle();
        ClickButton(window, "Cancel");
    });
    Command(10927);
    QApplication::processEvents();
    ASSERT_EQ(cells.size(), 7u);
    for (int style = 0; style < 7; ++style) {
        SCOPED_TRACE(style);
        EXPECT_EQ(cells[style].size(), QSize(50, 50));
        EXPECT_EQ(cells[style].topLeft(), cells[0].topLeft() + QPoint(50 * style, 0));
        const QImage picture = QImage(QStringLiteral(":/tessaly/bitmaps/%1.png").arg(5376 + style))
                                   .convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(picture.size(), QSize(40, 40));
        ASSERT_EQ(shown[style].size(), QSize(50, 50));
        EXPECT_EQ(shown[style].copy(5, 5, 40, 40), picture);
        if (style > 0) {
            EXPECT_NE(shown[style].copy(5, 5, 40, 40), shown[0].copy(5, 5, 40, 40));
        }
    }
    EXPECT_EQ(picked, 2);
}

// From the Text Art dialog the Shadow dialog shades the sample and the
// Spacing dialog sets the spacing of what is made; neither ends the
// command.
TEST_F(TextArtEffectWindow, FromTheTextArtDialogTheSampleChangesAndNothingIsPosted)
{
    SetTextArtCharSpacing(1.0f);
    int sampleStyle = -1;
    int sampleFlags = 0;
    int styleAfterSpacing = -1;
    bool posted = true;
    WhenOpen([&](CTextArtDlg& dialog) {
        TypeInto(dialog, CTextArtDlg::IDC_TEXT, "Hello");
        WhenShown("Shadow 4", [](QWidget& window) {
            SelectStyle(window, 4);
            ClickButton(window, "OK");
        });
        Press(dialog, CTextArtDlg::IDC_SHADOW);
        if (CTextEntity* sample = dialog.FindSampleTextEntity())
            sampleStyle = sample->GetShadowStyle();
        WhenShown("Very Ti&ght", [](QWidget& window) {
            ClickButton(window, "&Loose");
            ClickButton(window, "OK");
        });
        Press(dialog, CTextArtDlg::IDC_SPACING);
        if (CTextEntity* sample = dialog.FindSampleTextEntity()) {
            sampleFlags = sample->GetTextArtFlags();
            styleAfterSpacing = sample->GetShadowStyle();
        }
        posted = Posted(10073);
        Press(dialog, IDCANCEL);
    });
    Command(kTextArtCommand);
    QApplication::processEvents();
    EXPECT_EQ(sampleStyle, 4);
    EXPECT_EQ(styleAfterSpacing, 4) << "the new spacing keeps the shadow";
    EXPECT_NE(sampleFlags & kTextArtSpacingBit, 0);
    EXPECT_FLOAT_EQ(GetTextArtCharSpacing(), 1.2f);
    EXPECT_FALSE(posted);
    SetTextArtCharSpacing(1.0f);
}

} // namespace

namespace {

// Text Block through the command gate, a click and Enter (a second click
// would turn the block towards it): each row of the block
// a Text Art object, rows (1 + line spacing) text heights apart; an empty
// line takes its row and makes nothing; a long line goes on below.
class TextBlockWindow : public TextArtEffectWindow { };

std::vector<std::pair<std::string, CPoint3D>> RowsOf(const std::vector<CTextEntity*>& texts)
{
    std::vector<std::pair<std::string, CPoint3D>> rows;
    for (CTextEntity* text : texts) {
        std::string s = text->GetText().GetString();
        s = s.substr(0, s.find(kTextFontMark));
        CPoint3D first;
        text->GetFirstChildFirstPoint(&first);
        rows.emplace_back(s, first);
    }
    return rows;
}

TEST_F(TextBlockWindow, ThreeLinesTheSecondEmptyMakeTwoObjectsTwoStepsApart)
{
    app->SetTextBlockText("One\r\n\r\nThree");
    Command(10314);
    QApplication::processEvents();
    Click(QPoint(300, 300));
    Key(Qt::Key_Return);
    QApplication::processEvents();
    const auto rows = RowsOf(Texts());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].first, "One");
    EXPECT_EQ(rows[1].first, "Three");
    const double step = (app->GetTextLineSpacing() + 1.0) * app->GetTextSize();
    EXPECT_NEAR(rows[0].second.y - rows[1].second.y, 2 * step, 1e-6);
    EXPECT_NEAR(rows[0].second.x, rows[1].second.x, 1e-6);
}

TEST_F(TextBlockWindow, ALongLineGoesOnOnTheRowsBelow)
{
    app->SetTextBlockText(CString(std::string(450, 'x').c_str()));
    Command(10314);
    QApplication::processEvents();
    Click(QPoint(300, 300));
    Key(Qt::Key_Return);
    QApplication::processEvents();
    const auto rows = RowsOf(Texts());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].first.size(), 200u);
    EXPECT_EQ(rows[1].first.size(), 200u);
    EXPECT_EQ(rows[2].first.size(), 50u);
    const double step = (app->GetTextLineSpacing() + 1.0) * app->GetTextSize();
    EXPECT_NEAR(rows[0].second.y - rows[2].second.y, 2 * step, 1e-6);
}

} // namespace

namespace {

// Auto Sign through the command gate, a click and Enter: the lines fill the
// paper's height with their gaps, and the longest spans its width.
TEST_F(TextBlockWindow, AutoSignFillsThePaper)
{
    app->SetTextBlockText("A\r\nSALE\r\nB");
    app->SetSignSpaceRatio(0.5);
    app->SetSignTextScale(1.0);
    app->SetTextJustification(0);
    Command(10470);
    QApplication::processEvents();
    Click(QPoint(200, 150));
    Key(Qt::Key_Return);
    QApplication::processEvents();
    const std::vector<CTextEntity*> texts = Texts();
    ASSERT_EQ(texts.size(), 3u);
    const double scale = doc->GetDrawingUnit() * app->GetMeasureUnit();
    const double paperHeight = doc->GetPageHeight() * scale;
    const double paperWidth = doc->GetPageWidth() * scale;
    const double height = paperHeight / (3 + 2 * 0.5);
    double widest = 0.0;
    std::vector<double> bottoms;
    for (CTextEntity* text : texts) {
        CEntity* bottom = text->GetChildEntity(1);
        ASSERT_TRUE(bottom);
        CPoint3D line[2];
        bottom->GetPoints(line, 2, 0);
        bottoms.push_back(line[0].y);
        widest = std::max(widest, std::fabs(line[1].x - line[0].x));
    }
    EXPECT_NEAR(bottoms[0] - bottoms[1], 1.5 * height, 1e-6 * paperHeight);
    EXPECT_NEAR(bottoms[1] - bottoms[2], 1.5 * height, 1e-6 * paperHeight);
    EXPECT_NEAR(widest, paperWidth, 1e-3 * paperWidth);
}

// The default face, which is not an installed family, shows in the
// dialog's font box as the Liberation face that stands for it.
TEST_F(TextArtDialogWindow, TheDefaultFaceShowsAsItsLiberationFace)
{
    LOGFONT font {};
    app->GetCurrentFont(font);
    const std::string face = font.lfFaceName;
    ASSERT_TRUE(face == "Times New Roman" || face == "Arial") << face;
    const QString expected = face == "Arial" ? "Liberation Sans" : "Liberation Serif";
    QString shown;
    int listed = -1;
    WhenOpen([&](CTextArtDlg& dialog) {
        QWidget* item = Item(dialog, CTextArtDlg::IDC_FONT);
        auto* combo = qobject_cast<QComboBox*>(item);
        if (!combo && item)
            combo = item->findChild<QComboBox*>();
        if (combo) {
            shown = combo->currentText();
            listed = combo->findText(shown);
        }
        Press(dialog, IDCANCEL);
    });
    Command(kTextArtCommand);
    QApplication::processEvents();
    EXPECT_EQ(shown, expected);
    EXPECT_GE(listed, 0) << "an entry of the list";
}

// A double click inside a text box while a Text Art object on it is
// selected (inside the object's frame) edits the box under the pointer; the
// Text Art dialog does not open.
TEST_F(TextArtDialogWindow, DoubleClickInATextBoxEditsTheBoxNotTheSelectedTextArt)
{
    // A box in the drawing as a stored one is.
    const CPoint3D a = WorldAt(QPoint(250, 150));
    const CPoint3D c = WorldAt(QPoint(900, 550));
    const CPoint3D corners[4]
        = { { a.x, a.y, 0 }, { c.x, a.y, 0 }, { c.x, c.y, 0 }, { a.x, c.y, 0 } };
    auto* item = new CTextBoxItem(doc);
    ASSERT_EQ(item->CreateContents(), 1);
    auto* box = new CDrawItemEntity(doc, doc->GetRootGroup(), item, corners, 4);
    box->InvalidateInViews(nullptr, 0);
    QApplication::processEvents();
    // A Text Art object placed on it.
    WhenOpen([](CTextArtDlg& dialog) {
        TypeInto(dialog, CTextArtDlg::IDC_TEXT, "Hello");
        TypeInto(dialog, CTextArtDlg::IDC_SIZE, "48");
        Press(dialog, IDOK);
    });
    Command(kTextArtCommand);
    QApplication::processEvents();
    Click(QPoint(400, 420));
    QApplication::processEvents();
    ASSERT_EQ(Texts().size(), 1u);
    CTextEntity* art = Texts()[0];
    CPoint3D low;
    CPoint3D high;
    art->GetExtents(low, high);
    const QPoint on = WidgetAt(CPoint3D((low.x + high.x) / 2, (low.y + high.y) / 2, 0));
    ASSERT_TRUE(box->IsTextBoxAt(view, ClientAt(on)));
    for (int i = 0; i < 2 && !(doc->GetEntityFlags(art->GetID()) & 1); ++i) {
        Click(on);
        QApplication::processEvents();
    }
    ASSERT_TRUE(doc->GetEntityFlags(art->GetID()) & 1) << "the Text Art is selected";

    bool dialogOpened = false;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        CTextArtDlg* dialog = CTextArtDlg::GetOpenDialog();
        if (dialog && dialog->IsModalRunning()) {
            dialogOpened = true;
            dialog->EndDialog(IDCANCEL);
        }
    });
    watch.start();
    DoubleClick(on);
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    watch.stop();
    EXPECT_FALSE(dialogOpened) << "the Text Art is not edited";
    CTxtBxCtl* editor = view->GetTextBoxEditor();
    ASSERT_TRUE(editor) << "the box is edited";
    EXPECT_EQ(editor->GetItem(), item);
    EXPECT_TRUE(editor->IsWindowVisible());
    EXPECT_EQ(doc->GetCurrentCommand(), 15448);
    Key(Qt::Key_Escape);
    QApplication::processEvents();
}
} // namespace
