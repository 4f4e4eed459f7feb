// Other programs drive the program over D-Bus: each test starts a bus of its
// own (never the user's), puts the service of the real window's program on
// it and talks to it as a client does, with gdbus or with a
// connection of its own.
#include "../support/drawing_window.h"
#include "commands/dispatch/auto_parameter.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "scripting/automation/auto_objects.h"
#include "scripting/automation/automation_bus.h"
#include "scripting/automation/doc_commands.h"
#include "scripting/automation/kd2app.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kRectangle = 10029;
constexpr WORD kCircle4 = 10306;
constexpr WORD kUndo = 10007;
constexpr int kWaitMs = 10000;

// A session bus of the test's own, ended with the object.
class PrivateBus {
public:
    PrivateBus()
    {
        m_daemon.start(QStringLiteral("dbus-daemon"),
            { "--session", "--nofork", "--nopidfile", "--print-address=1" });
        if (m_daemon.waitForStarted(5000) && m_daemon.waitForReadyRead(5000))
            address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(3000))
            m_daemon.kill();
        m_daemon.waitForFinished(1000);
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    static bool Available() { return !QStandardPaths::findExecutable("dbus-daemon").isEmpty(); }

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
        app->configPaths[1] = TESSALY_SOURCE_DIR "/resources/ZTCMD.INI";
    }
    void SetUp() override
    {
        if (!PrivateBus::Available())
            GTEST_SKIP() << "dbus-daemon is not installed";
        DrawingWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        bus = std::make_unique<PrivateBus>();
        ASSERT_FALSE(bus->address.isEmpty());
        service = std::make_unique<CAutomationBus>(*app);
        ASSERT_TRUE(service->Start(bus->address));
        static int clients = 0;
        clientName = QStringLiteral("automation-test-client-%1").arg(++clients);
        client = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(bus->address, clientName));
        ASSERT_TRUE(client->isConnected());
        ASSERT_TRUE(QTest::qWaitFor([&] { return service->OwnsName(); }, kWaitMs));
        docPath = service->DocumentPath(doc);
    }
    void TearDown() override
    {
        if (client) {
            client.reset();
            QDBusConnection::disconnectFromBus(clientName);
        }
        service.reset();
        bus.reset();
        DrawingWindowTest::TearDown();
    }

    // A call from the test's client, answered while the program runs on.
    QDBusMessage Call(const QString& path, const QString& interface, const QString& member,
        const QList<QVariant>& args = {})
    {
        QDBusMessage message
            = QDBusMessage::createMethodCall(CAutomationBus::kServiceName, path, interface, member);
        message.setArguments(args);
        QDBusPendingCall pending = client->asyncCall(message, 60000);
        EXPECT_TRUE(QTest::qWaitFor([&] { return pending.isFinished(); }, kWaitMs));
        return pending.reply();
    }
    static QString InterfaceOf(const QString& path)
    {
        const QString kind = path.section('/', 1, 1);
        return QStringLiteral("tessaly.") + kind;
    }
    QVariant Get(const QString& path, const QString& name)
    {
        const QDBusMessage reply
            = Call(path, "org.freedesktop.DBus.Properties", "Get", { InterfaceOf(path), name });
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }
    void Set(const QString& path, const QString& name, const QVariant& value)
    {
        const QDBusMessage reply = Call(path, "org.freedesktop.DBus.Properties", "Set",
            { InterfaceOf(path), name, QVariant::fromValue(QDBusVariant(value)) });
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    }
    QString NewObject(const char* property)
    {
        return Get(docPath, property).value<QDBusObjectPath>().path();
    }
    // A Command call that runs on while the test acts; its reply later.
    QDBusPendingCall StartCommand(const QString& name, const QString& parameters = "/")
    {
        QDBusMessage message = QDBusMessage::createMethodCall(
            CAutomationBus::kServiceName, docPath, "tessaly.Document", "Command");
        message.setArguments({ name, QVariant::fromValue(QDBusObjectPath(parameters)) });
        return client->asyncCall(message, 60000);
    }
    static short ResultOf(QDBusPendingCall& pending)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return pending.isFinished(); }, kWaitMs));
        return pending.reply().arguments().value(0).value<qint16>();
    }

    // A bus tool of outside (gdbus) on the test's bus.
    std::unique_ptr<QProcess> StartTool(const QString& program, QStringList args)
    {
        auto process = std::make_unique<QProcess>();
        process->start(program, args);
        EXPECT_TRUE(process->waitForStarted(5000));
        return process;
    }
    QString RunTool(const QString& program, const QStringList& args)
    {
        auto process = StartTool(program, args);
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return process->state() == QProcess::NotRunning; }, kWaitMs));
        return QString::fromUtf8(process->readAllStandardOutput());
    }
    QStringList Gdbus(const QString& verb, const QString& path)
    {
        return { verb, "--address", bus->address, "--dest", CAutomationBus::kServiceName,
            "--object-path", path };
    }

    std::unique_ptr<PrivateBus> bus;
    std::unique_ptr<CAutomationBus> service;
    std::unique_ptr<QDBusConnection> client;
    QString clientName;
    QString docPath;
};

