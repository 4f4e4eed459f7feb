// View > Save View... and Open View... in a real main window: the file chosen
// in the dialog is the file written and read, the text written is the one
// expected, a failed write says so and leaves the file there as it was.
#include "../support/drawing_window.h"
#include "../support/file_dialog_answer.h"
#include "platform/atomic_file.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

using test_support::DrawingWindowTest;
using test_support::WhenFileDialogShownType;

constexpr WORD kViewOpen = 10335;
constexpr WORD kViewSave = 10336;
constexpr WORD kZoomIn = 10054;

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ViewFileCommand : public DrawingWindowTest {
protected:
    // The view folder of the profile's path options is the test's own.
    void PrepareApplication() override
    {
        app->paths[kViewDir] = CString(dir.path().toUtf8().constData());
    }
    QString In(const char* name) const { return dir.path() + "/" + name; }
    void Save(const QString& path)
    {
        int shown = 0;
        WhenFileDialogShownType(QFileInfo(path).fileName(), &shown);
        Command(kViewSave);
        QApplication::processEvents();
        ASSERT_EQ(shown, 1);
    }
    void Open(const QString& path)
    {
        int shown = 0;
        WhenFileDialogShownType(QFileInfo(path).fileName(), &shown);
        Command(kViewOpen);
        QApplication::processEvents();
        ASSERT_EQ(shown, 1);
    }
};

// The first line where two texts differ, for the failure message.
std::string FirstDifference(const std::string& a, const std::string& b)
{
    std::size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    const std::size_t line = a.rfind('\n', at == 0 ? 0 : at - 1);
    const std::size_t from = line == std::string::npos ? 0 : line + 1;
    return "expected: " + b.substr(from, b.find('\n', at) - from)
        + "\n  actual: " + a.substr(from, a.find('\n', at) - from);
}

QString Expected(const char* name)
{
    return QString(TESSALY_TEST_DATA) + "/view/" + name;
}

// The arrangement of the one window of a new drawing, as the file holds it
// (tests/data/view/new_drawing.B2D).
TEST_F(ViewFileCommand, SavedViewIsTheExpectedText)
{
    Save(In("new_drawing.B2D"));
    const std::string text = ReadAll(In("new_drawing.B2D")).toStdString();
    const std::string expected = ReadAll(Expected("new_drawing.B2D")).toStdString();
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(text, expected) << FirstDifference(text, expected);
    EXPECT_TRUE(messages.requests().empty());
}

// A view file of another zoom and centre (tests/data/view/zoomed.B2D) opened
// and saved again gives back its own text; the window shows its zoom.
TEST_F(ViewFileCommand, AnOpenedViewIsSavedAsItWasRead)
{
    ASSERT_TRUE(QFile::copy(Expected("zoomed.B2D"), In("zoomed.B2D")));
    Open(In("zoomed.B2D"));
    EXPECT_DOUBLE_EQ(view->GetZoomFactor(), 1.5);
    messages.QueueAnswer(IDYES); // replace it
    Save(In("zoomed.B2D"));
    const std::string text = ReadAll(In("zoomed.B2D")).toStdString();
    const std::string expected = ReadAll(Expected("zoomed.B2D")).toStdString();
    EXPECT_EQ(text, expected) << FirstDifference(text, expected);
}

TEST_F(ViewFileCommand, ASavedA2dFileIsTheFileWrittenAndRead)
{
    const QString path = In("plan.A2D");
    Save(path);
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_FALSE(QFileInfo::exists(In("plan.B2D")));
    EXPECT_NE(ReadAll(path).indexOf("View1=[plan.A2D:1]"), -1);

    const double saved = view->GetZoomFactor();
    Command(kZoomIn);
    QApplication::processEvents();
    Open(path);
    EXPECT_NEAR(view->GetZoomFactor(), saved, 1e-9);
}

TEST_F(ViewFileCommand, AFailedWriteSaysSoAndKeepsTheFileThere)
{
    const QString path = In("plan.B2D");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("kept\n");
    }
    messages.QueueAnswer(IDYES); // replace it
    InjectAtomicWriteFault(AtomicWriteFault::Rename, ENOSPC, "plan.B2D");
    Save(path);
    InjectAtomicWriteFault(AtomicWriteFault::None);
    EXPECT_EQ(ReadAll(path), QByteArray("kept\n"));
    ASSERT_EQ(messages.requests().size(), 2u);
    const std::string told = messages.requests()[1].text.GetString();
    EXPECT_NE(told.find("plan.B2D could not be saved: there is no room left on the disk"),
        std::string::npos)
        << told;
}

TEST_F(ViewFileCommand, ACancelledDialogChangesNothingAndSaysNothing)
{
    test_support::WhenShown<QFileDialog>(
        [](QFileDialog* dialog) { test_support::UserKey(dialog, Qt::Key_Escape); }, {}, 5000);
    Command(kViewSave);
    QApplication::processEvents();
    EXPECT_TRUE(messages.requests().empty());
    EXPECT_TRUE(QDir(dir.path()).entryList({ "*.B2D", "*.A2D" }).isEmpty());
}

} // namespace
