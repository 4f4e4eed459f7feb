// Materials in a real drawing window, as a person gives them: a shaded box
// drawn with Draw > 3-D Objects > Box, selected, and the Oak sample of the
// Material and Texture sheet applied to it. The screen shows the box in
// oak with its wood rings (compared with its expected picture in
// tests/data/shading), Undo brings the box's own material back, and the
// saved and reopened drawing shows the oak box again.
#include "../support/drawing_window.h"
#include "../support/expected_picture.h"

#include "document/material_table.h"
#include "entities/grid_entity.h"
#include "platform/cmd_target.h"
#include "platform/dialog_controls.h"
#include "platform/profile.h"
#include "ui/dialogs/material_sheet.h"

#include "../support/file_dialog_answer.h"
#include "context/app_context.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QSizeGrip>
#include <QTabBar>

#include <string>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kCreateAsWireframe = 10864;
constexpr WORD kCreateShaded = 10866;
constexpr WORD kBox = 10673;
constexpr WORD kEsc = 10070;
constexpr WORD kSelectAll = 10133;
constexpr WORD kMaterialTexture = 15434;
constexpr WORD kUndo = 57643;

class MaterialWindow : public test_support::DrawingWindowTest {
protected:
    // The user's texture folder is one of the test's own.
    void PrepareApplication() override
    {
        previousDataHome = qgetenv("XDG_DATA_HOME");
        hadDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", (dir.path() + "/data").toUtf8());
    }
    void TearDown() override
    {
        DrawingWindowTest::TearDown();
        if (hadDataHome)
            qputenv("XDG_DATA_HOME", previousDataHome);
        else
            qunsetenv("XDG_DATA_HOME");
    }
    QString UserFolder() const { return dir.path() + "/data/tessaly/textures"; }
    void DrawShadedBox()
    {
        Command(kCreateAsWireframe);
        Command(kCreateShaded);
        Command(kBox);
        Drag(QPoint(340, 240), QPoint(460, 360), 6);
        Command(kEsc);
        QApplication::processEvents();
    }
    // Chooses item `name` of a page's samples and presses the page's Apply.
    void ApplySample(CMaterialSamplePage& page, const QString& name)
    {
        QListWidget* list = ListOf(page.GetDlgItem(CMaterialSamplePage::IDC_SAMPLES));
        ASSERT_TRUE(list);
        const QList<QListWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        list->scrollToItem(found[0]);
        test_support::UserClick(list->viewport(), list->visualItemRect(found[0]).center());
        QApplication::processEvents();
        auto* apply
            = dynamic_cast<CDialogControl*>(page.GetDlgItem(CMaterialSamplePage::IDC_APPLY));
        ASSERT_TRUE(apply);
        test_support::UserPressButton(apply->GetControlWidget());
        QApplication::processEvents();
    }
    // Tools > Material && Texture, then a click on the sheet's Texture tab.
    CMaterialSheet* OpenTexturePage()
    {
        Command(kMaterialTexture);
        CMaterialSheet* sheet = GetMaterialSheet();
        EXPECT_TRUE(sheet && sheet->IsWindowVisible());
        if (!sheet)
            return nullptr;
        auto* tabs = sheet->GetTabWidget();
        auto* bar = tabs ? tabs->findChild<QTabBar*>() : nullptr;
        if (!bar && tabs)
            bar = qobject_cast<QTabBar*>(tabs);
        EXPECT_TRUE(bar);
        if (!bar)
            return sheet;
        test_support::UserClick(bar, bar->tabRect(1).center());
        QApplication::processEvents();
        EXPECT_EQ(sheet->GetActivePage(), &sheet->GetTexturePage());
        return sheet;
    }
    // The check mark the menu item shows.
    int Checked(UINT id)
    {
        CTestCmdUI ui(id);
        ui.m_nCheck = -1;
        ui.DoUpdate(frame, FALSE);
        return ui.m_nCheck;
    }
    QByteArray previousDataHome;
    bool hadDataHome = false;

    C3DGridEntity* Box() const
    {
        for (CEntity* entity : Entities())
            if (auto* grid = dynamic_cast<C3DGridEntity*>(entity))
                return grid;
        return nullptr;
    }
    QImage Area(const QImage& shown) const { return shown.copy(QRect(260, 160, 280, 280)); }
    static QListWidget* ListOf(CWnd* list)
    {
        if (!list || !list->GetWidget())
            return nullptr;
        auto* view = list->GetWidget()->findChild<QListWidget*>();
        return view ? view : qobject_cast<QListWidget*>(list->GetWidget());
    }
    // Chooses the sample of that name on the sheet's material page and
    // presses Apply.
    void ApplyMaterial(CMaterialSheet& sheet, const QString& name)
    {
        CPropPageMaterial& page = sheet.GetMaterialPage();
        QListWidget* list = ListOf(page.GetDlgItem(CMaterialSamplePage::IDC_SAMPLES));
        ASSERT_TRUE(list);
        const QList<QListWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        list->scrollToItem(found[0]);
        test_support::UserClick(list->viewport(), list->visualItemRect(found[0]).center());
        QApplication::processEvents();
        auto* apply
            = dynamic_cast<CDialogControl*>(page.GetDlgItem(CMaterialSamplePage::IDC_APPLY));
        ASSERT_TRUE(apply);
        test_support::UserPressButton(apply->GetControlWidget());
        QApplication::processEvents();
    }
};

