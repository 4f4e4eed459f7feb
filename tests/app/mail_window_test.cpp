// Mail in the real window: File > Send All Documents hands every open
// drawing, saved as it is now, to the desktop's mail tool (a logging
// xdg-email put first on the search path) and leaves no temporary file; the
// drawings keep their names, paths and modified state.
#include "../support/drawing_contents.h"
#include "../support/drawing_window.h"
#include "platform/cmd_target.h"
#include "platform/cstring_qt.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kNewDrawing = 57600;
constexpr WORD kSendDocument = 10422;
constexpr WORD kSendAllDocuments = 10423;

class MailWindowTest : public test_support::DrawingWindowTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tools.isValid() && temporary.isValid());
        savedPath = qgetenv("PATH");
        savedTemp = qgetenv("TMPDIR");
        qputenv("PATH", (tools.path() + ":" + QString::fromLocal8Bit(savedPath)).toLocal8Bit());
        // The program's temporary files go where the test can see them all.
        qputenv("TMPDIR", temporary.path().toLocal8Bit());
        DrawingWindowTest::SetUp();
    }
    void TearDown() override
    {
        DrawingWindowTest::TearDown();
        qputenv("PATH", savedPath);
        qputenv("TMPDIR", savedTemp);
    }
    // A mail tool that notes its arguments and keeps a copy of each
    // attachment, then ends with `code`.
    void InstallMailTool(int code = 0)
    {
        const QString path = tools.filePath("xdg-email");
        QFile script(path);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(("#!/bin/sh\n"
                      "log='"
            + tools.filePath("log").toStdString()
            + "'\n"
              "mkdir -p \"$log.d\"\n"
              "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$log\"; done\n"
              "while [ $# -gt 0 ]; do\n"
              "  if [ \"$1\" = --attach ]; then shift; cp \"$1\" \"$log.d/\"; fi\n"
              "  shift\n"
              "done\n"
              "exit "
            + std::to_string(code) + "\n")
                         .c_str());
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    bool IsEnabled(WORD id) const
    {
        CTestCmdUI ui(id);
        ui.DoUpdate(frame, TRUE);
        return ui.m_bEnabled;
    }
    // The arguments the mail tool was given, once it has ended and the
    // program has taken its folder away again.
    QStringList WaitForMail() const
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 8000) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            if (QFile::exists(tools.filePath("log")) && LeftBehind().isEmpty())
                break;
        }
        QFile log(tools.filePath("log"));
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    // What is left in the temporary folder but Qt's own runtime folder
    // (made there when the session has none).
    QStringList LeftBehind() const
    {
        QStringList left
            = QDir(temporary.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        left.removeAll("runtime-root");
        return left;
    }
    static QStringList AttachedNames(const QStringList& arguments)
    {
        QStringList names;
        for (int i = 0; i + 1 < arguments.size(); ++i)
            if (arguments[i] == "--attach")
                names << QFileInfo(arguments[i + 1]).fileName();
        return names;
    }

    QTemporaryDir tools;
    QTemporaryDir temporary;
    QByteArray savedPath;
    QByteArray savedTemp;
};

// Two unsaved drawings and one saved as plan.tsy go as Doc1.tsy, Doc2.tsy
// and plan.tsy, in the order they were opened; each attachment is the
// drawing as it is now.
TEST_F(MailWindowTest, SendAllDocumentsAttachesEveryDrawingAndLeavesNoFile)
{
    InstallMailTool();
    test_support::AddVerticalLine(*doc, 1);
    Command(kNewDrawing);
    CKrdDoc* second = app->GetCurrentDocument();
    ASSERT_NE(second, doc);
    Command(kNewDrawing);
    CKrdDoc* third = app->GetCurrentDocument();
    ASSERT_NE(third, second);
    test_support::AddVerticalLine(*third, 2);
    const QString plan = QDir(tools.path()).filePath("plan.tsy");
    // Saved as Save As saves it, once its dialog has the name.
    ASSERT_TRUE(third->DoSave(FromQString(plan), TRUE));
    ASSERT_EQ(ToQString(third->GetPathName()), plan);
    test_support::AddVerticalLine(*third, 3);
    const std::vector<std::pair<CString, BOOL>> before { { doc->GetPathName(), doc->IsModified() },
        { second->GetPathName(), second->IsModified() },
        { third->GetPathName(), third->IsModified() } };

    ASSERT_TRUE(IsEnabled(kSendAllDocuments));
    Command(kSendAllDocuments);
    const QStringList arguments = WaitForMail();
    EXPECT_EQ(AttachedNames(arguments), (QStringList { "Doc1.tsy", "Doc2.tsy", "plan.tsy" }));
    EXPECT_TRUE(LeftBehind().isEmpty()) << LeftBehind().join(", ").toStdString();
    for (const auto& m : messages.requests())
        ADD_FAILURE() << m.text.GetString();
    // The attachments are drawings (compound files), the plan with its
    // line added after it was saved.
    for (const QString name : { "Doc1.tsy", "Doc2.tsy", "plan.tsy" }) {
        QFile copy(tools.filePath("log.d/" + name));
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_TRUE(copy.read(4) == QByteArray("\xD0\xCF\x11\xE0", 4)) << name.toStdString();
    }
    EXPECT_GT(QFileInfo(tools.filePath("log.d/plan.tsy")).size(), 0);
    const std::vector<std::pair<CString, BOOL>> after { { doc->GetPathName(), doc->IsModified() },
        { second->GetPathName(), second->IsModified() },
        { third->GetPathName(), third->IsModified() } };
    EXPECT_EQ(after, before);
}

// Send Document sends the current drawing alone; a mail tool that fails
// says so with its code, and its folder still goes.
TEST_F(MailWindowTest, AFailedSendSaysTheCodeAndLeavesNoFile)
{
    InstallMailTool(3);
    ASSERT_TRUE(IsEnabled(kSendDocument));
    Command(kSendDocument);
    const QStringList arguments = WaitForMail();
    EXPECT_EQ(AttachedNames(arguments), QStringList { "Doc1.tsy" });
    EXPECT_TRUE(LeftBehind().isEmpty());
    ASSERT_EQ(messages.requests().size(), 1u);
    EXPECT_EQ(std::string(messages.requests()[0].text.GetString()),
        "Failed to send the documents. Error: 3");
}

// Without a mail tool both commands are unavailable.
TEST_F(MailWindowTest, WithoutAMailToolTheCommandsAreUnavailable)
{
    qputenv("PATH", tools.path().toLocal8Bit());
    EXPECT_FALSE(IsEnabled(kSendDocument));
    EXPECT_FALSE(IsEnabled(kSendAllDocuments));
}

// More drawings than a message ever held before all go.
TEST_F(MailWindowTest, MoreThanAHundredDrawingsAllGo)
{
    InstallMailTool();
    std::vector<std::unique_ptr<CKrdDoc>> drawings;
    std::vector<CKrdDoc*> sent;
    for (int i = 0; i < 120; ++i) {
        drawings.push_back(std::make_unique<CKrdDoc>());
        sent.push_back(drawings.back().get());
    }
    ASSERT_TRUE(app->SendDrawingsByMail(sent));
    const QStringList names = AttachedNames(WaitForMail());
    ASSERT_EQ(names.size(), 120);
    EXPECT_EQ(names.back(), "Doc120.tsy");
    EXPECT_TRUE(LeftBehind().isEmpty());
}

} // namespace
