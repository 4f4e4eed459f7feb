// The activation order of instances and the registration of the active
// document, with two registrars sharing a temporary runtime folder.
#include "document/instance_registry.h"
#include "document/krd_doc.h"
#include "platform/document.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives each test its own temporary folder. Registrars and stacks meet only through the files in
// it, so several objects in one process can play separate instances.
class Registry : public ::testing::Test {
protected:
    std::string Folder() const { return m_dir.path().toStdString(); }
    std::string File(const char* suffix) const { return Folder() + "/CKrdDoc" + suffix; }
    // Returns 0 when there is no registration or it is refused. That is unambiguous, since a
    // registration with id 0 is itself refused.
    DWORD ActiveInstance() const
    {
        DWORD id = 0;
        CString path;
        return ReadActiveRegistration(Folder().c_str(), "CKrdDoc", id, path) ? id : 0;
    }
    CString ActivePath() const
    {
        DWORD id = 0;
        CString path;
        ReadActiveRegistration(Folder().c_str(), "CKrdDoc", id, path);
        return path;
    }
    // Puts a file with exact content and permissions in place. It returns nothing because the
    // fatal assertions require a void function; when one fails, only this helper is left and the
    // test goes on.
    void WriteFile(const char* suffix, const std::string& text, mode_t mode)
    {
        // The mode given to open applies only to a newly created file, so an existing one is
        // removed first.
        unlink(File(suffix).c_str());
        const int fd = open(File(suffix).c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, text.data(), text.size()), ssize_t(text.size()));
        // The umask may strip bits from the mode given to open. Under a umask of 077 a file meant
        // to be 0644 would become 0600, and the case testing it would be accepted.
        fchmod(fd, mode);
        close(fd);
    }

    QTemporaryDir m_dir;
};

// Documents register with and revoke from this registrar while it lives.
class Installed {
public:
    // The registrar is installed for the whole process and not owned. Declare this object after
    // the registrar, so that it is destroyed first and no document finds a registrar that is gone.
    explicit Installed(CActiveDocRegistrar& registrar) { SetActiveDocRegistrar(&registrar); }
    ~Installed() { SetActiveDocRegistrar(nullptr); }
    // A copy would uninstall the registrar when it is destroyed, while the first object still
    // relies on it.
    Installed(const Installed&) = delete;
    Installed& operator=(const Installed&) = delete;
};

// A plain document with a path, which the tests register and revoke by hand. The caller owns it;
// the registrar holds only a pointer.
std::unique_ptr<CDocument> Drawing(const char* path)
{
    auto document = std::make_unique<CDocument>();
    document->SetPathName(path);
    return document;
}

} // namespace

TEST_F(Registry, TheLastActivatedInstanceHoldsTheRegistration)
{
    // The ids stand in for process ids, so two instances can be played in one process.
    CActiveDocRegistrar a(Folder().c_str(), "CKrdDoc", 101);
    CActiveDocRegistrar b(Folder().c_str(), "CKrdDoc", 202);
    auto drawingA = Drawing("/home/user/a.tsy");
    auto drawingB = Drawing("/home/user/b.tsy");
    EXPECT_EQ(a.Register(drawingA.get()), CActiveDocRegistrar::kRegistered);
    EXPECT_EQ(b.Register(drawingB.get()), CActiveDocRegistrar::kRegistered);
    // B registered last and so took the registration over, although A had not revoked.
    EXPECT_EQ(ActiveInstance(), 202u);
    EXPECT_STREQ(ActivePath(), "/home/user/b.tsy");

    // Switching back to A: A moves to the top and announces it; on the
    // announcement B revokes and A registers.
    a.OnActivateApp();
    // B checks first, so it steps down before A writes its own registration. Each instance sees an
    // announcement once, which is why A's second check returns false.
    EXPECT_TRUE(b.CheckForChange());
    EXPECT_TRUE(a.CheckForChange());
    EXPECT_FALSE(a.CheckForChange());
    EXPECT_FALSE(b.IsRegistered());
    EXPECT_TRUE(a.IsRegistered());
    // Stepping down does not forget the drawing; B needs it to register again when it returns to
    // the top.
    EXPECT_EQ(b.GetRememberedDocument(), drawingB.get());
    EXPECT_EQ(ActiveInstance(), 101u);
    // The list runs from bottom to top, so the last id is the active instance.
    EXPECT_EQ(a.GetStack().GetIds(), (std::vector<DWORD> { 202, 101 }));
}

