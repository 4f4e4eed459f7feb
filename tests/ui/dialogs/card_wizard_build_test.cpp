// What the greeting card and certificate wizard makes of the choices, in a
// running program whose folder holds template drawings of the test's own:
// the page, where each drawing lands, the texts, and the text settings put
// back whatever happened.
#include "dialog_app_fixture.h"
#include "geometry/type_codes.h"
#include "items/draw_item_entity.h"
#include "ui/dialogs/card/card_wizard_build.h"
#include "ui/dialogs/text_art_dlg.h"

#include <QDir>
#include <QFile>

#include <cmath>

namespace {

using namespace test_support;
using card::WizardChoices;

[[maybe_unused]] const bool g_qt = RegisterQtEnvironment();

struct Box {
    double x1, y1, x2, y2; // inches
};

class CardWizardBuild : public DialogAppTest {
protected:
    void SetUp() override
    {
        DialogAppTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(Folder()));
        unit = doc->GetDrawingUnit();
        for (int side = 0; side < 4; ++side)
            app->SetPrinterMargin(side, 0.5f);
    }
    QString Folder() const { return dir.path() + "/Wizard"; }
    // A template drawing: one line corner to corner of a 2 x 1 inch box.
    void Template(const char* name)
    {
        CKrdDoc drawing;
        drawing.OnNewDocument();
        CPoint3D line[2] = { CPoint3D(0, 0, 0), CPoint3D(2 * unit, unit, 0) };
        ASSERT_TRUE(drawing.AddEntity(kLineType, line, 2, ""));
        drawing.SetCreatedNew(FALSE);
        ASSERT_TRUE(drawing.SaveDrawingFile((Folder() + "/" + name).toUtf8().constData()));
    }
    // The entities made since `before`, in their order.
    std::vector<CEntity*> Made(size_t before) const
    {
        const std::vector<CEntity*> all = Entities();
        return { all.begin() + std::ptrdiff_t(std::min(before, all.size())), all.end() };
    }
    void ExpectBox(CEntity* entity, Box box)
    {
        ASSERT_TRUE(entity);
        CPoint3D low, high;
        entity->GetExtents(low, high);
        EXPECT_NEAR(low.x / unit, box.x1, 0.02);
        EXPECT_NEAR(low.y / unit, box.y1, 0.02);
        EXPECT_NEAR(high.x / unit, box.x2, 0.02);
        EXPECT_NEAR(high.y / unit, box.y2, 0.02);
    }
    void ExpectPage(int kind, int orientation, double width, double height)
    {
        EXPECT_EQ(doc->GetPageLayoutKind(), kind);
        EXPECT_EQ(doc->GetPaperOrientation(), orientation);
        EXPECT_NEAR(doc->GetPageWidth(), width, 1e-9);
        EXPECT_NEAR(doc->GetPageHeight(), height, 1e-9);
        EXPECT_EQ(doc->GetCardPage(), 1);
    }
    static bool IsTextBox(CEntity* entity) { return dynamic_cast<CDrawItemEntity*>(entity); }
    static WizardChoices Card(int occasion, int design, const char* message, const char* by = "")
    {
        WizardChoices c;
        c.kind = 0;
        c.occasion = occasion;
        c.design = design;
        c.message = message;
        c.secondText = by;
        c.finished = true;
        return c;
    }

    double unit = 1;
};

// Birthday, Jack-in-the-box, "Hello": a portrait side-fold card, the clown
// in the printable area with doubled top and bottom margins, the message as
// Text Art at (0.5, 9.75) made at 0.16 inch, the cake on the back, no text
// box; the text size as it was.
TEST_F(CardWizardBuild, BirthdayJackInTheBoxHello)
{
    Template("clown.tsy");
    Template("cake.tsy");
    app->SetTextSize(0.3 * unit);
    doc->SetPageLayoutKind(0);
    doc->SetPaperOrientation(2);
    card::BuildWizardDrawing(*doc, Card(0, 3, "Hello"));
    ExpectPage(4, 1, 4.25, 5.5);
    EXPECT_DOUBLE_EQ(app->GetTextSize(), 0.3 * unit);
    const std::vector<CEntity*> made = Made(0);
    ASSERT_EQ(made.size(), 3u);
    ExpectBox(made[0], { 0.5, 1.0, 3.75, 4.5 });
    CEntity* text = made[1];
    ASSERT_EQ(text->GetTypeCode(), kTextArtType);
    CPoint3D low, high;
    text->GetExtents(low, high);
    // Its lower left corner at the point, as high as the text size.
    EXPECT_NEAR(low.x / unit, 0.5, 1e-6);
    EXPECT_NEAR(low.y / unit, 9.75, 1e-6);
    EXPECT_NEAR((high.y - low.y) / unit, 0.16, 0.005);
    ExpectBox(made[2], { -2.5, 2.25, -1.5, 3.25 });
}

