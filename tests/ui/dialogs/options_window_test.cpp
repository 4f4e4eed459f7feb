// The Options sheet as a person uses it: Tools > Options, a change on a
// page through its controls, OK; what the drawing and the program then do,
// and what the program finds again after it was closed and started anew
// (the profile read back by Python's configparser as well). The tip
// balloons of the drawing commands, shown once each.
#include "../../support/drawing_window.h"
#include "../../support/file_dialog_answer.h"
#include "../../support/modal_answer.h"
#include "../../support/user_fields.h"
#include "dialog_app_fixture.h"
#include "document/print_settings.h"
#include "frame/bars/symbol_bar.h"
#include "platform/property_sheet.h"
#include "platform/wnd_widget.h"
#include "ui/dialogs/options/dir_dialog.h"
#include "ui/dialogs/options_dlgs.h"
#include "ui/framework/tip_page.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <functional>
#include <optional>

namespace {

using namespace test_support;

[[maybe_unused]] const bool g_qt = RegisterQtEnvironment();

constexpr WORD kOptions = 10300;
constexpr WORD kLine = 10025;
constexpr WORD kArrow = 10018;
constexpr WORD kRectangle = 10029;
constexpr WORD kIdle = 10000;
constexpr WORD kUndo = 57643;
constexpr WORD kDisplayGrid = 10333;
constexpr UINT kMainFrameResource = 2;

enum Tab { kGeneral, kLocations, kGrid, kLayers, kSmartMouse };

// The Options sheet that is up, or null.
CPropertySheet* ShownSheet()
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* widget = dynamic_cast<WndWidget*>(top);
        if (!widget || !widget->isVisible())
            continue;
        if (auto* sheet = dynamic_cast<CPropertySheet*>(widget->owner()))
            return sheet;
    }
    return nullptr;
}

QWidget* ControlOf(CWnd* window, int id)
{
    auto* control = dynamic_cast<CDialogControl*>(window ? window->GetDlgItem(id) : nullptr);
    return control ? control->GetControlWidget() : nullptr;
}

QAbstractButton* SheetButton(CPropertySheet& sheet, const QString& text)
{
    return ButtonOf(sheet.GetWidget(), text);
}

// A click on the page's tab.
CPropertyPage* Visit(CPropertySheet& sheet, int index)
{
    auto* tabs = sheet.GetWidget()->findChild<QTabBar*>();
    EXPECT_TRUE(tabs);
    if (!tabs)
        return nullptr;
    UserClick(tabs, tabs->tabRect(index).center());
    return sheet.GetActivePage();
}

void Press(CWnd* page, int id)
{
    QWidget* button = ControlOf(page, id);
    ASSERT_TRUE(button) << "control " << id;
    UserPressButton(button);
}

// A choice from a drop-down list: a click opens it, a click on the item
// takes it.
void Choose(CWnd* page, int id, const QString& item)
{
    auto* combo = qobject_cast<QComboBox*>(ControlOf(page, id));
    ASSERT_TRUE(combo) << "control " << id;
    const int index = combo->findText(item);
    ASSERT_GE(index, 0) << item.toStdString();
    UserClick(combo, combo->rect().center());
    QAbstractItemView* list = combo->view();
    ASSERT_TRUE(list && list->isVisible());
    const QRect row = list->visualRect(list->model()->index(index, 0));
    UserClick(list->viewport(), row.center());
    EXPECT_EQ(combo->currentIndex(), index);
}

// Text typed over what a field holds.
void TypeOver(CWnd* page, int id, const QString& text)
{
    QWidget* field = ControlOf(page, id);
    ASSERT_TRUE(field) << "control " << id;
    UserClickInto(field);
    UserTypeOver(field, text);
}

// A click on a row of a list (with Ctrl, added to the rows chosen).
void ClickRow(CWnd* page, int id, int row, Qt::KeyboardModifiers modifiers = {})
{
    auto* list = qobject_cast<QListWidget*>(ControlOf(page, id));
    ASSERT_TRUE(list) << "control " << id;
    list->scrollToItem(list->item(row));
    UserClick(list->viewport(), list->visualItemRect(list->item(row)).center(), Qt::LeftButton,
        modifiers);
}

// A click on a row's check box.
void ClickCheckOfRow(CWnd* page, int id, int row)
{
    auto* list = qobject_cast<QListWidget*>(ControlOf(page, id));
    ASSERT_TRUE(list) << "control " << id;
    const QRect rect = list->visualItemRect(list->item(row));
    const Qt::CheckState before = list->item(row)->checkState();
    UserClick(list->viewport(), QPoint(rect.left() + rect.height() / 2 + 2, rect.center().y()));
    ASSERT_NE(list->item(row)->checkState(), before) << "row " << row;
}

class OptionsWindowTest : public DrawingWindowTest {
protected:
    void PrepareApplication() override { app->InitSettings(dir.path()); }
    void TearDown() override
    {
        DropDialogWatches();
        DrawingWindowTest::TearDown();
    }

