// Other programs drive the program over D-Bus: each test starts a bus of its
// own (never the user's), puts the service of the real window's program on
// it and talks to it as a client does, with gdbus or with a
// connection of its own.
#include "../support/drawing_window.h"
#include "../support/when_shown.h"
#include "commands/dispatch/auto_parameter.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/entity.h"
#include "platform/message_box_qt.h"
#include "scripting/automation/auto_objects.h"
#include "scripting/automation/automation_bus.h"
#include "scripting/automation/doc_commands.h"
#include "scripting/automation/doc_methods.h"
#include "scripting/automation/kd2app.h"
#include "scripting/kd_cmd.h"
#include "scripting/plexscript/script_run_window.h"
#include "ui/dialogs/options_dlgs.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <string>

namespace {

// Runs the automation service inside the test process on a private D-Bus session bus and drives it
// as a client would, comparing replies with the state of the real window, settings and drawing.
// The fixtures build on one another: bus, service and client connection first, then helpers for
// entities, then helpers for the drawing's methods. Because service and client share one process,
// calls are sent asynchronously and waited for with an event loop that keeps running. A command
// that needs a person leaves its call pending; the test waits until the service counts it as
// waiting, then clicks or presses a key. A test that closes the drawing or quits the program also
// clears the fixture's pointer to it.
[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

// The numbers are compared with GetCurrentCommand() and sent with Command(), so they have to agree
// with the command ids the program uses for these names.
constexpr WORD kRectangle = 10029;
constexpr WORD kCircle4 = 10306;
constexpr WORD kUndo = 10007;
// An upper bound in milliseconds, not a delay: QTest::qWaitFor returns as soon as its condition
// holds. It is shorter than the 60000 ms timeout given to the D-Bus calls, so a call that hangs
// fails the wait here before the bus library makes up a timeout error, which could pass for an
// answer.
constexpr int kWaitMs = 10000;

// A session bus of the test's own, ended with the object.
class PrivateBus {
public:
    // Starts the daemon and reads its address from standard output, where --print-address=1 makes
    // it print one line. With --nofork the daemon stays the child that QProcess started, so the
    // destructor can end it. If it does not start or print within five seconds for each step, the
    // address stays empty and the fixture's SetUp stops the test.
    PrivateBus()
    {
        m_daemon.start(QStringLiteral("dbus-daemon"),
            { "--session", "--nofork", "--nopidfile", "--print-address=1" });
        // Both waits have to succeed before readLine(), since the address is written some time
        // after the process has started. The line ends in a newline, which trimmed() takes off;
        // left on, it would become part of the address passed to the connections.
        if (m_daemon.waitForStarted(5000) && m_daemon.waitForReadyRead(5000))
            address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        // Asks the daemon to end and gives it three seconds, then kills it. The last wait collects
        // the killed process, so that the QProcess member is not destroyed while its process still
        // runs; when the daemon ended by itself, that wait returns at once.
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(3000))
            m_daemon.kill();
        m_daemon.waitForFinished(1000);
    }
    // The object owns a running process and ends it in the destructor, so a copy would have no
    // daemon of its own to end.
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Looks for the daemon on the PATH. SetUp skips the tests when it is not there, so a machine
    // without D-Bus reports them as skipped, not as failed.
    static bool Available() { return !QStandardPaths::findExecutable("dbus-daemon").isEmpty(); }

    // Empty until the constructor has read it; an empty address is how a failed start shows.
    QString address;

private:
    QProcess m_daemon;
};

// The program's real window with the service on a private bus, and a client
// connection of the test's own.
class AutomationTest : public test_support::DrawingWindowTest {
protected:
    // The program's own ZTCMD.INI names the commands, as beside the
    // installed program.
    void PrepareApplication() override
    {
        // Has to be set in this hook, which the window fixture provides for settings made before
        // the window is in use. Commands called by name, such as RECTANGLE, depend on this table
        // of names.
        app->configPaths[1] = TESSALY_SOURCE_DIR "/resources/ZTCMD.INI";
    }
    // Builds the parts in the order they depend on each other: window, bus, service, client, then
    // the drawing's path. GoogleTest runs TearDown after a skip or a fatal failure too, so
    // TearDown has to cope with parts that were not made.
    void SetUp() override
    {
        if (!PrivateBus::Available())
            GTEST_SKIP() << "dbus-daemon is not installed";
        DrawingWindowTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so it has to be
        // asked for here; otherwise the service would be built on a window that did not come up.
        if (HasFatalFailure())
            return;
        bus = std::make_unique<PrivateBus>();
        ASSERT_FALSE(bus->address.isEmpty());
        service = std::make_unique<CAutomationBus>(*app);
        ASSERT_TRUE(service->Start(bus->address));
        // QDBusConnection::connectToBus hands back an existing connection when its name is already
        // in use. Counting up gives each test in the process a name of its own, and with it a
        // fresh connection to its own bus.
        static int clients = 0;
        clientName = QStringLiteral("automation-test-client-%1").arg(++clients);
        client = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(bus->address, clientName));
        ASSERT_TRUE(client->isConnected());
        // Starting the service does not yet mean that the bus has given it the name. Calls are
        // addressed to that name, so a call sent before this wait ends could find no one behind
        // it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return service->OwnsName(); }, kWaitMs));
        docPath = service->DocumentPath(doc);
    }
    void TearDown() override
    {
        // The client is missing when SetUp stopped early or when a test has let go of it already.
        // The connection object goes first, because Qt closes a named connection only once the
        // last QDBusConnection that refers to it is gone.
        if (client) {
            client.reset();
            QDBusConnection::disconnectFromBus(clientName);
        }
        // The service goes before the bus it is connected to, and both go before the window and
        // application the service was built on.
        service.reset();
        bus.reset();
        DrawingWindowTest::TearDown();
    }

    // A call from the test's client, answered while the program runs on.
    QDBusMessage Call(const QString& path, const QString& interface, const QString& member,
        const QList<QVariant>& args = {})
    {
        return CallFrom(*client, path, interface, member, args);
    }
    // The same from another client's connection.
    static QDBusMessage CallFrom(QDBusConnection& from, const QString& path,
        const QString& interface, const QString& member, const QList<QVariant>& args = {})
    {
        // Sends the call without blocking. The service answers from the event loop of this same
        // process, so a blocking call would stop the loop that has to produce the answer. If the
        // wait runs out, reply() gives a message of the invalid type, which is neither a reply nor
        // an error.
        QDBusMessage message
            = QDBusMessage::createMethodCall(CAutomationBus::kServiceName, path, interface, member);
        message.setArguments(args);
        QDBusPendingCall pending = from.asyncCall(message, 60000);
        EXPECT_TRUE(QTest::qWaitFor([&] { return pending.isFinished(); }, kWaitMs));
        return pending.reply();
    }
    static QString InterfaceOf(const QString& path)
    {
        // The path starts with a slash, so field 0 is empty and field 1 is the kind of object.
        // "/Application" gives org.tessaly.Tessaly.Application, and a path under "/Document/"
        // gives org.tessaly.Tessaly.Document whatever the drawing's own node is called.
        const QString kind = path.section('/', 1, 1);
        return QStringLiteral("org.tessaly.Tessaly.") + kind;
    }
    QVariant Get(const QString& path, const QString& name)
    {
        // Reads through the standard Properties interface, whose Get answers with a variant; the
        // inner value is unwrapped here. On an error reply the check fails and the caller gets an
        // invalid QVariant, which converts to zero, false or an empty string.
        const QDBusMessage reply
            = Call(path, "org.freedesktop.DBus.Properties", "Get", { InterfaceOf(path), name });
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }
    void Set(const QString& path, const QString& name, const QVariant& value)
    {
        // Properties.Set takes its value as a D-Bus variant, so the value is wrapped in a
        // QDBusVariant; sent bare, the call would have the wrong signature. The C++ type inside
        // the QVariant decides the type on the bus, which is why callers spell out qint16 and
        // qint32.
        const QDBusMessage reply = Call(path, "org.freedesktop.DBus.Properties", "Set",
            { InterfaceOf(path), name, QVariant::fromValue(QDBusVariant(value)) });
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    }
    // The error a write is answered with (empty for none).
    QString SetError(const QString& path, const QString& name, const QVariant& value)
    {
        // The same write as Set(), but a refusal is an expected result here: it gives back the
        // error's name and fails no check. Tests follow it by reading the state, to show that a
        // refused write changed nothing.
        const QDBusMessage reply = Call(path, "org.freedesktop.DBus.Properties", "Set",
            { InterfaceOf(path), name, QVariant::fromValue(QDBusVariant(value)) });
        return reply.type() == QDBusMessage::ErrorMessage ? reply.errorName() : QString();
    }
    QString NewObject(const char* property)
    {
        // Reading one of these properties makes a new object in the service and answers with its
        // path, so calling this twice gives two separate objects.
        return Get(docPath, property).value<QDBusObjectPath>().path();
    }
    // A Command call that runs on while the test acts; its reply later.
    QDBusPendingCall StartCommand(const QString& name, const QString& parameters = "/")
    {
        // Returns while the call is still open, so the test can click or press keys that the
        // command waits for. The path "/" stands for no parameter object, because a D-Bus object
        // path cannot be empty.
        QDBusMessage message = QDBusMessage::createMethodCall(
            CAutomationBus::kServiceName, docPath, "org.tessaly.Tessaly.Document", "Command");
        message.setArguments({ name, QVariant::fromValue(QDBusObjectPath(parameters)) });
        return client->asyncCall(message, 60000);
    }
    static short ResultOf(QDBusPendingCall& pending)
    {
        // Waits for the answer and takes its first argument as the command's result. The kind of
        // reply is not looked at here, so tests that expect an error ask isError() on the pending
        // call.
        EXPECT_TRUE(QTest::qWaitFor([&] { return pending.isFinished(); }, kWaitMs));
        return pending.reply().arguments().value(0).value<qint16>();
    }

    // A bus tool of outside (gdbus) on the test's bus.
    std::unique_ptr<QProcess> StartTool(const QString& program, QStringList args)
    {
        // The tool is a process of its own that needs this process to answer it, so the test may
        // block only until it has started, not until it has finished.
        auto process = std::make_unique<QProcess>();
        process->start(program, args);
        EXPECT_TRUE(process->waitForStarted(5000));
        return process;
    }
    QString RunTool(const QString& program, const QStringList& args)
    {
        // Watches the process state from the event loop instead of calling waitForFinished(),
        // which would stop the service from answering the tool it is waiting for. Gives back
        // standard output alone; a test that needs the exit code or the error text uses
        // StartTool().
        auto process = StartTool(program, args);
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return process->state() == QProcess::NotRunning; }, kWaitMs));
        return QString::fromUtf8(process->readAllStandardOutput());
    }
    QStringList Gdbus(const QString& verb, const QString& path)
    {
        // The arguments that gdbus call and gdbus introspect have in common. Callers append what
        // follows, such as --xml or --method with the method's full name and its arguments. The
        // explicit address keeps gdbus away from the user's own session bus.
        return { verb, "--address", bus->address, "--dest", CAutomationBus::kServiceName,
            "--object-path", path };
    }

    // A rectangle that a gdbus call of the drawing's `method` (with its
    // `args`) waits for: two clicks in the view end it, gdbus prints
    // `printed`, and the view shows what the menu's Rectangle draws.
    // A command posted for the call passes the gate with the automation
    // origin (`viaGate`).
    void ExpectRectangleFromGdbus(
        const QString& method, const QStringList& args, const QString& printed, bool viaGate)
    {
        // Draws the rectangle twice, first through gdbus and then from the menu with the same two
        // clicks, and compares the pictures. The drawing has to be empty at the start, since both
        // halves expect exactly one entity.
        QStringList call = Gdbus("call", docPath);
        call << "--method"
             << "org.tessaly.Tessaly.Document." + method << args;
        auto gdbus = StartTool("gdbus", call);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return doc->GetCurrentCommand() == kRectangle; }, kWaitMs));
        // The command may become current before the call is counted as waiting. Clicking is held
        // back until both are true, so that the clicks end a call which is really being waited
        // for.
        ASSERT_TRUE(QTest::qWaitFor([&] { return service->WaitingCallCount() == 1; }, kWaitMs));
        if (viaGate) {
            EXPECT_EQ(frame->GetLastCommandCode(), 0x80);
        }
        // Gives the tool a moment in which it could wrongly finish before the clicks; that it
        // still runs afterwards shows that the call waits for the user.
        QTest::qWait(50);
        EXPECT_EQ(gdbus->state(), QProcess::Running);

        Click({ 300, 250 });
        Click({ 520, 420 });
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return gdbus->state() == QProcess::NotRunning; }, kWaitMs));
        EXPECT_EQ(QString::fromUtf8(gdbus->readAllStandardOutput()).trimmed(), printed);
        ASSERT_EQ(Entities().size(), 1u);
        const QImage byAutomation = Shown();

        // Takes the rectangle back so that the menu starts from the same empty drawing. The
        // picture must change with it, which proves that the rectangle was visible; without that
        // check two blank pictures would count as equal at the end.
        Command(kUndo);
        QApplication::processEvents();
        ASSERT_TRUE(Entities().empty());
        EXPECT_NE(byAutomation, Shown());
        Command(kRectangle);
        Click({ 300, 250 });
        Click({ 520, 420 });
        QApplication::processEvents();
        ASSERT_EQ(Entities().size(), 1u);
        EXPECT_EQ(Shown(), byAutomation);
    }

    // Members are destroyed in the reverse of this order, so the client and the service go before
    // the bus even when TearDown has not reset them.
    std::unique_ptr<PrivateBus> bus;
    std::unique_ptr<CAutomationBus> service;
    std::unique_ptr<QDBusConnection> client;
    // Kept beside the connection because disconnectFromBus() takes the name, not the object.
    QString clientName;
    // The path of the fixture's drawing, which the helpers below use as their target. A test may
    // point it at another drawing to send the same calls there.
    QString docPath;
};

// --- What introspection shows ----------------------------------------------------

struct MemberCase {
    // Used as the key into the table of introspection texts, so a new value needs an entry in that
    // table too.
    const char* path; // "doc", "app" or "param"
    const char* name;
    // For properties this is the D-Bus type letter: "o" object path, "i" 32-bit integer, "n"
    // 16-bit integer, "d" double, "b" boolean and "s" string.
    const char* type; // a property's type, or "method"
};
// GoogleTest finds this function by its argument's type, so PrintToString() in the trace shows
// "doc.Layer" instead of the bytes of the struct.
void PrintTo(const MemberCase& c, std::ostream* os)
{
    *os << c.path << "." << c.name;
}

// The program's interface of an object (org.tessaly.Tessaly.<kind>) as gdbus
// shows it in XML.
QString InterfaceBlock(const QString& xml)
{
    // The XML also holds standard interfaces such as Properties, whose members must not be
    // counted, so the text is cut from the first interface with the program's prefix to its
    // closing tag. When either end is missing the result is empty, which callers take as "no such
    // interface".
    const int start = xml.indexOf("<interface name=\"org.tessaly.Tessaly.");
    const int end = xml.indexOf("</interface>", start);
    return start < 0 || end < 0 ? QString() : xml.mid(start, end - start);
}

// Pins the exact size of the three interfaces. Adding or removing a property or method changes
// these numbers, so the table has to be brought up to date together with the interface.
TEST_F(AutomationTest, IntrospectionCountsTheMembersOfEachObject)
{
    const QString parameter = NewObject("AutoParameter");
    const struct {
        QString path;
        int properties;
        int methods;
    } cases[] = {
        { docPath, 64, 174 },
        { "/Application", 11, 6 },
        { parameter, 76, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QStringList args = Gdbus("introspect", c.path);
        args << "--xml";
        const QString block = InterfaceBlock(RunTool("gdbus", args));
        ASSERT_FALSE(block.isEmpty());
        EXPECT_EQ(block.count("<property "), c.properties);
        EXPECT_EQ(block.count("<method "), c.methods);
    }
}

// Checks names and types by sampling, where the count test checks completeness. Together they show
// a member that was renamed or given another type while the number stayed the same.
TEST_F(AutomationTest, IntrospectionNamesEachMemberWithItsType)
{
    const MemberCase cases[] = {
        { "doc", "Application", "o" },
        { "doc", "Color", "i" },
        { "doc", "Layer", "n" },
        { "doc", "LineScale", "d" },
        { "doc", "TextSize", "d" },
        { "doc", "ShowGrid", "b" },
        { "doc", "AutoParameter", "o" },
        { "doc", "Visible", "b" },
        { "doc", "MultipleLayer", "b" },
        { "doc", "Command", "method" },
        { "doc", "AutoEntity", "method" },
        { "doc", "Box", "method" },
        { "doc", "SetPoints", "method" },
        { "doc", "Intersect2Snap", "method" },
        { "doc", "KordalyneTile", "method" },
        { "app", "Top", "n" },
        { "app", "FullName", "s" },
        { "app", "ActiveDocument", "o" },
        { "app", "InitializeKrd", "method" },
        { "param", "radius", "d" },
        { "param", "nCopy", "n" },
        { "param", "list", "s" },
        { "param", "ColorStart", "i" },
        { "param", "showCmdLine", "b" },
    };
    const QString parameter = NewObject("AutoParameter");
    // Each object is introspected once and its text searched for the cases, as every introspection
    // starts a gdbus process.
    const std::map<std::string, QString> xml = {
        { "doc", RunTool("gdbus", Gdbus("introspect", docPath) << "--xml") },
        { "app", RunTool("gdbus", Gdbus("introspect", "/Application") << "--xml") },
        { "param", RunTool("gdbus", Gdbus("introspect", parameter) << "--xml") },
    };
    for (const MemberCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c));
        const QString block = InterfaceBlock(xml.at(c.path));
        if (std::string(c.type) == "method") {
            EXPECT_TRUE(block.contains(QStringLiteral("<method name=\"%1\">").arg(c.name)));
        } else {
            // The order of attributes in an XML tag carries no meaning, so both ways of writing
            // type and name are accepted.
            EXPECT_TRUE(block.contains(
                            QStringLiteral("<property type=\"%1\" name=\"%2\"").arg(c.type, c.name))
                || block.contains(
                    QStringLiteral("<property name=\"%2\" type=\"%1\"").arg(c.type, c.name)));
        }
    }
}