// --- What introspection shows ----------------------------------------------------

struct MemberCase {
    const char* path; // "doc", "app" or "param"
    const char* name;
    const char* type; // a property's type, or "method"
};
void PrintTo(const MemberCase& c, std::ostream* os)
{
    *os << c.path << "." << c.name;
}

// The tessaly interface of an object as gdbus shows it in XML.
QString InterfaceBlock(const QString& xml)
{
    const int start = xml.indexOf("<interface name=\"tessaly.");
    const int end = xml.indexOf("</interface>", start);
    return start < 0 || end < 0 ? QString() : xml.mid(start, end - start);
}

TEST_F(AutomationTest, IntrospectionCountsTheMembersOfEachObject)
{
    const QString parameter = NewObject("AutoParameter");
    const struct {
        QString path;
        int properties;
        int methods;
    } cases[] = {
        { docPath, 64, 3 },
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
            EXPECT_TRUE(block.contains(
                            QStringLiteral("<property type=\"%1\" name=\"%2\"").arg(c.type, c.name))
                || block.contains(
                    QStringLiteral("<property name=\"%2\" type=\"%1\"").arg(c.type, c.name)));
        }
    }
}

// --- The application object --------------------------------------------------

TEST_F(AutomationTest, ActiveDocumentIsTheDrawingOrNone)
{
    EXPECT_EQ(Get("/Application", "ActiveDocument").value<QDBusObjectPath>().path(), docPath);
    EXPECT_EQ(service->DocumentAt(docPath), doc);
    doc->OnCloseDocument();
    QApplication::processEvents();
    EXPECT_EQ(Get("/Application", "ActiveDocument").value<QDBusObjectPath>().path(), "/");
    // The closed drawing's object is gone with it.
    EXPECT_EQ(
        Call(docPath, "org.freedesktop.DBus.Properties", "Get", { "tessaly.Document", "Layer" })
            .type(),
        QDBusMessage::ErrorMessage);
    doc = nullptr;
}

TEST_F(AutomationTest, PathAndNameSplitTheProgramFile)
{
    const QString file = QCoreApplication::applicationFilePath();
    EXPECT_EQ(Get("/Application", "FullName").toString(), file);
    EXPECT_EQ(Get("/Application", "Path").toString(), file.section('/', 0, -2));
    EXPECT_EQ(Get("/Application", "Name").toString(), file.section('/', -1));
    EXPECT_FALSE(Get("/Application", "Path").toString().endsWith('/'));
}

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
    EXPECT_GE(r.Width(), 700);
    EXPECT_LT(r.Width(), 720);
}

TEST_F(AutomationTest, ShowWindowLocksWhileShownAndChangesNothingTwice)
{
    CKd2APP& application = service->Application();
    ASSERT_TRUE(application.Visible);
    Call("/Application", "tessaly.Application", "ShowWindow", { QVariant::fromValue<qint16>(1) });
    EXPECT_EQ(application.GetLockCount(), 0);
    EXPECT_TRUE(frame->IsWindowVisible());
    Call("/Application", "tessaly.Application", "ShowWindow", { QVariant::fromValue<qint16>(0) });
    EXPECT_FALSE(frame->IsWindowVisible());
    Call("/Application", "tessaly.Application", "ShowWindow", { QVariant::fromValue<qint16>(1) });
    EXPECT_TRUE(frame->IsWindowVisible());
    EXPECT_EQ(application.GetLockCount(), 1);
}

// --- The drawing's properties ------------------------------------------------------