    // Tools > Options; `act` gets the sheet once it is up and ends it (OK or
    // Cancel). A sheet it leaves up fails the test.
    void Options(std::function<void(CPropertySheet&)> act)
    {
        bool acted = false;
        auto* timer = new QTimer;
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [timer, act, &acted] {
            CPropertySheet* sheet = ShownSheet();
            if (!sheet)
                return;
            timer->stop();
            timer->deleteLater();
            acted = true;
            act(*sheet);
            QTimer::singleShot(3000, sheet->GetWidget(), [sheet] {
                if (ShownSheet() == sheet) {
                    ADD_FAILURE() << "the sheet stayed open";
                    sheet->EndDialog(IDCANCEL);
                }
            });
        });
        timer->start();
        Command(kOptions);
        QApplication::processEvents();
        EXPECT_TRUE(acted) << "no sheet showed";
        if (!acted)
            delete timer;
    }
    void OK(CPropertySheet& sheet)
    {
        QAbstractButton* ok = SheetButton(sheet, "OK");
        ASSERT_TRUE(ok);
        UserPressButton(ok);
    }
    void Cancel(CPropertySheet& sheet)
    {
        QAbstractButton* cancel = SheetButton(sheet, "Cancel");
        ASSERT_TRUE(cancel);
        UserPressButton(cancel);
    }

    // The user closes the program and starts it again: the main window
    // closes (its settings and the exit's are written), a new application
    // reads the same profile and opens a new drawing.
    void Restart()
    {
        doc->SetModifiedFlag(FALSE);
        frame->SendMessage(WM_CLOSE);
        QApplication::processEvents();
        if (frame && CWnd::FromHandle(frame->GetSafeHwnd()) == frame)
            frame->DestroyWindow();
        QApplication::processEvents();
        app->ExitInstance();
        SetFrameContext(nullptr);
        app.reset();
        SetAppContext(nullptr);
        frame = nullptr;
        doc = nullptr;
        view = nullptr;
        widget = nullptr;

        app = std::make_unique<CKrdApp>();
        SetAppContext(app.get());
        app->InitSettings(dir.path());
        app->CreateDocTemplate(RUNTIME_CLASS(CKrdFrame), RUNTIME_CLASS(CKrdView));
        frame = new CMainFrame;
        ASSERT_TRUE(frame->LoadFrame(kMainFrameResource));
        app->m_pMainWnd = frame;
        frame->GetWidget()->resize(1000, 760);
        frame->ShowWindow(SW_SHOW);
        LetTheLoopRun();
        frame->SetStartupFinished(TRUE);
        app->LoadLateSettings();
        frame->SendMessage(WM_COMMAND, 57600);
        QApplication::processEvents();
        TakeCurrentDrawing();
    }

    // A value of the profile as Python's configparser reads the file; none
    // when the section or key is not there (or Python is missing).
    std::optional<std::string> ProfileValue(const char* section, const char* key) const
    {
        QProcess python;
        python.start("/usr/bin/python3",
            { "-c",
                "import configparser, sys\n"
                "c = configparser.ConfigParser(interpolation=None, strict=False)\n"
                "c.optionxform = str\n"
                "c.read(sys.argv[1], encoding='utf-8')\n"
                "v = c.get(sys.argv[2], sys.argv[3], fallback=None)\n"
                "sys.exit(3) if v is None else print(v, end='')\n",
                dir.path() + "/tessaly.ini", section, key });
        if (!python.waitForFinished(30000) || python.exitCode() != 0)
            return std::nullopt;
        return python.readAllStandardOutput().toStdString();
    }

    int AddLine(double x, BYTE layer, COLORREF colour = PaletteColor(0, 0, 0))
    {
        CPoint3D points[2] = { CPoint3D(x, 100, 0), CPoint3D(x + 40, 140, 0) };
        const int id = NewEntity(1, points, 2);
        EXPECT_GT(id, 0);
        if (CEntity* entity = doc->GetEntity(id)) {
            entity->SetLayer(layer);
            entity->SetColor(colour);
        }
        doc->SetLayerFlags(layer, BYTE(doc->GetLayerFlags(layer) | 1));
        return id;
    }
};

// --- The sheet -----------------------------------------------------------------

TEST_F(OptionsWindowTest, ApplyAfterVisitingEveryPageCommitsThemAllAndKeepsTheSheet)
{
    SetOptionsSheetStartPage(1);
    Options([&](CPropertySheet& sheet) {
        for (int tab = kGeneral; tab <= kSmartMouse; ++tab)
            ASSERT_TRUE(Visit(sheet, tab));
        QAbstractButton* apply = SheetButton(sheet, "&Apply");
        ASSERT_TRUE(apply);
        // A page marked changed lets Apply through.
        Visit(sheet, kSmartMouse);
        Press(sheet.GetActivePage(), 6971);
        ASSERT_TRUE(apply->isEnabled());
        UserPressButton(apply);
        EXPECT_EQ(GetOptionsSheetStartPage(), 5);
        EXPECT_EQ(ShownSheet(), &sheet) << "Apply keeps the sheet";
        Cancel(sheet);
    });
    // The sheet opens on the page committed last.
    int shown = -1;
    Options([&](CPropertySheet& sheet) {
        shown = sheet.GetActiveIndex();
        Cancel(sheet);
    });
    EXPECT_EQ(shown, 4);
}

// --- General -------------------------------------------------------------------