// The object tree is discoverable: /Document lists a node for each open
// drawing, and each node introspects as a drawing.
TEST_F(AutomationTest, IntrospectingDocumentListsEachDrawingsNode)
{
    // Collects the name attribute of the child nodes. It runs gdbus anew on each call, so the
    // second use sees the drawing opened in between. The root node is written without a name here
    // and does not match.
    const auto nodes = [&] {
        QStringList names;
        const QString xml = RunTool("gdbus", Gdbus("introspect", "/Document") << "--xml");
        QRegularExpression node("<node name=\"([^\"]+)\"");
        for (auto it = node.globalMatch(xml); it.hasNext();)
            names << it.next().captured(1);
        return names;
    };
    // Field 2 of "/Document/x" is "x", the part by which the parent lists its child.
    const QString first = docPath.section('/', 2, 2);
    EXPECT_EQ(nodes(), QStringList { first });

    Call("/Application", "org.tessaly.Tessaly.Application", "New");
    // The new drawing counts as there once the application's current drawing is another one than
    // the fixture's; the null check covers a moment with no current drawing.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return app->GetCurrentDocument() && app->GetCurrentDocument() != doc; }, kWaitMs));
    const QString second = service->DocumentPath(app->GetCurrentDocument()).section('/', 2, 2);
    QStringList both = nodes();
    // Both lists are sorted before comparing, so the test does not depend on the order in which
    // the service lists the drawings.
    both.sort();
    QStringList expected { first, second };
    expected.sort();
    EXPECT_EQ(both, expected);
    for (const QString& n : expected) {
        SCOPED_TRACE(n.toStdString());
        EXPECT_FALSE(
            InterfaceBlock(RunTool("gdbus", Gdbus("introspect", "/Document/" + n) << "--xml"))
                .isEmpty());
    }
}

// --- The application object --------------------------------------------------

TEST_F(AutomationTest, ActiveDocumentIsTheDrawingOrNone)
{
    EXPECT_EQ(Get("/Application", "ActiveDocument").value<QDBusObjectPath>().path(), docPath);
    EXPECT_EQ(service->DocumentAt(docPath), doc);
    // Closing makes the drawing's pointer unusable, so what follows asks through the bus: the
    // active drawing reads as "/", and the old path answers with an error instead of a value. The
    // fixture's pointer is cleared at the end for the same reason.
    doc->OnCloseDocument();
    QApplication::processEvents();
    EXPECT_EQ(Get("/Application", "ActiveDocument").value<QDBusObjectPath>().path(), "/");
    // The closed drawing's object is gone with it.
    EXPECT_EQ(Call(docPath, "org.freedesktop.DBus.Properties", "Get",
                  { "org.tessaly.Tessaly.Document", "Layer" })
                  .type(),
        QDBusMessage::ErrorMessage);
    doc = nullptr;
}

TEST_F(AutomationTest, PathAndNameSplitTheProgramFile)
{
    const QString file = QCoreApplication::applicationFilePath();
    EXPECT_EQ(Get("/Application", "FullName").toString(), file);
    // Fields 0 to -2 are everything before the last slash and field -1 is what follows it, so the
    // path is expected without a slash at its end.
    EXPECT_EQ(Get("/Application", "Path").toString(), file.section('/', 0, -2));
    EXPECT_EQ(Get("/Application", "Name").toString(), file.section('/', -1));
    EXPECT_FALSE(Get("/Application", "Path").toString().endsWith('/'));
}

// Works on the object directly, without a bus. Quotes round the file name are dropped before it is
// split. A name with no slash cannot be split, and then both the path and the name are the whole
// text, as the "tessaly" row shows.
TEST(Kd2AppName, SplitsAtTheLastSlashWithoutQuotes)
{
    const struct {
        const char* full;
        const char* fullName;
        const char* path;
        const char* name;
    } cases[] = {
        { "\"/opt/tessaly/bin/tessaly\"", "/opt/tessaly/bin/tessaly", "/opt/tessaly/bin",
            "tessaly" },
        { "/usr/bin/tessaly", "/usr/bin/tessaly", "/usr/bin", "tessaly" },
        { "tessaly", "tessaly", "tessaly", "tessaly" },
    };
    CKrdApp app;
    CKd2APP object(app);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.full);
        object.SetFullName(c.full);
        EXPECT_STREQ(object.FullName.GetString(), c.fullName);
        EXPECT_STREQ(object.Path.GetString(), c.path);
        EXPECT_STREQ(object.Name.GetString(), c.name);
    }
}

TEST_F(AutomationTest, LeftAfterTopMovesTheWindowThere)
{
    // Top is written first and Left second; the window is measured after both, so the test shows
    // that the later write keeps the earlier one.
    Set("/Application", "Top", QVariant::fromValue<qint16>(50));
    Set("/Application", "Left", QVariant::fromValue<qint16>(100));
    CRect r;
    frame->GetWindowRect(&r);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 50);
    EXPECT_EQ(Get("/Application", "Left").value<qint16>(), 100);
    // The width keeps the window where it is (the window's rectangle holds
    // its frame around the width asked for).
    Set("/Application", "Width", QVariant::fromValue<qint16>(700));
    frame->GetWindowRect(&r);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 50);
    // The width asked for is the inside of the window. The frame may add to it, but less than 20
    // pixels, so 700 has to give a rectangle from 700 to 719 wide.
    EXPECT_GE(r.Width(), 700);
    EXPECT_LT(r.Width(), 720);
}

TEST_F(AutomationTest, ShowWindowLocksWhileShownAndChangesNothingTwice)
{
    // The window is visible at the start, so the first ShowWindow(1) has nothing to change and the
    // lock count stays 0. Hiding and showing it again is a real change, and after it the count is
    // 1.
    CKd2APP& application = service->Application();
    ASSERT_TRUE(application.Visible);
    Call("/Application", "org.tessaly.Tessaly.Application", "ShowWindow",
        { QVariant::fromValue<qint16>(1) });
    EXPECT_EQ(application.GetLockCount(), 0);
    EXPECT_TRUE(frame->IsWindowVisible());
    Call("/Application", "org.tessaly.Tessaly.Application", "ShowWindow",
        { QVariant::fromValue<qint16>(0) });
    EXPECT_FALSE(frame->IsWindowVisible());
    Call("/Application", "org.tessaly.Tessaly.Application", "ShowWindow",
        { QVariant::fromValue<qint16>(1) });
    EXPECT_TRUE(frame->IsWindowVisible());
    EXPECT_EQ(application.GetLockCount(), 1);
}

// --- The drawing's properties ------------------------------------------------------

TEST_F(AutomationTest, TextSizeIsWrittenInDrawingUnits)
{
    // A written size is multiplied by the drawing unit: 2.0 with a unit of 25.4 is stored as 50.8.
    // Reading gives the stored setting, so the client gets 50.8 back and not the 2.0 it wrote.
    const struct {
        double unit;
        double setting;
    } cases[] = { { 1.0, 2.0 }, { 25.4, 50.8 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        doc->SetDrawingUnit(c.unit);
        Set(docPath, "TextSize", 2.0);
        EXPECT_DOUBLE_EQ(app->GetTextSize(), c.setting);
        EXPECT_DOUBLE_EQ(Get(docPath, "TextSize").toDouble(), c.setting);
    }
}

TEST_F(AutomationTest, LayersTakeTheirNumbers)
{
    // The dimension layer keeps the low byte of the number, so 300 becomes 300 - 256 = 44. The
    // current layer, tested next, is stricter and refuses 300 with an error.
    Set(docPath, "DimensionLayer", QVariant::fromValue<qint16>(300));
    EXPECT_EQ(doc->GetDimensionLayer(), 44);

    Set(docPath, "Layer", QVariant::fromValue<qint16>(3));
    EXPECT_EQ(doc->GetCurrentLayer(), 3);
    // The layer box shows it where the frame has one.
    if (frame->HasLayerCombo()) {
        EXPECT_EQ(frame->GetLayerComboSelection(), 3);
    }
    EXPECT_EQ(Get(docPath, "Layer").value<qint16>(), 3);
    // A layer the drawing does not have is refused and changes nothing.
    for (const int wrong : { 256, 300, -1 }) {
        // The three values fit into 16 bits, so they reach the service as written and it is the
        // layer check that refuses them, not a conversion on the way.
        SCOPED_TRACE(wrong);
        EXPECT_EQ(SetError(docPath, "Layer", QVariant::fromValue<qint16>(qint16(wrong))),
            "org.freedesktop.DBus.Error.InvalidArgs");
        EXPECT_EQ(doc->GetCurrentLayer(), 3);
    }
}

TEST_F(AutomationTest, FloatMembersStaySingle)
{
    doc->SetDrawingUnit(1.0);
    // The member is held in single precision: 2.6 as a double comes back as the nearest float
    // widened again, 2.5999999046325684. The comparison is exact on purpose, as a tolerance would
    // hide a change of the stored type.
    Set(docPath, "LineScale", 2.6);
    EXPECT_EQ(Get(docPath, "LineScale").toDouble(), 2.5999999046325684);
    EXPECT_FLOAT_EQ(app->GetLineScale(), 2.6f);
    Set(docPath, "LineThickness", 0.1);
    EXPECT_EQ(Get(docPath, "LineThickness").toDouble(), double(0.1f));
}

TEST_F(AutomationTest, StoredMembersReadBackAndReachTheirSettings)
{
    // Each write is followed to the place where the program reads it, since a member that reads
    // back correctly might still not reach its setting.
    Set(docPath, "MathematicalAngle", true);
    EXPECT_TRUE(app->IsMathematicalAngle());
    EXPECT_TRUE(Get(docPath, "MathematicalAngle").toBool());
    Set(docPath, "TextAngle", 30.0);
    EXPECT_DOUBLE_EQ(app->GetTextAngle(), 30.0);
    EXPECT_DOUBLE_EQ(Get(docPath, "TextAngle").toDouble(), 30.0);
    Set(docPath, "Color", QVariant::fromValue<qint32>(0x0000FF));
    EXPECT_EQ(app->GetCurrentColor(), COLORREF(0x0000FF));
    Set(docPath, "PrinterLeftMargin", 0.75);
    // The left margin is element 2 of the margins array; a change of that array's order would show
    // here.
    EXPECT_FLOAT_EQ(app->printerMargins[2], 0.75f);
    EXPECT_DOUBLE_EQ(Get(docPath, "PrinterLeftMargin").toDouble(), 0.75);
    doc->SetDrawingUnit(10.0);
    // Handle 2 is the second element, index 1, and its coordinate is scaled by the unit: 3.0 times
    // 10.0 gives 30.0.
    Set(docPath, "Handle2Y", 3.0);
    EXPECT_DOUBLE_EQ(doc->GetHandlePoints()->points[1].y, 30.0);
}

TEST_F(AutomationTest, ADrawingUnitThatIsNoPositiveNumberIsRefused)
{
    // A valid unit is written first, so the refused values 0.0 and -2.0 can be seen to leave 25.4
    // in place. The unit serves as a divisor when coordinates go back to a client, so zero could
    // not be worked with.
    Set(docPath, "DrawingUnit", 25.4);
    EXPECT_DOUBLE_EQ(doc->GetDrawingUnit(), 25.4);
    for (const double wrong : { 0.0, -2.0 }) {
        EXPECT_EQ(
            SetError(docPath, "DrawingUnit", wrong), "org.freedesktop.DBus.Error.InvalidArgs");
        EXPECT_DOUBLE_EQ(doc->GetDrawingUnit(), 25.4);
    }
}

// A write gdbus sends of the wrong type or outside what the member takes is
// refused with InvalidArgs and a message naming the member; what was there
// stays. gdbus's plain numbers (int32, double) are taken where they fit.
TEST_F(AutomationTest, WrongTypedAndOutOfRangeWritesAreRefused)
{
    // Known starting values make the table below meaningful: the values to be refused are compared
    // with them, and the accepted ones (7 sides, layer 4, size 5) differ from them, so an ignored
    // write would show.
    doc->SetDrawingUnit(1.0);
    Set(docPath, "Layer", QVariant::fromValue<qint16>(2));
    Set(docPath, "TextSize", 3.0);
    Set(docPath, "Color", QVariant::fromValue<qint32>(0x00FF00));
    Set(docPath, "nPolygonSide", QVariant::fromValue<qint16>(6));
    Set(docPath, "GridSize", 5.0);
    const QString parameter = NewObject("AutoParameter");
    // The values are in gdbus's own text form: angle brackets make a variant, quotes a string, and
    // a prefix such as int16 sets the type. A plain 70000 is an int32 that does not fit a 16-bit
    // member, while a plain 7 is an int32 that does.
    const struct {
        QString path;
        const char* name;
        const char* value; // as gdbus reads it
        bool taken;
    } cases[] = {
        { docPath, "Layer", "<'abc'>", false },
        { docPath, "TextSize", "<'big'>", false },
        { docPath, "Color", "<'red'>", false },
        { docPath, "Color", "<1.5>", false },
        { docPath, "nPolygonSide", "<int16 -5>", false },
        { docPath, "nPolygonSide", "<int16 30000>", false },
        { docPath, "nPolygonSide", "<70000>", false },
        { docPath, "GridSize", "<-1.0>", false },
        { docPath, "GridSize", "<0.0>", false },
        { docPath, "ShowGrid", "<'yes'>", false },
        { docPath, "ShowGrid", "<int32 7>", false },
        { "/Application", "Top", "<'x'>", false },
        { parameter, "nCopy", "<'five'>", false },
        { parameter, "radius", "<'r'>", false },
        { docPath, "nPolygonSide", "<7>", true },
        { docPath, "Layer", "<4>", true },
        { docPath, "TextSize", "<5>", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.value);
        // Read afresh for each case, because the accepted rows change the same members that
        // earlier rows were refused on.
        const QVariant before = Get(c.path, c.name);
        QStringList call = Gdbus("call", c.path);
        call << "--method"
             << "org.freedesktop.DBus.Properties.Set" << InterfaceOf(c.path) << c.name << c.value;
        // Uses StartTool() and not RunTool(), because the exit code and standard error are needed
        // here.
        auto gdbus = StartTool("gdbus", call);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return gdbus->state() == QProcess::NotRunning; }, kWaitMs));
        const QString error = QString::fromUtf8(gdbus->readAllStandardError());
        if (c.taken) {
            EXPECT_EQ(gdbus->exitCode(), 0) << error.toStdString();
            EXPECT_NE(Get(c.path, c.name), before);
            continue;
        }
        EXPECT_NE(gdbus->exitCode(), 0);
        EXPECT_TRUE(error.contains("org.freedesktop.DBus.Error.InvalidArgs"))
            << error.toStdString();
        // The message has to begin its explanation with the member's name, as in "Layer takes", so
        // that a client sees which write was refused.
        EXPECT_TRUE(error.contains(QStringLiteral("%1 takes").arg(c.name))) << error.toStdString();
        EXPECT_EQ(Get(c.path, c.name), before);
    }
    // After the whole table the members hold the accepted values, and those with refused writes
    // alone hold the values set at the start. The refused nCopy must not have raised its flag
    // either, or a later command would take a value that was never written.
    EXPECT_EQ(doc->GetCurrentLayer(), 4);
    EXPECT_EQ(app->GetPolygonSides(), 7);
    EXPECT_DOUBLE_EQ(app->GetTextSize(), 5.0);
    EXPECT_EQ(app->GetCurrentColor(), COLORREF(0x00FF00));
    EXPECT_DOUBLE_EQ(doc->GetGridSpacing(), 5.0);
    EXPECT_FALSE(service->ParameterAt(parameter)->nCopy.set);
}

