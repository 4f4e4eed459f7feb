// The Text Art Design Assistant as a person uses it: Tools > Text Art Design
// Assistant..., a category and a style chosen, the text typed, Finish; the
// Text Art it makes, and the text settings as the user left them.
#include "../../support/modal_answer.h"
#include "dialog_app_fixture.h"
#include "geometry/type_codes.h"
#include "platform/property_sheet.h"
#include "ui/dialogs/card/text_art_assistant.h"
#include "entities/text_entity.h"
#include "ui/dialogs/text_art_dlg.h"

#include <QAbstractButton>
#include <QLabel>
#include <QListWidget>

namespace {

using namespace test_support;
using card::CTextArtAssistCategoryPage;

[[maybe_unused]] const bool g_qt = RegisterQtEnvironment();

constexpr WORD kAssistant = 10921;

CPropertySheet* SheetOf(QWidget* window)
{
    auto* widget = dynamic_cast<WndWidget*>(window);
    return widget ? dynamic_cast<CPropertySheet*>(widget->owner()) : nullptr;
}

QWidget* ControlOf(CPropertySheet& sheet, int id)
{
    CPropertyPage* page = sheet.GetActivePage();
    auto* control = page ? dynamic_cast<CDialogControl*>(page->GetDlgItem(id)) : nullptr;
    return control ? control->GetControlWidget() : nullptr;
}

void PressSheetButton(CPropertySheet& sheet, const QString& text)
{
    QAbstractButton* button = ButtonOf(sheet.GetWidget(), text);
    ASSERT_TRUE(button && button->isVisible()) << text.toStdString();
    UserPressButton(button);
}

struct Choice {
    int category; // the radio button's offset from Attention Getters
    const char* style;
    const char* text;
};

class TextArtAssistantWindow : public DialogAppTest {
protected:
    // The assistant run page by page with `choice`; Cancel on the last page
    // when `cancel`.
    void Assist(const Choice& choice, bool cancel = false)
    {
        int shown = 0;
        WhenModalShown(
            "Text Art Design Assistant",
            [choice, cancel](QWidget* window) {
                CPropertySheet* sheet = SheetOf(window);
                ASSERT_TRUE(sheet);
                auto* header = window->findChild<QLabel*>("WizardHeader");
                ASSERT_TRUE(header);
                EXPECT_EQ(header->text(), "Text Art Design Assistant");
                auto* first = dynamic_cast<CTextArtAssistCategoryPage*>(sheet->GetActivePage());
                ASSERT_TRUE(first);
                QWidget* radio
                    = ControlOf(*sheet, CTextArtAssistCategoryPage::IDC_FIRST + choice.category);
                ASSERT_TRUE(radio);
                // A click on the button's circle.
                UserClick(radio, QPoint(radio->height() / 2, radio->height() / 2));
                EXPECT_EQ(first->GetShownCategory(), choice.category);
                PressSheetButton(*sheet, "Next >");
                auto* list = qobject_cast<QListWidget*>(ControlOf(*sheet, 7093));
                ASSERT_TRUE(list);
                ASSERT_EQ(list->count(), 4);
                EXPECT_EQ(list->item(0)->text(), "Classic");
                const auto found = list->findItems(choice.style, Qt::MatchExactly);
                ASSERT_EQ(found.size(), 1);
                UserClick(list->viewport(), list->visualItemRect(found[0]).center());
                PressSheetButton(*sheet, "Next >");
                UserTypeInto(ControlOf(*sheet, 7099), choice.text);
                PressSheetButton(*sheet, "Next >");
                PressSheetButton(*sheet, cancel ? "Cancel" : "Finish");
            },
            &shown);
        Command(kAssistant);
        EXPECT_EQ(shown, 1);
    }
    // The spacing of the letters of the Text Art made last.
    float Spacing() const
    {
        const std::vector<CEntity*> all = Entities();
        auto* art = all.empty() ? nullptr : dynamic_cast<CTextEntity*>(all.back());
        return art ? art->GetCharacterSpacing() : -1.0f;
    }
    // The width and height (inches) of the Text Art made last.
    QSizeF Made() const
    {
        const std::vector<CEntity*> all = Entities();
        if (all.empty() || all.back()->GetTypeCode() != kTextArtType)
            return {};
        CPoint3D low, high;
        all.back()->GetExtents(low, high);
        const double u = doc->GetDrawingUnit();
        return { (high.x - low.x) / u, (high.y - low.y) / u };
    }
};

// Logo is the largest category, Headlines the smallest; Modern spaces the
// letters wider than Classic. Each run leaves the user's text size and
// character spacing as they were.
TEST_F(TextArtAssistantWindow, CategoryAndStyleShapeTheTextArt)
{
    const double unit = doc->GetDrawingUnit();
    app->SetTextSize(0.2 * unit);
    SetTextArtCharSpacing(1.1f);
    Assist({ 3, "Classic", "Sale" });
    EXPECT_NEAR(Made().height(), 1.0, 0.05);
    EXPECT_FLOAT_EQ(Spacing(), 1.0f);
    Assist({ 3, "Modern", "Sale" });
    EXPECT_NEAR(Made().height(), 1.0, 0.05);
    EXPECT_FLOAT_EQ(Spacing(), 1.3f);
    Assist({ 2, "Classic", "Sale" });
    EXPECT_NEAR(Made().height(), 0.35, 0.03);
    EXPECT_EQ(Entities().size(), 3u);
    EXPECT_DOUBLE_EQ(app->GetTextSize(), 0.2 * unit);
    EXPECT_FLOAT_EQ(GetTextArtCharSpacing(), 1.1f);
    SetTextArtCharSpacing(1.0f);
}

// Cancel on the last page makes nothing and changes no setting.
TEST_F(TextArtAssistantWindow, CancelMakesNothing)
{
    app->SetTextSize(0.2 * doc->GetDrawingUnit());
    Assist({ 1, "Flashy", "Title" }, true);
    EXPECT_TRUE(Entities().empty());
    EXPECT_DOUBLE_EQ(app->GetTextSize(), 0.2 * doc->GetDrawingUnit());
}

} // namespace