// The drawing keeps its own measure whatever screen shows it: a unit change
// converts the drawing unit and the paper, and the margins stay the same
// lengths (0.5 inch reads 12.7 millimetres).
TEST_F(OptionsWindowTest, GeneralInchesToMillimetresKeepsTheDrawingsMeasure)
{
    ASSERT_EQ(doc->GetLengthUnit(), 0);
    const double unit = doc->GetDrawingUnit();
    const double width = doc->GetPageWidth();
    const double height = doc->GetPageHeight();
    // A screen of another density than the drawing was made on.
    app->screenPixelsPerInch = 150.0;
    Options([&](CPropertySheet& sheet) {
        CPropertyPage* page = Visit(sheet, kGeneral);
        ASSERT_TRUE(page);
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        EXPECT_TRUE(page->GetSafeHwnd());
        EXPECT_TRUE(page->GetDlgItem(7216));
        Choose(page, 7216, "millimeters");
        OK(sheet);
    });
    EXPECT_EQ(doc->GetLengthUnit(), 2);
    EXPECT_NEAR(doc->GetDrawingUnit(), unit / 25.4, 1e-9);
    EXPECT_NEAR(doc->GetPageWidth(), width * 25.4, 1e-6);
    EXPECT_NEAR(doc->GetPageHeight(), height * 25.4, 1e-6);
    const PrintSettings& print = doc->GetPrintSettings();
    for (float margin :
        { print.marginTop, print.marginLeft, print.marginBottom, print.marginRight })
        EXPECT_NEAR(margin * 25.4, 12.7, 1e-5);
}

TEST_F(OptionsWindowTest, GeneralSettingsComeBackAfterARestart)
{
    Options([&](CPropertySheet& sheet) {
        CPropertyPage* page = Visit(sheet, kGeneral);
        ASSERT_TRUE(page);
        ASSERT_EQ(page->IsDlgButtonChecked(6230), 1) << "tips are on in a fresh profile";
        Press(page, 6230);
        if (!page->IsDlgButtonChecked(3265))
            Press(page, 3265);
        TypeOver(page, 3264, "25");
        Press(page, 7222);
        TypeOver(page, 6583, "40");
        OK(sheet);
    });
    EXPECT_DOUBLE_EQ(app->GetLCursorStepSize() / doc->GetDrawingUnit(), 40.0);
    EXPECT_FALSE(GetShowTipPages());
    EXPECT_EQ(frame->GetAutoSaveMinutes(), 25);
    Restart();
    EXPECT_EQ(ProfileValue("User Assistant", "ShowTipPages"), "0");
    EXPECT_EQ(ProfileValue("Auto Save", "Minutes"), "25");
    EXPECT_EQ(ProfileValue("Wizard Options", "Show"), "1");
    EXPECT_FALSE(GetShowTipPages());
    EXPECT_TRUE(frame->GetAutoSaveOn());
    EXPECT_EQ(frame->GetAutoSaveMinutes(), 25);
    EXPECT_TRUE(frame->GetShowWizard());
    EXPECT_NEAR(app->GetLCursorStepSize() / doc->GetDrawingUnit(), 40.0, 1e-5);
    EXPECT_TRUE(ProfileValue("Cursor Options", "CursorSteps").has_value());
    SetShowTipPages(TRUE);
}

// --- File Locations and the folder chooser --------------------------------------

// A folder deeper than 260 characters is taken whole, through the chooser.
TEST_F(OptionsWindowTest, ModifyPicksTheClipArtFolderWholeAndItStaysAfterARestart)
{
    QString deep = dir.path();
    while (deep.size() < 300)
        deep += "/a-folder-of-clip-art-kept-deep-in-the-tree";
    ASSERT_TRUE(QDir().mkpath(deep + "/pictures"));
    const QString chosen = deep + "/pictures";
    QString title;
    Options([&](CPropertySheet& sheet) {
        CPropertyPage* page = Visit(sheet, kLocations);
        TypeOver(page, 7103, deep);
        WhenDialogShows([&](CDialog& chooser) {
            title = QString::fromUtf8(chooser.GetWidget()->windowTitle().toUtf8());
            EXPECT_EQ(TextOf(chooser, CKdDirDialog::kFolderText), deep.toStdString());
            auto* list = qobject_cast<QListWidget*>(ControlOf(&chooser, CKdDirDialog::kFolders));
            ASSERT_TRUE(list);
            const auto found = list->findItems("pictures", Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1);
            UserDoubleClick(list->viewport(), list->visualItemRect(found.front()).center());
            EXPECT_EQ(TextOf(chooser, CKdDirDialog::kFolderText), chosen.toStdString());
            UserPressButton(ButtonOf(chooser.GetWidget(), "OK"));
        });
        Press(page, 7207);
        EXPECT_EQ(TextOf(*page, 7103), chosen.toStdString());
        OK(sheet);
    });
    EXPECT_EQ(title, "   Change ClipArt Location to:");
    EXPECT_STREQ(app->GetFolder(kClipArtDir).GetString(), chosen.toUtf8().constData());
    Restart();
    EXPECT_STREQ(app->GetFolder(kClipArtDir).GetString(), chosen.toUtf8().constData());
    EXPECT_EQ(ProfileValue("Path Options", "ClipArtDir"), chosen.toStdString());
}