TEST_F(Registry, ClosingTheRegisteredDrawingHandsOverToTheNextInstance)
{
    CActiveDocRegistrar a(Folder().c_str(), "CKrdDoc", 101);
    CActiveDocRegistrar b(Folder().c_str(), "CKrdDoc", 202);
    auto drawingA = Drawing("/home/user/a.tsy");
    auto drawingB = Drawing("/home/user/b.tsy");
    a.Register(drawingA.get());
    b.Register(drawingB.get());
    // Both checks use up the announcements made by the registrations. The true result A gets
    // further down can then only come from B's revocation.
    a.CheckForChange();
    b.CheckForChange();

    b.Revoke(drawingA.get()); // not B's document: nothing happens
    EXPECT_TRUE(b.IsRegistered());
    b.Revoke(drawingB.get());
    EXPECT_FALSE(b.IsRegistered());
    // Until A checks for the change nobody is registered; B only withdraws and does not register A
    // itself.
    EXPECT_EQ(ActiveInstance(), 0u);
    EXPECT_TRUE(a.CheckForChange());
    EXPECT_TRUE(a.IsRegistered());
    EXPECT_EQ(ActiveInstance(), 101u);
    // Revoking has also taken B off the list, which is what puts A on top.
    EXPECT_EQ(a.GetStack().GetIds(), std::vector<DWORD> { 101 });
}

TEST_F(Registry, AnInstanceIsListedOnceAndAFullListRefusesNewOnes)
{
    CInstanceStack stack(Folder().c_str(), "CKrdDoc");
    ASSERT_TRUE(stack.IsOpen());
    // Fills the list to its limit, so the next new id finds no room.
    for (DWORD id = 1; id <= DWORD(CInstanceStack::kMaxInstances); ++id)
        ASSERT_TRUE(stack.MoveToTop(id));
    EXPECT_TRUE(stack.MoveToTop(5)); // moves from its place to the end
    EXPECT_TRUE(stack.IsOnTop(5));
    EXPECT_EQ(stack.GetIds().size(), std::size_t(CInstanceStack::kMaxInstances));
    // The ids behind 5 have each moved down one place, so index 4, where 5 stood, now holds 6. The
    // count stays the same.
    EXPECT_EQ(stack.GetIds()[4], 6u);

    // The id must lie outside 1 to kMaxInstances. A listed one would merely move to the top, as 5
    // did, and be registered.
    CActiveDocRegistrar late(Folder().c_str(), "CKrdDoc", 5000);
    auto drawing = Drawing("/home/user/late.tsy");
    EXPECT_EQ(late.Register(drawing.get()), CActiveDocRegistrar::kNotOnTop);
    EXPECT_FALSE(late.IsRegistered());
    EXPECT_FALSE(stack.IsOnTop(5000));
}

TEST_F(Registry, TheFirstInstanceStartsTheListEmpty)
{
    {
        CInstanceStack first(Folder().c_str(), "CKrdDoc");
        // This id is never taken off again, so it is still in the file when both stacks are gone.
        first.MoveToTop(7);
        CInstanceStack second(Folder().c_str(), "CKrdDoc");
        EXPECT_TRUE(second.IsOnTop(7)); // another instance still runs
    }
    // All instances gone; ids of instances that never left stay behind in
    // the file but a new first instance starts afresh.
    CInstanceStack fresh(Folder().c_str(), "CKrdDoc");
    // Opening while no other stack is alive empties the list. The second stack above kept it
    // because the first was still open.
    EXPECT_TRUE(fresh.GetIds().empty());
}

TEST_F(Registry, FilesArePrivateToTheUser)
{
    CActiveDocRegistrar a(Folder().c_str(), "CKrdDoc", 101);
    auto drawing = Drawing("/home/user/a.tsy");
    a.Register(drawing.get());
    for (const char* suffix : { "_Act", "_Scn", "_Chg", "_Mtx" }) {
        // The announcement file is written by a broadcast, so one is sent before the files are
        // examined.
        a.BroadcastChange();
        struct stat info { };
        // Unlike stat, lstat does not follow a link, so the permissions are those of the entry
        // itself.
        ASSERT_EQ(lstat(File(suffix).c_str(), &info), 0) << suffix;
        EXPECT_EQ(info.st_mode & 0777, 0600u) << suffix;
    }
}

