// Auto-save as it runs at the idle pass: idle drawings are copied into their
// recovery files and keep their modified mark, busy ones wait, drawings never
// saved are recovered without a dialog, and the copies of a program that was
// killed are offered at the next start.
#include "../support/test_app_context.h"
#include "document/krd_doc.h"
#include "entities/group.h"
#include "frame/auto_save.h"
#include "geometry/type_codes.h"
#include "platform/profile.h"
#include "platform/resources.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr WORD kLineCommand = 10025;

std::string ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

class AutoSaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath("drawings");
        previousHandler = SetMessageHandler(&messages);
        SetProfilePath(Path("tessaly.ini"));
    }
    void TearDown() override
    {
        SetProfilePath(nullptr);
        SetMessageHandler(previousHandler);
    }

    CString Path(const char* name) const
    {
        return CString((dir.path() + "/" + name).toUtf8().constData());
    }
    CString Folder() const { return Path("recovery"); }
    static void AddLine(CKrdDoc& doc, double x)
    {
        CPoint3D points[2] = { CPoint3D(x, 0, 0), CPoint3D(x, 10, 0) };
        doc.AddEntity(kLineType, points, 2, "");
        doc.SetModifiedFlag(TRUE);
    }
    // A drawing saved as `name` and changed since.
    std::unique_ptr<CKrdDoc> ChangedDrawing(const char* name)
    {
        auto doc = std::make_unique<CKrdDoc>();
        EXPECT_TRUE(doc->OnNewDocument());
        // As a file command makes it.
        doc->SetCreatedNew(FALSE);
        AddLine(*doc, 0);
        if (name) {
            EXPECT_TRUE(doc->SaveDrawingFile(Path(name)));
            doc->SetPathName(Path(name));
        } else {
            doc->SetTitle("Untitled-1");
        }
        AddLine(*doc, 1);
        return doc;
    }
    static int CountEntities(CKrdDoc& doc)
    {
        return int(doc.GetRootGroup()->GetMemberIDs().size());
    }

    QTemporaryDir dir;
    TestAppContext app;
    RecordingMessageHandler messages;
    MessageHandler* previousHandler = nullptr;
};

TEST_F(AutoSaveTest, AnIdleDrawingIsCopiedBesideItAndABusyOneWaits)
{
    auto idle = ChangedDrawing("drawings/idle.tsy");
    auto busy = ChangedDrawing("drawings/busy.tsy");
    const std::string idleBytes = ReadBytes(dir.path() + "/drawings/idle.tsy");
    busy->BeginCommand(kLineCommand, 0, 0);
    ASSERT_EQ(idle->GetCurrentCommand(), CAutoSave::kIdleCommand);
    ASSERT_NE(busy->GetCurrentCommand(), CAutoSave::kIdleCommand);

    CAutoSave autoSave(Folder());
    autoSave.ChangeSettings(TRUE, 10);
    app.activeDocument = idle.get();
    ASSERT_TRUE(autoSave.OnTimer(CAutoSave::kAutoSaveTimer));
    ASSERT_TRUE(autoSave.IsPending());
    autoSave.SaveDrawings({ idle.get(), busy.get() });

    // The idle drawing's copy lies beside it; its own file and its modified
    // mark are as they were.
    EXPECT_EQ(autoSave.GetRecoveryPath(idle.get()), Path("drawings/idle.tsy.recovery"));
    EXPECT_TRUE(QFile::exists(dir.path() + "/drawings/idle.tsy.recovery"));
    EXPECT_EQ(ReadBytes(dir.path() + "/drawings/idle.tsy"), idleBytes);
    EXPECT_TRUE(idle->IsModified());
    EXPECT_EQ(idle->GetPathName(), Path("drawings/idle.tsy"));
    // The busy one is left alone, and the auto-save stays due.
    EXPECT_FALSE(QFile::exists(dir.path() + "/drawings/busy.tsy.recovery"));
    EXPECT_TRUE(autoSave.IsPending());

    busy->BeginCommand(CAutoSave::kIdleCommand, 0, 0);
    autoSave.SaveDrawings({ idle.get(), busy.get() });
    EXPECT_TRUE(QFile::exists(dir.path() + "/drawings/busy.tsy.recovery"));
    EXPECT_FALSE(autoSave.IsPending());

    // The copy reads back as the drawing with its change.
    CKrdDoc copy;
    ASSERT_TRUE(copy.OnNewDocument());
    ASSERT_TRUE(copy.LoadDrawingFile(Path("drawings/idle.tsy.recovery")));
    EXPECT_EQ(CountEntities(copy), 2);
    EXPECT_TRUE(messages.requests().empty());
}