TEST_F(AutomationTest, TextSizeIsWrittenInDrawingUnits)
{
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
    Set(docPath, "DimensionLayer", QVariant::fromValue<qint16>(300));
    EXPECT_EQ(doc->GetDimensionLayer(), 44);

    Set(docPath, "Layer", QVariant::fromValue<qint16>(3));
    EXPECT_EQ(doc->GetCurrentLayer(), 3);
    // The layer box shows it where the frame has one.
    if (frame->HasLayerCombo()) {
        EXPECT_EQ(frame->GetLayerComboSelection(), 3);
    }
    EXPECT_EQ(Get(docPath, "Layer").value<qint16>(), 3);
    // A layer the drawing does not have changes nothing.
    for (const int wrong : { 256, 300, -1 }) {
        SCOPED_TRACE(wrong);
        Set(docPath, "Layer", QVariant::fromValue<qint16>(qint16(wrong)));
        EXPECT_EQ(doc->GetCurrentLayer(), 3);
    }
}

TEST_F(AutomationTest, FloatMembersStaySingle)
{
    doc->SetDrawingUnit(1.0);
    Set(docPath, "LineScale", 2.6);
    EXPECT_EQ(Get(docPath, "LineScale").toDouble(), 2.5999999046325684);
    EXPECT_FLOAT_EQ(app->GetLineScale(), 2.6f);
    Set(docPath, "LineThickness", 0.1);
    EXPECT_EQ(Get(docPath, "LineThickness").toDouble(), double(0.1f));
}

TEST_F(AutomationTest, StoredMembersReadBackAndReachTheirSettings)
{
    Set(docPath, "MathematicalAngle", true);
    EXPECT_TRUE(app->IsMathematicalAngle());
    EXPECT_TRUE(Get(docPath, "MathematicalAngle").toBool());
    Set(docPath, "TextAngle", 30.0);
    EXPECT_DOUBLE_EQ(app->GetTextAngle(), 30.0);
    EXPECT_DOUBLE_EQ(Get(docPath, "TextAngle").toDouble(), 30.0);
    Set(docPath, "Color", QVariant::fromValue<qint32>(0x0000FF));
    EXPECT_EQ(app->GetCurrentColor(), COLORREF(0x0000FF));
    Set(docPath, "PrinterLeftMargin", 0.75);
    EXPECT_FLOAT_EQ(app->printerMargins[2], 0.75f);
    EXPECT_DOUBLE_EQ(Get(docPath, "PrinterLeftMargin").toDouble(), 0.75);
    doc->SetDrawingUnit(10.0);
    Set(docPath, "Handle2Y", 3.0);
    EXPECT_DOUBLE_EQ(doc->GetHandlePoints()->points[1].y, 30.0);
}

TEST_F(AutomationTest, ADrawingUnitThatIsNoPositiveNumberIsRefused)
{
    Set(docPath, "DrawingUnit", 25.4);
    EXPECT_DOUBLE_EQ(doc->GetDrawingUnit(), 25.4);
    for (const double wrong : { 0.0, -2.0 }) {
        Set(docPath, "DrawingUnit", wrong);
        EXPECT_DOUBLE_EQ(doc->GetDrawingUnit(), 25.4);
    }
}

// What the user changes through the settings shows in the active drawing's
// members.
TEST_F(AutomationTest, SettersCopyIntoTheActiveDrawing)
{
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
    Set(docPath, "Visible", false);
    EXPECT_FALSE(frame->IsWindowVisible());
    EXPECT_FALSE(Get(docPath, "Visible").toBool());
    Set(docPath, "Visible", true);
    EXPECT_TRUE(frame->IsWindowVisible());
}

TEST_F(AutomationTest, EachReadOfAnObjectMemberGivesANewObject)
{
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
    EXPECT_EQ(CommandIdOfName(CString(std::string(260, 'A').c_str())), 0);
    EXPECT_EQ(CommandIdOfName("NOSUCH"), 0);
}

TEST_F(AutomationTest, ARefusedCommandPostsNothing)
{
    for (const char* name : { "NOSUCH", "STOP" }) {
        SCOPED_TRACE(name);
        const int source = frame->GetLastCommandCode();
        const WORD running = doc->GetCurrentCommand();
        QDBusPendingCall call = StartCommand(name);
        EXPECT_EQ(ResultOf(call), -1);
        QTest::qWait(20);
        EXPECT_EQ(frame->GetLastCommandCode(), source);
        EXPECT_EQ(doc->GetCurrentCommand(), running);
    }
}

