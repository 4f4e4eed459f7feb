// The document's file life cycle: new, open, save, save as, close and the
// save prompt, the file lock, backups, failed saves, Save Selected,
// compaction, and the small document services.
#include "doc_test_support.h"

#include "../support/command_app_context.h"
#include "../support/drawing_contents.h"
#include "../support/ordinary_user.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/entity_types.h"
#include "entities/group.h"
#include "entities/smart_line_entity.h"
#include "geometry/type_codes.h"
#include "platform/atomic_file.h"
#include "platform/compound_file.h"
#include "platform/dc.h"
#include "platform/global_memory.h"
#include "platform/resources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The main frame and the application as the tests answer for them.
class LifeServices : public CFrameContext {
public:
    LifeServices() { SetFrameContext(this); }
    ~LifeServices() override { SetFrameContext(nullptr); }
    LifeServices(const LifeServices&) = delete;
    LifeServices& operator=(const LifeServices&) = delete;

    BOOL GetStorageCompression() const override { return compression; }
    void PostCommand(WORD command, int) override { posted.push_back(command); }
    BOOL IsAutoSaveActive() const override { return autoSave; }

    CString dialogAnswer; // empty: the dialog is cancelled
    BOOL autoSave = FALSE;
    BOOL compression = FALSE;
    mutable std::vector<CString> proposals;
    mutable std::vector<UINT> titles;
    mutable std::vector<UINT> posted;
};

// The application's command gate, where a started command's record takes
// the path its ribbon would collect; the save dialog answers what the test
// put in `dialogAnswer`.
class LifeApp : public CommandAppContext {
public:
    explicit LifeApp(LifeServices& services)
        : m_services(services)
    {
    }
    int StartCommand(CKrdDoc& document, WORD command, int flags) override
    {
        CommandAppContext::StartCommand(document, command, flags);
        if (!commandPath.IsEmpty())
            document.SetCommandFilePath(commandPath);
        return 1;
    }
    BOOL PromptSaveDrawing(CString& path, UINT titleId, DWORD) override
    {
        m_services.proposals.push_back(path);
        m_services.titles.push_back(titleId);
        if (m_services.dialogAnswer.IsEmpty())
            return FALSE;
        path = m_services.dialogAnswer;
        return TRUE;
    }

    CString commandPath;

private:
    LifeServices& m_services;
};

// A drawing of `lines` lines written to `path` as a program that knows
// nothing of the file's lock would: through the writer alone.
void WriteDrawingElsewhere(const CString& path, int lines)
{
    CKrdDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    for (int i = 0; i < lines; ++i)
        AddLine(doc, { CPoint3D(i, 0, 0), CPoint3D(i, 20, 0) });
    ASSERT_TRUE(doc.SaveDrawingFile(path));
}

std::string ReadBytes(const CString& path)
{
    std::ifstream in(path.GetString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const CString& path, const std::string& bytes)
{
    std::ofstream(path.GetString(), std::ios::binary) << bytes;
}

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previousHandler = SetMessageHandler(&messages);
        GetFileCommandState() = CKrdFileCommandState();
        GetFileCommandState().fileOpening = TRUE;
    }
    void TearDown() override
    {
        GetFileCommandState() = CKrdFileCommandState();
        SetMessageHandler(m_previousHandler);
        InjectAtomicWriteFault(AtomicWriteFault::None);
    }

    CString PathOf(const char* name) const
    {
        return CString(QDir(dir.path()).filePath(name).toUtf8().constData());
    }
    QStringList FolderEntries() const
    {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    // A new drawing with `lines` lines, saved through Save As under `name`.
    std::unique_ptr<CKrdDoc> SavedDrawing(const char* name, int lines)
    {
        auto doc = std::make_unique<CKrdDoc>();
        EXPECT_TRUE(doc->OnNewDocument());
        for (int i = 0; i < lines; ++i)
            AddLine(*doc, { CPoint3D(i, 0, 0), CPoint3D(i, 10, 0) });
        services.dialogAnswer = PathOf(name);
        doc->OnFileSaveAs();
        services.dialogAnswer.Empty();
        EXPECT_EQ(doc->GetPathName(), PathOf(name));
        return doc;
    }
    std::unique_ptr<CKrdDoc> Opened(const CString& path)
    {
        auto doc = std::make_unique<CKrdDoc>();
        EXPECT_TRUE(doc->OnOpenDocument(path)) << path.GetString();
        return doc;
    }

    QTemporaryDir dir;
    LifeServices services;
    LifeApp settings { services };
    RecordingMessageHandler messages;

private:
    MessageHandler* m_previousHandler = nullptr;
};