// What the user changes through the settings shows in the active drawing's
// members.
TEST_F(AutomationTest, SettersCopyIntoTheActiveDrawing)
{
    // The copies are read from the drawing's property block and not over the bus, so the test
    // shows that the setters themselves keep the block up to date.
    app->SetTextSize(7.5);
    app->SetLineType(3);
    app->SetDimTextSize(4.0);
    app->SetDimArrowType(2);
    app->SetPrinterTopMargin(1.25f);
    app->SetCursorStepMode(1);
    const CDocAutoProperties& p = doc->GetAutoProperties();
    EXPECT_DOUBLE_EQ(p.TextSize, 7.5);
    EXPECT_EQ(p.LineType, 3);
    EXPECT_DOUBLE_EQ(p.DimensionTextSize, 4.0);
    EXPECT_EQ(p.DimArrowheadType, 2);
    EXPECT_DOUBLE_EQ(p.PrinterTopMargin, 1.25);
    EXPECT_EQ(p.CursorMoveMode, 1);
    doc->SetDimensionColor(0x123456);
    EXPECT_EQ(Get(docPath, "DimensionColor").value<qint32>(), 0x123456);
}

TEST_F(AutomationTest, VisibleFalseHidesTheFrame)
{
    EXPECT_TRUE(Get(docPath, "Visible").toBool());
    // Visible is tied to the frame both ways: writing it hides or shows the window, and reading it
    // back gives the state just written.
    Set(docPath, "Visible", false);
    EXPECT_FALSE(frame->IsWindowVisible());
    EXPECT_FALSE(Get(docPath, "Visible").toBool());
    Set(docPath, "Visible", true);
    EXPECT_TRUE(frame->IsWindowVisible());
}

TEST_F(AutomationTest, EachReadOfAnObjectMemberGivesANewObject)
{
    // Two reads must give two paths, so that clients filling in parameters do not share an object.
    // Making objects does not register one with the application either; that is why the registered
    // parameter is still null here.
    const QString first = NewObject("AutoParameter");
    const QString second = NewObject("AutoParameter");
    EXPECT_NE(first, second);
    EXPECT_TRUE(service->ParameterAt(first));
    EXPECT_EQ(app->GetAutomationParameter(), nullptr);
    const QString point = NewObject("AutoPoint");
    Set(point, "x", 1.5);
    EXPECT_DOUBLE_EQ(service->PointAt(point)->x, 1.5);
    EXPECT_DOUBLE_EQ(Get(point, "x").toDouble(), 1.5);
}

// --- Command ----------------------------------------------------------------------

TEST_F(AutomationTest, CommandAnswersAtOnceWhenThereIsNothingToWaitFor)
{
    // These names need no input from the user, so the reply comes at once: 0 for a command that
    // ran, -1 for one that did not. The name of 300 letters is longer than the 259 characters a
    // command name may have.
    const struct {
        QString name;
        short result;
    } cases[] = {
        { "REDRAW", 0 },
        { "NOSUCH", -1 },
        // Stop with no program running is refused by the gate.
        { "STOP", -1 },
        { QString(300, 'A'), -1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.left(20).toStdString());
        QDBusPendingCall call = StartCommand(c.name);
        EXPECT_EQ(ResultOf(call), c.result);
        EXPECT_EQ(service->WaitingCallCount(), 0);
        EXPECT_EQ(doc->GetAutomationDone(), 0);
    }
}

TEST(CommandNames, AreTakenUpTo259Characters)
{
    // An id of 0 means that there is no such command. 260 letters is one more than the limit, so
    // this is the shortest name that is too long.
    EXPECT_EQ(CommandIdOfName(CString(std::string(260, 'A').c_str())), 0);
    EXPECT_EQ(CommandIdOfName("NOSUCH"), 0);
}

TEST_F(AutomationTest, ARefusedCommandPostsNothing)
{
    for (const char* name : { "NOSUCH", "STOP" }) {
        SCOPED_TRACE(name);
        // The origin code and the running command are noted before the call. A refused call must
        // leave both alone, as a changed code would mean that a command had been sent to the frame
        // after all.
        const int source = frame->GetLastCommandCode();
        const WORD running = doc->GetCurrentCommand();
        QDBusPendingCall call = StartCommand(name);
        EXPECT_EQ(ResultOf(call), -1);
        // Lets the event loop run before looking again; a command that had been posted by mistake
        // would otherwise still be in the queue and go unseen.
        QTest::qWait(20);
        EXPECT_EQ(frame->GetLastCommandCode(), source);
        EXPECT_EQ(doc->GetCurrentCommand(), running);
    }
}

TEST_F(AutomationTest, ACommandFromGdbusWaitsForTheUsersClicks)
{
    // gdbus prints a reply as a tuple, so the 16-bit result 0 reads "(int16 0,)".
    ExpectRectangleFromGdbus("Command", { "RECTANGLE", "/" }, "(int16 0,)", true);
}

// A client's wait step ends with one click; its command waits on for the
// next.
TEST_F(AutomationTest, GetPointFromViewEndsAfterOneClick)
{
    // Two calls wait on the same drawing at once: the command, which needs two clicks, and the
    // step, which needs one. The count of 2 shows that both are registered before the first click.
    QDBusPendingCall command = StartCommand("RECTANGLE");
    ASSERT_TRUE(QTest::qWaitFor([&] { return doc->GetCurrentCommand() == kRectangle; }, kWaitMs));
    QDBusMessage message = QDBusMessage::createMethodCall(
        CAutomationBus::kServiceName, docPath, "org.tessaly.Tessaly.Document", "GetPointFromView");
    message.setArguments({ QVariant::fromValue<qint16>(qint16(kRectangle)) });
    QDBusPendingCall step = client->asyncCall(message, 60000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return service->WaitingCallCount() == 2; }, kWaitMs));
    QTest::qWait(50);
    EXPECT_FALSE(step.isFinished());

    Click({ 300, 250 });
    ASSERT_TRUE(QTest::qWaitFor([&] { return step.isFinished(); }, kWaitMs));
    EXPECT_FALSE(step.isError());
    EXPECT_EQ(doc->GetInputPointCount(), 1);
    // After the first click the step is answered and the command must still be open. The short
    // wait gives a wrong early answer time to arrive before the check.
    QTest::qWait(50);
    EXPECT_FALSE(command.isFinished());
    Click({ 520, 420 });
    EXPECT_EQ(ResultOf(command), 0);
}

// Closing the drawing a call waits on answers the call with an error.
TEST_F(AutomationTest, ClosingTheDrawingEndsItsWaits)
{
    // The rectangle has had no click, so nothing but the closing can end this call. The check that
    // no call is left waiting shows that the service has also dropped its own record of it.
    QDBusPendingCall command = StartCommand("RECTANGLE");
    ASSERT_TRUE(QTest::qWaitFor([&] { return doc->GetCurrentCommand() == kRectangle; }, kWaitMs));
    doc->OnCloseDocument();
    doc = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return command.isFinished(); }, kWaitMs));
    EXPECT_TRUE(command.isError());
    EXPECT_EQ(service->WaitingCallCount(), 0);
}

TEST_F(AutomationTest, QuitDuringAWaitAnswersTheWaitingCallWithAnError)
{
    QDBusPendingCall call = StartCommand("RECTANGLE");
    ASSERT_TRUE(QTest::qWaitFor([&] { return doc->GetCurrentCommand() == kRectangle; }, kWaitMs));
    EXPECT_EQ(service->WaitingCallCount(), 1);
    // Quit is sent while another call of the same client is open, so the service has two answers
    // to give: one to Quit and an error to the waiting call. Afterwards the frame's handle finds
    // no window, and the fixture's pointer is cleared.
    Call("/Application", "org.tessaly.Tessaly.Application", "Quit");
    ASSERT_TRUE(QTest::qWaitFor([&] { return call.isFinished(); }, kWaitMs));
    EXPECT_TRUE(call.isError());
    EXPECT_EQ(service->WaitingCallCount(), 0);
    EXPECT_EQ(CWnd::FromHandle(frameHandle), nullptr);
    frame = nullptr;
}

// --- Parameters ---------------------------------------------------------------------

TEST_F(AutomationTest, ARadiusGoesToItsCommandOnce)
{
    // A written member is used up by the command that takes it. The first circle gets 3.0 times
    // the unit 10.0, which is 30.0, and the flag goes down; Escape ends the command with result 0.
    // The second command gets the same object, finds the flag down and keeps the program's own
    // radius of 9.0.
    doc->SetDrawingUnit(10.0);
    const QString parameter = NewObject("AutoParameter");
    Set(parameter, "radius", 3.0);
    EXPECT_TRUE(service->ParameterAt(parameter)->radius.set);

    QDBusPendingCall first = StartCommand("CIRCLE4", parameter);
    ASSERT_TRUE(QTest::qWaitFor([&] { return doc->GetCurrentCommand() == kCircle4; }, kWaitMs));
    EXPECT_DOUBLE_EQ(app->GetCircleRadius(), 30.0);
    EXPECT_FALSE(service->ParameterAt(parameter)->radius.set);
    Key(Qt::Key_Escape);
    EXPECT_EQ(ResultOf(first), 0);

    app->SetTangentCircleRadius(9.0);
    QDBusPendingCall second = StartCommand("CIRCLE4", parameter);
    ASSERT_TRUE(QTest::qWaitFor([&] { return doc->GetCurrentCommand() == kCircle4; }, kWaitMs));
    EXPECT_DOUBLE_EQ(app->GetCircleRadius(), 9.0);
    Key(Qt::Key_Escape);
    EXPECT_EQ(ResultOf(second), 0);
}

TEST_F(AutomationTest, ParameterPutsRaiseTheirFlagsForTheCommandsThatTakeThem)
{
    // The list is read in groups of three digits: "005012" is 005 and 012 and marks elements 5 and
    // 12. "5,12" is stored and read back unchanged, but is not in that form and marks neither.
    const struct {
        const char* list;
        bool marks5;
        bool marks12;
    } lists[] = { { "005012", true, true }, { "5,12", false, false } };
    for (const auto& c : lists) {
        SCOPED_TRACE(c.list);
        const QString parameter = NewObject("AutoParameter");
        Set(parameter, "list", QString(c.list));
        CAutoParameter* p = service->ParameterAt(parameter);
        ASSERT_TRUE(p);
        EXPECT_TRUE(p->list.set);
        EXPECT_EQ(Get(parameter, "list").toString(), c.list);
        // One byte for each type number, so elements 5 and 12 answer directly whether those types
        // were marked. It starts as zeros, so a byte that is set comes from MarkTypeList().
        BYTE mask[100] = {};
        MarkTypeList(p->list.value, mask);
        EXPECT_EQ(mask[5] != 0, c.marks5);
        EXPECT_EQ(mask[12] != 0, c.marks12);
    }

    const QString units = NewObject("AutoParameter");
    // The flag tells "written by the client" from "still at its default", which the value by
    // itself could not.
    EXPECT_FALSE(service->ParameterAt(units)->distance.set);
    Set(units, "distance", 2.6);
    EXPECT_TRUE(service->ParameterAt(units)->distance.set);
    EXPECT_FLOAT_EQ(service->ParameterAt(units)->distance.value, 2.6f);
    EXPECT_EQ(Get(units, "distance").toDouble(), double(2.6f));
    Set(units, "showCmdLine", true);
    EXPECT_EQ(service->ParameterAt(units)->showCmdLine.value, TRUE);
    Set(units, "ColorStart", QVariant::fromValue<qint32>(0x102030));
    EXPECT_EQ(service->ParameterAt(units)->ColorStart.value, 0x102030);

    // Units takes the distance as its text, as the gate's start of an
    // automation command does.
    app->SetAutomationParameter(service->ParameterAt(units));
    // The input mode is set to the automation origin before the command is started by hand, so the
    // command looks for a registered parameter object. The distance of 2.6 arrives as the text
    // "3", a whole number, and its flag goes down.
    frame->SetCommandInputMode(0x80);
    ASSERT_EQ(app->StartCommand(*doc, 10137, 0x4000), 1);
    std::string text;
    doc->GetCommandFilePath(text);
    EXPECT_EQ(text, "3");
    EXPECT_FALSE(service->ParameterAt(units)->distance.set);
    // The object belongs to the service and its client, so the application must let go of it
    // before the fixture takes them down.
    app->SetAutomationParameter(nullptr);
}

// A value object is its client's; the application's registered parameter
// object lives on while registered.
TEST_F(AutomationTest, ValueObjectsGoWithTheirClient)
{
    QStringList args = Gdbus("call", docPath);
    args << "--method"
         << "org.freedesktop.DBus.Properties.Get"
         << "org.tessaly.Tessaly.Document"
         << "AutoPoint";
    // Each gdbus run is a client of its own that leaves the bus when it ends. The object it had
    // made goes with it, which is why the count is expected to drop to 0 without a call to release
    // anything.
    EXPECT_TRUE(RunTool("gdbus", args).contains("/AutoPoint/"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return service->ValueObjectCount() == 0; }, kWaitMs));

    // A refused command leaves its parameter object registered: it outlives
    // its client for as long as the application holds it.
    const QString parameter = NewObject("AutoParameter");
    Set(parameter, "nCopy", QVariant::fromValue<qint16>(5));
    // STOP is refused when no program runs, so the command does not start and the parameter's flag
    // is not used up. The object stays registered with the application, and that is the state the
    // rest of the test needs.
    QDBusPendingCall call = StartCommand("STOP", parameter);
    EXPECT_EQ(ResultOf(call), -1);
    CAutoParameter* registered = app->GetAutomationParameter();
    ASSERT_EQ(registered, service->ParameterAt(parameter));

    // Disconnects the client early. The service no longer counts the object as a client's, yet the
    // application still holds the same pointer, and its members can still be read through it.
    client.reset();
    QDBusConnection::disconnectFromBus(clientName);
    ASSERT_TRUE(QTest::qWaitFor([&] { return service->ValueObjectCount() == 0; }, kWaitMs));
    EXPECT_EQ(app->GetAutomationParameter(), registered);
    EXPECT_TRUE(registered->nCopy.set);
    EXPECT_EQ(registered->nCopy.value, 5);
}

// --- Entities -------------------------------------------------------------------------

class AutomationEntityTest : public AutomationTest {
protected:
    // Adds a line straight to the drawing and gives back its id. Both points have a height of 5.0
    // on purpose: a write through the automation objects sets the height to 0, and that would go
    // unseen if it were 0 from the start.
    int Line(double x1, double y1, double x2, double y2)
    {
        CPoint3D points[2] = { CPoint3D(x1, y1, 5.0), CPoint3D(x2, y2, 5.0) };
        return NewEntity(1, points, 2);
    }
    QString EntityObject(int id)
    {
        // Unlike the value objects, which come from a property, an entity object comes from a
        // method, because the id has to be passed along.
        const QDBusMessage reply = Call(docPath, "org.tessaly.Tessaly.Document", "AutoEntity",
            { QVariant::fromValue<qint32>(id) });
        return reply.arguments().value(0).value<QDBusObjectPath>().path();
    }
};

TEST_F(AutomationEntityTest, WritesReachTheEntity)
{
    // Values written to the object are looked up in the drawing's entity, not read back from the
    // object, since the object holds copies of its own. Layer 300 is cut to its low byte, 44.
    const int id = Line(0, 0, 100, 50);
    ASSERT_GT(id, 0);
    const QString entity = EntityObject(id);
    EXPECT_EQ(Get(entity, "ID").value<qint32>(), id);
    EXPECT_EQ(Get(entity, "nPoints").value<qint16>(), 2);
    EXPECT_EQ(Get(entity, "Document").value<QDBusObjectPath>().path(), docPath);

    Set(entity, "Color", QVariant::fromValue<qint32>(0x00FF00));
    EXPECT_EQ(doc->GetEntity(id)->GetColor(), COLORREF(0x00FF00));
    Set(entity, "Layer", QVariant::fromValue<qint16>(300));
    EXPECT_EQ(doc->GetEntity(id)->GetLayer(), 44);
    Set(entity, "LineScale", 1.5);
    EXPECT_FLOAT_EQ(doc->GetEntity(id)->GetLineScale(), 1.5f);
}

