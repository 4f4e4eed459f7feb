// Export and import of IGES files as a user reaches them: the menu command
// through the main frame's command gate, the file dialogs, the progress
// window and the messages that follow.
#include "dxf_test_support.h"
#include "iges_test_support.h"

#include "../support/drawing_window.h"
#include "../support/file_dialog_answer.h"
#include "geometry/type_codes.h"
#include "platform/resources.h"

#include <QFileDialog>
#include <QPushButton>
#include <QTimer>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kExportIges = 10355;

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

// The shipped string table withholds Export IGES and Import IGES from every
// way in (their availability entries read "1"); an edition whose table
// offers them runs them as here.
class IgesWindowTest : public test_support::DrawingWindowTest {
protected:
    void SetUp() override
    {
        AddStringTableText("15355\t\n15359\t\n");
        DrawingWindowTest::SetUp();
        ASSERT_TRUE(files.isValid());
        app->paths[kIgesDir] = files.path().toUtf8().constData();
    }
    void TearDown() override
    {
        DrawingWindowTest::TearDown();
        AddStringTableText("15355\t1\n15359\t1\n");
    }
    void PrepareApplication() override
    {
        app->SetConfigurationPaths(QApplication::applicationDirPath());
    }
    std::string FilePath(const char* name) const
    {
        return (files.path() + "/" + name).toStdString();
    }
    void ExportThroughMenu(const char* name)
    {
        int shown = 0;
        test_support::WhenFileDialogShownType(name, &shown);
        Command(kExportIges);
        QApplication::processEvents();
        EXPECT_EQ(shown, 1);
    }

    QTemporaryDir files;
};

TEST_F(IgesWindowTest, ExportIgesWritesTheFileNamedInTheSaveDialog)
{
    doc->SetDrawingUnit(1.0);
    CPoint3D line[] = { { 0, 0, 0 }, { 10, 5, 0 } };
    ASSERT_TRUE(NewEntity(kLineType, line, 2));
    ExportThroughMenu("plan.igs");
    const std::string path = FilePath("plan.igs");
    ASSERT_TRUE(std::filesystem::exists(path));
    bool ok = false;
    const auto lines = iges_test::SplitLines(dxf_test::ReadBytes(path), &ok);
    EXPECT_TRUE(ok);
    const auto parameters = iges_test::Section(lines, 'P');
    ASSERT_EQ(parameters.size(), 1u);
    EXPECT_EQ(
        iges_test::Trimmed(parameters[0].text.substr(0, 64)), "110,0.0,0.0,0.0,10.0,5.0,0.0;");
    EXPECT_TRUE(messages.requests().empty());
    EXPECT_EQ(Entities().size(), 1u);
    EXPECT_EQ(std::string(app->GetIGESDir().GetString()), files.path().toStdString());
}

TEST_F(IgesWindowTest, CancelInTheExportProgressWindowLeavesNoFileAndSaysNothing)
{
    for (int i = 0; i < 20000; ++i) {
        CPoint3D line[] = { { double(i), 0, 0 }, { double(i), 5, 0 } };
        ASSERT_TRUE(NewEntity(kLineType, line, 2));
    }
    int pressed = 0;
    WhenProgressShownPressCancel("Tessaly IGES Export", &pressed);
    ExportThroughMenu("big.igs");
    EXPECT_EQ(pressed, 1);
    EXPECT_FALSE(std::filesystem::exists(FilePath("big.igs")));
    EXPECT_TRUE(messages.requests().empty());
    EXPECT_EQ(Entities().size(), 20000u);
}

} // namespace