TEST_F(LifecycleTest, SavedDrawingOpensWithItsEntitiesAndHoldsItsFile)
{
    auto doc = SavedDrawing("plan.tsy", 3);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(doc->IsFileLocked());
    EXPECT_EQ(doc->GetTitle(), "plan.tsy");
    ASSERT_EQ(services.titles.size(), 1u);
    EXPECT_EQ(services.titles[0], 61441u);
    // The Save As command ended and the document is idle again, with the
    // one empty record an idle document keeps.
    EXPECT_EQ(doc->GetCommandDepth(), 1);
    EXPECT_EQ(doc->GetTopCommandId(0), 0);
    EXPECT_EQ(doc->GetCurrentCommand(), CKrdDoc::kIdleCommand);

    auto reopened = Opened(PathOf("plan.tsy"));
    EXPECT_EQ(test_support::TopLevelEntities(*reopened), 3);
    EXPECT_FALSE(reopened->IsModified());
    EXPECT_TRUE(reopened->IsFileLocked());
    EXPECT_EQ(reopened->GetPathName(), PathOf("plan.tsy"));
    EXPECT_EQ(services.posted, std::vector<UINT> { 10027 });

    // Save writes the changes under the same name without asking, once the
    // first window has let go of the file.
    doc.reset();
    AddLine(*reopened, { CPoint3D(0, 0, 0), CPoint3D(5, 5, 0) });
    reopened->OnFileSave();
    EXPECT_FALSE(reopened->IsModified());
    EXPECT_EQ(services.titles.size(), 1u);
    EXPECT_EQ(test_support::TopLevelEntities(*Opened(PathOf("plan.tsy"))), 4);
}

TEST_F(LifecycleTest, FileThatIsNoDrawingIsRefused)
{
    WriteBytes(PathOf("notes.tsy"), "just some text\n");
    CKrdDoc doc;
    EXPECT_FALSE(doc.OnOpenDocument(PathOf("notes.tsy")));
    ASSERT_EQ(messages.requests().size(), 1u);
    EXPECT_EQ(
        messages.requests()[0].text, "This is not a Tessaly drawing.  Please try another one.");
    EXPECT_FALSE(doc.IsFileLocked());
    EXPECT_TRUE(doc.GetPathName().IsEmpty());
}

TEST_F(LifecycleTest, SaveModifiedFollowsTheAnswer)
{
    struct Case {
        int answer;
        BOOL result;
        bool saved;
        BOOL restore;
    };
    const Case cases[] = {
        { IDYES, TRUE, true, FALSE },
        { IDNO, TRUE, false, TRUE },
        { IDCANCEL, FALSE, false, FALSE },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        auto doc = SavedDrawing("answer.tsy", 1);
        AddLine(*doc, { CPoint3D(0, 0, 0), CPoint3D(1, 1, 0) });
        const std::size_t asked = messages.requests().size();
        messages.QueueAnswer(c.answer);
        EXPECT_EQ(doc->SaveModified(), c.result);
        ASSERT_EQ(messages.requests().size(), asked + 1);
        EXPECT_EQ(messages.requests().back().text, "Save changes to " + PathOf("answer.tsy") + "?");
        EXPECT_EQ(messages.requests().back().type & MB_TYPEMASK, MB_YESNOCANCEL);
        EXPECT_EQ(test_support::TopLevelEntities(*Opened(PathOf("answer.tsy"))), c.saved ? 2 : 1);
        EXPECT_EQ(doc->GetRestoreBackup(), c.restore);
        EXPECT_TRUE(doc->IsFileLocked());
    }
}

TEST_F(LifecycleTest, UnmodifiedAndEmbeddedDocumentsCloseWithoutAQuestion)
{
    auto doc = SavedDrawing("quiet.tsy", 1);
    EXPECT_TRUE(doc->SaveModified());

    GetFileCommandState().fileOpening = FALSE;
    CKrdDoc embedded;
    ASSERT_TRUE(embedded.OnNewDocument());
    EXPECT_TRUE(embedded.IsCreatedNew());
    AddLine(embedded, { CPoint3D(0, 0, 0), CPoint3D(1, 1, 0) });
    EXPECT_TRUE(embedded.SaveModified());
    EXPECT_TRUE(messages.requests().empty());
}

TEST_F(LifecycleTest, SaveDialogProposesAShortCleanName)
{
    const struct {
        const char* title;
        const char* proposed;
    } cases[] = {
        { "ab#cd", "ab.tsy" },
        { "abcdefghijkl", "abcdefgh.tsy" },
        { "my plan", "my.tsy" },
    };
    for (const auto& c : cases) {
        CKrdDoc doc;
        doc.SetTitle(c.title);
        services.proposals.clear();
        EXPECT_FALSE(doc.DoSave(nullptr, TRUE));
        ASSERT_EQ(services.proposals.size(), 1u);
        EXPECT_EQ(services.proposals[0], c.proposed);
    }
}