TEST_F(AutomationEntityTest, PointsGoInDrawingUnitsWithoutZ)
{
    // With a unit of 25.4 the point (25.4, 50.8) reads as (1, 2). Setting x to 3 and writing it as
    // point 1 stores 3 times 25.4, and y stays 2 times 25.4. A value object has no height, so the
    // entity's point goes from 5 to 0.
    doc->SetDrawingUnit(25.4);
    const int id = Line(25.4, 50.8, 100, 50);
    const QString entity = EntityObject(id);
    const QString point = NewObject("AutoPoint");
    Call(entity, "org.tessaly.Tessaly.AutoEntity", "GetPoint",
        { QVariant::fromValue<qint16>(0), QVariant::fromValue(QDBusObjectPath(point)) });
    EXPECT_DOUBLE_EQ(Get(point, "x").toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(Get(point, "y").toDouble(), 2.0);

    Set(point, "x", 3.0);
    Call(entity, "org.tessaly.Tessaly.AutoEntity", "SetPoint",
        { QVariant::fromValue<qint16>(1), QVariant::fromValue(QDBusObjectPath(point)) });
    CPoint3D written;
    doc->GetEntityPointRange(id, 1, &written, 1);
    EXPECT_DOUBLE_EQ(written.x, 3.0 * 25.4);
    EXPECT_DOUBLE_EQ(written.y, 2.0 * 25.4);
    EXPECT_DOUBLE_EQ(written.z, 0.0);
}

TEST_F(AutomationEntityTest, IndexesOutsideThePointsDoNothing)
{
    const int id = Line(10, 20, 30, 40);
    // Filled in directly and used without the bus, so the index reaches the object exactly as
    // given. The line has points 0 and 1; index 2 is therefore the first one past the end. A
    // refused read has to leave the caller's point as it was.
    CAutoEntity entity;
    entity.Fill(*doc, id);
    for (const short index : { short(-1), short(2), short(100) }) {
        SCOPED_TRACE(index);
        CAutoPoint point { 7.0, 8.0 };
        entity.GetPoint(index, &point);
        EXPECT_DOUBLE_EQ(point.x, 7.0);
        entity.SetPoint(index, &point);
        EXPECT_EQ(doc->GetEntity(id)->GetPointCount(), 2);
    }
}

TEST_F(AutomationEntityTest, TextIsOnlyStoredWithoutAStringPointer)
{
    const int id = Line(0, 0, 10, 10);
    const QString entity = EntityObject(id);
    // The points are compared before and after the write, because the text must be kept in the
    // object alone and not disturb the entity's data.
    CPoint3D before[2];
    doc->GetEntityPointRange(id, 0, before, 2);
    Set(entity, "Text", QString("new text"));
    EXPECT_EQ(Get(entity, "Text").toString(), "new text");
    CPoint3D after[2];
    doc->GetEntityPointRange(id, 0, after, 2);
    EXPECT_DOUBLE_EQ(after[1].x, before[1].x);
    EXPECT_DOUBLE_EQ(after[1].z, before[1].z);
}

TEST_F(AutomationEntityTest, OnceTheDrawingIsClosedWritesDoNothing)
{
    // The object outlives its drawing here, as it can when a client keeps it. GetDocument() has to
    // turn null on closing, since that is how the later calls can tell that there is nothing left
    // to write to. The object's own copy of the colour still changes.
    const int id = Line(0, 0, 10, 10);
    CAutoEntity entity;
    entity.Fill(*doc, id);
    ASSERT_EQ(entity.GetDocument(), doc);
    doc->OnCloseDocument();
    QApplication::processEvents();
    doc = nullptr;
    EXPECT_EQ(entity.GetDocument(), nullptr);
    // None of these may reach the drawing that is gone.
    entity.PutColor(0x0000FF);
    entity.PutLayer(5);
    entity.PutLineType(2);
    // Set so that PutText() is also tried with a string pointer present; the test above covers the
    // case without one.
    entity.stringPtr = 1;
    entity.PutText("gone");
    CAutoPoint point { 1.0, 2.0 };
    entity.SetPoint(0, &point);
    entity.GetPoint(0, &point);
    // The point was 1.0 before the read, so the unchanged value shows that GetPoint() returned
    // without touching it.
    EXPECT_DOUBLE_EQ(point.x, 1.0);
    EXPECT_EQ(entity.Color, 0x0000FF);
}

// --- The drawing's methods ----------------------------------------------------------------

constexpr WORD kLine = 10025;
// kRedraw draws the view again, and kPointCommand is on top of the drawing's command stack while
// points handed over by a client wait for the command that will take them.
constexpr WORD kRedraw = 10040;
constexpr WORD kPointCommand = 10445;

class AutomationMethodTest : public AutomationEntityTest {
protected:
    QDBusMessage Method(const QString& member, const QList<QVariant>& args = {})
    {
        // Waits for the reply, so it suits methods that need no person. A method that waits for
        // clicks has to go through StartMethod(), or the test would stand still until the wait ran
        // out.
        return Call(docPath, "org.tessaly.Tessaly.Document", member, args);
    }
    // A method call that runs on while the test acts.
    QDBusPendingCall StartMethod(const QString& member, const QList<QVariant>& args = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(
            CAutomationBus::kServiceName, docPath, "org.tessaly.Tessaly.Document", member);
        message.setArguments(args);
        return client->asyncCall(message, 60000);
    }
    // S, L and O fix the type that goes over the bus: a 16-bit integer, a 32-bit integer and an
    // object path. A bare int would be sent with 32 bits and a bare string as a string, which does
    // not match the methods' signatures.
    static QVariant S(int v) { return QVariant::fromValue<qint16>(qint16(v)); }
    static QVariant L(int v) { return QVariant::fromValue<qint32>(v); }
    static QVariant O(const QString& path) { return QVariant::fromValue(QDBusObjectPath(path)); }
    void SetPoint(double x, double y) { Method("SetPoint", { x, y }); }
    short ShortOf(const QDBusMessage& reply)
    {
        // Checks that the reply is no error before reading it, because the first argument of an
        // error would turn into a plain 0, the same number as success.
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        return reply.arguments().value(0).value<qint16>();
    }
    std::int32_t LongOf(const QDBusMessage& reply)
    {
        return reply.arguments().value(0).value<qint32>();
    }
    // Drawing unit and origin of a drawing a client works in.
    void UserUnits(double unit, double ox, double oy)
    {
        // A client's coordinate c becomes c times the unit plus the origin in the drawing. With a
        // unit of 10 and an origin of 5, the client's 1.0 is 15.0. Tests that want the two systems
        // to be equal pass 1, 0, 0.
        doc->SetDrawingUnit(unit);
        *doc->GetOriginPoint() = CPoint3D(ox, oy, 0.0);
    }
    // The entities a saved drawing holds, read as the program opens it.
    int EntityCountInFile(const QString& path)
    {
        // Opens the file as a further drawing and counts the members of its root group that are
        // not erased, so a group counts as one. -1 means that nothing was opened, or that the
        // program gave back the drawing already open, whose entities would say nothing about the
        // file.
        auto* opened
            = dynamic_cast<CKrdDoc*>(app->OpenDrawingFile(path.toUtf8().constData(), FALSE));
        if (!opened || opened == doc)
            return -1;
        int count = 0;
        for (int id : opened->GetRootGroup()->GetMemberIDs())
            if (CEntity* e = opened->GetEntity(id); e && !e->IsErased())
                ++count;
        return count;
    }
    std::vector<CPoint3D> PointsOf(const CEntity& e)
    {
        // Copies the points out, so the result stays valid when the entity is changed or erased
        // later. The array has exactly as many elements as the entity has points.
        std::vector<CPoint3D> points(std::size_t(e.GetPointCount()));
        doc->GetEntityPointRange(e.GetID(), 0, points.data(), e.GetPointCount());
        return points;
    }
};

TEST_F(AutomationMethodTest, SetPointHandsOverUserUnitsAndLinesDrawsAtOnce)
{
    // Point (1, 2) becomes (15, 25) and the second point's x becomes 35. SetPoint alone draws
    // nothing: the points are held by the point command until Lines takes them.
    UserUnits(10.0, 5.0, 5.0);
    SetPoint(1.0, 2.0);
    EXPECT_EQ(doc->GetTopCommandId(0), kPointCommand);
    ASSERT_EQ(CommandPoints().size(), 1u);
    EXPECT_DOUBLE_EQ(CommandPoints()[0].x, 15.0);
    EXPECT_DOUBLE_EQ(CommandPoints()[0].y, 25.0);
    EXPECT_EQ(ShortOf(Method("GetPointSetNum")), 1);
    SetPoint(3.0, 2.0);

    // The argument false tells Lines not to wait for more points from the user, so it finishes
    // within the call and leaves no waiting call behind.
    const QDBusMessage lines = Method("Lines", { false });
    EXPECT_EQ(lines.type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(service->WaitingCallCount(), 0);
    const auto made = Entities();
    ASSERT_EQ(made.size(), 1u);
    const auto points = PointsOf(*made[0]);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_DOUBLE_EQ(points[1].x, 35.0);
    // The Line command does not repeat.
    EXPECT_NE(doc->GetCurrentCommand(), kLine);

    // Back out the drawing unit alone divides (the origin stays in).
    const QString entity = EntityObject(made[0]->GetID());
    const QString point = NewObject("AutoPoint");
    Call(entity, "org.tessaly.Tessaly.AutoEntity", "GetPoint", { S(0), O(point) });
    // Here the way out differs from the way in: 15 divided by 10 gives 1.5, where the client had
    // sent 1.0, because the origin of 5 is not taken off again.
    EXPECT_DOUBLE_EQ(Get(point, "x").toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(Get(point, "y").toDouble(), 2.5);
}

// A second program on the bus, with a connection of its own.
class OtherClient {
public:
    // Opens a second connection under a name of its own. With a name already in use, Qt would give
    // back the existing connection, and both clients would look like one to the service.
    explicit OtherClient(const QString& address)
        : m_name(QStringLiteral("automation-test-other-%1").arg(++s_count))
        , connection(QDBusConnection::connectToBus(address, m_name))
    {
    }
    ~OtherClient() { QDBusConnection::disconnectFromBus(m_name); }
    OtherClient(const OtherClient&) = delete;
    OtherClient& operator=(const OtherClient&) = delete;

private:
    static inline int s_count = 0;
    // Declared before the connection because members are set up in this order, and the
    // connection's initializer already reads the name.
    QString m_name;

public:
    QDBusConnection connection;
};

// Two programs hand points to one drawing, one after the other: each one's
// command takes its own points, however the calls interleave.
TEST_F(AutomationMethodTest, EachClientsPointsAreItsOwn)
{
    // Four points from one client and three from the other are mixed on purpose. The first client
    // is told 4, not 7, and its line has four points ending at x = 20. The other's three points
    // are still there afterwards and make a second line from 50 to 60.
    UserUnits(1.0, 0.0, 0.0);
    OtherClient other(bus->address);
    ASSERT_TRUE(other.connection.isConnected());
    const auto otherPoint = [&](double x, double y) {
        EXPECT_EQ(CallFrom(other.connection, docPath, "org.tessaly.Tessaly.Document", "SetPoint",
                      { x, y })
                      .type(),
            QDBusMessage::ReplyMessage);
    };
    SetPoint(0, 0);
    SetPoint(10, 0);
    otherPoint(50, 50);
    SetPoint(10, 10);
    otherPoint(60, 50);
    otherPoint(60, 60);
    SetPoint(20, 20);
    EXPECT_EQ(ShortOf(Method("GetPointSetNum")), 4);
    Method("Lines", { false });
    ASSERT_EQ(Entities().size(), 1u);
    const auto mine = PointsOf(*Entities()[0]);
    ASSERT_EQ(mine.size(), 4u);
    EXPECT_DOUBLE_EQ(mine[3].x, 20.0);

    EXPECT_EQ(
        CallFrom(other.connection, docPath, "org.tessaly.Tessaly.Document", "Lines", { false })
            .type(),
        QDBusMessage::ReplyMessage);
    ASSERT_EQ(Entities().size(), 2u);
    const auto theirs = PointsOf(*Entities()[1]);
    ASSERT_EQ(theirs.size(), 3u);
    EXPECT_DOUBLE_EQ(theirs[0].x, 50.0);
    EXPECT_DOUBLE_EQ(theirs[2].y, 60.0);
}

// A wait that another program's command ends is answered with an error
// that says so, never with the reply of a command that ran.
TEST_F(AutomationMethodTest, AWaitEndedByAnotherClientsCommandIsAnError)
{
    UserUnits(1.0, 0.0, 0.0);
    OtherClient other(bus->address);
    // Box waits for two points from its own client or the user. The other client's SetPoint ends
    // it, and the two points go into that client's line. One entity with two points shows that no
    // rectangle was made from them.
    QDBusPendingCall box = StartMethod("Box", { O("/"), false });
    ASSERT_TRUE(QTest::qWaitFor([&] { return service->WaitingCallCount() == 1; }, kWaitMs));
    ASSERT_EQ(doc->GetCurrentCommand(), kRectangle);
    for (const QPointF& p : { QPointF(0, 0), QPointF(40, 30) })
        CallFrom(other.connection, docPath, "org.tessaly.Tessaly.Document", "SetPoint",
            { p.x(), p.y() });
    CallFrom(other.connection, docPath, "org.tessaly.Tessaly.Document", "Lines", { false });
    ASSERT_TRUE(QTest::qWaitFor([&] { return box.isFinished(); }, kWaitMs));
    EXPECT_TRUE(box.isError());
    // The text has to name the cause, because the client whose wait ended did nothing itself and
    // could not otherwise tell why.
    EXPECT_TRUE(box.error().message().contains("Another program's SetPoint call"))
        << box.error().message().toStdString();
    ASSERT_EQ(Entities().size(), 1u);
    EXPECT_EQ(Entities()[0]->GetPointCount(), 2);
    EXPECT_EQ(service->WaitingCallCount(), 0);
}

// Each drawing method applies the members it knows to the settings its
// command reads, lowering their flags, while the call waits for its points.
struct AppliedCase {
    const char* name;
    const char* method;
    // Passed to Set() by name, while the flag function below reads the same member in C++; the two
    // have to name the same member.
    const char* member;
    QVariant value;
    // Looks at the setting the command reads, not at the parameter object, so it tells whether the
    // value arrived and in which unit.
    std::function<bool(CKrdApp&)> applied;
    std::function<BOOL(const CAutoParameter&)> flag;
    // False in the rows where the method uses up the member, which covers a value it takes but
    // drops. True means that the member is left for a later call.
    bool flagStays; // a member the method does not take keeps its flag
};
void PrintTo(const AppliedCase& c, std::ostream* os)
{
    *os << c.name;
}

TEST_F(AutomationMethodTest, DrawingMethodsApplyTheirMembers)
{
    doc->SetDrawingUnit(10.0);
    // Fixed starting values for the rows that expect no change: a circle's createAs of 2 is
    // dropped, so 0 has to remain, and the text location of 2 is not taken, so 1 has to remain.
    // The row that sets createAs to 1 must come after the first.
    app->SetCircleCreateAs(0);
    app->SetDimTextLocation(1);
    // Lengths are given in client units and checked in drawing units: with a unit of 10, a radius
    // of 3 is 30, 4 is 40 and 2 is 20. Counts such as the number of sides or the precision are not
    // scaled.
    const AppliedCase cases[] = {
        { "CircleCreateAsTwoIsDropped", "Circle1", "createAs", QVariant::fromValue<qint16>(2),
            [](CKrdApp& a) { return a.GetCircleCreateAs() == 0; },
            [](const CAutoParameter& p) { return p.createAs.set; }, false },
        { "CircleCreateAsOne", "Circle2", "createAs", QVariant::fromValue<qint16>(1),
            [](CKrdApp& a) { return a.GetCircleCreateAs() == 1; },
            [](const CAutoParameter& p) { return p.createAs.set; }, false },
        { "Circle4RadiusInUnits", "Circle4", "radius", 3.0,
            [](CKrdApp& a) { return a.GetCircleRadius() == 30.0; },
            [](const CAutoParameter& p) { return p.radius.set; }, false },
        { "TangentCircleRadiusInUnits", "CirCleTangent", "radius", 4.0,
            [](CKrdApp& a) { return a.GetCircleRadius() == 40.0; },
            [](const CAutoParameter& p) { return p.radius.set; }, false },
        { "RadiusDimensionPrecision", "DimensionRadius", "precision",
            QVariant::fromValue<qint16>(3),
            [](CKrdApp& a) { return a.GetDimRaTextPrecision() == 3; },
            [](const CAutoParameter& p) { return p.precision.set; }, false },
        { "RadiusProgressiveTakesNoLocation", "DimensionRadiusProgress", "textLocation",
            QVariant::fromValue<qint16>(2), [](CKrdApp& a) { return a.GetDimTextLocation() == 1; },
            [](const CAutoParameter& p) { return p.textLocation.set; }, true },
        { "PolygonSides", "Polygon2", "nSide", QVariant::fromValue<qint16>(7),
            [](CKrdApp& a) { return a.GetPolygonSides() == 7; },
            [](const CAutoParameter& p) { return p.nSide.set; }, false },
        { "FilletRadiusInUnits", "Fillet", "radius", 2.0,
            [](CKrdApp& a) { return a.GetFilletRadius() == 20.0; },
            [](const CAutoParameter& p) { return p.radius.set; }, false },
    };
    for (const AppliedCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c));
        const QString parameter = NewObject("AutoParameter");
        Set(parameter, c.member, c.value);
        QDBusPendingCall call = StartMethod(c.method, { O(parameter), false });
        // Accepts a call that has finished as well as one that waits, because what is tested is
        // the setting, and that has to be in place in both cases.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return call.isFinished() || service->WaitingCallCount() == 1; }, kWaitMs));
        EXPECT_TRUE(c.applied(*app));
        CAutoParameter* p = service->ParameterAt(parameter);
        ASSERT_TRUE(p);
        EXPECT_EQ(c.flag(*p) != 0, c.flagStays);
        // Ends the waiting command, so the next row starts with no call open; otherwise the count
        // of 1 above would be met by the call of the row before.
        Key(Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return call.isFinished(); }, kWaitMs));
    }

    // Text Arc takes the text of any parameter object: a fresh one empties it.
    app->SetTextContent("old text");
    // The fresh object's text was never written, so its flag is down, and still the old text has
    // to go. For this method an object that is present is enough, unlike the rows above.
    QDBusPendingCall arc = StartMethod("TextArc", { O(NewObject("AutoParameter")), false });
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return arc.isFinished() || service->WaitingCallCount() == 1; }, kWaitMs));
    EXPECT_TRUE(app->GetTextContent().IsEmpty());
    Key(Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return arc.isFinished(); }, kWaitMs));
}