TEST_F(Registry, UntrustedRegistrationsAreRefused)
{
    // The accepted form is a decimal id, a newline, an absolute path or nothing, and a closing
    // newline with no text after it. The file must also be closed to other users. 99999999999 is
    // refused because it exceeds 4294967295, the largest 32-bit id.
    const struct {
        const char* text;
        mode_t mode;
        bool accepted;
    } cases[] = {
        { "101\n/home/user/a.tsy\n", 0600, true },
        { "101\n\n", 0600, true }, // a drawing never saved
        { "101\n/home/user/a.tsy\n", 0644, false }, // readable by others
        { "101\nrelative/a.tsy\n", 0600, false },
        { "101\n/home/user/../../etc/passwd\n", 0600, false },
        { "101\n/home/user/a.tsy", 0600, false }, // cut short
        { "-5\n/home/user/a.tsy\n", 0600, false },
        { "0\n/home/user/a.tsy\n", 0600, false },
        { "99999999999\n/a.tsy\n", 0600, false },
        { "101\n/home/user/a\x01.tsy\n", 0600, false },
        { "101\n/home/user/a.tsy\n/second\n", 0600, false },
    };
    for (const auto& c : cases) {
        WriteFile("_Act", c.text, c.mode);
        DWORD id = 0;
        CString path;
        EXPECT_EQ(
            ReadActiveRegistration(Folder().c_str(), "CKrdDoc", id, path) != FALSE, c.accepted)
            << c.text;
    }
    // A well-formed registration apart from its length: the path has 5001 characters, more than
    // the 4096 of PATH_MAX on Linux.
    WriteFile("_Act", "101\n/" + std::string(5000, 'a') + "\n", 0600);
    EXPECT_EQ(ActiveInstance(), 0u);
    // symlink does not replace an existing file, so the old registration has to go first.
    unlink(File("_Act").c_str());
    ASSERT_EQ(symlink("/etc/hostname", File("_Act").c_str()), 0);
    EXPECT_EQ(ActiveInstance(), 0u);
}

TEST_F(Registry, ABrokenListReadsAsEmptyAndADrawingWithAnOddPathIsNotRegistered)
{
    CActiveDocRegistrar a(Folder().c_str(), "CKrdDoc", 101);
    // 4004 bytes of 0xFF make the count read as 4294967295. The reader cuts it down to
    // kMaxInstances and does not run past the list.
    std::string huge(4004, '\xFF'); // count far beyond the room
    WriteFile("_Scn", huge, 0600);
    EXPECT_EQ(a.GetStack().GetIds().size(), std::size_t(CInstanceStack::kMaxInstances));
    // The registrar is already open, yet it sees each replaced file, so the list is read afresh on
    // every call.
    WriteFile("_Scn", "garbage", 0600);
    EXPECT_TRUE(a.GetStack().GetIds().empty());

    CActiveDocRegistrar b(Folder().c_str(), "CKrdDoc", 202);
    // The path is written as one line, so a newline in it would split it into two lines. Register
    // refuses it and leaves no registration behind.
    auto odd = Drawing("/home/user/a\nb.tsy");
    EXPECT_EQ(b.Register(odd.get()), CActiveDocRegistrar::kWriteFailed);
    EXPECT_EQ(ActiveInstance(), 0u);
}

TEST_F(Registry, ADrawingThatGoesRevokesItsRegistration)
{
    CActiveDocRegistrar a(Folder().c_str(), "CKrdDoc", 101);
    CActiveDocRegistrar b(Folder().c_str(), "CKrdDoc", 202);
    const Installed installed(a);
    auto drawingB = Drawing("/home/user/b.tsy");
    // B registers by hand, while the document below goes through the installed registrar of A.
    b.Register(drawingB.get());
    {
        CKrdDoc drawing;
        drawing.SetPathName("/home/user/a.tsy");
        drawing.RegisterActiveDocument();
        EXPECT_TRUE(a.IsRegistered());
        EXPECT_EQ(ActiveInstance(), 101u);
        // B uses up the announcement of A's registration and steps down. Its true result after the
        // scope then comes from the drawing's end alone.
        EXPECT_TRUE(b.CheckForChange());
    }
    EXPECT_FALSE(a.IsRegistered());
    // The pointer is cleared along with the registration, so A has nothing left that could be
    // offered again.
    EXPECT_EQ(a.GetRememberedDocument(), nullptr);
    EXPECT_EQ(ActiveInstance(), 0u);
    EXPECT_EQ(a.GetStack().GetIds(), std::vector<DWORD> { 202 });
    // The announcement hands the registration to the instance now on top;
    // the one whose drawing went has nothing to offer.
    EXPECT_TRUE(b.CheckForChange());
    // A does see the announcement, but it has no drawing, so the refresh leaves B's registration
    // alone.
    EXPECT_TRUE(a.CheckForChange());
    EXPECT_EQ(ActiveInstance(), 202u);
    EXPECT_FALSE(a.IsRegistered());
}