TEST_F(LifecycleTest, SaveOfAFileThatCannotBeWrittenAsksForANewName)
{
    const struct {
        const char* name;
        std::function<void(const CString&)> spoil;
    } cases[] = {
        { "read-only", [](const CString& path) { chmod(path, 0444); } },
        { "removed", [](const CString& path) { QFile::remove(path.GetString()); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (geteuid() == 0 && std::string(c.name) == "read-only")
            continue; // every file is writable for root
        auto doc = SavedDrawing("locked.tsy", 1);
        AddLine(*doc, { CPoint3D(0, 0, 0), CPoint3D(1, 1, 0) });
        c.spoil(PathOf("locked.tsy"));
        services.titles.clear();
        services.dialogAnswer = PathOf("copy.tsy");
        doc->OnFileSave();
        services.dialogAnswer.Empty();
        EXPECT_EQ(services.titles, std::vector<UINT> { 61441 });
        EXPECT_EQ(doc->GetPathName(), PathOf("copy.tsy"));
        EXPECT_EQ(test_support::TopLevelEntities(*Opened(PathOf("copy.tsy"))), 2);
        QFile::remove(PathOf("copy.tsy").GetString());
    }
}

// A file that may be written in a folder that takes no new file cannot be
// replaced (a save writes the new file beside it): Save, and Yes to the
// close question, ask for another name instead of failing.
TEST_F(LifecycleTest, SaveInAFolderThatTakesNoNewFileAsksForANewName)
{
    const struct {
        const char* name;
        std::function<BOOL(CKrdDoc&)> save;
    } entries[] = {
        { "Save",
            [](CKrdDoc& doc) {
                doc.OnFileSave();
                return !doc.IsModified();
            } },
        { "Yes to the close question",
            [this](CKrdDoc& doc) {
                messages.QueueAnswer(IDYES);
                return doc.SaveModified();
            } },
    };
    QDir folder(dir.path());
    ASSERT_TRUE(folder.mkdir("closed") && folder.mkdir("open"));
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.name);
        auto doc = SavedDrawing("closed/plan.tsy", 1);
        AddLine(*doc, { CPoint3D(0, 0, 0), CPoint3D(1, 1, 0) });
        const std::string before = ReadBytes(PathOf("closed/plan.tsy"));
        chmod(dir.path().toUtf8().constData(), 0755);
        chmod(PathOf("closed/plan.tsy"), 0666);
        chmod(PathOf("closed"), 0755);
        chmod(PathOf("open"), 0777);
        services.titles.clear();
        services.dialogAnswer = PathOf("open/plan.tsy");
        {
            const test_support::OrdinaryUser user;
            if (!user.IsActive())
                GTEST_SKIP() << "cannot act as an ordinary user, and permissions do not bite";
            EXPECT_TRUE(entry.save(*doc));
        }
        services.dialogAnswer.Empty();
        EXPECT_EQ(services.titles, std::vector<UINT> { 61441 });
        EXPECT_EQ(doc->GetPathName(), PathOf("open/plan.tsy"));
        EXPECT_EQ(test_support::TopLevelEntities(*Opened(PathOf("open/plan.tsy"))), 2);
        EXPECT_TRUE(ReadBytes(PathOf("closed/plan.tsy")) == before);
        doc.reset();
        chmod(PathOf("closed"), 0700);
        QFile::remove(PathOf("open/plan.tsy").GetString());
        QFile::remove(PathOf("closed/plan.tsy").GetString());
    }
    EXPECT_TRUE(messages.requests().size() == 1) << "only the close question";
}

TEST_F(LifecycleTest, FailedSaveKeepsTheOldFileAndTheChanges)
{
    for (AtomicWriteFault fault : { AtomicWriteFault::CreateTemporary, AtomicWriteFault::Rename }) {
        SCOPED_TRACE(int(fault));
        auto doc = SavedDrawing("keep.tsy", 2);
        const std::string before = ReadBytes(PathOf("keep.tsy"));
        AddLine(*doc, { CPoint3D(0, 0, 0), CPoint3D(1, 1, 0) });

        InjectAtomicWriteFault(fault);
        doc->OnFileSave();
        EXPECT_TRUE(doc->IsModified());
        EXPECT_TRUE(ReadBytes(PathOf("keep.tsy")) == before);
        EXPECT_TRUE(doc->IsFileLocked());

        // Yes on close: the failed save keeps the document open.
        InjectAtomicWriteFault(fault);
        messages.QueueAnswer(IDYES);
        EXPECT_FALSE(doc->SaveModified());
        EXPECT_TRUE(doc->IsModified());
        EXPECT_TRUE(ReadBytes(PathOf("keep.tsy")) == before);

        // A failed Save As to a new name leaves no file, and the document
        // keeps its own name.
        InjectAtomicWriteFault(fault);
        services.dialogAnswer = PathOf("other.tsy");
        doc->OnFileSaveAs();
        services.dialogAnswer.Empty();
        EXPECT_FALSE(QFile::exists(PathOf("other.tsy").GetString()));
        EXPECT_EQ(doc->GetPathName(), PathOf("keep.tsy"));
        EXPECT_EQ(FolderEntries(), QStringList { "keep.tsy" });
    }
}