TEST_F(AutomationMethodTest, ThreePointsMakeOneLineThatSaveAsKeeps)
{
    UserUnits(1.0, 0.0, 0.0);
    // Three points make one entity with three points, not two separate lines, and the file has to
    // keep it so.
    SetPoint(10, 10);
    SetPoint(60, 10);
    SetPoint(60, 40);
    Method("Lines", { false });
    ASSERT_EQ(Entities().size(), 1u);
    const QString path = dir.filePath("three.tsy");
    Method("SaveAs", { path });
    ASSERT_TRUE(QFile::exists(path));
    // The drawing is closed before its file is opened, so that the points are read from the file
    // and not from the drawing still in memory.
    doc->OnCloseDocument();
    doc = nullptr;
    QApplication::processEvents();

    auto* reopened = dynamic_cast<CKrdDoc*>(app->OpenDrawingFile(path.toUtf8().constData(), FALSE));
    ASSERT_TRUE(reopened);
    std::vector<CEntity*> lines;
    for (int id : reopened->GetRootGroup()->GetMemberIDs())
        if (CEntity* e = reopened->GetEntity(id); e && !e->IsErased())
            lines.push_back(e);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->GetPointCount(), 3);
}

// Box from an outside client waits for the user's two clicks and draws what
// the menu's Rectangle draws; Lines(TRUE) waits though its points are there.
TEST_F(AutomationMethodTest, BoxFromGdbusWaitsForTwoClicks)
{
    // Box has no return value, so gdbus prints the empty tuple "()". Its command does not come
    // through the gate as a posted one does, hence the last argument is false.
    ExpectRectangleFromGdbus("Box", { "/", "false" }, "()", false);

    Command(kUndo);
    QApplication::processEvents();
    SetPoint(0, 0);
    SetPoint(50, 50);
    // With true, Lines waits although two points were handed over before. The click adds the third
    // point and still does not finish it; Enter does.
    QDBusPendingCall lines = StartMethod("Lines", { true });
    ASSERT_TRUE(QTest::qWaitFor([&] { return doc->GetCurrentCommand() == kLine; }, kWaitMs));
    QTest::qWait(100);
    EXPECT_FALSE(lines.isFinished());
    // The user's point goes on the line, and Enter completes it with all
    // three.
    Click({ 600, 500 });
    QTest::qWait(100);
    EXPECT_FALSE(lines.isFinished());
    Key(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lines.isFinished(); }, kWaitMs));
    EXPECT_FALSE(lines.isError());
    ASSERT_EQ(Entities().size(), 1u);
    EXPECT_EQ(Entities()[0]->GetPointCount(), 3);
}

TEST_F(AutomationMethodTest, SelectionMembers)
{
    // Unit 1 and origin 0 make a client's coordinates equal to the drawing's, so positions taken
    // from pixels with WorldAt() can be passed to SetPoint() unchanged.
    UserUnits(1.0, 0.0, 0.0);
    const CPoint3D a = WorldAt({ 300, 300 });
    const CPoint3D b = WorldAt({ 500, 300 });
    CPoint3D ends[2] = { CPoint3D(a.x, a.y, 0.0), CPoint3D(b.x, b.y, 0.0) };
    const int id = NewEntity(1, ends, 2);
    Shown();
    EXPECT_EQ(LongOf(Method("GetSelect", { L(0) })), -1);

    // Two points: a window round the line.
    const CPoint3D corner1 = WorldAt({ 250, 250 });
    const CPoint3D corner2 = WorldAt({ 550, 350 });
    SetPoint(corner1.x, corner1.y);
    SetPoint(corner2.x, corner2.y);
    // The number of points handed over decides the kind of selection: with two it is a window with
    // these corners, here 50 pixels larger than the line all round; with one it is a pick at that
    // place.
    EXPECT_EQ(ShortOf(Method("Select2D", { S(0) })), 0);
    EXPECT_EQ(LongOf(Method("GetSelect", { L(0) })), id);
    EXPECT_EQ(LongOf(Method("GetSelectedEntitiesNo")), 1);
    EXPECT_EQ(ShortOf(Method("ClearSelection")), 0);
    EXPECT_FALSE(Method("IsAnythingSelected").arguments().value(0).toBool());

    // One point: the object under it.
    const CPoint3D on = WorldAt({ 400, 300 });
    SetPoint(on.x, on.y);
    EXPECT_EQ(ShortOf(Method("Select2D", { S(0) })), 0);
    EXPECT_EQ(LongOf(Method("GetSelect", { L(0) })), id);
    Method("ClearSelection");

    // The count is the next id to be given out, so erased entities are included and a client can
    // use it as the end of a loop over ids.
    const std::int32_t count = LongOf(Method("GetEntityCount"));
    EXPECT_EQ(count, doc->GetNextEntityID());
    // An id past the drawing, a negative one (-1 is the root group to a
    // client) and an erased one select nothing.
    const int erased = Line(0, 50, 100, 50);
    doc->GetEntity(erased)->SetErased(TRUE);
    // Each bad id stands for a different check: past the end, the root group, a plain negative
    // number and an entity that exists but is erased.
    for (const int bad : { int(count) + 1, -1, -5, erased }) {
        SCOPED_TRACE(bad);
        Method("SelectEntity", { L(bad), S(0) });
        EXPECT_FALSE(doc->HasSelection());
    }
    Method("SelectEntity", { L(id), S(1) });
    EXPECT_EQ(LongOf(Method("GetSelect", { L(0) })), id);

    // Erased ids are kept.
    const std::int32_t before = LongOf(Method("GetEntityCount"));
    // Erasing marks the entity and keeps its id, so the count a client read before stays valid as
    // an upper end.
    Method("Erase");
    EXPECT_TRUE(doc->GetEntity(id)->IsErased());
    EXPECT_EQ(LongOf(Method("GetEntityCount")), before);
}

TEST_F(AutomationMethodTest, EntityObjectsOfNoEntityStayEmpty)
{
    const int id = Line(0, 0, 10, 0);
    doc->GetEntity(id)->SetErased(TRUE);
    // An object is handed out for a bad id as well, but it stays empty: id 0, no document and no
    // points. A client therefore has to look at the id and not at whether it got a path.
    for (const int bad : { -1, id }) {
        SCOPED_TRACE(bad);
        const QString entity = EntityObject(bad);
        EXPECT_EQ(Get(entity, "ID").value<qint32>(), 0);
        EXPECT_EQ(Get(entity, "Document").value<QDBusObjectPath>().path(), "/");
        const QString filled = NewObject("AutoValue");
        (void)filled;
        const QString object = EntityObject(bad);
        Method("GetEntity", { L(bad), O(object) });
        EXPECT_EQ(Get(object, "nPoints").value<qint16>(), 0);
    }
}

TEST_F(AutomationMethodTest, ExtentsAreInUnitsWithoutTheOrigin)
{
    UserUnits(4.0, 100.0, 100.0);
    // No entity: the empty drawing's box, 0.01 wide.
    EXPECT_DOUBLE_EQ(Method("GetMaxX").arguments().value(0).toDouble(), 0.01 / 4.0);
    // The corners are divided by the unit of 4 and the origin of 100 is left in: 8, 12, 40 and 20
    // give 2, 3, 10 and 5. The entity is added directly, so its coordinates were not scaled on the
    // way in.
    Line(8, 12, 40, 20);
    const struct {
        const char* member;
        double value;
    } cases[] = { { "GetMinX", 2.0 }, { "GetMinY", 3.0 }, { "GetMaxX", 10.0 }, { "GetMaxY", 5.0 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        EXPECT_DOUBLE_EQ(Method(c.member).arguments().value(0).toDouble(), c.value);
    }
}

// A new unit changes the page's size: the view draws the drawing again, so
// an entity made after it shows no box of another colour around it (the
// area its drawing repainted), and a redraw shows the same.
TEST_F(AutomationMethodTest, ADrawingUnitWriteRedrawsThePage)
{
    // The two ends are fixed as pixels first and divided by the new unit when sent, so the line
    // runs from pixel (300, 300) to (500, 400) whatever the unit.
    const CPoint3D a = WorldAt({ 300, 300 });
    const CPoint3D b = WorldAt({ 500, 400 });
    Shown();
    Set(docPath, "DrawingUnit", 25.4);
    SetPoint(a.x / 25.4, a.y / 25.4);
    SetPoint(b.x / 25.4, b.y / 25.4);
    Method("Lines", { false });
    ASSERT_EQ(Entities().size(), 1u);
    const QImage shown = Shown();
    // Off the line inside its box, and just outside the box.
    const struct {
        QPoint inside;
        QPoint outside;
    } pairs[] = {
        { { 480, 310 }, { 480, 270 } },
        { { 480, 310 }, { 540, 310 } },
        { { 320, 390 }, { 260, 390 } },
        { { 320, 390 }, { 320, 430 } },
    };
    for (const auto& p : pairs) {
        SCOPED_TRACE(testing::Message() << p.inside.x() << "," << p.inside.y());
        EXPECT_EQ(shown.pixelColor(p.inside), shown.pixelColor(p.outside));
    }
    // A full redraw gives the picture as it should be, so equality shows that the partial drawing
    // before it left nothing behind.
    Command(kRedraw);
    EXPECT_EQ(Shown(), shown);
}

// Immediate members run their command at once: Undo takes the line back,
// Redo brings it again.
TEST_F(AutomationMethodTest, UndoAndRedoRunAtOnce)
{
    UserUnits(1.0, 0.0, 0.0);
    SetPoint(0, 0);
    SetPoint(30, 40);
    Method("Lines", { false });
    ASSERT_EQ(Entities().size(), 1u);
    // The entities are looked at directly after each call, with no wait in between: the reply must
    // not come before the command has done its work.
    Method("Undo");
    EXPECT_TRUE(Entities().empty());
    Method("Redo");
    EXPECT_EQ(Entities().size(), 1u);
    EXPECT_EQ(service->WaitingCallCount(), 0);
}

TEST_F(AutomationMethodTest, SetLayerStatus)
{
    // The current layer cannot be hidden: the answer is -1 and its visible bit, 2, stays set.
    const short current = doc->GetCurrentLayer();
    EXPECT_EQ(ShortOf(Method("SetLayerStatus", { S(current), false, false })), -1);
    EXPECT_TRUE(doc->GetLayerFlags(current) & 2);
    const struct {
        bool visible;
        bool editable;
        BYTE flags; // bits 2 and 4
    } cases[] = { { false, true, 0 }, { true, true, 6 }, { true, false, 2 } };
    // Bit 2 is visible and bit 4 is editable. Asking for a hidden layer that can be edited gives
    // 0, not 4, as a hidden layer is not editable. The mask 6 leaves the other flag bits out of
    // the comparison.
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.flags));
        EXPECT_EQ(ShortOf(Method("SetLayerStatus", { S(5), c.visible, c.editable })), 0);
        EXPECT_EQ(doc->GetLayerFlags(5) & 6, c.flags);
    }
}

TEST_F(AutomationMethodTest, AngleDistanceAnswersAtOnceInDegreesAndUnits)
{
    UserUnits(10.0, 0.0, 0.0);
    const QString parameter = NewObject("AutoParameter");
    // From (1, 1) to (4, 5) is 3 across and 4 up: a distance of 5 and an angle of atan(4/3), about
    // 53.13 degrees. The unit of 10 scales the points and is taken out of the answer again. The
    // results come back through the parameter object.
    SetPoint(1, 1);
    SetPoint(4, 5);
    EXPECT_EQ(ShortOf(Method("AngleDistance", { O(parameter), false })), 0);
    EXPECT_NEAR(Get(parameter, "angle").toDouble(), 53.130102, 1e-4);
    EXPECT_NEAR(Get(parameter, "distance").toDouble(), 5.0, 1e-5);
    EXPECT_EQ(doc->GetShowMeasureResults(), 1);
    // Without a parameter object nothing runs.
    EXPECT_EQ(ShortOf(Method("AngleDistance", { O("/"), false })), -1);
}

TEST_F(AutomationMethodTest, SetPointsPicksWithItsPrompt)
{
    UserUnits(2.0, 0.0, 0.0);
    const QList<double> zeros { 0.0, 0.0, 0.0 };
    // With the first argument true the user picks the points; the lists then serve for the answer
    // and need room for the three points asked for. The reply holds the number of points and the
    // two filled lists.
    QDBusPendingCall pick = StartMethod(
        "SetPoints", { true, S(3), QVariant::fromValue(zeros), QVariant::fromValue(zeros) });
    ASSERT_TRUE(QTest::qWaitFor([&] { return service->WaitingCallCount() == 1; }, kWaitMs));
    EXPECT_EQ(frame->GetPromptText(), CString("Set 3 points."));
    const QPoint clicks[3] = { { 200, 200 }, { 400, 300 }, { 300, 500 } };
    for (const QPoint& at : clicks)
        Click(at);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pick.isFinished(); }, kWaitMs));
    const QList<QVariant> reply = pick.reply().arguments();
    ASSERT_EQ(reply.size(), 3);
    EXPECT_EQ(reply[0].value<qint16>(), 3);
    // Qt hands over an array of doubles as an undecoded argument, so it has to be read with
    // qdbus_cast; a plain conversion would give an empty list.
    const QList<double> xs = qdbus_cast<QList<double>>(reply[1]);
    const QList<double> ys = qdbus_cast<QList<double>>(reply[2]);
    ASSERT_EQ(xs.size(), 3);
    ASSERT_EQ(ys.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const CPoint3D world = WorldAt(clicks[i]);
        // The click is on whole pixels and the answer is in units of 2, so the two are compared to
        // within one unit.
        EXPECT_NEAR(xs[i], world.x / 2.0, 1.0);
        EXPECT_NEAR(ys[i], world.y / 2.0, 1.0);
    }
    EXPECT_EQ(service->WaitingCallCount(), 0);

    // A prompt set for the next pick shows once.
    Method("SetPointsPrompt", { QString("Pick") });
    const QList<double> one { 0.0 };
    for (const char* prompt : { "Pick", "Set 1 points." }) {
        QDBusPendingCall next = StartMethod(
            "SetPoints", { true, S(1), QVariant::fromValue(one), QVariant::fromValue(one) });
        ASSERT_TRUE(QTest::qWaitFor([&] { return service->WaitingCallCount() == 1; }, kWaitMs));
        EXPECT_EQ(frame->GetPromptText(), CString(prompt));
        Click({ 250, 250 });
        ASSERT_TRUE(QTest::qWaitFor([&] { return next.isFinished(); }, kWaitMs));
        EXPECT_EQ(next.reply().arguments().value(0).value<qint16>(), 1);
    }
}

// Points handed over before a pick are its first points: the pick ends at
// once without asking the user, and gives back none of its own.
TEST_F(AutomationMethodTest, APickWhosePointsAreThereEndsAtOnce)
{
    // One point is there and one is asked for, so nothing is left to pick. The result counts
    // points picked by the user and is therefore 0.
    SetPoint(1, 1);
    const QList<double> one { 9.0 };
    const std::size_t shown = messages.requests().size();
    const QDBusMessage reply
        = Method("SetPoints", { true, S(1), QVariant::fromValue(one), QVariant::fromValue(one) });
    EXPECT_EQ(reply.arguments().value(0).value<qint16>(), 0);
    EXPECT_EQ(service->WaitingCallCount(), 0);
    EXPECT_EQ(messages.requests().size(), shown);
    EXPECT_NE(doc->GetCurrentCommand(), 10444);
}

TEST_F(AutomationMethodTest, SetPointsWithABadCountHandsNothingOver)
{
    const QList<double> three { 1.0, 2.0, 3.0 };
    // The lists hold three numbers, so a count of 4 would read past them, and 0 or a negative
    // count asks for nothing. In these rows the result is 0 with nothing handed over. The lists
    // come back unchanged even when the count is refused.
    const struct {
        bool pick;
        int count;
        short result;
        int handed;
    } cases[] = {
        { false, 0, 0, 0 },
        { false, -1, 0, 0 },
        { false, 4, 0, 0 },
        { true, -2, 0, 0 },
        { true, 4, 0, 0 },
        { false, 3, 3, 3 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pick << " " << c.count);
        // Ends the point command of the row before, so points handed over earlier cannot be
        // counted for this row.
        Key(Qt::Key_Escape);
        const QDBusMessage reply = Method("SetPoints",
            { c.pick, S(c.count), QVariant::fromValue(three), QVariant::fromValue(three) });
        ASSERT_EQ(reply.arguments().size(), 3);
        EXPECT_EQ(reply.arguments()[0].value<qint16>(), c.result);
        EXPECT_EQ(qdbus_cast<QList<double>>(reply.arguments()[1]), three);
        // The count belongs to whatever command is on top, so it is read only when that is the
        // point command; otherwise no points have been handed over and 0 is right.
        EXPECT_EQ(
            doc->GetTopCommandId(0) == kPointCommand ? doc->GetCommandPointCount(0) : 0, c.handed);
        EXPECT_EQ(service->WaitingCallCount(), 0);
    }
}