// The sanitizer build catches a registrar that reaches a drawing after it
// went: this one had lost the registration to another instance first.
TEST_F(Registry, ADrawingThatLostTheRegistrationIsForgottenWhenItGoes)
{
    CActiveDocRegistrar a(Folder().c_str(), "CKrdDoc", 101);
    CActiveDocRegistrar b(Folder().c_str(), "CKrdDoc", 202);
    const Installed installed(a);
    auto drawingB = Drawing("/home/user/b.tsy");
    {
        auto drawing = std::make_unique<CKrdDoc>();
        drawing->SetPathName("/home/user/a.tsy");
        drawing->RegisterActiveDocument();
        // Takes the registration from A while A's drawing is still open. On its next check A steps
        // down but goes on remembering the drawing.
        b.Register(drawingB.get());
        EXPECT_TRUE(a.CheckForChange());
        EXPECT_FALSE(a.IsRegistered());
        EXPECT_EQ(a.GetRememberedDocument(), drawing.get());
    }
    // The drawing's end must clear the pointer even though A was no longer registered. Otherwise
    // the refresh below would use a destroyed document.
    EXPECT_EQ(a.GetRememberedDocument(), nullptr);
    // B closes its drawing, so A is on top again and refreshes.
    b.Revoke(drawingB.get());
    EXPECT_TRUE(a.CheckForChange());
    // A is on top again but has no drawing to offer, so nobody is registered.
    EXPECT_FALSE(a.IsRegistered());
    EXPECT_EQ(ActiveInstance(), 0u);
}

TEST_F(Registry, ADrawingCreatedNewIsNotRegistered)
{
    CActiveDocRegistrar a(Folder().c_str(), "CKrdDoc", 101);
    const Installed installed(a);
    CKrdDoc drawing;
    // The path is valid, so only the created-new mark can keep the drawing from being registered.
    // It is not even remembered.
    drawing.SetPathName("/home/user/embedded.tsy");
    drawing.SetCreatedNew(TRUE);
    drawing.RegisterActiveDocument();
    EXPECT_EQ(a.GetRememberedDocument(), nullptr);
    EXPECT_EQ(ActiveInstance(), 0u);
}

// A watching instance refreshes by itself once the event loop sees the
// announcement of another instance.
TEST_F(Registry, AnnouncementsRefreshAWatchingInstance)
{
    // QCoreApplication keeps references to argc and argv, so these must outlive it and are
    // declared before it.
    char name[] = "test_doc_symbols";
    char* argv[] = { name, nullptr };
    int argc = 1;
    QCoreApplication application(argc, argv);
    CActiveDocRegistrar a(Folder().c_str(), "CKrdDoc", 101);
    CActiveDocRegistrar b(Folder().c_str(), "CKrdDoc", 202);
    // Watching relies on Qt's event loop, so the application object has to exist first. Only A
    // watches; B is driven by hand.
    a.WatchForChanges();
    auto drawingA = Drawing("/home/user/a.tsy");
    auto drawingB = Drawing("/home/user/b.tsy");
    a.Register(drawingA.get());
    b.Register(drawingB.get());
    b.Revoke(drawingB.get());
    // A has not reacted yet because no events have been processed since B revoked.
    EXPECT_EQ(ActiveInstance(), 0u);
    // Limits the wait to ten seconds, so a lost announcement makes the last check fail and does
    // not hang the test.
    const QDeadlineTimer deadline(10000);
    while (ActiveInstance() == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(ActiveInstance(), 101u);
}