TEST_F(LifecycleTest, DiscardedChangesBringBackTheLastSave)
{
    services.autoSave = TRUE;
    auto doc = SavedDrawing("plan.tsy", 2);
    const CString backup = PathOf("plan.tsy.dbk");
    const std::string saved = ReadBytes(PathOf("plan.tsy"));
    EXPECT_TRUE(ReadBytes(backup) == saved);

    // Auto-save writes the file and leaves the backup alone.
    AddLine(*doc, { CPoint3D(0, 0, 0), CPoint3D(1, 1, 0) });
    doc->SaveDrawing(10454, TRUE);
    doc->SetModifiedFlag(); // as the main frame's auto-save leaves it
    EXPECT_TRUE(ReadBytes(PathOf("plan.tsy")) != saved);
    EXPECT_TRUE(ReadBytes(backup) == saved);

    messages.QueueAnswer(IDNO);
    EXPECT_TRUE(doc->SaveModified());
    EXPECT_EQ(messages.requests().size(), 1u);
    doc.reset();
    EXPECT_TRUE(ReadBytes(PathOf("plan.tsy")) == saved);
    EXPECT_FALSE(QFile::exists(backup.GetString()));
}

// A drawing opened through a symbolic link: discarding the changes puts the
// last save back into the file the link names, and the link stays a link.
TEST_F(LifecycleTest, DiscardedChangesGoBackThroughALink)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("real"));
    SavedDrawing("real/plan.tsy", 2).reset();
    ASSERT_TRUE(QFile::link(PathOf("real/plan.tsy").GetString(), PathOf("plan.tsy").GetString()));

    services.autoSave = TRUE;
    auto doc = Opened(PathOf("plan.tsy"));
    AddLine(*doc, { CPoint3D(0, 0, 0), CPoint3D(1, 1, 0) });
    doc->OnFileSave(); // the backup holds these three lines
    AddLine(*doc, { CPoint3D(0, 0, 0), CPoint3D(2, 2, 0) });
    doc->SaveDrawing(10454, TRUE);
    doc->SetModifiedFlag(); // as the main frame's auto-save leaves it
    ASSERT_EQ(test_support::TopLevelEntities(*Opened(PathOf("real/plan.tsy"))), 4);

    messages.QueueAnswer(IDNO);
    EXPECT_TRUE(doc->SaveModified());
    doc.reset();
    EXPECT_TRUE(QFileInfo(PathOf("plan.tsy").GetString()).isSymLink());
    EXPECT_EQ(test_support::TopLevelEntities(*Opened(PathOf("real/plan.tsy"))), 3);
    EXPECT_FALSE(QFile::exists(PathOf("plan.tsy.dbk").GetString()));
}

// Another program saves the drawing while this window has it open; then the
// user closes the window and discards the changes. The backup goes back only
// over the file as this window last wrote it, and only while no other window
// of the program holds it; the backup goes either way.
struct OtherSave {
    const char* name;
    // What happens to the file (`path`) meanwhile; `folder` is for the
    // other program's own files. Returns what must stay alive to the end.
    std::function<std::unique_ptr<CKrdDoc>(const CString& path, const QString& folder)> meanwhile;
    int entitiesAfterClose;
};

void PrintTo(const OtherSave& c, std::ostream* out)
{
    *out << c.name;
}

class DiscardAfterOtherSave : public LifecycleTest,
                              public testing::WithParamInterface<OtherSave> { };

TEST_P(DiscardAfterOtherSave, PutsTheBackupBackOnlyOverItsOwnFile)
{
    services.autoSave = TRUE;
    auto doc = SavedDrawing("plan.tsy", 4);
    // An auto-save writes the file once more, so that the backup differs.
    AddLine(*doc, { CPoint3D(0, 0, 0), CPoint3D(1, 1, 0) });
    doc->SaveDrawing(10454, TRUE);
    doc->SetModifiedFlag();
    ASSERT_EQ(test_support::TopLevelEntities(*Opened(PathOf("plan.tsy"))), 5);

    const auto keptAlive = GetParam().meanwhile(PathOf("plan.tsy"), dir.path());
    messages.QueueAnswer(IDNO);
    EXPECT_TRUE(doc->SaveModified());
    doc.reset();
    EXPECT_EQ(
        test_support::TopLevelEntities(*Opened(PathOf("plan.tsy"))), GetParam().entitiesAfterClose);
    EXPECT_FALSE(QFile::exists(PathOf("plan.tsy.dbk").GetString()));
}