TEST(PointsPrompt, IsCutBetweenCharactersAndUsedOnce)
{
    // The limit is 259 bytes, and each of these characters takes two in UTF-8. 129 characters are
    // 258 bytes and a 130th would make 260, so the cut falls at 129 and not in the middle of a
    // character. Plain letters use the full 259.
    QString stored = QString(200, QChar(0x00E9)); // two bytes each
    const QString cut = PointsPrompt(stored, 3);
    EXPECT_LE(cut.toUtf8().size(), 259);
    EXPECT_EQ(cut, QString(129, QChar(0x00E9)));
    EXPECT_TRUE(stored.isEmpty());
    EXPECT_EQ(PointsPrompt(stored, 3), "Set 3 points.");
    QString plain(300, 'a');
    EXPECT_EQ(PointsPrompt(plain, 1), QString(259, 'a'));
}

TEST_F(AutomationMethodTest, RelativeAndPolarPointsStartFromTheirBase)
{
    UserUnits(1.0, 5.0, 5.0);
    // The first relative point starts from the origin (5, 5) and gives (8, 9); the second starts
    // from that point and gives (11, 13). The polar point goes 2 units at 90 degrees from there
    // and gives (11, 15).
    Method("SetPointRelative", { 3.0, 4.0, false });
    Method("SetPointRelative", { 3.0, 4.0, false });
    const QString parameter = NewObject("AutoParameter");
    Set(parameter, "angle", 90.0);
    Set(parameter, "distance", 2.0);
    app->SetMathematicalAngle(FALSE);
    Method("SetPointPolar", { O(parameter), false });
    const auto points = CommandPoints();
    ASSERT_EQ(points.size(), 3u);
    EXPECT_DOUBLE_EQ(points[0].x, 8.0);
    EXPECT_DOUBLE_EQ(points[0].y, 9.0);
    EXPECT_DOUBLE_EQ(points[1].x, 11.0);
    EXPECT_DOUBLE_EQ(points[1].y, 13.0);
    // Compared with a tolerance because the cosine of 90 degrees does not come out as exactly zero
    // in floating point.
    EXPECT_NEAR(points[2].x, 11.0, 1e-9);
    EXPECT_NEAR(points[2].y, 15.0, 1e-9);
    // Its members were taken.
    EXPECT_FALSE(service->ParameterAt(parameter)->angle.set);
}

// A point that is not finite or is absurdly far never reaches the drawing:
// each point member answers InvalidArgs, hands nothing over, and the line
// drawn after holds only good points.
TEST_F(AutomationMethodTest, NonFiniteAndAbsurdPointsAreRefused)
{
    UserUnits(25.4, 0.0, 0.0);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QString far = NewObject("AutoParameter");
    // A finite number that still fits the single-precision member, whose largest value is about
    // 3.4e38. The write itself is therefore taken, and the refusal has to come from SetPointPolar.
    Set(far, "distance", 3.0e38);
    const QList<double> xs { 1.0, nan };
    const QList<double> ys { 1.0, 1.0 };
    // The rows go through the ways a bad number can arrive. 1e8 is refused for what it becomes in
    // the drawing, 2.54e9 with a unit of 25.4. In the last row the first point is good, but the
    // two are judged together and neither is handed over.
    const struct {
        const char* name;
        const char* member;
        QList<QVariant> args;
    } cases[] = {
        { "SetPointInf", "SetPoint", { inf, 0.0 } },
        { "SetPointNaN", "SetPoint", { 0.0, nan } },
        { "SetPointFar", "SetPoint", { 1e300, 0.0 } },
        { "SetPointFarInUnits", "SetPoint", { 1e8, 0.0 } },
        { "RelativeInf", "SetPointRelative", { -inf, 0.0, false } },
        { "RelativeInfWithDialog", "SetPointRelative", { inf, 0.0, true } },
        { "RelativeFar", "SetPointRelative", { 0.0, 1e300, false } },
        { "PolarFar", "SetPointPolar", { O(far), false } },
        { "SetPointsOneNaN", "SetPoints",
            { false, S(2), QVariant::fromValue(xs), QVariant::fromValue(ys) } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t shown = messages.requests().size();
        const QDBusMessage reply = Method(c.member, c.args);
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
        EXPECT_EQ(reply.errorName(), "org.freedesktop.DBus.Error.InvalidArgs");
        EXPECT_TRUE(reply.errorMessage().startsWith(c.member))
            << reply.errorMessage().toStdString();
        EXPECT_TRUE(CommandPoints().empty());
        EXPECT_EQ(messages.requests().size(), shown);
        // The row that asks for the dialog has to be refused before the dialog opens, or the call
        // would stay open until someone closed it.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }

    SetPoint(1.0, 1.0);
    SetPoint(2.0, 3.0);
    Method("Lines", { false });
    ASSERT_EQ(Entities().size(), 1u);
    EXPECT_EQ(Entities()[0]->GetPointCount(), 2);
    // The largest x is 2.0, that of the good points, so none of the refused values has found its
    // way into the drawing's extents.
    EXPECT_DOUBLE_EQ(Method("GetMaxX").arguments().value(0).toDouble(), 2.0);

    // The entity object's point takes no such point either.
    const QString entity = EntityObject(Entities()[0]->GetID());
    const QString point = NewObject("AutoPoint");
    // Infinity is refused when it is written to the point object, but 1e300 is a finite number and
    // is stored. It is the entity's SetPoint that refuses it, and the line's end stays at 2.0
    // units.
    EXPECT_EQ(SetError(point, "x", inf), "org.freedesktop.DBus.Error.InvalidArgs");
    Set(point, "x", 1e300);
    const QDBusMessage moved
        = Call(entity, "org.tessaly.Tessaly.AutoEntity", "SetPoint", { S(1), O(point) });
    EXPECT_EQ(moved.errorName(), "org.freedesktop.DBus.Error.InvalidArgs");
    EXPECT_DOUBLE_EQ(PointsOf(*Entities()[0])[1].x, 2.0 * 25.4);
}

// Presses a dialog's button by its text once the dialog is up.
void PressWhenShown(const QString& caption, const QString& button)
{
    // Has to be called before the method that opens the dialog, because that call does not come
    // back until the dialog is closed. The button is found by its text without the "&" that marks
    // its shortcut key; a missing button is reported as a failure.
    test_support::WhenShown<QWidget>(
        [button](QWidget* dialog) {
            for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
                if (b->text().remove('&') == button) {
                    b->click();
                    return;
                }
            }
            ADD_FAILURE() << "no button " << button.toStdString();
        },
        caption);
}

TEST_F(AutomationMethodTest, PointDialogsShowTheValuesAndHandOverOnOK)
{
    UserUnits(1.0, 5.0, 5.0);
    // OK hands over the values the client sent, since the dialog starts with them: (3, 4) from the
    // origin (5, 5) is (8, 9).
    PressWhenShown("Tessaly - Point Relative", "OK");
    Method("SetPointRelative", { 3.0, 4.0, true });
    ASSERT_EQ(CommandPoints().size(), 1u);
    EXPECT_DOUBLE_EQ(CommandPoints()[0].x, 8.0);
    EXPECT_DOUBLE_EQ(CommandPoints()[0].y, 9.0);

    // Cancel hands nothing over.
    PressWhenShown("Tessaly - Point Relative", "Cancel");
    Method("SetPointRelative", { 1.0, 1.0, true });
    // The count stays at 1, the point from the first dialog, which is also the base for the polar
    // point below: 2 units at 90 degrees from (8, 9) gives (8, 11).
    EXPECT_EQ(CommandPoints().size(), 1u);

    // The polar dialog shows the angle in the user's convention and hands
    // over the point from the base (the last point) as the client gave it.
    app->SetMathematicalAngle(FALSE);
    const QString parameter = NewObject("AutoParameter");
    Set(parameter, "angle", 90.0);
    Set(parameter, "distance", 2.0);
    PressWhenShown("Tessaly - Point Polar", "OK");
    Method("SetPointPolar", { O(parameter), true });
    ASSERT_EQ(CommandPoints().size(), 2u);
    EXPECT_NEAR(CommandPoints()[1].x, 8.0, 1e-9);
    EXPECT_NEAR(CommandPoints()[1].y, 11.0, 1e-9);
    // The dialog also leaves its distance in the settings of the program.
    EXPECT_DOUBLE_EQ(app->GetPolarDistance(), 2.0);
}

// ShowHide opens the Options sheet on the page numbered for it, and does
// nothing when the sheet has no such page.
TEST_F(AutomationMethodTest, ShowHideOpensItsOptionsPageWhenThereIsOne)
{
    // -1 stands for "no such page". The call still answers with a plain reply, and no dialog may
    // be left open.
    app->optionPages[0] = -1;
    EXPECT_EQ(Method("ShowHide").type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    app->optionPages[0] = 2;
    bool shown = false;
    // Closes the sheet as soon as it is up, because ShowHide does not answer until then. The flag
    // is checked afterwards, so a sheet that does not open cannot pass unnoticed.
    test_support::WhenShown<QWidget>(
        [&](QWidget* sheet) {
            shown = true;
            sheet->close();
        },
        "Options");
    EXPECT_EQ(Method("ShowHide").type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(shown);
    EXPECT_EQ(GetOptionsSheetStartPage(), 2);
}

TEST_F(AutomationMethodTest, GetPointLetsTheUserPickOne)
{
    UserUnits(4.0, 0.0, 0.0);
    const QString point = NewObject("AutoPoint");
    // The object is filled in by the pick, so it is read after the call has ended. The reply is
    // the result code 0, while the place of the click is found in x and y, divided by the unit of
    // 4.
    QDBusPendingCall get = StartMethod("GetPoint", { O(point), QString("Where?") });
    ASSERT_TRUE(QTest::qWaitFor([&] { return service->WaitingCallCount() == 1; }, kWaitMs));
    EXPECT_EQ(frame->GetPromptText(), CString("Where?"));
    Click({ 320, 240 });
    ASSERT_TRUE(QTest::qWaitFor([&] { return get.isFinished(); }, kWaitMs));
    EXPECT_EQ(get.reply().arguments().value(0).value<qint16>(), 0);
    const CPoint3D world = WorldAt({ 320, 240 });
    EXPECT_NEAR(Get(point, "x").toDouble(), world.x / 4.0, 1.0);
    EXPECT_NEAR(Get(point, "y").toDouble(), world.y / 4.0, 1.0);
}

TEST_F(AutomationMethodTest, WindowMembersActOnTheMainFrame)
{
    QWidget* main = frame->GetWidget();
    Method("Hide");
    EXPECT_FALSE(main->isVisible());
    Method("Show", { false });
    EXPECT_TRUE(main->isVisible());
    Method("Hide");
    Method("ShowWindow");
    EXPECT_TRUE(main->isVisible());
    // Minimized first, so that BringToTop has something to undo; on a window that is already up
    // the check would prove nothing.
    main->showMinimized();
    Method("BringToTop");
    EXPECT_FALSE(main->isMinimized());
}

TEST_F(AutomationMethodTest, SnapsFindThePointOrLeaveIt)
{
    UserUnits(1.0, 0.0, 0.0);
    // The two lines are the diagonals of a square and cross at (50, 50), the place both snap
    // points have to end up at.
    Line(0, 0, 100, 100);
    Line(0, 100, 100, 0);
    const QString point = NewObject("AutoPoint");
    Set(point, "x", 5000.0);
    Set(point, "y", 5000.0);
    // (5000, 5000) is far from both lines, so the snap finds nothing: -1, the point keeps its
    // coordinates, and no point is handed to the drawing although the last argument asks for it.
    EXPECT_EQ(ShortOf(Method("GravitySnap", { O(point), true })), -1);
    EXPECT_DOUBLE_EQ(Get(point, "x").toDouble(), 5000.0);
    EXPECT_EQ(doc->GetTopCommandId(0) == kPointCommand, false);
    // Not a point object: -1.
    EXPECT_EQ(ShortOf(Method("GravitySnap", { O("/"), true })), -1);

    // One point lies on each diagonal, (20, 20) on the rising one and (80, 20) on the falling one,
    // which tells the snap which two lines to intersect. Both objects get the crossing, but it is
    // handed to the drawing once.
    const QString first = NewObject("AutoPoint");
    const QString second = NewObject("AutoPoint");
    Set(first, "x", 20.0);
    Set(first, "y", 20.0);
    Set(second, "x", 80.0);
    Set(second, "y", 20.0);
    EXPECT_EQ(ShortOf(Method("Intersect2Snap", { O(first), O(second), true })), 0);
    for (const QString& p : { first, second }) {
        EXPECT_NEAR(Get(p, "x").toDouble(), 50.0, 1e-6);
        EXPECT_NEAR(Get(p, "y").toDouble(), 50.0, 1e-6);
    }
    ASSERT_EQ(CommandPoints().size(), 1u);
    EXPECT_NEAR(CommandPoints()[0].x, 50.0, 1e-6);
}

// A drawing with no view: point and snap members answer -1 or do nothing.
TEST_F(AutomationMethodTest, WithoutAViewPointMembersDoNothing)
{
    CKrdDoc loose;
    loose.SetDrawingUnit(1.0);
    // Points the helpers at the drawing without a view, so Method() below goes to it and not to
    // the one in the window.
    docPath = service->DocumentPath(&loose);
    const QString point = NewObject("AutoPoint");
    for (const char* snap : { "GravitySnap", "LineSnap", "MidpointSnap", "Intersect1Snap" }) {
        SCOPED_TRACE(snap);
        EXPECT_EQ(ShortOf(Method(snap, { O(point), true })), -1);
    }
    EXPECT_EQ(ShortOf(Method("Intersect2Snap", { O(point), O(point), true })), -1);
    EXPECT_EQ(LongOf(Method("GetNearestSegment", { O(point), O(point), O(point) })), -1);
    // Such a drawing may have no command at all, so the depth is asked first; without that check
    // the top of an empty stack would be read.
    EXPECT_EQ(loose.GetCommandDepth() > 0 && loose.GetTopCommandId(0) == kPointCommand, false);
}

// A wait whose drawing is closed answers -1 and reads nothing of it.
TEST_F(AutomationMethodTest, AWaitWhoseDrawingClosesAnswersMinusOne)
{
    // A method with a result code answers -1 as a plain reply when its drawing is closed, where
    // the Command call in the earlier test is answered with an error. Clients of the two have to
    // look in different places.
    QDBusPendingCall select = StartMethod("Select2D", { S(0) });
    ASSERT_TRUE(QTest::qWaitFor([&] { return service->WaitingCallCount() == 1; }, kWaitMs));
    doc->OnCloseDocument();
    doc = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return select.isFinished(); }, kWaitMs));
    EXPECT_FALSE(select.isError());
    EXPECT_EQ(select.reply().arguments().value(0).value<qint16>(), -1);
}

// Array answers its result code: 0 when its command ran, -1 when its
// completion reported a failure.
TEST_F(AutomationMethodTest, ArrayAnswersItsResultCode)
{
    UserUnits(1.0, 0.0, 0.0);
    const int id = Line(0, 0, 10, 0);
    // Array works on the selection, so a line is selected first. The copy counts go to the
    // settings and their flags go down; more than one entity afterwards shows that copies were
    // really made.
    Method("SelectEntity", { L(id), S(0) });
    const QString parameter = NewObject("AutoParameter");
    Set(parameter, "nRepCopy1", QVariant::fromValue<qint16>(3));
    Set(parameter, "nRepCopy2", QVariant::fromValue<qint16>(1));
    SetPoint(20, 0);
    EXPECT_EQ(ShortOf(Method("Array", { O(parameter), false })), 0);
    int copies1 = 0;
    int copies2 = 0;
    app->GetArrayCopies(&copies1, &copies2);
    EXPECT_EQ(copies1, 3);
    EXPECT_EQ(copies2, 1);
    EXPECT_FALSE(service->ParameterAt(parameter)->nRepCopy1.set);
    EXPECT_GT(Entities().size(), 1u);

    // With nothing selected Array is not available: -1 at once.
    Method("ClearSelection");
    SetPoint(20, 0);
    EXPECT_EQ(ShortOf(Method("Array", { O(parameter), false })), -1);
    EXPECT_EQ(service->WaitingCallCount(), 0);
}