TEST_F(AutomationTest, ACommandFromGdbusWaitsForTheUsersClicks)
{
    QStringList args = Gdbus("call", docPath);
    args << "--method"
         << "tessaly.Document.Command"
         << "RECTANGLE"
         << "/";
    auto gdbus = StartTool("gdbus", args);
    ASSERT_TRUE(QTest::qWaitFor([&] { return doc->GetCurrentCommand() == kRectangle; }, kWaitMs));
    EXPECT_EQ(frame->GetLastCommandCode(), 0x80);
    QTest::qWait(50);
    EXPECT_EQ(gdbus->state(), QProcess::Running);

    Click({ 300, 250 });
    Click({ 520, 420 });
    ASSERT_TRUE(QTest::qWaitFor([&] { return gdbus->state() == QProcess::NotRunning; }, kWaitMs));
    EXPECT_EQ(QString::fromUtf8(gdbus->readAllStandardOutput()).trimmed(), "(int16 0,)");
    ASSERT_EQ(Entities().size(), 1u);
    const QImage byAutomation = Repainted();

    // The same rectangle drawn from the menu looks the same.
    Command(kUndo);
    QApplication::processEvents();
    ASSERT_TRUE(Entities().empty());
    const QImage blank = Repainted();
    EXPECT_NE(byAutomation, blank);
    Command(kRectangle);
    Click({ 300, 250 });
    Click({ 520, 420 });
    QApplication::processEvents();
    ASSERT_EQ(Entities().size(), 1u);
    EXPECT_EQ(Repainted(), byAutomation);
}

// A client's wait step ends with one click; its command waits on for the
// next.
TEST_F(AutomationTest, GetPointFromViewEndsAfterOneClick)
{
    QDBusPendingCall command = StartCommand("RECTANGLE");
    ASSERT_TRUE(QTest::qWaitFor([&] { return doc->GetCurrentCommand() == kRectangle; }, kWaitMs));
    QDBusMessage message = QDBusMessage::createMethodCall(
        CAutomationBus::kServiceName, docPath, "tessaly.Document", "GetPointFromView");
    message.setArguments({ QVariant::fromValue<qint16>(qint16(kRectangle)) });
    QDBusPendingCall step = client->asyncCall(message, 60000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return service->WaitingCallCount() == 2; }, kWaitMs));
    QTest::qWait(50);
    EXPECT_FALSE(step.isFinished());

    Click({ 300, 250 });
    ASSERT_TRUE(QTest::qWaitFor([&] { return step.isFinished(); }, kWaitMs));
    EXPECT_FALSE(step.isError());
    EXPECT_EQ(doc->GetInputPointCount(), 1);
    QTest::qWait(50);
    EXPECT_FALSE(command.isFinished());
    Click({ 520, 420 });
    EXPECT_EQ(ResultOf(command), 0);
}

// Closing the drawing a call waits on answers the call with an error.
TEST_F(AutomationTest, ClosingTheDrawingEndsItsWaits)
{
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
    Call("/Application", "tessaly.Application", "Quit");
    ASSERT_TRUE(QTest::qWaitFor([&] { return call.isFinished(); }, kWaitMs));
    EXPECT_TRUE(call.isError());
    EXPECT_EQ(service->WaitingCallCount(), 0);
    EXPECT_EQ(CWnd::FromHandle(frame->GetSafeHwnd()), nullptr);
    frame = nullptr;
}

// --- Parameters ---------------------------------------------------------------------

TEST_F(AutomationTest, ARadiusGoesToItsCommandOnce)
{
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
        BYTE mask[100] = {};
        MarkTypeList(p->list.value, mask);
        EXPECT_EQ(mask[5] != 0, c.marks5);
        EXPECT_EQ(mask[12] != 0, c.marks12);
    }

    const QString units = NewObject("AutoParameter");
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
    frame->SetCommandInputMode(0x80);
    ASSERT_EQ(app->StartCommand(*doc, 10137, 0x4000), 1);
    std::string text;
    doc->GetCommandFilePath(text);
    EXPECT_EQ(text, "3");
    EXPECT_FALSE(service->ParameterAt(units)->distance.set);
    app->SetAutomationParameter(nullptr);
}