INSTANTIATE_TEST_SUITE_P(Saves, DiscardAfterOtherSave,
    testing::Values(
        OtherSave { "NobodyElse",
            [](const CString&, const QString&) { return std::unique_ptr<CKrdDoc>(); }, 4 },
        OtherSave { "AnotherProgramReplacesTheFile",
            [](const CString& path, const QString& folder) {
                const CString other = CString((folder + "/other.tsy").toUtf8().constData());
                WriteDrawingElsewhere(other, 14);
                std::rename(other, path);
                return std::unique_ptr<CKrdDoc>();
            },
            14 },
        OtherSave { "AnotherProgramRewritesTheFileInPlace",
            [](const CString& path, const QString& folder) {
                const CString other = CString((folder + "/other.tsy").toUtf8().constData());
                WriteDrawingElsewhere(other, 14);
                WriteBytes(path, ReadBytes(other));
                return std::unique_ptr<CKrdDoc>();
            },
            14 },
        OtherSave { "AnotherWindowHoldsTheFile",
            [](const CString& path, const QString&) {
                auto other = std::make_unique<CKrdDoc>();
                EXPECT_TRUE(other->OnOpenDocument(path));
                return other;
            },
            5 }),
    [](const testing::TestParamInfo<OtherSave>& info) { return std::string(info.param.name); });

// Two windows of the program on one file, in one copy or two: neither writes
// over the file while the other holds it, and each says why.
TEST_F(LifecycleTest, AFileAnotherWindowHoldsIsNotWrittenOver)
{
    auto first = SavedDrawing("plan.tsy", 2);
    const std::string saved = ReadBytes(PathOf("plan.tsy"));
    auto second = Opened(PathOf("plan.tsy"));
    AddLine(*second, { CPoint3D(0, 0, 0), CPoint3D(1, 1, 0) });
    const CString held = PathOf("plan.tsy")
        + " could not be saved: it is open in another window of Tessaly.\n"
          "The drawing is still open with its changes.";

    second->OnFileSave();
    EXPECT_TRUE(second->IsModified());
    EXPECT_TRUE(ReadBytes(PathOf("plan.tsy")) == saved);
    ASSERT_EQ(messages.requests().size(), 1u);
    EXPECT_EQ(messages.requests()[0].text, held);

    // A copy over the held file is refused the same way.
    second->GetEntity(1)->SetMark(1);
    second->RebuildSelection();
    settings.commandPath = PathOf("plan.tsy");
    second->OnSaveSelected();
    EXPECT_TRUE(ReadBytes(PathOf("plan.tsy")) == saved);
    ASSERT_EQ(messages.requests().size(), 2u);
    EXPECT_EQ(messages.requests()[1].text, held);
    settings.commandPath.Empty();

    // Once the first window lets go, the second one saves.
    first.reset();
    second->OnFileSave();
    EXPECT_FALSE(second->IsModified());
    EXPECT_EQ(test_support::TopLevelEntities(*Opened(PathOf("plan.tsy"))), 3);
    EXPECT_EQ(messages.requests().size(), 2u);
}

// A save that cannot write its file says why, through every save command and
// the Yes of the close question; the file and the changes stay. An
// auto-save runs unasked and says nothing.
struct SaveFailure {
    const char* name;
    int osError;
    const char* reason; // empty: no message
};

void PrintTo(const SaveFailure& c, std::ostream* out)
{
    *out << c.name;
}

class FailedSave : public LifecycleTest, public testing::WithParamInterface<SaveFailure> { };

TEST_P(FailedSave, SaysWhyThroughEveryCommand)
{
    const SaveFailure& c = GetParam();
    auto doc = SavedDrawing("keep.tsy", 2);
    const std::string before = ReadBytes(PathOf("keep.tsy"));
    AddLine(*doc, { CPoint3D(0, 0, 0), CPoint3D(1, 1, 0) });
    doc->GetEntity(1)->SetMark(1);
    doc->RebuildSelection();
    const struct {
        const char* command;
        CString path;
        std::function<void()> run;
    } commands[] = {
        { "Save", PathOf("keep.tsy"), [&] { doc->OnFileSave(); } },
        { "Save As", PathOf("other.tsy"),
            [&] {
                services.dialogAnswer = PathOf("other.tsy");
                doc->OnFileSaveAs();
                services.dialogAnswer.Empty();
            } },
        { "Save Selected", PathOf("part.tsy"),
            [&] {
                settings.commandPath = PathOf("part.tsy");
                doc->OnSaveSelected();
                settings.commandPath.Empty();
            } },
        { "Yes to the close question", PathOf("keep.tsy"),
            [&] {
                messages.QueueAnswer(IDYES);
                EXPECT_FALSE(doc->SaveModified());
            } },
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command.command);
        const std::size_t shown = messages.requests().size();
        InjectAtomicWriteFault(AtomicWriteFault::CreateTemporary, c.osError);
        command.run();
        EXPECT_TRUE(doc->IsModified());
        EXPECT_EQ(doc->GetPathName(), PathOf("keep.tsy"));
        EXPECT_TRUE(ReadBytes(PathOf("keep.tsy")) == before);
        EXPECT_EQ(FolderEntries(), QStringList { "keep.tsy" });
        ASSERT_FALSE(messages.requests().empty());
        const RecordingMessageHandler::Request& last = messages.requests().back();
        EXPECT_EQ(
            last.text, command.path + c.reason + "\nThe drawing is still open with its changes.");
        EXPECT_EQ(last.type & MB_ICONMASK, UINT(MB_ICONEXCLAMATION));
        // Yes to the question is one more box.
        const std::size_t boxes = std::string(command.command).starts_with("Yes") ? 2 : 1;
        EXPECT_EQ(messages.requests().size(), shown + boxes);
    }

    // The auto-save that ran into the same wall is quiet.
    const std::size_t shown = messages.requests().size();
    InjectAtomicWriteFault(AtomicWriteFault::CreateTemporary, c.osError);
    doc->SaveDrawing(10454, TRUE);
    EXPECT_EQ(messages.requests().size(), shown);
    EXPECT_TRUE(ReadBytes(PathOf("keep.tsy")) == before);
}

