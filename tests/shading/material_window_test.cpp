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
#include "platform/dialog_controls.h"
#include "ui/dialogs/material_sheet.h"

#include <QListWidget>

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
    ApplyMaterial(*sheet, "Oak");
    const WORD oak = FindMaterialByName("Oak");
    ASSERT_NE(oak, kNoMaterial);
    EXPECT_EQ(box->GetTextureCode(), oak);
    // The sheet is hidden again by its command and shown by the next.
    Command(kMaterialTexture);
    EXPECT_FALSE(sheet->IsWindowVisible());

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

} // namespace