// A new symbol folder typed on File Locations is what the symbol library bar
// lists after OK: a tab for each of its folders.
TEST_F(OptionsWindowTest, ANewSymbolFolderGivesTheSymbolBarItsFolders)
{
    const QString symbols = dir.path() + "/my-symbols";
    ASSERT_TRUE(QDir().mkpath(symbols + "/Doors"));
    ASSERT_TRUE(QDir().mkpath(symbols + "/Windows"));
    CSymbolBar* bar = frame->GetSymbolBar();
    ASSERT_TRUE(bar && bar->GetTabs());
    auto tabNames = [&] {
        std::vector<std::string> names;
        for (int i = 0; i < bar->GetTabs()->count(); ++i)
            names.push_back(bar->GetTabs()->tabText(i).toStdString());
        return names;
    };
    ASSERT_NE(tabNames(), (std::vector<std::string> { "Doors", "Windows" }));
    Options([&](CPropertySheet& sheet) {
        CPropertyPage* page = Visit(sheet, kLocations);
        TypeOver(page, 6449, symbols);
        OK(sheet);
    });
    EXPECT_STREQ(app->GetFolder(kSymbolDir).GetString(), symbols.toUtf8().constData());
    EXPECT_EQ(tabNames(), (std::vector<std::string> { "Doors", "Windows" }));
}

// Create New makes the folder inside the one shown, never where the program
// happens to run, and leaves the program's working folder alone.
TEST_F(OptionsWindowTest, CreateNewMakesTheFolderInTheOneShown)
{
    const QString base = dir.path() + "/shown";
    ASSERT_TRUE(QDir().mkpath(base));
    const QString working = QDir::currentPath();
    // A name the working folder does not hold yet.
    const QString name = QString("made-%1").arg(QCoreApplication::applicationPid());
    ASSERT_FALSE(QFileInfo(working + "/" + name).exists());
    CKdDirDialog chooser("DIRECTORY1", base.toUtf8().constData(), "Directory");
    WhenDialogShows([&](CDialog& shown) {
        WhenShown<QWidget>(
            [&](QWidget* window) {
                auto* names = dynamic_cast<CDialog*>(dynamic_cast<WndWidget*>(window)->owner());
                ASSERT_TRUE(names);
                EXPECT_EQ(TextOf(*names, 7150), base.toStdString());
                TypeInto(*names, 7099, name.toUtf8().constData());
                UserPressButton(ButtonOf(window, "&OK"));
            },
            "Input directory name", 5000);
        UserPressButton(ButtonOf(shown.GetWidget(), "Create New ..."));
        EXPECT_EQ(TextOf(shown, CKdDirDialog::kFolderText), (base + "/" + name).toStdString());
        UserPressButton(ButtonOf(shown.GetWidget(), "OK"));
    });
    ASSERT_EQ(chooser.DoModal(), IDOK);
    EXPECT_TRUE(QFileInfo(base + "/" + name).isDir());
    EXPECT_FALSE(QFileInfo(working + "/" + name).exists());
    EXPECT_EQ(QDir::currentPath(), working);
    EXPECT_STREQ(chooser.GetFolderPath().GetString(), (base + "/" + name).toUtf8().constData());
}

// --- Grid and Ruler ---------------------------------------------------------------

TEST_F(OptionsWindowTest, GridDotsAndCoarseAreWrittenDrawnAndKeptAfterARestart)
{
    Command(kDisplayGrid);
    ASSERT_TRUE(doc->GetShowGrid());
    const QImage lines = Shown();
    Options([&](CPropertySheet& sheet) {
        CPropertyPage* page = Visit(sheet, kGrid);
        Choose(page, 6530, "Dots");
        Choose(page, 6531, "Coarse");
        OK(sheet);
    });
    EXPECT_EQ(doc->GetGridType(), 3);
    EXPECT_EQ(doc->GetGridSpaceType(), 2);
    EXPECT_EQ(doc->GetGridDerivedType(), 2);
    EXPECT_EQ(ProfileValue("Grid Options", "DisplayGridType"), "3");
    EXPECT_EQ(ProfileValue("Grid Options", "GridSpaceType"), "2");
    // Dots: no row of the view is crossed by a grid line any more.
    const QImage dots = Shown();
    const QRgb grid = qRgb(GetRValue(app->GetGridColor()), GetGValue(app->GetGridColor()),
        GetBValue(app->GetGridColor()));
    const auto longestRun = [grid](const QImage& image) {
        int longest = 0;
        for (int y = 0; y < image.height(); ++y) {
            int run = 0;
            for (int x = 0; x < image.width(); ++x) {
                run = (image.pixel(x, y) & 0xFFFFFF) == (grid & 0xFFFFFF) ? run + 1 : 0;
                longest = std::max(longest, run);
            }
        }
        return longest;
    };
    const auto gridPixels = [grid](const QImage& image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += (image.pixel(x, y) & 0xFFFFFF) == (grid & 0xFFFFFF) ? 1 : 0;
        return count;
    };
    EXPECT_GT(longestRun(lines), 100) << "solid lines first";
    EXPECT_GT(gridPixels(dots), 20) << "the dots show";
    EXPECT_LT(longestRun(dots), 4) << "and no line";
    Restart();
    EXPECT_EQ(doc->GetGridType(), 3);
    EXPECT_EQ(doc->GetGridSpaceType(), 2);
}