TEST_F(MaterialWindow, TheSheetGivesTheBoxOakAndUndoTakesItBack)
{
    Command(kCreateAsWireframe);
    Command(kCreateShaded);
    ASSERT_EQ(app->GetCurrentFillMode(), 1);
    Command(kBox);
    Drag(QPoint(340, 240), QPoint(460, 360), 6);
    Command(kEsc);
    QApplication::processEvents();
    C3DGridEntity* box = Box();
    ASSERT_TRUE(box);
    ASSERT_EQ(box->GetFillKind(), 1);
    const WORD before = box->GetTextureCode();
    const QImage plain = Area(Shown());
    Command(kSelectAll);
    QApplication::processEvents();
    ASSERT_GE(doc->CountSelected(), 1);

    Command(kMaterialTexture);
    CMaterialSheet* sheet = GetMaterialSheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->IsWindowVisible());
    EXPECT_EQ(Checked(kMaterialTexture), 1);
    ApplyMaterial(*sheet, "Oak");
    const WORD oak = FindMaterialByName("Oak");
    ASSERT_NE(oak, kNoMaterial);
    EXPECT_EQ(box->GetTextureCode(), oak);
    // The sheet is hidden again by its command and shown by the next.
    Command(kMaterialTexture);
    EXPECT_FALSE(sheet->IsWindowVisible());
    EXPECT_EQ(Checked(kMaterialTexture), 0);

    Command(kEsc);
    Click(QPoint(700, 500));
    const QImage wood = Area(Shown());
    test_support::ExpectPicture(wood, "shading/box_oak");
    EXPECT_NE(wood, plain);

    Command(kUndo);
    box = Box();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->GetTextureCode(), before);
    EXPECT_EQ(Area(Shown()), plain);

    // Given again, saved and opened: the box is oak and shows so.
    Command(kSelectAll);
    Command(kMaterialTexture);
    EXPECT_TRUE(sheet->IsWindowVisible());
    ApplyMaterial(*sheet, "Oak");
    SaveAndReopen("oak.tsy");
    box = Box();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->GetTextureCode(), oak);
    Click(QPoint(700, 500));
    test_support::ExpectPicture(Area(Shown()), "shading/box_oak");
}

// The Texture page offers the program's own textures first, Texture1 to
// Texture49; Texture20, black and white squares, applied to the selected
// box covers it with black and white (its grey shading gone), and Undo
// gives the box its plain look back.
TEST_F(MaterialWindow, ABuiltInTextureCoversTheBoxAndUndoTakesItOff)
{
    DrawShadedBox();
    C3DGridEntity* box = Box();
    ASSERT_TRUE(box);
    const QImage plain = Area(Shown());
    Command(kSelectAll);
    CMaterialSheet* sheet = OpenTexturePage();
    ASSERT_TRUE(sheet && sheet->GetActivePage() == &sheet->GetTexturePage());
    QListWidget* list
        = ListOf(sheet->GetTexturePage().GetDlgItem(CMaterialSamplePage::IDC_SAMPLES));
    ASSERT_TRUE(list);
    ASSERT_GE(list->count(), 49);
    for (int row = 0; row < 49; ++row)
        EXPECT_EQ(list->item(row)->text(), QString("Texture%1").arg(row + 1));
    ApplySample(sheet->GetTexturePage(), "Texture20");
    box = Box();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->GetTextureCode(), 1020);

    Command(kEsc);
    Click(QPoint(700, 500));
    const auto darkAndLight = [](const QImage& area) {
        int dark = 0, light = 0;
        for (int y = 0; y < area.height(); ++y)
            for (int x = 0; x < area.width(); ++x) {
                const int grey = qGray(area.pixel(x, y));
                dark += grey < 50;
                light += grey > 200 && grey < 250;
            }
        return std::pair(dark, light);
    };
    const auto [dark, light] = darkAndLight(Area(Shown()));
    EXPECT_GT(dark, 1500);
    EXPECT_GT(light, 1500);

    Command(kUndo);
    EXPECT_EQ(Area(Shown()), plain);
}