TEST_F(AutoSaveTest, ADrawingNeverSavedIsRecoveredWithoutADialog)
{
    auto untitled = ChangedDrawing(nullptr);
    CAutoSave autoSave(Folder());
    autoSave.ChangeSettings(TRUE, 10);
    autoSave.SaveDrawings({ untitled.get() });
    const CString copy = autoSave.GetRecoveryPath(untitled.get());
    ASSERT_FALSE(copy.IsEmpty());
    EXPECT_EQ(copy.Find(Folder()), 0);
    EXPECT_TRUE(QFile::exists(QString::fromUtf8(copy.GetString())));
    EXPECT_TRUE(untitled->GetPathName().IsEmpty());
    EXPECT_TRUE(untitled->IsModified());
    EXPECT_TRUE(messages.requests().empty());
}

TEST_F(AutoSaveTest, CopiesGoWhenTheirDrawingIsSavedClosedOrTheProgramEnds)
{
    auto saved = ChangedDrawing("drawings/saved.tsy");
    auto closed = ChangedDrawing("drawings/closed.tsy");
    auto kept = ChangedDrawing("drawings/kept.tsy");
    auto unchanged = ChangedDrawing("drawings/unchanged.tsy");
    unchanged->SetModifiedFlag(FALSE);
    {
        CAutoSave autoSave(Folder());
        autoSave.SaveDrawings({ saved.get(), closed.get(), kept.get(), unchanged.get() });
        EXPECT_TRUE(autoSave.GetRecoveryPath(unchanged.get()).IsEmpty());
        EXPECT_FALSE(QFile::exists(dir.path() + "/drawings/unchanged.tsy.recovery"));

        saved->SetModifiedFlag(FALSE);
        autoSave.SaveDrawings({ saved.get(), kept.get() });
        EXPECT_FALSE(QFile::exists(dir.path() + "/drawings/saved.tsy.recovery"));
        EXPECT_FALSE(QFile::exists(dir.path() + "/drawings/closed.tsy.recovery"));
        EXPECT_TRUE(QFile::exists(dir.path() + "/drawings/kept.tsy.recovery"));
        // A running program's copies are not offered to another.
        EXPECT_TRUE(CAutoSave::FindRecoveredDrawings(Folder()).empty());
    }
    EXPECT_FALSE(QFile::exists(dir.path() + "/drawings/kept.tsy.recovery"));
    EXPECT_TRUE(QDir(QString::fromUtf8(Folder().GetString())).entryList(QDir::Files).isEmpty());
}

TEST_F(AutoSaveTest, ADrawingMadeByTheFrameworkLeavesTheAutoSaveIdle)
{
    CKrdDoc made;
    made.SetCreatedNew(TRUE);
    CAutoSave autoSave(Folder());
    autoSave.ChangeSettings(TRUE, 10);
    app.activeDocument = &made;
    EXPECT_FALSE(autoSave.IsAutoSaveActive());
    autoSave.OnTimer(CAutoSave::kAutoSaveTimer);
    EXPECT_FALSE(autoSave.IsPending());

    auto opened = ChangedDrawing("drawings/opened.tsy");
    app.activeDocument = opened.get();
    EXPECT_TRUE(autoSave.IsAutoSaveActive());
    autoSave.OnTimer(CAutoSave::kAutoSaveTimer);
    EXPECT_TRUE(autoSave.IsPending());
    autoSave.ChangeSettings(FALSE, 10);
    EXPECT_FALSE(autoSave.IsPending());
    EXPECT_FALSE(autoSave.IsAutoSaveActive());
}