// The snap strength takes numbers only, and no more than the bar offers; the
// spacing field takes numbers only.
TEST_F(OptionsWindowTest, GridRefusesTextsThatAreNoNumberAndClampsTheStrength)
{
    const int before = doc->GetSnapGridPixels();
    const double spacing = app->GetMinGridSpacing();
    Options([&](CPropertySheet& sheet) {
        CPropertyPage* page = Visit(sheet, kGrid);
        TypeOver(page, 7170, "lots");
        OK(sheet);
        EXPECT_EQ(ShownSheet(), &sheet) << "a strength that is no number keeps the sheet";
        EXPECT_EQ(doc->GetSnapGridPixels(), before);
        TypeOver(page, 7170, "45");
        Choose(page, 6531, "Fixed");
        TypeOver(page, 7135, "wide");
        OK(sheet);
        EXPECT_EQ(ShownSheet(), &sheet) << "a spacing that is no number keeps the sheet";
        TypeOver(page, 7135, "2.5");
        OK(sheet);
    });
    EXPECT_EQ(doc->GetSnapGridPixels(), 30);
    EXPECT_DOUBLE_EQ(app->GetMinGridSpacing(), 2.5);
    EXPECT_NE(spacing, 2.5);
    int refusals = 0;
    for (const auto& request : messages.requests())
        refusals += request.text.Find("Please enter") >= 0 ? 1 : 0;
    EXPECT_GE(refusals, 2);
    EXPECT_EQ(ProfileValue("Grid Options", "SnapGridPixel"), "30");
}

// --- Layers -----------------------------------------------------------------------

TEST_F(OptionsWindowTest, DeleteLayerAsksFirstAndIsOneUndoStepNamedErase)
{
    const int keep = AddLine(10, 1);
    const int first = AddLine(100, 2);
    const int second = AddLine(200, 2);
    const std::size_t steps = doc->GetUndoSteps().size();
    messages.QueueAnswer(IDNO);
    messages.QueueAnswer(IDYES);
    Options([&](CPropertySheet& sheet) {
        CPropertyPage* page = Visit(sheet, kLayers);
        ClickRow(page, 6386, 2);
        Press(page, 6393);
        EXPECT_FALSE(doc->GetEntity(first)->IsErased()) << "No erases nothing";
        Press(page, 6393);
        OK(sheet);
    });
    ASSERT_GE(messages.requests().size(), 2u);
    EXPECT_EQ(messages.requests()[0].type & 0xF, UINT(MB_YESNO));
    EXPECT_TRUE(doc->GetEntity(first)->IsErased());
    EXPECT_TRUE(doc->GetEntity(second)->IsErased());
    EXPECT_FALSE(doc->GetEntity(keep)->IsErased());
    EXPECT_FALSE(doc->GetLayerFlags(2) & 1) << "layer 2 no longer in use";
    ASSERT_EQ(doc->GetUndoSteps().size(), steps + 1);
    for (const CUndoRecord& record : doc->GetUndoSteps().back())
        EXPECT_EQ(record.commandId, 10111);
    Command(kUndo);
    EXPECT_FALSE(doc->GetEntity(first)->IsErased());
    EXPECT_FALSE(doc->GetEntity(second)->IsErased());
}

TEST_F(OptionsWindowTest, SeparateGivesEachColourALayerAsOneUndoStep)
{
    const int red = AddLine(10, 0, PaletteColor(255, 0, 0));
    const int green = AddLine(100, 0, PaletteColor(0, 255, 0));
    const int blue = AddLine(200, 0, PaletteColor(0, 0, 255));
    const int red2 = AddLine(300, 0, PaletteColor(255, 0, 0));
    const std::size_t steps = doc->GetUndoSteps().size();
    Options([&](CPropertySheet& sheet) {
        CPropertyPage* page = Visit(sheet, kLayers);
        Press(page, 6397);
        OK(sheet);
    });
    EXPECT_EQ(doc->GetEntity(red)->GetLayer(), 1);
    EXPECT_EQ(doc->GetEntity(green)->GetLayer(), 2);
    EXPECT_EQ(doc->GetEntity(blue)->GetLayer(), 3);
    EXPECT_EQ(doc->GetEntity(red2)->GetLayer(), 1);
    EXPECT_FALSE(doc->GetLayerFlags(0) & 1) << "layer 0 ends empty";
    ASSERT_EQ(doc->GetUndoSteps().size(), steps + 1);
    Command(kUndo);
    EXPECT_EQ(doc->GetEntity(green)->GetLayer(), 0);
}

TEST_F(OptionsWindowTest, MoveLayerMovesTheChosenLayersAsOneUndoStep)
{
    const int one = AddLine(10, 1);
    const int two = AddLine(100, 2);
    const std::size_t steps = doc->GetUndoSteps().size();
    Options([&](CPropertySheet& sheet) {
        CPropertyPage* page = Visit(sheet, kLayers);
        ClickRow(page, 6386, 1);
        ClickRow(page, 6386, 2, Qt::ControlModifier);
        WhenDialogShows([&](CDialog& move) {
            TypeInto(move, 6681, "7");
            PressEnter(move);
        });
        Press(page, 6395);
        OK(sheet);
    });
    EXPECT_EQ(doc->GetEntity(one)->GetLayer(), 7);
    EXPECT_EQ(doc->GetEntity(two)->GetLayer(), 7);
    EXPECT_TRUE(doc->GetLayerFlags(7) & 1);
    EXPECT_FALSE(doc->GetLayerFlags(1) & 1);
    ASSERT_EQ(doc->GetUndoSteps().size(), steps + 1);
    Command(kUndo);
    EXPECT_EQ(doc->GetEntity(one)->GetLayer(), 1);
}