INSTANTIATE_TEST_SUITE_P(Reasons, FailedSave,
    testing::Values(SaveFailure { "DiskFull", ENOSPC,
                        " could not be saved: there is no room left on the disk." },
        SaveFailure {
            "QuotaExceeded", EDQUOT, " could not be saved: there is no room left on the disk." },
        SaveFailure { "NoPermission", EACCES,
            " could not be saved: you have no permission to write in its folder." },
        SaveFailure { "ReadOnlyFileSystem", EROFS,
            " could not be saved: the file system it is on is read-only." },
        SaveFailure { "InputOutputError", EIO, " could not be saved." }),
    [](const testing::TestParamInfo<SaveFailure>& info) { return std::string(info.param.name); });

TEST_F(LifecycleTest, KeptChangesRemoveTheBackup)
{
    services.autoSave = TRUE;
    auto doc = SavedDrawing("plan.tsy", 2);
    AddLine(*doc, { CPoint3D(0, 0, 0), CPoint3D(1, 1, 0) });
    messages.QueueAnswer(IDYES);
    EXPECT_TRUE(doc->SaveModified());
    const std::string kept = ReadBytes(PathOf("plan.tsy"));
    doc.reset();
    EXPECT_TRUE(ReadBytes(PathOf("plan.tsy")) == kept);
    EXPECT_EQ(FolderEntries(), QStringList { "plan.tsy" });
}

TEST_F(LifecycleTest, OnlyABackupOfThisRunIsEverPutBack)
{
    // A backup left by someone else, and a drawing saved while auto-save
    // was off: discarding the changes must not put the stranger back.
    auto doc = SavedDrawing("plan.tsy", 2);
    WriteBytes(PathOf("plan.tsy.dbk"), "someone else's file");
    const std::string saved = ReadBytes(PathOf("plan.tsy"));
    AddLine(*doc, { CPoint3D(0, 0, 0), CPoint3D(1, 1, 0) });
    messages.QueueAnswer(IDNO);
    EXPECT_TRUE(doc->SaveModified());
    doc.reset();
    EXPECT_TRUE(ReadBytes(PathOf("plan.tsy")) == saved);
    EXPECT_EQ(ReadBytes(PathOf("plan.tsy.dbk")), "someone else's file");
}

TEST_F(LifecycleTest, ExplicitSaveWithoutAutoSaveDropsAnOlderBackup)
{
    services.autoSave = TRUE;
    auto doc = SavedDrawing("plan.tsy", 1);
    services.autoSave = FALSE;
    AddLine(*doc, { CPoint3D(0, 0, 0), CPoint3D(1, 1, 0) });
    doc->OnFileSave();
    const std::string saved = ReadBytes(PathOf("plan.tsy"));
    AddLine(*doc, { CPoint3D(0, 0, 0), CPoint3D(2, 2, 0) });
    messages.QueueAnswer(IDNO);
    doc->SaveModified();
    doc.reset();
    EXPECT_TRUE(ReadBytes(PathOf("plan.tsy")) == saved);
}

TEST(BackupPathTest, NamesKeepTheWholeFileName)
{
    EXPECT_EQ(CKrdDoc::GetBackupPath("/a/plan.tsy"), "/a/plan.tsy.dbk");
    EXPECT_EQ(CKrdDoc::GetBackupPath("/a/plan.dxf"), "/a/plan.dxf.dbk");
    EXPECT_EQ(CKrdDoc::GetBackupPath("/a.b/plan"), "/a.b/plan.dbk");
}

TEST(NativeNameTest, ExtensionInAnyCase)
{
    EXPECT_TRUE(CKrdDoc::IsNativeFileName("/a/plan.tsy"));
    EXPECT_TRUE(CKrdDoc::IsNativeFileName("/a/PLAN.TsY"));
    EXPECT_FALSE(CKrdDoc::IsNativeFileName("/a/plan.dxf"));
    EXPECT_FALSE(CKrdDoc::IsNativeFileName("tsy"));
}

