// The Texture Fill ribbon in a running program, used as a person uses it:
// the texture pictures listed from the user's texture folder and the
// program's, a picked square filled with the chosen one, and Import, which
// copies a picture into the user's folder and asks before it replaces one.
#include "dialog_app_fixture.h"

#include "../../support/file_dialog_answer.h"
#include "context/app_context.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/entity.h"
#include "platform/dialog_controls.h"
#include "ui/dialogs/ribbons/texture_fill_ribbon.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>

#include <string>
#include <vector>

namespace {

// The variable is never read; it exists so that its initialiser registers the Qt environment
// before the tests run.
[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kTextureFill = 10701;
constexpr WORD kRectangle = 10029;
constexpr WORD kEsc = 10070;
constexpr WORD kUndo = 57643;

// Gives the Qt widget behind a dialog item, or null when the id is unknown or the item is not a
// CDialogControl.
QWidget* ControlWidget(CWnd& parent, int id)
{
    auto* control = dynamic_cast<CDialogControl*>(parent.GetDlgItem(id));
    return control ? control->GetControlWidget() : nullptr;
}

class TextureFillWindowTest : public DialogAppTest {
protected:
    // The user's data folder is one of the test's own.
    void PrepareApplication() override
    {
        // Value and presence are saved separately because qgetenv returns an empty array both for
        // an unset variable and for an empty one. Both must be read before the qputenv below.
        previousDataHome = qgetenv("XDG_DATA_HOME");
        hadDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", (dir.path() + "/data").toUtf8());
        // The base class prepares the application only after the variable is changed, so that the
        // start already sees the test's own data folder.
        DialogAppTest::PrepareApplication();
        // The program's folder and the import source are made here, but not the user's texture
        // folder: the import tests count on Import to create it, and a test that puts a picture
        // there itself makes it first.
        ASSERT_TRUE(QDir().mkpath(ProgramFolder()));
        ASSERT_TRUE(QDir().mkpath(dir.path() + "/from"));
    }
    void TearDown() override
    {
        // The base class closes down first, while the variable still points into the test's
        // folder; only then is the old environment put back. A variable that was not set before is
        // removed, not left empty.
        DialogAppTest::TearDown();
        if (hadDataHome)
            qputenv("XDG_DATA_HOME", previousDataHome);
        else
            qunsetenv("XDG_DATA_HOME");
    }
    QByteArray previousDataHome;
    bool hadDataHome = false;

    QString ProgramFolder() const { return dir.path() + "/TEXTURE"; }
    // The part up to "/data" must match what PrepareApplication puts into XDG_DATA_HOME.
    QString UserFolder() const { return dir.path() + "/data/tessaly/textures"; }
    // Writes an 8 by 8 picture of a single colour, so that a filled area has that colour at
    // whatever point of the tile a pixel falls. A failed save ends only this helper, and the
    // calling test runs on with the failure recorded.
    static void SavePicture(const QString& path, QRgb colour)
    {
        QImage tile(8, 8, QImage::Format_RGB32);
        tile.fill(colour);
        ASSERT_TRUE(tile.save(path, "BMP"));
    }
    // One pixel stands for the whole picture, since SavePicture fills it evenly.
    static QRgb ColourOf(const QString& path) { return QImage(path).pixel(1, 1); }

    // Handles pending events first, so that a ribbon still being set up can appear. The result is
    // null when the running command has no ribbon or one of another type.
    CTextureFillRibbon* RibbonShown()
    {
        QApplication::processEvents();
        return dynamic_cast<CTextureFillRibbon*>(doc->GetCommandRibbon());
    }
    // Reads the entries from the Qt combo box in the order shown. A missing box gives an empty
    // list, which then fails the caller's comparison.
    std::vector<std::string> Listed(CTextureFillRibbon& ribbon)
    {
        std::vector<std::string> names;
        auto* combo
            = qobject_cast<QComboBox*>(ControlWidget(ribbon, CTextureFillRibbon::IDC_NAMES));
        if (!combo)
            return names;
        for (int i = 0; i < combo->count(); ++i)
            names.push_back(combo->itemText(i).toStdString());
        return names;
    }
    // Imports the picture of that name from the "from" folder.
    void Import(CTextureFillRibbon& ribbon, const char* name)
    {
        app->paths[kBmpDir] = (dir.path() + "/from").toUtf8().constData();
        int shown = 0;
        // The answer has to be waiting before the button is pressed, because the press brings up
        // the file dialog. The counter proves that the dialog came up exactly once.
        test_support::WhenFileDialogShownType(name, &shown);
        test_support::UserPressButton(ControlWidget(ribbon, CTextureFillRibbon::IDC_IMPORT));
        QApplication::processEvents();
        EXPECT_EQ(shown, 1);
    }
};

TEST_F(TextureFillWindowTest, APickedSquareIsFilledWithTheChosenPicture)
{
    SavePicture(ProgramFolder() + "/bricks.bmp", qRgb(200, 40, 40));
    ASSERT_TRUE(QDir().mkpath(UserFolder()));
    SavePicture(UserFolder() + "/leaves.bmp", qRgb(40, 180, 60));
    Command(kRectangle);
    Drag(QPoint(300, 200), QPoint(500, 400), 6);
    Command(kEsc);
    QApplication::processEvents();
    ASSERT_FALSE(Entities().empty());
    // The rectangle is the only thing drawn, so the last entity is the square.
    CEntity* square = Entities().back();

    Command(kTextureFill);
    CTextureFillRibbon* ribbon = RibbonShown();
    ASSERT_NE(ribbon, nullptr);
    // One picture lies in each folder, so this list shows that both folders are read.
    EXPECT_EQ(Listed(*ribbon), (std::vector<std::string> { "bricks.bmp", "leaves.bmp" }));
    auto* combo = qobject_cast<QComboBox*>(ControlWidget(*ribbon, CTextureFillRibbon::IDC_NAMES));
    ASSERT_NE(combo, nullptr);
    // End moves to the last entry, leaves.bmp, and the ribbon's member must follow without Enter.
    test_support::UserKeyInto(combo, Qt::Key_End);
    QApplication::processEvents();
    EXPECT_EQ(std::string(ribbon->m_textureName.GetString()), "leaves.bmp");

    // The square spans 300 to 500 across and 200 to 400 down, so this click lands on its left
    // edge. The colour is read at (400, 300), its centre, well away from the outline.
    Click(QPoint(300, 300));
    const QImage shown = Shown().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(doc->GetEntityFillMode(square->GetID()), 4);
    char name[64] = {};
    doc->GetEntityHatchName(square->GetID(), name);
    EXPECT_EQ(std::string(name), "leaves.bmp");
    EXPECT_EQ(shown.pixel(400, 300), qRgb(40, 180, 60));

    Key(Qt::Key_Escape);
    Command(kUndo);
    EXPECT_NE(Shown().convertToFormat(QImage::Format_RGB32).pixel(400, 300), qRgb(40, 180, 60));
}

TEST_F(TextureFillWindowTest, ImportCopiesIntoTheUsersFolderAndAsksBeforeReplacing)
{
    SavePicture(dir.path() + "/from/stone.bmp", qRgb(90, 90, 90));
    SavePicture(ProgramFolder() + "/bricks.bmp", qRgb(200, 40, 40));
    Command(kTextureFill);
    CTextureFillRibbon* ribbon = RibbonShown();
    ASSERT_NE(ribbon, nullptr);
    Import(*ribbon, "stone.bmp");
    EXPECT_EQ(ColourOf(UserFolder() + "/stone.bmp"), qRgb(90, 90, 90));
    EXPECT_FALSE(QFile::exists(ProgramFolder() + "/stone.bmp"));
    EXPECT_EQ(Listed(*ribbon), (std::vector<std::string> { "bricks.bmp", "stone.bmp" }));
    // The texture chosen before stays chosen.
    EXPECT_EQ(std::string(ribbon->m_textureName.GetString()), "bricks.bmp");
    EXPECT_TRUE(messages.requests().empty());

    // Another picture of the same name: No keeps the one there, Yes
    // replaces it.
    SavePicture(dir.path() + "/from/stone.bmp", qRgb(10, 20, 200));
    // The answer is queued before the import because the question is asked while it runs. Requests
    // add up over the test: none after the first import, one after No, two after Yes.
    messages.QueueAnswer(IDNO);
    Import(*ribbon, "stone.bmp");
    ASSERT_EQ(messages.requests().size(), 1u);
    EXPECT_NE(messages.requests()[0].text.str().find("stone.bmp"), std::string::npos);
    EXPECT_EQ(ColourOf(UserFolder() + "/stone.bmp"), qRgb(90, 90, 90));
    messages.QueueAnswer(IDYES);
    Import(*ribbon, "stone.bmp");
    EXPECT_EQ(messages.requests().size(), 2u);
    EXPECT_EQ(ColourOf(UserFolder() + "/stone.bmp"), qRgb(10, 20, 200));
    EXPECT_EQ(std::string(app->paths[kBmpDir].GetString()), (dir.path() + "/from").toStdString());
}

TEST_F(TextureFillWindowTest, RepeatOffEmptiesTheScaleAndStretchesThePicture)
{
    SavePicture(ProgramFolder() + "/bricks.bmp", qRgb(200, 40, 40));
    Command(kRectangle);
    Drag(QPoint(300, 200), QPoint(500, 400), 6);
    Command(kEsc);
    QApplication::processEvents();
    ASSERT_FALSE(Entities().empty());
    auto* square = dynamic_cast<CDrawEntity*>(Entities().back());
    ASSERT_NE(square, nullptr);
    Command(kTextureFill);
    CTextureFillRibbon* ribbon = RibbonShown();
    ASSERT_NE(ribbon, nullptr);
    EXPECT_EQ(TextOf(*ribbon, CTextureFillRibbon::IDC_SCALE), "1");
    // The scale of 1 above belongs to the repeating state, so a single toggle switches repeat off.
    ToggleCheck(*ribbon, CTextureFillRibbon::IDC_REPEAT);
    QApplication::processEvents();
    EXPECT_EQ(ribbon->m_repeat, 0);
    EXPECT_EQ(TextOf(*ribbon, CTextureFillRibbon::IDC_SCALE), "");
    EXPECT_FALSE(ControlWidget(*ribbon, CTextureFillRibbon::IDC_SCALE)->isEnabled());
    // The picked square takes scale 0: the picture stretched over it.
    Click(QPoint(300, 300));
    QApplication::processEvents();
    EXPECT_EQ(doc->GetEntityFillMode(square->GetID()), 4);
    // The emptied field must arrive as exactly 0, so the comparison needs no tolerance. The pixel
    // below shows that the square is filled, but a picture of one colour looks the same stretched
    // or repeated.
    EXPECT_EQ(square->GetHatchScale(), 0.0f);
    EXPECT_EQ(Shown().convertToFormat(QImage::Format_RGB32).pixel(400, 300), qRgb(200, 40, 40));
}

// With no texture picture anywhere, Texture Fill starts with Import; the
// picture chosen becomes the texture.
TEST_F(TextureFillWindowTest, WithoutTexturesTheCommandStartsWithImport)
{
    SavePicture(dir.path() + "/from/first.bmp", qRgb(90, 140, 90));
    // Folder and answer are set before the command starts, because here the command itself opens
    // the file dialog.
    app->paths[kBmpDir] = (dir.path() + "/from").toUtf8().constData();
    int shown = 0;
    test_support::WhenFileDialogShownType("first.bmp", &shown);
    Command(kTextureFill);
    // Handling one event can post another, so several rounds are run before the results are
    // checked.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_EQ(shown, 1);
    CTextureFillRibbon* ribbon = RibbonShown();
    ASSERT_NE(ribbon, nullptr);
    EXPECT_TRUE(QFile::exists(UserFolder() + "/first.bmp"));
    EXPECT_EQ(Listed(*ribbon), (std::vector<std::string> { "first.bmp" }));
    EXPECT_EQ(std::string(ribbon->m_textureName.GetString()), "first.bmp");
}

} // namespace