TEST_F(OptionsWindowTest, SaveLayerWritesADrawingThatOpensAgain)
{
    AddLine(10, 2);
    const QString path = dir.path() + "/layer.tsy";
    app->SetFolder(kDrawingDir, dir.path().toUtf8().constData());
    const QString working = QDir::currentPath();
    QDir::setCurrent(dir.path());
    Options([&](CPropertySheet& sheet) {
        CPropertyPage* page = Visit(sheet, kLayers);
        ClickRow(page, 6386, 2);
        WhenFileDialogShownType("layer.tsy");
        Press(page, 6396);
        OK(sheet);
    });
    QDir::setCurrent(working);
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_FALSE(doc->GetLayerFlags(2) & 16) << "the save mark goes";
    CKrdDoc opened;
    EXPECT_TRUE(opened.OnOpenDocument(path.toUtf8().constData()));
    // Debian's olefile lists the file's streams.
    QProcess olefile;
    olefile.start("/usr/bin/python3",
        { "-c",
            "import sys\n"
            "try:\n"
            "    import olefile\n"
            "except ImportError:\n"
            "    sys.exit(5)\n"
            "assert olefile.isOleFile(sys.argv[1])\n"
            "print(len(olefile.OleFileIO(sys.argv[1]).listdir()))\n",
            path });
    const bool ran = olefile.waitForFinished(30000);
    if (olefile.error() == QProcess::FailedToStart || olefile.exitCode() == 5)
        GTEST_SKIP() << "python3-olefile is not installed";
    ASSERT_TRUE(ran);
    ASSERT_EQ(olefile.exitCode(), 0) << olefile.readAllStandardError().toStdString();
    EXPECT_GT(olefile.readAllStandardOutput().trimmed().toInt(), 0);
}

// Every keystroke in Name renames the layer; at most 253 characters are kept.
TEST_F(OptionsWindowTest, ALayerNameTypedIsKeptToItsFirst253Characters)
{
    Options([&](CPropertySheet& sheet) {
        CPropertyPage* page = Visit(sheet, kLayers);
        ClickRow(page, 6386, 5);
        TypeOver(page, 6389, QString(300, 'w'));
        OK(sheet);
    });
    EXPECT_EQ(std::string(doc->GetLayerName(5).GetString()), std::string(253, 'w'));
}

// The layers Separate gave the objects are the drawing's: saved, the
// program started anew and the drawing opened, they are there.
TEST_F(OptionsWindowTest, SeparatedLayersAreInTheSavedDrawingAfterARestart)
{
    AddLine(10, 0, PaletteColor(255, 0, 0));
    AddLine(100, 0, PaletteColor(0, 0, 255));
    Options([&](CPropertySheet& sheet) {
        CPropertyPage* page = Visit(sheet, kLayers);
        Press(page, 6397);
        OK(sheet);
    });
    const QString path = dir.path() + "/separated.tsy";
    ASSERT_TRUE(doc->OnSaveDocument(path.toUtf8().constData()));
    Restart();
    ASSERT_TRUE(app->OpenDocumentFile(path.toUtf8().constData()));
    QApplication::processEvents();
    TakeCurrentDrawing();
    std::vector<int> layers;
    for (CEntity* entity : Entities())
        layers.push_back(entity->GetLayer());
    EXPECT_EQ(layers, (std::vector<int> { 1, 2 }));
}

// Make Current on a locked layer with multiple-layer editing off: only the
// new current layer is editable; switching multiple-layer editing on gives
// the other shown layers back the editable states they had.
TEST_F(OptionsWindowTest, MakeCurrentWithMultipleLayerEditingOffKeepsTheOthersStates)
{
    doc->SetMultipleLayer(TRUE);
    doc->SetLayerFlags(2, BYTE(doc->GetLayerFlags(2) | 2 | 4));
    doc->SetLayerFlags(6, BYTE((doc->GetLayerFlags(6) | 2) & ~4));
    doc->SetMultipleLayer(FALSE);
    Options([&](CPropertySheet& sheet) {
        CPropertyPage* page = Visit(sheet, kLayers);
        ClickRow(page, 6386, 6);
        Press(page, 6398);
        OK(sheet);
    });
    EXPECT_EQ(doc->GetCurrentLayer(), 6);
    for (int layer = 0; layer < 256; ++layer)
        EXPECT_EQ(bool(doc->GetLayerFlags(layer) & 4), layer == 6) << "layer " << layer;
    Options([&](CPropertySheet& sheet) {
        CPropertyPage* page = Visit(sheet, kLayers);
        Press(page, 6391);
        OK(sheet);
    });
    EXPECT_TRUE(doc->GetMultipleLayer());
    EXPECT_TRUE(doc->GetLayerFlags(2) & 4) << "layer 2 was editable";
}

// Switching multiple-layer editing off twice keeps the editable states
// saved by the first switch.
TEST_F(OptionsWindowTest, MultipleLayerOffTwiceKeepsTheSavedEditableStates)
{
    doc->SetMultipleLayer(TRUE);
    doc->SetLayerFlags(3, BYTE(doc->GetLayerFlags(3) | 2 | 4));
    doc->SetMultipleLayer(FALSE);
    EXPECT_FALSE(doc->GetLayerFlags(3) & 4);
    doc->SetMultipleLayer(FALSE);
    doc->SetMultipleLayer(TRUE);
    EXPECT_TRUE(doc->GetLayerFlags(3) & 4);
}

// --- Smart Mouse -----------------------------------------------------------------

