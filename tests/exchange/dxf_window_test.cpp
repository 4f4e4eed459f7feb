// Export and import of DXF files as a user reaches them: the menu command
// through the main frame's command gate, the file dialogs, the progress
// window and the messages that follow.
#include "dxf_test_support.h"

#include "../support/drawing_window.h"
#include "../support/file_dialog_answer.h"
#include "geometry/type_codes.h"

#include <QFileDialog>
#include <QPushButton>
#include <QTimer>

#include <filesystem>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kExportDxf = 10331;

using dxf_test::ParseGroups;
using dxf_test::Records;
using dxf_test::Value;

// Cancels the next file dialog once it is up.
void WhenFileDialogShownCancel(int* shown)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, shown] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        ++*shown;
        dialog->reject();
    });
    timer->start();
}

// Presses Cancel in the progress window with the caption once it shows.
void WhenProgressShownPressCancel(const QString& caption, int* pressed)
{
    auto* timer = new QTimer;
    timer->setInterval(1);
    QObject::connect(timer, &QTimer::timeout, [timer, caption, pressed] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible() || top->windowTitle() != caption)
                continue;
            for (auto* button : top->findChildren<QPushButton*>())
                if (button->text() == "Cancel") {
                    timer->stop();
                    timer->deleteLater();
                    ++*pressed;
                    QTest::mouseClick(button, Qt::LeftButton);
                    return;
                }
        }
    });
    timer->start();
}

class DxfWindowTest : public test_support::DrawingWindowTest {
protected:
    void SetUp() override
    {
        DrawingWindowTest::SetUp();
        ASSERT_TRUE(files.isValid());
        // The DXF folder of the user's path options: the dialogs open there.
        app->paths[kDxfDir] = files.path().toUtf8().constData();
    }
    // As the program starts: its folder, where DXFHEAD.SYS lies, is the
    // test program's.
    void PrepareApplication() override
    {
        app->SetConfigurationPaths(QApplication::applicationDirPath());
    }
    std::string FilePath(const char* name) const
    {
        return (files.path() + "/" + name).toStdString();
    }
    std::vector<CString> MessageTexts() const
    {
        std::vector<CString> texts;
        for (const auto& request : messages.requests())
            texts.push_back(request.text);
        return texts;
    }

    QTemporaryDir files;
};

TEST_F(DxfWindowTest, ExportDxfWritesTheFileNamedInTheSaveDialog)
{
    CPoint3D line[] = { { 0, 0, 0 }, { 10, 5, 0 } };
    ASSERT_TRUE(NewEntity(kLineType, line, 2));
    const std::string path = FilePath("plan.dxf");
    int shown = 0;
    test_support::WhenFileDialogShownType("plan.dxf", &shown);
    Command(kExportDxf);
    QApplication::processEvents();
    EXPECT_EQ(shown, 1);
    ASSERT_TRUE(std::filesystem::exists(path));
    const auto groups = ParseGroups(dxf_test::ReadBytes(path));
    EXPECT_EQ(Records(groups, "POLYLINE").size(), 1u);
    EXPECT_EQ(Records(groups, "VERTEX").size(), 2u);
    EXPECT_TRUE(messages.requests().empty());
    // The export leaves the drawing as it was.
    EXPECT_EQ(Entities().size(), 1u);
    // The folder becomes the DXF folder of the next dialog.
    EXPECT_EQ(std::string(app->GetDXFDir().GetString()), files.path().toStdString());
}

TEST_F(DxfWindowTest, CancelledSaveDialogWritesNothingAndSaysNothing)
{
    CPoint3D line[] = { { 0, 0, 0 }, { 10, 5, 0 } };
    ASSERT_TRUE(NewEntity(kLineType, line, 2));
    int shown = 0;
    WhenFileDialogShownCancel(&shown);
    Command(kExportDxf);
    QApplication::processEvents();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(messages.requests().empty());
    EXPECT_TRUE(std::filesystem::is_empty(files.path().toStdString()));
}

TEST_F(DxfWindowTest, ExportThatCannotBeWrittenSaysCommandFailed)
{
    CPoint3D line[] = { { 0, 0, 0 }, { 10, 5, 0 } };
    ASSERT_TRUE(NewEntity(kLineType, line, 2));
    const std::string path = FilePath("gone/plan.dxf");
    int shown = 0;
    test_support::WhenFileDialogShownType("gone/plan.dxf", &shown);
    Command(kExportDxf);
    QApplication::processEvents();
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(std::filesystem::exists(path));
    const auto texts = MessageTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(std::string(texts[0].GetString()).rfind("Command failed!", 0), 0u)
        << texts[0].GetString();
}

TEST_F(DxfWindowTest, CancelInTheProgressWindowLeavesNoFileAndSaysNothing)
{
    for (int i = 0; i < 20000; ++i) {
        CPoint3D line[] = { { double(i), 0, 0 }, { double(i), 5, 0 } };
        ASSERT_TRUE(NewEntity(kLineType, line, 2));
    }
    int shown = 0;
    int pressed = 0;
    test_support::WhenFileDialogShownType("big.dxf", &shown);
    WhenProgressShownPressCancel("Tessaly DXF Export", &pressed);
    Command(kExportDxf);
    QApplication::processEvents();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(pressed, 1);
    EXPECT_FALSE(std::filesystem::exists(FilePath("big.dxf")));
    EXPECT_TRUE(messages.requests().empty());
    EXPECT_EQ(Entities().size(), 20000u);
}

} // namespace