// A landscape announcement: the page turned, the message lower on the
// inside, the mover's van placed by its corner, and the maker's line in its
// box for a landscape card.
TEST_F(CardWizardBuild, WeHaveMovedIsALandscapeCardWithTheMakersLine)
{
    Template("We've moved.tsy");
    Template("truck.tsy");
    card::BuildWizardDrawing(*doc, Card(1, 2, "New address", "Ann"));
    ExpectPage(4, 2, 5.5, 4.25);
    const std::vector<CEntity*> made = Made(0);
    ASSERT_EQ(made.size(), 4u);
    ExpectBox(made[0], { 0.5, 0.5, 5.0, 3.75 });
    ASSERT_EQ(made[1]->GetTypeCode(), kTextArtType);
    CPoint3D low, high;
    made[1]->GetExtents(low, high);
    EXPECT_NEAR(low.x / unit, 0.5, 1e-6);
    EXPECT_NEAR(low.y / unit, 7.0, 1e-6);
    ExpectBox(made[2], { -3.05, 2.0, -1.05, 3.0 });
    EXPECT_TRUE(IsTextBox(made[3]));
    ExpectBox(made[3], { -3.2, 0.5, -2.2, 1.75 });
}

// Certificates: a landscape printer sheet, the template a tenth of an inch
// inside the printable area, the name and the presenter in their boxes;
// with both texts empty only the template.
TEST_F(CardWizardBuild, CertificatesOnALandscapeSheet)
{
    Template("certificate2.tsy");
    WizardChoices c;
    c.kind = 1;
    c.design = 1;
    c.message = "Jo";
    c.secondText = "The club";
    card::BuildWizardDrawing(*doc, c);
    ExpectPage(0, 2, 11.0, 8.5);
    std::vector<CEntity*> made = Made(0);
    ASSERT_EQ(made.size(), 3u);
    ExpectBox(made[0], { 0.6, 0.6, 10.4, 7.9 });
    EXPECT_TRUE(IsTextBox(made[1]) && IsTextBox(made[2]));
    ExpectBox(made[1], { 2.25, 3.2, 8.25, 4.45 });
    ExpectBox(made[2], { 6.5, 1.5, 8.65, 2.15 });

    c.message.clear();
    c.secondText.clear();
    const size_t before = Entities().size();
    card::BuildWizardDrawing(*doc, c);
    made = Made(before);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_FALSE(IsTextBox(made[0]));
}

// Without the folder, or with a damaged drawing in it, the page is still
// set and the texts placed; the text settings come back every time.
TEST_F(CardWizardBuild, MissingOrDamagedTemplatesAddNothingAndTheSettingsComeBack)
{
    struct Flat {
        ~Flat() { SetTextArt3D(false); }
    } flat;
    for (const bool damaged : { false, true }) {
        SCOPED_TRACE(damaged ? "damaged" : "missing");
        if (damaged) {
            QFile bad(Folder() + "/clown.tsy");
            ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
            bad.write(QByteArray(700, 'x'));
        } else {
            QDir(Folder()).removeRecursively();
        }
        app->SetTextSize(0.25 * unit);
        app->SetTextArtLineMode(2);
        SetTextArt3D(true);
        const size_t before = Entities().size();
        card::BuildWizardDrawing(*doc, Card(0, 3, "Hi", "Bo"));
        ExpectPage(4, 1, 4.25, 5.5);
        const std::vector<CEntity*> made = Made(before);
        ASSERT_EQ(made.size(), 2u);
        EXPECT_EQ(made[0]->GetTypeCode(), kTextArtType);
        EXPECT_TRUE(IsTextBox(made[1]));
        EXPECT_DOUBLE_EQ(app->GetTextSize(), 0.25 * unit);
        EXPECT_EQ(app->GetTextArtLineMode(), 2);
        EXPECT_TRUE(IsTextArt3D());
        ASSERT_TRUE(QDir().mkpath(Folder()));
    }
}

// A kind that is neither only sets the card page; an occasion's unknown
// design adds nothing but the maker's line.
TEST_F(CardWizardBuild, AnUnknownChoiceOnlySetsThePage)
{
    WizardChoices none;
    doc->SetPageSize(8.5, 11);
    card::BuildWizardDrawing(*doc, none);
    ExpectPage(4, 1, 4.25, 5.5);
    EXPECT_TRUE(Entities().empty());
    card::BuildWizardDrawing(*doc, Card(4, 7, "Hello", "Max"));
    ASSERT_EQ(Entities().size(), 1u);
    EXPECT_TRUE(IsTextBox(Entities()[0]));
}

// Every occasion and design, known or not, and both certificates: the text
// size and the Text Art settings are the user's again afterwards.
TEST_F(CardWizardBuild, EveryChoiceGivesTheTextSettingsBack)
{
    app->SetTextSize(0.4 * unit);
    app->SetTextArtFillOption(1);
    for (int occasion = 0; occasion <= 6; ++occasion)
        for (int design = -1; design <= 4; ++design) {
            SCOPED_TRACE(testing::Message() << occasion << "/" << design);
            card::BuildWizardDrawing(*doc, Card(occasion, design, "Hi", "Me"));
            EXPECT_DOUBLE_EQ(app->GetTextSize(), 0.4 * unit);
            EXPECT_EQ(app->GetTextArtFillOption(), 1);
        }
    for (int design = 0; design <= 2; ++design) {
        WizardChoices c;
        c.kind = 1;
        c.design = design;
        c.message = "Jo";
        card::BuildWizardDrawing(*doc, c);
        EXPECT_DOUBLE_EQ(app->GetTextSize(), 0.4 * unit);
    }
}

} // namespace