TEST_F(LifecycleTest, SaveSelectedWritesWholeGroups)
{
    auto doc = SavedDrawing("all.tsy", 1);
    CDrawEntity params;
    params.SetTypeCode(kGroupTypeCode);
    CGroup* group = doc->AddGroup(&params, nullptr);
    const CPoint3D points[] = { CPoint3D(0, 0, 0), CPoint3D(3, 4, 0) };
    doc->AddLineToGroup(&params, points, 2, group);
    const int member = doc->GetNextEntityID() - 1;
    doc->AddLineToGroup(&params, points, 2, group);
    doc->GetEntity(member)->SetMark(1);
    doc->RebuildSelection();
    ASSERT_TRUE(doc->HasSelection());

    settings.commandPath = PathOf("part");
    doc->OnSaveSelected();
    // A copy: the document keeps its name, and the extension is added.
    EXPECT_EQ(doc->GetPathName(), PathOf("all.tsy"));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->GetEntity(member)->GetMark(), 1);
    EXPECT_EQ(group->GetMark(), 0);
    EXPECT_EQ(doc->GetEntity(member + 1)->GetMark(), 0);

    auto copy = Opened(PathOf("part.tsy"));
    const std::vector<int> ids = WalkIds(*copy, CKrdDoc::kWalkEnterAllGroups, false);
    ASSERT_EQ(ids.size(), 3u);
    auto* copiedGroup = dynamic_cast<CGroup*>(copy->GetEntity(ids[0]));
    ASSERT_NE(copiedGroup, nullptr);
    EXPECT_EQ(copiedGroup->GetMemberIDs().size(), 2u);
    // The next whole save writes everything again.
    doc->OnFileSave();
    EXPECT_EQ(test_support::TopLevelEntities(*Opened(PathOf("all.tsy"))), 2);
}

TEST_F(LifecycleTest, SaveSelectedDoesNothingWithoutASelection)
{
    auto doc = SavedDrawing("all.tsy", 1);
    settings.commandPath = PathOf("part.tsy");
    doc->OnSaveSelected();
    EXPECT_FALSE(QFile::exists(PathOf("part.tsy").GetString()));
}

TEST_F(LifecycleTest, SaveSelectedWithoutAPathAsksForACopyName)
{
    auto doc = SavedDrawing("all.tsy", 2);
    services.titles.clear();
    doc->GetEntity(1)->SetMark(1);
    doc->RebuildSelection();
    services.dialogAnswer = PathOf("piece.tsy");
    doc->OnSaveSelected();
    EXPECT_EQ(services.titles, std::vector<UINT> { 61444 });
    EXPECT_EQ(doc->GetPathName(), PathOf("all.tsy"));
    EXPECT_EQ(test_support::TopLevelEntities(*Opened(PathOf("piece.tsy"))), 1);
}

TEST_F(LifecycleTest, CompactionKeepsOnlyASmallerCopy)
{
    SavedDrawing("tight.tsy", 2).reset();
    const std::string tight = ReadBytes(PathOf("tight.tsy"));
    CKrdDoc doc;
    EXPECT_LE(doc.CopyToTempDocfile(PathOf("tight.tsy")), 0);
    EXPECT_TRUE(ReadBytes(PathOf("tight.tsy")) == tight);
    EXPECT_EQ(FolderEntries(), QStringList { "tight.tsy" });

    // Slack after the last sector is what a copy drops.
    WriteBytes(PathOf("loose.tsy"), tight + std::string(4096, '\0'));
    const int saved = doc.CopyToTempDocfile(PathOf("loose.tsy"));
    EXPECT_GT(saved, 0);
    EXPECT_EQ(GetFileSizeByName(PathOf("loose.tsy")), DWORD(tight.size() + 4096 - saved));
    EXPECT_EQ(test_support::TopLevelEntities(*Opened(PathOf("loose.tsy"))), 2);
    EXPECT_EQ(FolderEntries(), (QStringList { "loose.tsy", "tight.tsy" }));

    WriteBytes(PathOf("text.tsy"), "not a compound file");
    EXPECT_EQ(doc.CopyToTempDocfile(PathOf("text.tsy")), 0);
    EXPECT_EQ(ReadBytes(PathOf("text.tsy")), "not a compound file");
    EXPECT_EQ(GetFileSizeByName(PathOf("missing.tsy")), 0u);
}

TEST_F(LifecycleTest, ClosingCompactsWhenCompressionIsOn)
{
    services.compression = TRUE;
    SavedDrawing("tight.tsy", 1).reset();
    const std::string tight = ReadBytes(PathOf("tight.tsy"));
    WriteBytes(PathOf("loose.tsy"), tight + std::string(4096, '\0'));
    auto doc = Opened(PathOf("loose.tsy"));
    doc->OnCloseDocument();
    EXPECT_LT(GetFileSizeByName(PathOf("loose.tsy")), DWORD(tight.size() + 4096));
    EXPECT_EQ(FolderEntries(), (QStringList { "loose.tsy", "tight.tsy" }));
}