TEST_F(OptionsWindowTest, SmartMouseOrderIsThePriorityListAndComesBackAfterARestart)
{
    app->smartMousePriority.clear();
    Options([&](CPropertySheet& sheet) {
        CPropertyPage* page = Visit(sheet, kSmartMouse);
        auto* list = qobject_cast<QListWidget*>(ControlOf(page, 6965));
        ASSERT_TRUE(list);
        ASSERT_EQ(list->count(), 12);
        EXPECT_EQ(list->item(0)->text(), "Gravity Mode");
        EXPECT_EQ(list->item(11)->text(), "Snap Grid");
        ClickCheckOfRow(page, 6965, 0);
        ClickCheckOfRow(page, 6965, 11);
        ClickRow(page, 6965, 11);
        for (int i = 0; i < 11; ++i)
            Press(page, 6970);
        EXPECT_EQ(list->item(0)->text(), "Snap Grid");
        OK(sheet);
    });
    EXPECT_EQ(app->smartMousePriority, (std::vector<int> { 10212, 10071 }));
    Restart();
    EXPECT_EQ(app->smartMousePriority, (std::vector<int> { 10212, 10071 }));
    EXPECT_EQ(ProfileValue("Smartmouse List", "ID   0"), "10212");
    EXPECT_EQ(ProfileValue("Smartmouse List", "ID   1"), "10071");
}

TEST_F(OptionsWindowTest, SmartMouseClearTakesEffectOnlyAtOK)
{
    app->smartMousePriority = { 10212, 10071 };
    Options([&](CPropertySheet& sheet) {
        CPropertyPage* page = Visit(sheet, kSmartMouse);
        Press(page, 7167);
        Cancel(sheet);
    });
    EXPECT_EQ(app->smartMousePriority, (std::vector<int> { 10212, 10071 }));
    Options([&](CPropertySheet& sheet) {
        CPropertyPage* page = Visit(sheet, kSmartMouse);
        Press(page, 7167);
        OK(sheet);
    });
    EXPECT_TRUE(app->smartMousePriority.empty());
}

// The arrow keys go round the list: Up on the first row takes the last.
TEST_F(OptionsWindowTest, SmartMouseArrowKeysGoRoundTheList)
{
    Options([&](CPropertySheet& sheet) {
        CPropertyPage* page = Visit(sheet, kSmartMouse);
        auto* list = qobject_cast<QListWidget*>(ControlOf(page, 6965));
        ASSERT_TRUE(list);
        ClickRow(page, 6965, 0);
        UserKeyInto(list, Qt::Key_Up);
        EXPECT_EQ(list->currentRow(), 11);
        UserKeyInto(list, Qt::Key_Down);
        EXPECT_EQ(list->currentRow(), 0);
        // Up with the first row chosen by the button changes nothing.
        Press(page, 6970);
        EXPECT_EQ(list->item(0)->text(), "Gravity Mode");
        Cancel(sheet);
    });
}

// --- Layers, the check boxes -------------------------------------------------

// Two layers chosen show both boxes undecided; OK leaves both shown and
// editable.
TEST_F(OptionsWindowTest, TwoLayersChosenShowUndecidedBoxesAndOKMakesThemShownAndEditable)
{
    doc->SetLayerFlags(3, BYTE(doc->GetLayerFlags(3) & ~(2 | 4)));
    doc->SetLayerFlags(5, BYTE(doc->GetLayerFlags(5) & ~4));
    Options([&](CPropertySheet& sheet) {
        CPropertyPage* page = Visit(sheet, kLayers);
        ClickRow(page, 6386, 3);
        ClickRow(page, 6386, 5, Qt::ControlModifier);
        EXPECT_EQ(page->IsDlgButtonChecked(6387), int(BST_INDETERMINATE));
        EXPECT_EQ(page->IsDlgButtonChecked(6388), int(BST_INDETERMINATE));
        EXPECT_FALSE(ControlOf(page, 6389)->isEnabled()) << "no one name to edit";
        OK(sheet);
    });
    for (int layer : { 3, 5 })
        EXPECT_EQ(doc->GetLayerFlags(layer) & (2 | 4), 2 | 4) << "layer " << layer;
}

// The current layer is never hidden: the box comes back with a warning and
// no layer changes.
TEST_F(OptionsWindowTest, HidingTheCurrentLayerIsRefused)
{
    const int current = doc->GetCurrentLayer();
    const BYTE before = doc->GetLayerFlags(4);
    Options([&](CPropertySheet& sheet) {
        CPropertyPage* page = Visit(sheet, kLayers);
        ClickRow(page, 6386, current);
        ClickRow(page, 6386, 4, Qt::ControlModifier);
        Press(page, 6387); // undecided to checked
        Press(page, 6387); // checked to unchecked: refused
        EXPECT_EQ(page->IsDlgButtonChecked(6387), int(BST_CHECKED));
        Cancel(sheet);
    });
    ASSERT_FALSE(messages.requests().empty());
    EXPECT_STREQ(messages.requests().back().text.GetString(),
        "Warning - Current layer should always visible!");
    EXPECT_TRUE(doc->GetLayerFlags(current) & 2);
    EXPECT_EQ(doc->GetLayerFlags(4) & 2, before & 2);
}

// --- Tips ---------------------------------------------------------------------------

TEST_F(OptionsWindowTest, ATipShowsOncePerCommandAndTheNextKeyClosesIt)
{
    ASSERT_EQ(GetPendingTips(), BuiltInPendingTips());
    Command(kArrow);
    ASSERT_TRUE(CurrentTipWindow());
    CString line;
    ASSERT_TRUE(LoadString(30025, line));
    EXPECT_EQ(CurrentTipText(), QString::fromUtf8(line.GetString())) << "Arrow shows Line's tip";
    Key(Qt::Key_Shift);
    LetTheLoopRun();
    EXPECT_FALSE(CurrentTipWindow());
    Command(kIdle);
    Command(kArrow);
    EXPECT_FALSE(CurrentTipWindow()) << "once";
    Command(kIdle);
    Command(kLine);
    EXPECT_TRUE(CurrentTipWindow()) << "Line's own tip is still pending";
    Click(QPoint(300, 300));
    LetTheLoopRun();
    EXPECT_FALSE(CurrentTipWindow());
    Command(kIdle);
}