// The sheet is sized by its grip: the sample list takes the growth, Apply
// stays below it; the place is kept under the sheet's own key when its
// window goes, and the sheet opened again comes back at that size.
TEST_F(MaterialWindow, TheSheetGrowsByItsGripAndComesBackAtItsSize)
{
    Command(kMaterialTexture);
    CMaterialSheet* sheet = GetMaterialSheet();
    ASSERT_TRUE(sheet && sheet->IsWindowVisible());
    QWidget* window = sheet->GetWidget();
    const QSize first = window->size();
    CPropPageMaterial& page = sheet->GetMaterialPage();
    const auto rectOf = [&page](int id) {
        CRect r;
        page.GetDlgItem(id)->GetWindowRect(&r);
        page.ScreenToClient(&r);
        return r;
    };
    const CRect list0 = rectOf(CMaterialSamplePage::IDC_SAMPLES);
    const CRect apply0 = rectOf(CMaterialSamplePage::IDC_APPLY);
    auto* grip = window->findChild<QSizeGrip*>();
    ASSERT_TRUE(grip && grip->isVisible());
    const QPoint from = grip->mapTo(window, grip->rect().center());
    test_support::UserDrag(window, from, from + QPoint(80, 60), 4);
    test_support::LetTheLoopRun();
    ASSERT_EQ(window->size(), first + QSize(80, 60));
    const CRect list = rectOf(CMaterialSamplePage::IDC_SAMPLES);
    EXPECT_EQ(list, CRect(list0.left, list0.top, list0.right + 80, list0.bottom + 60));
    EXPECT_EQ(rectOf(CMaterialSamplePage::IDC_APPLY),
        CRect(apply0.left, apply0.top + 60, apply0.right, apply0.bottom + 60));

    sheet->DestroyWindow();
    EXPECT_FALSE(
        GetProfileString("DlgCtrlID:CMaterialSheet", "WindowPos", "").IsEmpty());
    Command(kMaterialTexture);
    sheet = GetMaterialSheet();
    ASSERT_TRUE(sheet && sheet->IsWindowVisible());
    test_support::LetTheLoopRun();
    EXPECT_EQ(sheet->GetWidget()->size(), first + QSize(80, 60));
}

// The Texture page lists the pictures of the user's texture folder; one
// applied to the selected box textures it: the screen shows the picture's
// two colours on the box. Import copies a picture in from elsewhere.
TEST_F(MaterialWindow, ATexturePictureFromTheUsersFolderCoversTheBox)
{
    ASSERT_TRUE(QDir().mkpath(UserFolder()));
    QImage checker(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            checker.setPixel(x, y, (x / 4 + y / 4) % 2 ? qRgb(220, 30, 30) : qRgb(30, 30, 220));
    ASSERT_TRUE(checker.save(UserFolder() + "/checker.bmp", "BMP"));
    DrawShadedBox();
    C3DGridEntity* box = Box();
    ASSERT_TRUE(box);
    const QImage plain = Area(Shown());
    Command(kSelectAll);
    CMaterialSheet* sheet = OpenTexturePage();
    ASSERT_TRUE(sheet && sheet->GetActivePage() == &sheet->GetTexturePage());
    ApplySample(sheet->GetTexturePage(), "checker.bmp");
    EXPECT_EQ(std::string(box->GetTextureFile().GetString()), "checker.bmp");

    Command(kEsc);
    Click(QPoint(700, 500));
    const QImage textured = Area(Shown());
    int red = 0, blue = 0;
    for (int y = 0; y < textured.height(); ++y)
        for (int x = 0; x < textured.width(); ++x) {
            const QRgb c = textured.pixel(x, y);
            red += qRed(c) > 2 * qBlue(c) + 40;
            blue += qBlue(c) > 2 * qRed(c) + 40;
        }
    EXPECT_GT(red, 1000);
    EXPECT_GT(blue, 1000);
    EXPECT_NE(textured, plain);

    // Import: a picture from elsewhere goes into the user's folder and the
    // list.
    const QString elsewhere = dir.path() + "/from";
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(checker.save(elsewhere + "/stripes.bmp", "BMP"));
    app->paths[kTextureDir3D] = elsewhere.toUtf8().constData();
    int shown = 0;
    test_support::WhenFileDialogShownType("stripes.bmp", &shown);
    auto* import = dynamic_cast<CDialogControl*>(
        sheet->GetTexturePage().GetDlgItem(CPropPageTexture::IDC_IMPORT));
    ASSERT_TRUE(import);
    test_support::UserPressButton(import->GetControlWidget());
    QApplication::processEvents();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(QFile::exists(UserFolder() + "/stripes.bmp"));
    QListWidget* list
        = ListOf(sheet->GetTexturePage().GetDlgItem(CMaterialSamplePage::IDC_SAMPLES));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->findItems("stripes.bmp", Qt::MatchExactly).size(), 1);
}

} // namespace