TEST_F(LifecycleTest, SmartLineStylesAreMergedHidden)
{
    SavedDrawing("style.tsy", 2).reset();
    settings.smartLineStyles
        = { PathOf("style.tsy"), PathOf("missing.tsy"), CString(std::string(300, 'x').c_str()) };
    CKrdDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    AddLine(doc, { CPoint3D(0, 0, 0), CPoint3D(1, 1, 0) });
    const int next = doc.GetNextEntityID();
    doc.MergeApplicationFileList();

    ASSERT_EQ(doc.GetSmartLinePatternIDs(), std::vector<int> { next + 1 });
    CEntity* wrapper = doc.GetEntity(next + 1);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_TRUE(wrapper->IsKindOf(RUNTIME_CLASS(CGroup)));
    EXPECT_TRUE(wrapper->IsErased());
    EXPECT_EQ(wrapper->GetMark(), 0);
    EXPECT_EQ(doc.GetCommandDepth(), 0);
    // The hidden style drawing is not left selected.
    EXPECT_FALSE(doc.HasSelection());
}

TEST(DocumentServicesTest, DrawItemsKnowTheirDocument)
{
    CKrdDoc doc;
    auto* a = new CDocItem;
    auto* b = new CDocItem;
    doc.AddDrawItem(a);
    doc.AddDrawItem(b);
    doc.RemoveDrawItem(a);
    EXPECT_EQ(a->GetDocument(), nullptr);
    doc.AddDrawItem(a);
    std::vector<CDocItem*> walked;
    for (std::size_t pos = doc.GetFirstDrawItemPosition(); pos != 0;)
        walked.push_back(doc.GetNextDrawItem(pos));
    EXPECT_EQ(walked, (std::vector<CDocItem*> { b, a }));
    EXPECT_EQ(a->GetDocument(), &doc);
}

TEST(DocumentServicesTest, NewAcquiredImageFreesTheOldOne)
{
    CKrdDoc doc;
    HGLOBAL first = GlobalAlloc(GHND, 16);
    doc.SetAcquiredImage(first);
    doc.SetAcquiredImage(GlobalAlloc(GHND, 16));
    EXPECT_EQ(GlobalFlags(first), GMEM_INVALID_HANDLE);
    doc.SetAcquiredImage(nullptr);
    doc.SetAcquiredImage(nullptr);
    EXPECT_EQ(doc.GetAcquiredImage(), nullptr);
}

// A custom smart line repeats the merged style drawing every pattern width:
// the pattern's copy is placed again from its spare for every piece and
// every redraw, so two redraws give the same pixels.
TEST_F(LifecycleTest, CustomSmartLineRepeatsTheMergedPatternEveryWidth)
{
    {
        auto style = std::make_unique<CKrdDoc>();
        ASSERT_TRUE(style->OnNewDocument());
        AddLine(*style, { CPoint3D(0, 0, 0), CPoint3D(5, 10, 0), CPoint3D(10, 0, 0) });
        services.dialogAnswer = PathOf("vee.tsy");
        style->OnFileSaveAs();
        services.dialogAnswer.Empty();
    }
    settings.smartLineStyles = { PathOf("vee.tsy") };
    CKrdDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    doc.MergeApplicationFileList();
    ASSERT_EQ(doc.GetSmartLinePatternIDs().size(), 1u);
    settings.activeDocument = &doc; // custom patterns come from the active document

    CDrawEntity params(&doc);
    params.SetTypeCode(kLineType);
    params.SetLineType(10);
    params.SetPointCount(2);
    const CPoint3D points[2] = { { 10, 40, 0 }, { 62, 40, 0 } };
    ASSERT_EQ(doc.AddSmartLineEntity(&params, points), 1);
    auto* smart = dynamic_cast<CSmartLineEntity*>(doc.GetEntity(doc.GetNextEntityID() - 1));
    ASSERT_NE(smart, nullptr);
    EXPECT_EQ(smart->GetPatternEntityID(), doc.GetSmartLinePatternIDs().front());
    // The band of a custom line is as high as its pattern (10 here), not
    // the 3 of the built-in default.
    EXPECT_DOUBLE_EQ(smart->GetHalfLineWidth(), 0.75 * 10);

    auto paint = [&] {
        QImage image(80, 60, QImage::Format_RGB32);
        image.fill(Qt::white);
        CDC dc;
        dc.AttachImage(&image);
        smart->Draw(&dc, nullptr, 0, 1);
        dc.DetachImage();
        return image;
    };
    doc.SetFillWideLine(FALSE);
    const QImage first = paint();
    EXPECT_FALSE(doc.GetFillWideLine());
    const QImage second = paint();
    EXPECT_EQ(first, second);
    // Five whole pieces of width 10 from x = 10; the rest of the stretch
    // stays bare.
    auto inkInColumns = [&first](int from, int to) {
        int n = 0;
        for (int x = from; x < to; ++x)
            for (int y = 0; y < first.height(); ++y)
                n += first.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
        return n;
    };
    for (int piece = 0; piece < 5; ++piece)
        EXPECT_GT(inkInColumns(10 + 10 * piece, 20 + 10 * piece), 5) << piece;
    EXPECT_EQ(inkInColumns(61, 80), 0);
    EXPECT_EQ(inkInColumns(0, 9), 0);
}

} // namespace