// A failure reported while a method's command runs makes its result -1.
TEST_F(AutomationMethodTest, AFailureReportedDuringTheCommandGivesMinusOne)
{
    QDBusPendingCall select = StartMethod("Select2D", { S(0) });
    ASSERT_TRUE(QTest::qWaitFor([&] { return service->WaitingCallCount() == 1; }, kWaitMs));
    // Reporting the failure brings up a message, so its answer is queued beforehand; the test's
    // handler gives it in place of a person.
    messages.QueueAnswer(IDOK);
    app->ReportCommandFailure();
    Click({ 300, 300 });
    ASSERT_TRUE(QTest::qWaitFor([&] { return select.isFinished(); }, kWaitMs));
    EXPECT_EQ(select.reply().arguments().value(0).value<qint16>(), -1);
    // The next call starts from 0 again.
    EXPECT_EQ(ShortOf(Method("ClearSelection")), 0);
}

TEST_F(AutomationMethodTest, ViewNumbersComeFromTheFrameTitles)
{
    CFrameWnd* child = view->GetParentFrame();
    ASSERT_TRUE(child);
    // The number is what follows the last colon, so "a:b:7" is 7, and a title without a colon
    // gives 0. The title is set by hand here to reach forms the program would not give by itself.
    const struct {
        const char* title;
        short number;
    } cases[] = { { "drawing1:2", 2 }, { "drawing1", 0 }, { "a:b:7", 7 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        child->SetWindowText(c.title);
        EXPECT_EQ(ShortOf(Method("GetActiveView")), c.number);
    }
    EXPECT_EQ(ShortOf(Method("GetTotalViews")), 1);
}

// A second window of the drawing (Window > New Window) numbers the windows
// "name:1" and "name:2", and the view members find them by those numbers.
TEST_F(AutomationMethodTest, ViewMembersWorkOnTheWindowsOfOneDrawing)
{
    constexpr WORD kNewWindow = 57648;
    CFrameWnd* first = view->GetParentFrame();
    ASSERT_TRUE(first);
    const CString name = doc->GetTitle();
    const auto titleOf = [](CFrameWnd* f) {
        CString title;
        f->GetWindowText(title);
        return std::string(title.GetString());
    };
    EXPECT_EQ(titleOf(first), std::string(name.GetString()));
    Command(kNewWindow);
    QApplication::processEvents();
    ASSERT_EQ(ShortOf(Method("GetTotalViews")), 2);
    CFrameWnd* second = nullptr;
    // GetNextView() moves the position on and gives the view at the old one; the position turns
    // null after the last view. The window that is not the first is the new one.
    for (POSITION pos = doc->GetFirstViewPosition(); pos;) {
        CFrameWnd* f = doc->GetNextView(pos)->GetParentFrame();
        if (f != first)
            second = f;
    }
    ASSERT_TRUE(second);
    EXPECT_EQ(titleOf(first), std::string(name.GetString()) + ":1");
    EXPECT_EQ(titleOf(second), std::string(name.GetString()) + ":2");
    // The new window is the active one, so its number is 2 before SetActiveView(1) changes it.
    EXPECT_EQ(ShortOf(Method("GetActiveView")), 2);

    Method("SetActiveView", { S(1) });
    QApplication::processEvents();
    EXPECT_EQ(ShortOf(Method("GetActiveView")), 1);

    Method("CloseView", { S(2) });
    // Closing may take effect after the reply, so the number of views is asked again until it is
    // 1. With one window left the title loses its number, and the active view is then 0.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ShortOf(Method("GetTotalViews")) == 1; }, kWaitMs));
    EXPECT_EQ(titleOf(first), std::string(name.GetString()));
    EXPECT_EQ(ShortOf(Method("GetActiveView")), 0);
}

TEST_F(AutomationMethodTest, CloseWithoutSavingAsksNothing)
{
    Line(0, 0, 10, 10);
    // The flag makes the drawing count as changed, which would normally bring up the question
    // whether to save it. With false as first argument the changes are dropped without asking.
    doc->SetModifiedFlag(TRUE);
    const std::size_t asked = messages.requests().size();
    Method("Close", { false, QString() });
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->GetCurrentDocument() == nullptr; }, kWaitMs));
    doc = nullptr;
    EXPECT_EQ(messages.requests().size(), asked);
}

TEST_F(AutomationMethodTest, CloseWithSavingSavesUnderItsOwnPath)
{
    const QString path = dir.filePath("own.tsy");
    Line(0, 0, 10, 10);
    Method("SaveAs", { path });
    ASSERT_TRUE(QFile::exists(path));
    // The size of the file with one line in it. Two more lines are added before closing, so a
    // larger file afterwards proves that Close has written the drawing again.
    const qint64 emptySize = QFileInfo(path).size();
    Line(0, 10, 10, 0);
    Line(0, 20, 10, 0);
    doc->SetModifiedFlag(TRUE);
    // An empty path means the drawing's own path, given to it by the SaveAs before.
    Method("Close", { true, QString() });
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->GetCurrentDocument() == nullptr; }, kWaitMs));
    doc = nullptr;
    EXPECT_GT(QFileInfo(path).size(), emptySize);
}

TEST_F(AutomationMethodTest, SaveAsSpecialSavesWithItsOptionsOnce)
{
    const int kept = Line(0, 0, 10, 10);
    Line(0, 10, 10, 0);
    // One of the two lines is selected, so a count of 1 in the saved file can be told from a save
    // of the whole drawing, which would give 2.
    Method("SelectEntity", { L(kept), S(0) });
    const QString parameter = NewObject("AutoParameter");
    const QString path = dir.filePath("special.tsy");
    Set(parameter, "fileName", path);
    Set(parameter, "saveSelect", true);
    Method("SaveAsSpecial", { O(parameter), false });
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_FALSE(service->ParameterAt(parameter)->fileName.set);
    EXPECT_FALSE(service->ParameterAt(parameter)->saveSelect.set);
    // The option held for that save only.
    EXPECT_FALSE(app->GetFileCommandState().saveSelectedOnly);
    EXPECT_EQ(EntityCountInFile(path), 1);
    // Without a file name nothing is saved.
    const QString other = NewObject("AutoParameter");
    Method("SaveAsSpecial", { O(other), false });
    // Counts the drawings in the test's folder: the one from the first save and no second one from
    // the call without a file name.
    EXPECT_EQ(QDir(dir.path()).entryList({ "*.tsy" }).size(), 1);
}

TEST_F(AutomationMethodTest, SaveSelectedWritesTheSelectionAlone)
{
    const int kept = Line(0, 0, 10, 10);
    Line(0, 10, 10, 0);
    Line(0, 20, 10, 0);
    Method("SelectEntity", { L(kept), S(0) });
    const QString parameter = NewObject("AutoParameter");
    const QString path = dir.filePath("selected.tsy");
    Set(parameter, "fileName", path);
    Method("SaveSelected", { O(parameter), false });
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_FALSE(app->GetFileCommandState().saveSelectedOnly);
    // The drawing keeps its own file and all its entities.
    EXPECT_NE(QString::fromUtf8(doc->GetPathName().GetString()), path);
    EXPECT_EQ(Entities().size(), 3u);

    EXPECT_EQ(EntityCountInFile(path), 1);
}

TEST_F(AutomationMethodTest, LoadSymbolAndMergeOfAMissingFileSaySo)
{
    for (const char* method : { "LoadSymbol", "Merge" }) {
        SCOPED_TRACE(method);
        const QString parameter = NewObject("AutoParameter");
        const QString missing = dir.filePath("nosuch.tsy");
        // The missing file is in the test's own folder, so it is certain not to exist. The name is
        // written without trouble; it is the method that finds the file missing.
        Set(parameter, "fileName", missing);
        const std::size_t shown = messages.requests().size();
        // The client is told, in the call's error; no box waits for a person.
        const QDBusMessage reply = Method(method, { O(parameter), false, false });
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
        EXPECT_EQ(reply.errorMessage(), missing + " was not found!");
        EXPECT_EQ(messages.requests().size(), shown);
        EXPECT_TRUE(Entities().empty());
        EXPECT_EQ(doc->GetCurrentCommand(), 10000);
        EXPECT_EQ(service->WaitingCallCount(), 0);
        // Without a parameter object nothing runs.
        EXPECT_EQ(ShortOf(Method(method, { O("/"), false, false })), -1);
    }
}

// A member that meets a message box answers with the box's text as its
// error at once; the box is not shown, so no caller waits for a person.
TEST_F(AutomationMethodTest, AMessageBoxDuringACallIsTheCallsError)
{
    Line(0, 0, 10, 10);
    const QString missing = dir.filePath("nosuch.tsy");
    // A file that exists but holds plain text, so opening it succeeds and reading it as a drawing
    // fails. That gives a different message from a missing file.
    const QString damaged = dir.filePath("damaged.tsy");
    {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("this is no drawing at all");
    }
    // The folders in this path do not exist, so the save fails without the test having to change
    // any permissions.
    const QString unwritable = dir.filePath("no/such/folder/x.tsy");
    const auto withFile = [&](const QString& path) {
        const QString parameter = NewObject("AutoParameter");
        Set(parameter, "fileName", path);
        return O(parameter);
    };
    const struct {
        const char* name;
        QString path;
        const char* member;
        QList<QVariant> args;
        QString said;
    } cases[] = {
        { "SaveAsUnwritable", docPath, "SaveAs", { unwritable },
            unwritable + " could not be saved.\nThe drawing is still open with its changes." },
        { "MergeMissing", docPath, "Merge", { withFile(missing), false, false },
            missing + " was not found!" },
        { "MergeDamaged", docPath, "Merge", { withFile(damaged), false, false },
            "Command failed!" },
        { "OpenMissing", docPath, "Open", { withFile(missing), false },
            missing + " was not found!" },
        { "OpenDamaged", docPath, "Open", { withFile(damaged), false },
            "This is not a Tessaly drawing.  Please try another one." },
        { "ApplicationOpenMissing", "/Application", "Open", { missing },
            missing + " was not found!" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t shown = messages.requests().size();
        const QDBusMessage reply = Call(c.path, InterfaceOf(c.path), c.member, c.args);
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
        EXPECT_EQ(reply.errorName(), "org.tessaly.Tessaly.Error.Failed");
        EXPECT_EQ(reply.errorMessage(), c.said);
        // The number of requests seen by the test's message handler must not grow, which shows
        // that the text went into the reply in place of a box.
        EXPECT_EQ(messages.requests().size(), shown);
        EXPECT_EQ(service->WaitingCallCount(), 0);
    }
    EXPECT_FALSE(QFile::exists(unwritable));
    EXPECT_EQ(Entities().size(), 1u);
    // The user's own File > Open of the missing file still says so in a box.
    const std::size_t shown = messages.requests().size();
    // The same failure outside a call has to bring up the box as usual, so the count grows by one.
    // This shows that the service catches messages for the length of a call and no longer.
    app->OpenDrawingFile(missing.toUtf8().constData(), FALSE);
    ASSERT_EQ(messages.requests().size(), shown + 1);
    EXPECT_EQ(QString::fromUtf8(messages.requests().back().text.GetString()),
        missing + " was not found!");
}

// While a dialog is up, a call that would start a command behind it is
// refused; calls that only read go on.
TEST_F(AutomationMethodTest, CallsThatStartCommandsAreRefusedWhileADialogIsUp)
{
    // The Options sheet is opened as the user would open it, and the calls are made from inside
    // the function that runs once it is up. They are answered from the event loop that the open
    // dialog keeps running.
    constexpr WORD kOptions = 10300;
    Line(0, 0, 10, 10);
    bool seen = false;
    test_support::WhenShown<QWidget>(
        [&](QWidget* sheet) {
            seen = true;
            for (const char* member : { "Lines", "Undo", "SaveAs" }) {
                SCOPED_TRACE(member);
                QList<QVariant> args;
                if (std::string(member) == "Lines")
                    args = { false };
                if (std::string(member) == "SaveAs")
                    args = { dir.filePath("behind.tsy") };
                const QDBusMessage reply = Method(member, args);
                EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
                EXPECT_TRUE(reply.errorMessage().contains("dialog"))
                    << reply.errorMessage().toStdString();
            }
            QDBusPendingCall command = StartCommand("RECTANGLE");
            // RECTANGLE would normally wait for clicks, so finishing without one already shows the
            // refusal, which has to be an error and not a result code.
            EXPECT_TRUE(QTest::qWaitFor([&] { return command.isFinished(); }, kWaitMs));
            EXPECT_TRUE(command.isError());
            EXPECT_EQ(LongOf(Method("GetEntityCount")), doc->GetNextEntityID());
            EXPECT_EQ(Get(docPath, "Layer").value<qint16>(), doc->GetCurrentLayer());
            EXPECT_EQ(service->WaitingCallCount(), 0);
            sheet->close();
        },
        "Options");
    // Comes back after the sheet has been closed by the function above, so what follows sees the
    // state once the dialog is gone.
    Command(kOptions);
    EXPECT_TRUE(seen);
    EXPECT_EQ(Entities().size(), 1u);
    EXPECT_FALSE(QFile::exists(dir.filePath("behind.tsy")));
    EXPECT_NE(doc->GetCurrentCommand(), kRectangle);
    // With the dialog closed the calls run again.
    SetPoint(0, 0);
    SetPoint(20, 30);
    EXPECT_EQ(Method("Lines", { false }).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(Entities().size(), 2u);
}

TEST_F(AutomationMethodTest, MergeAddsTheFilesEntities)
{
    Line(0, 0, 10, 10);
    const QString path = dir.filePath("merged.tsy");
    {
        CKrdDoc other;
        CPoint3D points[] = { { 40, 40, 0 }, { 60, 45, 0 } };
        // Two entities are needed here, because the test has to show that merged entities arrive
        // as one group and not one by one.
        other.AddEntity(1, points, 2, "");
        other.AddEntity(1, points, 2, "");
        ASSERT_TRUE(other.SaveDrawingFile(path.toUtf8().constData()));
    }
    const QString parameter = NewObject("AutoParameter");
    Set(parameter, "fileName", path);
    const std::size_t shown = messages.requests().size();
    Method("Merge", { O(parameter), false, false });
    EXPECT_EQ(messages.requests().size(), shown);
    EXPECT_EQ(doc->GetCurrentCommand(), 10000);
    // The drawing's own line and the group that holds the two merged ones.
    ASSERT_EQ(Entities().size(), 2u);
    // The ids are the line, the two merged lines and the group round them: four in all, so the
    // next one is 5.
    EXPECT_EQ(doc->GetNextEntityID(), 5);
    EXPECT_FALSE(service->ParameterAt(parameter)->fileName.set);
}

// Load Bitmap: the client's BMP file placed at the client's point, its
// bottom-left corner there; a file that is no BMP file ends the command
// and places nothing.
TEST_F(AutomationMethodTest, LoadBitmapPlacesTheFileAtTheClientsPoint)
{
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(qRgb(0, 120, 200));
    const QString bmp = dir.filePath("Blue.bmp");
    ASSERT_TRUE(image.save(bmp, "BMP"));
    const QString png = dir.filePath("blue.png");
    ASSERT_TRUE(image.save(png, "PNG"));
    struct Case {
        const char* name;
        QString path;
        std::size_t made;
    };
    // The PNG comes first, so that no entity is there when it is checked for 0; the BMP then makes
    // the count 1. The rejected file gives a plain reply, not an error, so the missing entity is
    // the sign that it was not taken.
    const Case cases[] = { { "png", png, 0u }, { "bmp", bmp, 1u } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetPoint(30.0, 40.0);
        const QString parameter = NewObject("AutoParameter");
        Set(parameter, "fileName", c.path);
        const QDBusMessage reply = Method("LoadBitmap", { O(parameter), false });
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        EXPECT_EQ(service->WaitingCallCount(), 0);
        // The command must not stay active after a rejected file either, or it would take the
        // point meant for the next one.
        EXPECT_NE(doc->GetCurrentCommand(), 10209);
        const auto made = Entities();
        ASSERT_EQ(made.size(), c.made);
    }
    CEntity* placed = Entities().front();
    EXPECT_EQ(placed->GetTypeCode(), 90);
    auto* drawn = dynamic_cast<CDrawEntity*>(placed);
    ASSERT_TRUE(drawn);
    // The path as the client gave it.
    EXPECT_EQ(std::string(drawn->GetText().GetString()), bmp.toStdString());
    // A placed bitmap has its four corners as points. Point 0 is the bottom-left one at the
    // client's position, and point 2 is opposite, so both its coordinates are larger.
    const auto points = PointsOf(*placed);
    ASSERT_EQ(points.size(), 4u);
    const double unit = doc->GetDrawingUnit();
    const CPoint3D origin = *doc->GetOriginPoint();
    // The drawing keeps its own unit and origin in this test, so they are read and applied here
    // the same way SetPoint applies them.
    EXPECT_NEAR(points[0].x, 30.0 * unit + origin.x, 1e-6);
    EXPECT_NEAR(points[0].y, 40.0 * unit + origin.y, 1e-6);
    EXPECT_GT(points[2].x, points[0].x);
    EXPECT_GT(points[2].y, points[0].y);
}

TEST_F(AutomationMethodTest, QuitEndsTheProgram)
{
    // The reply has to be sent before the connection goes down, so a plain reply is expected
    // although the window no longer exists afterwards.
    const QDBusMessage reply = Method("Quit");
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(CWnd::FromHandle(frameHandle), nullptr);
    frame = nullptr;
}

// Quit with a save prompt: a call still waiting gets the error of a program
// that ended, never a plain reply, however long the person takes to answer
// the prompt (the program's own message boxes here, answered by a click).
TEST_F(AutomationMethodTest, QuitWithASavePromptAnswersTheWaitWithAnError)
{
    // The service is stopped while the message handler is exchanged and started again afterwards,
    // so that it runs with the real handler underneath it.
    service->Stop();
    // Declared before the guard below, so it is destroyed after it: the old handler is back in
    // place before this one goes.
    DesktopMessageHandler desktop;
    // The test's own handler comes back however the test ends.
    struct Restore {
        MessageHandler* handler;
        CAutomationBus& service;
        ~Restore()
        {
            service.Stop();
            SetMessageHandler(handler);
        }
    } restore { SetMessageHandler(&desktop), *service };
    ASSERT_TRUE(service->Start(bus->address));
    ASSERT_TRUE(QTest::qWaitFor([&] { return service->OwnsName(); }, kWaitMs));

    Line(0, 0, 10, 10);
    doc->SetModifiedFlag(TRUE);
    // A second drawing with changes: its prompt comes after the first's.
    Call("/Application", "org.tessaly.Tessaly.Application", "New");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return app->GetCurrentDocument() && app->GetCurrentDocument() != doc; }, kWaitMs));
    CKrdDoc* other = app->GetCurrentDocument();
    CPoint3D ends[2] = { CPoint3D(0, 0, 0), CPoint3D(5, 5, 0) };
    other->AddEntity(1, ends, 2, "");
    other->SetModifiedFlag(TRUE);
    QDBusPendingCall box = StartMethod("Box", { O("/"), false });
    ASSERT_TRUE(QTest::qWaitFor([&] { return service->WaitingCallCount() == 1; }, kWaitMs));
    // The person answers No to each prompt, after reading it.
    int asked = 0;
    // Remembers the box being answered, since the timer fires again while the wait below runs the
    // event loop. As a QPointer it turns null when the box is deleted, so a second box at the same
    // address is still seen as a new one.
    QPointer<QMessageBox> answered;
    QTimer person;
    person.setInterval(20);
    QObject::connect(&person, &QTimer::timeout, [&] {
        auto* prompt = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!prompt || !prompt->isVisible() || prompt == answered)
            return;
        // Set before the wait, not after: the timer fires again during it, and would otherwise
        // count and answer the same box several times.
        answered = prompt;
        ++asked;
        QTest::qWait(200);
        if (QAbstractButton* no = prompt->button(QMessageBox::No))
            test_support::UserPressButton(no);
    });
    person.start();
    QDBusMessage quitMessage = QDBusMessage::createMethodCall(
        CAutomationBus::kServiceName, "/Application", "org.tessaly.Tessaly.Application", "Quit");
    // Quit does not answer until both prompts have been dealt with, so it is sent without waiting,
    // and the end of the Box call is awaited first.
    QDBusPendingCall quit = client->asyncCall(quitMessage, 60000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return box.isFinished(); }, kWaitMs));
    EXPECT_TRUE(box.isError());
    EXPECT_EQ(box.error().name(), "org.tessaly.Tessaly.Error.Failed");
    EXPECT_EQ(box.error().message(), "The program ended before the command finished.");
    ASSERT_TRUE(QTest::qWaitFor([&] { return quit.isFinished(); }, kWaitMs));
    // One prompt for each of the two changed drawings. A smaller number would mean that the
    // program ended without asking about one of them.
    EXPECT_EQ(asked, 2);
    person.stop();
    EXPECT_EQ(CWnd::FromHandle(frameHandle), nullptr);
    frame = nullptr;
    doc = nullptr;
}