// A value object is its client's; the application's registered parameter
// object lives on while registered.
TEST_F(AutomationTest, ValueObjectsGoWithTheirClient)
{
    QStringList args = Gdbus("call", docPath);
    args << "--method"
         << "org.freedesktop.DBus.Properties.Get"
         << "tessaly.Document"
         << "AutoPoint";
    EXPECT_TRUE(RunTool("gdbus", args).contains("/AutoPoint/"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return service->ValueObjectCount() == 0; }, kWaitMs));

    // A refused command leaves its parameter object registered: it outlives
    // its client for as long as the application holds it.
    const QString parameter = NewObject("AutoParameter");
    Set(parameter, "nCopy", QVariant::fromValue<qint16>(5));
    QDBusPendingCall call = StartCommand("STOP", parameter);
    EXPECT_EQ(ResultOf(call), -1);
    CAutoParameter* registered = app->GetAutomationParameter();
    ASSERT_EQ(registered, service->ParameterAt(parameter));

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
    int Line(double x1, double y1, double x2, double y2)
    {
        CPoint3D points[2] = { CPoint3D(x1, y1, 5.0), CPoint3D(x2, y2, 5.0) };
        return NewEntity(1, points, 2);
    }
    QString EntityObject(int id)
    {
        const QDBusMessage reply
            = Call(docPath, "tessaly.Document", "AutoEntity", { QVariant::fromValue<qint32>(id) });
        return reply.arguments().value(0).value<QDBusObjectPath>().path();
    }
};

TEST_F(AutomationEntityTest, WritesReachTheEntity)
{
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
    doc->SetDrawingUnit(25.4);
    const int id = Line(25.4, 50.8, 100, 50);
    const QString entity = EntityObject(id);
    const QString point = NewObject("AutoPoint");
    Call(entity, "tessaly.AutoEntity", "GetPoint",
        { QVariant::fromValue<qint16>(0), QVariant::fromValue(QDBusObjectPath(point)) });
    EXPECT_DOUBLE_EQ(Get(point, "x").toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(Get(point, "y").toDouble(), 2.0);

    Set(point, "x", 3.0);
    Call(entity, "tessaly.AutoEntity", "SetPoint",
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
    entity.stringPtr = 1;
    entity.PutText("gone");
    CAutoPoint point { 1.0, 2.0 };
    entity.SetPoint(0, &point);
    entity.GetPoint(0, &point);
    EXPECT_DOUBLE_EQ(point.x, 1.0);
    EXPECT_EQ(entity.Color, 0x0000FF);
}

// --- The drawing parameter object ------------------------------------------------------

TEST(DrawParams, ArcTakesCreateAsAndTheLastAngleOnce)
{
    CAppContext app;
    app.SetArcAngle(45.0);
    app.SetArcCreateAs(0);
    CDrawParams params;
    params.nSide.Put(6);
    params.ApplyToArc(app);
    EXPECT_DOUBLE_EQ(app.GetArcSpanAngle(), 45.0);

    params.angle.Put(30.0);
    params.angle.Put(60.0);
    params.createAs.Put(1);
    params.ApplyToArc(app);
    EXPECT_DOUBLE_EQ(app.GetArcSpanAngle(), 60.0);
    EXPECT_EQ(app.arcCreateAs, 1);
    app.SetArcAngle(10.0);
    params.ApplyToArc(app);
    EXPECT_DOUBLE_EQ(app.GetArcSpanAngle(), 10.0);
    EXPECT_TRUE(params.nSide.set);
}

// --- The name on the bus -----------------------------------------------------------------

TEST_F(AutomationTest, ASecondInstanceGetsTheNameWhenTheFirstQuits)
{
    CAutomationBus second(*app);
    ASSERT_TRUE(second.Start(bus->address));
    QTest::qWait(100);
    EXPECT_TRUE(service->OwnsName());
    EXPECT_FALSE(second.OwnsName());
    // gdbus prints the owner as (':1.5',).
    const QStringList ownerCall = { "call", "--address", bus->address, "--dest",
        "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus", "--method",
        "org.freedesktop.DBus.GetNameOwner", CAutomationBus::kServiceName };
    const QString secondName = '\'' + second.Connection().baseService() + '\'';
    EXPECT_FALSE(RunTool("gdbus", ownerCall).contains(secondName));

    service->Stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.OwnsName(); }, kWaitMs));
    EXPECT_TRUE(RunTool("gdbus", ownerCall).contains(secondName));
}

TEST(AutomationBusStart, WithoutABusThereIsNoService)
{
    CKrdApp app;
    CAutomationBus service(app);
    EXPECT_FALSE(service.Start("unix:path=/nonexistent/tessaly-test-bus"));
    EXPECT_FALSE(service.IsConnected());
}

TEST(ActivationFile, StartsTheProgramForEmbedding)
{
    QFile file(QStringLiteral(TESSALY_BINARY_DIR "/tessaly.Application.service"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.startsWith("[D-BUS Service]\n"));
    EXPECT_TRUE(text.contains("\nName=tessaly.Application\n"));
    EXPECT_TRUE(QRegularExpression("\nExec=/\\S*/tessaly -Embedding\n").match(text).hasMatch());
}

} // namespace