TEST_F(OptionsWindowTest, ThePendingTipsSurviveARestartAndResetTipsRefillsThem)
{
    Command(kRectangle);
    Command(kIdle);
    Key(Qt::Key_Escape);
    std::vector<int> rest = BuiltInPendingTips();
    rest.erase(rest.begin());
    EXPECT_EQ(GetPendingTips(), rest);
    Restart();
    EXPECT_EQ(GetPendingTips(), rest);
    const std::optional<std::string> stored = ProfileValue("User Assistant", "PendingTips");
    ASSERT_TRUE(stored);
    std::vector<int> read;
    ASSERT_TRUE(DecodeIntList(QByteArray::fromHex(QByteArray::fromStdString(*stored)), read));
    EXPECT_EQ(read, rest);
    Options([&](CPropertySheet& sheet) {
        CPropertyPage* page = Visit(sheet, kGeneral);
        Press(page, 7100);
        OK(sheet);
    });
    EXPECT_EQ(GetPendingTips(), BuiltInPendingTips());
}

TEST_F(OptionsWindowTest, TipsTurnedOffDoNotShow)
{
    SetShowTipPages(FALSE);
    Command(kLine);
    EXPECT_FALSE(CurrentTipWindow());
    Command(kIdle);
    SetShowTipPages(TRUE);
    EXPECT_EQ(GetPendingTips(), BuiltInPendingTips()) << "still to show";
}

// With the pointer outside the drawing (on a tool bar, say) the balloon
// points at the middle of the view.
TEST_F(OptionsWindowTest, ATipStartedWithThePointerOutsideTheViewPointsAtItsMiddle)
{
    // The pointer rests on the tool bars above the drawing.
    UserMove(frame->GetWidget(), QPoint(5, 40));
    Command(kRectangle);
    QWidget* tip = CurrentTipWindow();
    ASSERT_TRUE(tip);
    const QPoint middle = widget->mapToGlobal(widget->rect().center());
    // The pointer's tip sits 10 pixels in from the balloon's left (12 from
    // its right when it opens to the left), at its top (or bottom).
    const QRect balloon = tip->frameGeometry();
    EXPECT_TRUE(balloon.left() + 10 == middle.x() || balloon.right() + 1 - 12 == middle.x())
        << balloon.left() << " " << balloon.right() << " " << middle.x();
    EXPECT_TRUE(balloon.top() == middle.y() || balloon.bottom() + 1 == middle.y())
        << balloon.top() << " " << balloon.bottom() << " " << middle.y();
    Key(Qt::Key_Escape);
    LetTheLoopRun();
    EXPECT_FALSE(CurrentTipWindow());
}

// A balloon that would cross the work area's right edge opens to the left
// of the anchor, one that would cross its bottom above it.
TEST(TipPlacement, KeepsTheBalloonInsideTheWorkArea)
{
    const QRect area(0, 0, 800, 600);
    const QSize size(250, 90);
    TipPlacement place = PlaceTip(QPoint(100, 100), size, area);
    EXPECT_EQ(place.flags, 0);
    EXPECT_EQ(place.rect, QRect(QPoint(90, 100), size));
    place = PlaceTip(QPoint(700, 100), size, area);
    EXPECT_EQ(place.flags, 1);
    EXPECT_EQ(place.rect, QRect(QPoint(700 - 250 + 12, 100), size));
    place = PlaceTip(QPoint(700, 550), size, area);
    EXPECT_EQ(place.flags, 3);
    EXPECT_EQ(place.rect, QRect(QPoint(700 - 250 + 12, 550 - 90), size));
    // Too wide either way: it stays right of the anchor.
    place = PlaceTip(QPoint(100, 100), QSize(900, 90), area);
    EXPECT_EQ(place.flags & 1, 0);
}

// The stored list is read no further than its bytes go, whatever count it
// gives; a negative count or a broken value reads as none stored.
TEST(TipListRecord, IsReadNoFurtherThanItsBytes)
{
    std::vector<int> list;
    QByteArray bytes = EncodeIntList({ 10025, 10029 });
    ASSERT_TRUE(DecodeIntList(bytes, list));
    EXPECT_EQ(list, (std::vector<int> { 10025, 10029 }));
    bytes[0] = char(0xE8); // a count of 1000 over two ints
    bytes[1] = char(0x03);
    ASSERT_TRUE(DecodeIntList(bytes, list));
    EXPECT_EQ(list, (std::vector<int> { 10025, 10029 }));
    bytes[3] = char(0x80); // negative
    EXPECT_FALSE(DecodeIntList(bytes, list));
    EXPECT_FALSE(DecodeIntList(QByteArray("\x01\x00", 2), list));
    // Three stray bytes past the last whole int are left.
    ASSERT_TRUE(DecodeIntList(EncodeIntList({ 7 }) + QByteArray("\x01\x02\x03", 3), list));
    EXPECT_EQ(list, (std::vector<int> { 7 }));
}

} // namespace