struct SettingsCase {
    const char* name;
    const char* defaults; // ZTDEF.INI
    const char* profile;
    bool enabled;
    int minutes;
};
void PrintTo(const SettingsCase& c, std::ostream* os)
{
    *os << c.name;
}

TEST_F(AutoSaveTest, SettingsComeFromTheProfileThenTheDefaultsFile)
{
    const SettingsCase cases[] = {
        { "built in", "", "", false, 10 },
        { "defaults file", "[Auto Save]\nSave=1\nMinutes=5\n", "", true, 5 },
        { "profile first", "[Auto Save]\nSave=1\nMinutes=5\n", "[Auto Save]\nSave=0\nMinutes=3\n",
            false, 3 },
        { "no period of 0 minutes", "", "[Auto Save]\nSave=1\nMinutes=0\n", true, 10 },
        { "no period beyond a day", "", "[Auto Save]\nSave=1\nMinutes=99999999\n", true, 10 },
    };
    for (const SettingsCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c));
        QFile defaults(dir.path() + "/ZTDEF.INI");
        ASSERT_TRUE(defaults.open(QIODevice::WriteOnly | QIODevice::Truncate));
        defaults.write(c.defaults);
        defaults.close();
        QFile profile(dir.path() + "/tessaly.ini");
        ASSERT_TRUE(profile.open(QIODevice::WriteOnly | QIODevice::Truncate));
        profile.write(c.profile);
        profile.close();
        CAutoSave autoSave(Folder());
        autoSave.ReadSettings(Path("ZTDEF.INI"));
        EXPECT_EQ(bool(autoSave.IsEnabled()), c.enabled);
        EXPECT_EQ(autoSave.GetMinutes(), c.minutes);
    }
    CAutoSave autoSave(Folder());
    autoSave.ChangeSettings(TRUE, 7);
    autoSave.WriteSettings();
    EXPECT_EQ(GetProfileInt("Auto Save", "Save", 0), 1u);
    EXPECT_EQ(GetProfileInt("Auto Save", "Minutes", 0), 7u);
}

TEST_F(AutoSaveTest, TheCopiesOfAKilledProgramAreOfferedAtTheNextStart)
{
    // The other program auto-saves a changed drawing and a drawing never
    // saved, then dies without closing anything.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto titled = ChangedDrawing("drawings/plan.tsy");
        auto untitled = ChangedDrawing(nullptr);
        auto* autoSave = new CAutoSave(Folder());
        autoSave->SaveDrawings({ titled.get(), untitled.get() });
        _exit(autoSave->GetRecoveryPath(titled.get()).IsEmpty() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    std::vector<RecoveredDrawing> found = CAutoSave::FindRecoveredDrawings(Folder());
    ASSERT_EQ(found.size(), 2u);
    std::sort(found.begin(), found.end(),
        [](const RecoveredDrawing& a, const RecoveredDrawing& b) { return a.title < b.title; });
    EXPECT_EQ(found[0].title, "Untitled-1");
    EXPECT_TRUE(found[0].drawingPath.IsEmpty());
    EXPECT_EQ(found[1].drawingPath, Path("drawings/plan.tsy"));
    EXPECT_EQ(found[1].recoveryPath, Path("drawings/plan.tsy.recovery"));

    // Yes to the first question, No to the second: both copies go, the
    // first having been opened.
    messages.QueueAnswer(IDYES);
    messages.QueueAnswer(IDNO);
    std::vector<CString> opened;
    const int count = CAutoSave::OfferRecoveredDrawings(Folder(), [&](const RecoveredDrawing& r) {
        opened.push_back(r.recoveryPath);
        return TRUE;
    });
    EXPECT_EQ(count, 1);
    EXPECT_EQ(opened.size(), 1u);
    ASSERT_EQ(messages.requests().size(), 2u);
    EXPECT_NE(messages.requests()[0].text.Find("was not saved when Tessaly last ended"), -1);
    EXPECT_FALSE(QFile::exists(dir.path() + "/drawings/plan.tsy.recovery"));
    EXPECT_TRUE(CAutoSave::FindRecoveredDrawings(Folder()).empty());
    EXPECT_TRUE(QDir(QString::fromUtf8(Folder().GetString())).entryList(QDir::Files).isEmpty());
}

} // namespace