TEST_F(AutomationMethodTest, RunPlexscriptRunsTheNamedProgram)
{
    const QString output = dir.filePath("ran.txt");
    const QString program = dir.filePath("write.pxs");
    QFile file(program);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A program that leaves a file behind when it runs, so the test can see from outside that it
    // ran to its PRINT line.
    file.write(QStringLiteral("OPEN \"O\", 1, \"%1\"\nPRINT #1, \"done\"\nCLOSE 1\nEND\n")
                   .arg(output)
                   .toUtf8());
    file.close();
    // With none waiting, resuming does nothing.
    EXPECT_EQ(Method("ResumePlexscript").type(), QDBusMessage::ReplyMessage);

    const QString parameter = NewObject("AutoParameter");
    Set(parameter, "fileName", program);
    Method("RunPlexscript", { O(parameter), false });
    // The call may answer before the program is done, so the test waits for the file to appear.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(output); }, kWaitMs));
    EXPECT_FALSE(service->ParameterAt(parameter)->fileName.set);
}

// RUN with wait 2 pauses the program until a client resumes it.
TEST_F(AutomationMethodTest, ResumePlexscriptLetsAProgramPausedByRunGoOn)
{
    const QString tool = dir.filePath("tool.sh");
    QFile script(tool);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nexit 0\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString output = dir.filePath("after.txt");
    const QString program = dir.filePath("pause.pxs");
    QFile file(program);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The output file is written after the RUN line, so its absence shows that the program is
    // paused there and its presence that it went on.
    file.write(
        QStringLiteral("RUN \"%1\", 2\nOPEN \"O\", 1, \"%2\"\nPRINT #1, \"on\"\nCLOSE 1\nEND\n")
            .arg(tool, output)
            .toUtf8());
    file.close();

    const QString parameter = NewObject("AutoParameter");
    Set(parameter, "fileName", program);
    Method("RunPlexscript", { O(parameter), false });
    ASSERT_TRUE(app->GetScriptRunDlg());
    // Wait mode 6 is the state in which the program stands still after RUN with 2. Resuming before
    // it is reached would do nothing, as the test above shows for a program that is not waiting.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return app->GetScriptRunDlg()->GetWaitMode() == 6; }, kWaitMs));
    QTest::qWait(100);
    EXPECT_FALSE(QFile::exists(output));

    Method("ResumePlexscript");
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(output); }, kWaitMs));
}

// What a client on the bus starts is named on the prompt line: the program
// it runs, and an executable that program starts.
TEST_F(AutomationMethodTest, ProgramsStartedForAClientAreNamedOnThePromptLine)
{
    // The program's question comes while its notice shows.
    const QString asking = dir.filePath("ask.pxs");
    {
        QFile file(asking);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("INPUT A\nEND\n");
    }
    CString shownWhileAsked;
    test_support::WhenShown<QWidget>(
        [&](QWidget* dialog) {
            // Read while the question is on the screen and compared after the program has ended,
            // because the prompt line may have changed by then.
            shownWhileAsked = frame->GetPromptText();
            for (QPushButton* b : dialog->findChildren<QPushButton*>())
                if (b->text().remove('&') == "Cancel")
                    test_support::UserPressButton(b);
        },
        "Plexscript Input");
    const QString parameter = NewObject("AutoParameter");
    Set(parameter, "fileName", asking);
    Method("RunPlexscript", { O(parameter), false });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app->IsScriptRunning(); }, kWaitMs));
    // The notice has the file's name without its folder.
    EXPECT_EQ(shownWhileAsked, CString("Running ask.pxs for another program"));

    const QString tool = dir.filePath("tool.sh");
    {
        QFile script(tool);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nexit 0\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QString starter = dir.filePath("starter.pxs");
    {
        QFile file(starter);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("RUN \"%1\", 2\nEND\n").arg(tool).toUtf8());
    }
    const QString second = NewObject("AutoParameter");
    Set(second, "fileName", starter);
    Method("RunPlexscript", { O(second), false });
    ASSERT_TRUE(app->GetScriptRunDlg());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return app->GetScriptRunDlg()->GetWaitMode() == 6; }, kWaitMs));
    // The tool's notice has taken the place of the one for the program that started it, so the
    // prompt line names what was started last.
    EXPECT_EQ(frame->GetPromptText(), CString("Running tool.sh for another program"));
    Method("ResumePlexscript");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app->IsScriptRunning(); }, kWaitMs));
}

// A client's writing members write only over a drawing (or an empty file):
// a file of another kind stays as it was, and the error names it.
TEST_F(AutomationMethodTest, WritingMembersReplaceNoFileOfAnotherKind)
{
    const int kept = Line(0, 0, 10, 10);
    // SaveSelected needs a selection; without one, the refusal could have another cause than the
    // file that is in the way.
    Method("SelectEntity", { L(kept), S(0) });
    const QString notes = dir.filePath("notes.txt");
    const QString script = dir.filePath("run.sh");
    for (const QString& path : { notes, script }) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\necho mine\n");
    }
    const QString folder = dir.filePath("folder.tsy");
    // A folder with the ending of a drawing, so that the ending alone cannot make a path
    // acceptable.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.tsy"));
    const auto withFile = [&](const QString& path) {
        const QString parameter = NewObject("AutoParameter");
        Set(parameter, "fileName", path);
        return O(parameter);
    };
    const struct {
        const char* member;
        QList<QVariant> args;
        QString path;
    } cases[] = {
        { "SaveAs", { notes }, notes },
        { "SaveAs", { script }, script },
        { "SaveAs", { folder }, folder },
        { "SaveAsSpecial", { withFile(notes), false }, notes },
        { "SaveSelected", { withFile(script), false }, script },
        { "Close", { true, notes }, notes },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.member << " " << c.path.toStdString());
        const QDBusMessage reply = Method(c.member, c.args);
        EXPECT_EQ(reply.errorName(), "org.tessaly.Tessaly.Error.Failed");
        // The error names the method and the path, so a client with several saves under way can
        // tell which one failed.
        EXPECT_EQ(reply.errorMessage(),
            QStringLiteral("%1 did not replace %2: it is not a Tessaly drawing.")
                .arg(c.member, c.path));
    }
    for (const QString& path : { notes, script }) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("#!/bin/sh\necho mine\n"));
    }
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // The refused Close must not have closed the drawing either, as its changes would be lost
    // without having been saved.
    ASSERT_EQ(app->GetCurrentDocument(), doc);

    // A drawing, or an empty file, is written over.
    const QString drawing = dir.filePath("drawing.tsy");
    Method("SaveAs", { drawing });
    ASSERT_TRUE(QFile::exists(drawing));
    // The second save to the same path meets a real drawing and goes through, and so does the one
    // to a file of no length, which holds nothing that could be lost.
    EXPECT_EQ(Method("SaveAs", { drawing }).type(), QDBusMessage::ReplyMessage);
    const QString empty = dir.filePath("empty.tsy");
    {
        QFile file(empty);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(Method("SaveAs", { empty }).type(), QDBusMessage::ReplyMessage);
    EXPECT_GT(QFileInfo(empty).size(), 0);
}

// The typed line's file is run as it is named, never through a shell.
TEST_F(AutomationMethodTest, RunExecutableRunsTheFileItself)
{
    const QString marker = dir.filePath("marker");
    // A shell would split this name at the blank and at the semicolon: it would look for a file
    // "a" and then run "touch x". Run as a file, the name is one piece and the script makes the
    // marker.
    const QString script = dir.filePath("a b;touch x");
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(marker).toUtf8());
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString cwd = QDir::currentPath();
    // The working directory is the test's folder, so a stray "touch x" would leave its file
    // exactly where the check at the end looks for it.
    QDir::setCurrent(dir.path());
    const QByteArray line = ("RUNEXECUTABLE \"" + script + "\"").toUtf8();
    EXPECT_EQ(CKdCmd(doc).Execute(line.constData()), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(marker); }, kWaitMs));
    QDir::setCurrent(cwd);
    EXPECT_FALSE(QFile::exists(dir.filePath("x")));
    EXPECT_FALSE(QFile::exists(dir.filePath("a b")));
}

// --- The drawing parameter object ------------------------------------------------------

TEST(DrawParams, ArcTakesCreateAsAndTheLastAngleOnce)
{
    // No window or bus is needed here: the parameters are applied straight to a settings object.
    // With nSide as the one member written, which an arc does not take, the span is the arc angle
    // already set, 45.
    CAppContext app;
    app.SetArcAngle(45.0);
    app.SetArcCreateAs(0);
    CDrawParams params;
    params.nSide.Put(6);
    params.ApplyToArc(app);
    EXPECT_DOUBLE_EQ(app.GetArcSpanAngle(), 45.0);

    params.angle.Put(30.0);
    // A second Put before the value is used replaces the first, so 60 is applied and not 30.
    params.angle.Put(60.0);
    params.createAs.Put(1);
    params.ApplyToArc(app);
    EXPECT_DOUBLE_EQ(app.GetArcSpanAngle(), 60.0);
    EXPECT_EQ(app.arcCreateAs, 1);
    // The angle's flag went down when it was applied, so this setting of 10 stays in force the
    // next time. nSide still has its flag, kept for a command that does take it.
    app.SetArcAngle(10.0);
    params.ApplyToArc(app);
    EXPECT_DOUBLE_EQ(app.GetArcSpanAngle(), 10.0);
    EXPECT_TRUE(params.nSide.set);
}

// --- The name on the bus -----------------------------------------------------------------

TEST_F(AutomationTest, ASecondInstanceGetsTheNameWhenTheFirstQuits)
{
    // Starts well although the name is taken: the bus puts the second service in line for it. The
    // short wait gives the bus time to answer before the owners are compared.
    CAutomationBus second(*app);
    ASSERT_TRUE(second.Start(bus->address));
    QTest::qWait(100);
    EXPECT_TRUE(service->OwnsName());
    EXPECT_FALSE(second.OwnsName());
    // gdbus prints the owner as (':1.5',).
    const QStringList ownerCall = { "call", "--address", bus->address, "--dest",
        "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus", "--method",
        "org.freedesktop.DBus.GetNameOwner", CAutomationBus::kServiceName };
    // The quotes are part of the search text. Without the closing one, ':1.5 would also be found
    // in ':1.50', and another connection could pass for this one.
    const QString secondName = '\'' + second.Connection().baseService() + '\'';
    EXPECT_FALSE(RunTool("gdbus", ownerCall).contains(secondName));

    // Stopping the first service releases the name, and the bus hands it on by itself; nothing is
    // called on the second.
    service->Stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.OwnsName(); }, kWaitMs));
    EXPECT_TRUE(RunTool("gdbus", ownerCall).contains(secondName));
}

// The names follow the bus's reverse-domain convention: one prefix for the
// bus name, every object's interface and the errors.
TEST_F(AutomationTest, NamesAreReverseDomainNames)
{
    // The bus name is written out here instead of taken from the constant, so a change of the
    // constant would show as a failure. Clients have the name in their own code and depend on it.
    const QStringList owner = { "call", "--address", bus->address, "--dest", "org.freedesktop.DBus",
        "--object-path", "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.GetNameOwner",
        "org.tessaly.Tessaly" };
    EXPECT_TRUE(RunTool("gdbus", owner).contains(service->Connection().baseService()));
    const QString parameter = NewObject("AutoParameter");
    const QString point = NewObject("AutoPoint");
    const struct {
        QString path;
        const char* interface;
    } cases[] = {
        { "/Application", "org.tessaly.Tessaly.Application" },
        { docPath, "org.tessaly.Tessaly.Document" },
        { parameter, "org.tessaly.Tessaly.AutoParameter" },
        { point, "org.tessaly.Tessaly.AutoPoint" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.interface);
        const QString xml = RunTool("gdbus", Gdbus("introspect", c.path) << "--xml");
        EXPECT_TRUE(xml.contains(QStringLiteral("<interface name=\"%1\">").arg(c.interface)));
        EXPECT_FALSE(xml.contains("<interface name=\"tessaly."));
    }
    // A call of the drawing's interface from gdbus, by its full name.
    QStringList call = Gdbus("call", docPath);
    call << "--method"
         << "org.tessaly.Tessaly.Document.GetTotalViews";
    // One drawing window is open, so the reply is the 16-bit number 1 in gdbus's tuple form.
    EXPECT_EQ(RunTool("gdbus", call).trimmed(), "(int16 1,)");
}

TEST(AutomationBusStart, WithoutABusThereIsNoService)
{
    CKrdApp app;
    CAutomationBus service(app);
    // The address names a socket that does not exist. Start() has to report false and leave the
    // object unconnected, so the program can go on without automation.
    EXPECT_FALSE(service.Start("unix:path=/nonexistent/tessaly-test-bus"));
    EXPECT_FALSE(service.IsConnected());
}

TEST(ActivationFile, StartsTheProgramForEmbedding)
{
    // The file is named after the bus name it activates.
    QFile file(QStringLiteral(TESSALY_BINARY_DIR "/org.tessaly.Tessaly.service"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.startsWith("[D-BUS Service]\n"));
    EXPECT_TRUE(text.contains("\nName=org.tessaly.Tessaly\n"));
    // The file needs an absolute path to the program with no blanks in it, followed by the
    // -Embedding argument and nothing else on the line.
    EXPECT_TRUE(QRegularExpression("\nExec=/\\S*/tessaly -Embedding\n").match(text).hasMatch());
}

} // namespace
