// The automation service on the bus: objects, properties, calls and waits.
#include "scripting/automation/automation_bus.h"

#include "app/krd_app.h"
#include "commands/dispatch/auto_parameter.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "frame/main_frame.h"
#include "platform/resources.h"
#include "scripting/automation/auto_objects.h"
#include "scripting/automation/doc_commands.h"
#include "scripting/automation/doc_methods.h"
#include "scripting/automation/doc_properties.h"
#include "scripting/automation/kd2app.h"
#include "scripting/automation/parameter_members.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QEvent>
#include <QVariantMap>

#include <algorithm>
#include <cstdio>
#include <type_traits>

namespace {

constexpr const char* kPropertiesInterface = "org.freedesktop.DBus.Properties";
constexpr const char* kIntrospectableInterface = "org.freedesktop.DBus.Introspectable";
// The done mark and the alive tokens are polled, so this is also about the longest a finished
// command's reply is held back while the event loop is idle.
constexpr int kWaitCheckMs = 20;

QString InterfaceOf(const char* kind)
{
    return QLatin1String(CAutomationBus::kServiceName) + QLatin1Char('.') + QLatin1String(kind);
}

// One member as introspection lists it.
struct BusMember {
    QString name;
    QString type; // a property's type; empty for a method
    QList<QPair<QString, QString>> in; // a method's arguments: name, type
    QString out; // a method's result type, empty for none
};

QString PropertyXml(const QString& name, char type)
{
    return QStringLiteral("    <property name=\"%1\" type=\"%2\" access=\"readwrite\"/>\n")
        .arg(name, QString(QChar(type)));
}

// The inputs are written in call order before the result, because a bus client matches arguments
// by position.
QString MethodXml(const BusMember& m)
{
    QString xml = QStringLiteral("    <method name=\"%1\">\n").arg(m.name);
    for (const auto& [argName, type] : m.in)
        xml += QStringLiteral("      <arg name=\"%1\" type=\"%2\" direction=\"in\"/>\n")
                   .arg(argName, type);
    if (!m.out.isEmpty())
        xml += QStringLiteral("      <arg name=\"result\" type=\"%1\" direction=\"out\"/>\n")
                   .arg(m.out);
    return xml + QStringLiteral("    </method>\n");
}

// The same layout for a drawing's method, which may have several results, so these carry names of
// their own instead of "result".
QString MethodXml(const DocMethod& m)
{
    QString xml = QStringLiteral("    <method name=\"%1\">\n").arg(QLatin1String(m.name));
    for (const auto& [argName, type] : MethodArguments(m.in))
        xml += QStringLiteral("      <arg name=\"%1\" type=\"%2\" direction=\"in\"/>\n")
                   .arg(argName, type);
    for (const auto& [argName, type] : MethodArguments(m.out))
        xml += QStringLiteral("      <arg name=\"%1\" type=\"%2\" direction=\"out\"/>\n")
                   .arg(argName, type);
    return xml + QStringLiteral("    </method>\n");
}

QString InterfaceXml(const QString& name, const QString& body)
{
    return QStringLiteral("  <interface name=\"%1\">\n%2  </interface>\n").arg(name, body);
}

QVariant Path(const QString& path)
{
    return QVariant::fromValue(QDBusObjectPath(path));
}

// Takes a real object path or plain text, the two forms BusValueRefusal accepts for an object.
QString PathOf(const QVariant& value)
{
    if (value.canConvert<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

// The application object's properties, in member order; its methods follow.
// ActiveDocument is the bus's (it names a drawing by its path): no get here.
struct AppProperty {
    // A null get marks a value that needs the bus itself: GetProperty then answers with the active
    // drawing's path.
    const char* name;
    AutoType type;
    QVariant (*get)(const CKd2APP& a);
    void (*put)(CKd2APP& a, const QVariant& value);
};

// Fills the put slot of members that cannot be written. SetProperty calls an application member's
// put without testing it for null, so the slot must not be empty.
void Ignore(CKd2APP&, const QVariant&)
{
}

// The lambdas capture nothing, which is what lets them be stored as plain function pointers. The
// order here is the order introspection lists.
const AppProperty kAppProperties[] = {
    // Stored only: the object never assigns it.
    { "Application", AutoType::Object, [](const CKd2APP&) { return Path(QStringLiteral("/")); },
        &Ignore },
    { "Path", AutoType::String, [](const CKd2APP& a) { return ToBus(AutoType::String, a.Path); },
        [](CKd2APP& a, const QVariant& v) { a.Path = FromBus<CString>(v); } },
    { "Visible", AutoType::Bool, [](const CKd2APP& a) { return ToBus(AutoType::Bool, a.Visible); },
        [](CKd2APP& a, const QVariant& v) { a.PutVisible(FromBus<BOOL>(v)); } },
    { "Top", AutoType::Short, [](const CKd2APP& a) { return ToBus(AutoType::Short, a.Top); },
        [](CKd2APP& a, const QVariant& v) { a.PutTop(FromBus<short>(v)); } },
    { "Left", AutoType::Short, [](const CKd2APP& a) { return ToBus(AutoType::Short, a.Left); },
        [](CKd2APP& a, const QVariant& v) { a.PutLeft(FromBus<short>(v)); } },
    { "Width", AutoType::Short, [](const CKd2APP& a) { return ToBus(AutoType::Short, a.Width); },
        [](CKd2APP& a, const QVariant& v) { a.PutWidth(FromBus<short>(v)); } },
    { "Height", AutoType::Short, [](const CKd2APP& a) { return ToBus(AutoType::Short, a.Height); },
        [](CKd2APP& a, const QVariant& v) { a.PutHeight(FromBus<short>(v)); } },
    { "UserControl", AutoType::Bool,
        [](const CKd2APP& a) { return ToBus(AutoType::Bool, a.UserControl); },
        [](CKd2APP& a, const QVariant& v) { a.UserControl = FromBus<BOOL>(v); } },
    { "FullName", AutoType::String,
        [](const CKd2APP& a) { return ToBus(AutoType::String, a.FullName); },
        [](CKd2APP& a, const QVariant& v) { a.FullName = FromBus<CString>(v); } },
    { "Name", AutoType::String, [](const CKd2APP& a) { return ToBus(AutoType::String, a.Name); },
        [](CKd2APP& a, const QVariant& v) { a.Name = FromBus<CString>(v); } },
    // A put does nothing.
    { "ActiveDocument", AutoType::Object, nullptr, &Ignore },
};

// The match is exact, including case. Null leads to the UnknownProperty error in HandleProperties.
const AppProperty* FindAppProperty(const QString& name)
{
    for (const AppProperty& p : kAppProperties) {
        if (name == QLatin1String(p.name))
            return &p;
    }
    return nullptr;
}

// This list feeds introspection alone. CallApplication tests the names and argument counts itself,
// so a new method must be added in both places.
const QList<BusMember>& ApplicationMethods()
{
    static const QList<BusMember> members = {
        { "BringToTop", {}, {}, {} },
        { "Quit", {}, {}, {} },
        { "ShowWindow", {}, { { "show", "n" } }, {} },
        { "Open", {}, { { "path", "s" } }, {} },
        { "New", {}, {}, {} },
        { "InitializeKrd", {}, { { "text", "s" } }, "b" },
    };
    return members;
}

// The entity object's properties, in member order; its two methods follow.
// Document is the bus's (it names a drawing by its path): no get or put here.
struct EntityProperty {
    // Both pointers are null for Document, and GetProperty and SetProperty branch on that to
    // translate between a drawing and its path.
    const char* name;
    AutoType type;
    QVariant (*get)(const CAutoEntity& entity);
    void (*put)(CAutoEntity& entity, const QVariant& value);
};

// A member that is only stored.
template <auto M, AutoType T> EntityProperty Stored(const char* name)
{
    // The member pointer is a template argument rather than a captured value, so the lambdas still
    // convert to function pointers.
    return { name, T, [](const CAutoEntity& e) { return ToBus(T, e.*M); },
        [](CAutoEntity& e, const QVariant& v) {
            // decltype gives a reference here, so it is stripped to the plain type, such as short
            // or CString, that FromBus is made for.
            e.*M = FromBus<std::remove_cvref_t<decltype(e.*M)>>(v);
        } };
}

// A member whose put acts on the entity.
template <auto M, auto Put, AutoType T> EntityProperty Acting(const char* name)
{
    // Reads the field directly but writes through the put function, which stores the value and
    // then changes the drawing. The value is converted to the field's type.
    return { name, T, [](const CAutoEntity& e) { return ToBus(T, e.*M); },
        [](CAutoEntity& e, const QVariant& v) {
            (e.*Put)(FromBus<std::remove_cvref_t<decltype(e.*M)>>(v));
        } };
}

// A stored member can still steer later calls: ID chooses the entity the puts act on, nPoints
// bounds the point index, and a stringPtr other than 0 makes PutText lay the entity out again.
const EntityProperty kEntityProperties[] = {
    Stored<&CAutoEntity::pointPtr, AutoType::Long>("pointPtr"),
    Stored<&CAutoEntity::stringPtr, AutoType::Long>("stringPtr"),
    Stored<&CAutoEntity::group, AutoType::Short>("group"),
    Stored<&CAutoEntity::entityType, AutoType::Short>("entityType"),
    Stored<&CAutoEntity::nPoints, AutoType::Short>("nPoints"),
    Stored<&CAutoEntity::mark, AutoType::Short>("mark"),
    Stored<&CAutoEntity::ID, AutoType::Long>("ID"),
    { "Document", AutoType::Object, nullptr, nullptr },
    Acting<&CAutoEntity::Color, &CAutoEntity::PutColor, AutoType::Long>("Color"),
    Acting<&CAutoEntity::Layer, &CAutoEntity::PutLayer, AutoType::Short>("Layer"),
    Acting<&CAutoEntity::LineThickness, &CAutoEntity::PutLineThickness, AutoType::Float>(
        "LineThickness"),
    Acting<&CAutoEntity::LineScale, &CAutoEntity::PutLineScale, AutoType::Float>("LineScale"),
    Acting<&CAutoEntity::LineType, &CAutoEntity::PutLineType, AutoType::Short>("LineType"),
    Acting<&CAutoEntity::Text, &CAutoEntity::PutText, AutoType::String>("Text"),
};

const EntityProperty* FindEntityProperty(const QString& name)
{
    for (const EntityProperty& p : kEntityProperties) {
        if (name == QLatin1String(p.name))
            return &p;
    }
    return nullptr;
}

} // namespace

// --- The node Qt hands the calls of a subtree to -----------------------------

class CBusNode : public QDBusVirtualObject {
public:
    // Keeps a reference only, so the bus must outlive its nodes. It owns them in m_nodes and drops
    // them in Stop.
    explicit CBusNode(CAutomationBus& bus)
        : m_bus(bus)
    {
    }
    QString introspect(const QString& path) const override { return m_bus.Introspect(path); }
    // The result tells Qt whether the message was taken; on false Qt deals with it itself.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        return m_bus.Handle(message, connection);
    }

private:
    CAutomationBus& m_bus;
};

// The kind says which one pointer is set, and the property code dereferences that pointer without
// another test. The two must therefore be set together, before the object goes to NewObject.
struct CAutomationBus::ValueObject {
    Kind kind = Kind::None;
    // The bus name of the client that asked for the object, by which OnNameOwnerChanged finds what
    // to erase.
    QString owner;
    std::unique_ptr<CAutoPoint> point;
    std::unique_ptr<CAutoValue> value;
    std::unique_ptr<CAutoEntity> entity;
    // Shared, because m_registeredParameter may still need the object after its client has left
    // and its path is gone.
    std::shared_ptr<CAutoParameter> parameter;
};

// A call whose reply is still owed. PushWait makes it; CheckWaits, FailWaits, EndOtherClientsWaits
// or DropWaits ends it. Whoever removes an entry must see that the client gets an answer, since Qt
// sends none for a delayed reply.
struct CAutomationBus::Waiting {
    QDBusMessage call;
    // A method's wait: its reply once done, and the reply when its drawing
    // goes meanwhile.
    bool method = false;
    std::function<QList<QVariant>()> finish;
    QList<QVariant> closed;
    std::function<void()> release;
    CKrdDoc* document = nullptr;
    // Tells whether the document pointer above may still be followed; a closed drawing leaves the
    // pointer dangling and this one expired.
    std::weak_ptr<int> alive;
    bool viewStep = false;
    // A command call's first look comes after the posted command has passed
    // the gate; a view step ends at a click.
    bool started = false;
    bool clicked = false;
    // Names the wait for code that runs later, when the entry itself may already be gone.
    int number = 0;
};

// --- Message boxes during a call ----------------------------------------------------

class CAutomationBus::CallMessages : public MessageHandler {
public:
    explicit CallMessages(CAutomationBus& bus)
        : m_bus(bus)
    {
    }
    // Turns a box raised while a call runs into text for the client. The text is kept in the scope
    // of the innermost call, and Handle sends it as the error reply. Boxes that belong to the user
    // go on to the previous handler.
    int ShowMessage(const CString& text, const CString& caption, UINT type) override
    {
        CallScope* scope = m_bus.m_scopes.empty() ? nullptr : m_bus.m_scopes.back();
        // A box of a dialog the call opened for the user is the user's, and
        // so is a question (Yes or No: a save prompt): the user decides it.
        const std::vector<int> buttons = MessageBoxButtons(type);
        // A box counts as a question by its icon or by having a Yes button, so a Yes/No box with
        // another icon is recognised too.
        const bool question = (type & MB_ICONMASK) == MB_ICONQUESTION
            || std::find(buttons.begin(), buttons.end(), IDYES) != buttons.end();
        // Without a scope no call is running. If the active dialog differs from the one noted when
        // the call began, it was opened since then, and the box belongs to whoever is using that
        // dialog.
        if (!scope || QApplication::activeModalWidget() != scope->modal || question)
            return m_bus.m_previousMessages->ShowMessage(text, caption, type);
        scope->messages << QString::fromUtf8(text.GetString());
        // Nothing goes on that the client did not ask for.
        if (std::find(buttons.begin(), buttons.end(), IDCANCEL) != buttons.end())
            return IDCANCEL;
        // With no Cancel button the caller gets the box's default answer, so the code that asked
        // can go on without a user.
        return MessageBoxDefaultResult(type);
    }
    void Beep(UINT type) override { m_bus.m_previousMessages->Beep(type); }

private:
    CAutomationBus& m_bus;
};

// Sets up state without touching the bus: the connection, the event filter and the message handler
// come with Start, and the timer runs once PushWait has a call to watch.
CAutomationBus::CAutomationBus(CKrdApp& app, QObject* parent)
    : QObject(parent)
    , m_app(app)
    , m_application(std::make_unique<CKd2APP>(app))
    , m_messages(std::make_unique<CallMessages>(*this))
{
    ListenForCommandFailures();
    m_waitTimer.setInterval(kWaitCheckMs);
    connect(&m_waitTimer, &QTimer::timeout, this, &CAutomationBus::CheckWaits);
    // Answers the waiting clients while the connection is still open; after it closes they would
    // have to run into their own timeouts.
    connect(qApp, &QCoreApplication::aboutToQuit, this,
        [this] { FailWaits(QStringLiteral("The program ended before the command finished.")); });
}

CAutomationBus::~CAutomationBus()
{
    Stop();
}

// Connects to the given address, or to the session bus when it is empty. On failure nothing stays
// registered, and the program can go on without automation.
bool CAutomationBus::Start(const QString& address)
{
    static int connections = 0;
    // Qt finds connections by name, so each start takes a fresh one: the first ends in 1, the next
    // in 2.
    m_connectionName = QStringLiteral("tessaly-automation-%1").arg(++connections);
    QDBusConnection connection = address.isEmpty()
        ? QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName)
        : QDBusConnection::connectToBus(address, m_connectionName);
    if (!connection.isConnected()) {
        std::fprintf(stderr, "tessaly: no session bus, automation is not offered (%s)\n",
            qPrintable(connection.lastError().message()));
        QDBusConnection::disconnectFromBus(m_connectionName);
        return false;
    }
    m_connected = true;
    const struct {
        const char* path;
        QDBusConnection::VirtualObjectRegisterOption option;
    } nodes[] = {
        { "/Application", QDBusConnection::SingleNode },
        { "/Document", QDBusConnection::SubPath },
        { "/AutoPoint", QDBusConnection::SubPath },
        { "/AutoValue", QDBusConnection::SubPath },
        { "/AutoEntity", QDBusConnection::SubPath },
        { "/AutoParameter", QDBusConnection::SubPath },
    };
    // SubPath sends calls for children such as /Document/3 to the same node, so objects made later
    // need no registration. Qt keeps the raw node pointer, which is why m_nodes holds the nodes
    // until Stop has unregistered them.
    for (const auto& node : nodes) {
        m_nodes.push_back(std::make_unique<CBusNode>(*this));
        connection.registerVirtualObject(
            QLatin1String(node.path), m_nodes.back().get(), node.option);
    }
    connection.connect(QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("NameOwnerChanged"), this,
        SLOT(OnNameOwnerChanged(QString, QString, QString)));
    // The first instance owns the name; later ones wait in the queue.
    connection.interface()->registerService(QLatin1String(kServiceName),
        QDBusConnectionInterface::QueueService, QDBusConnectionInterface::DontAllowReplacement);
    // Installed on the application, the filter sees the events of every window, which is how a
    // click in a view can end a GetPointFromView wait.
    qApp->installEventFilter(this);
    // The earlier handler is kept both to pass the user's boxes on and to be put back by Stop.
    m_previousMessages = SetMessageHandler(m_messages.get());
    return true;
}

// Undoes Start, and is also called from the destructor. Waiting calls are answered first, while
// the connection still exists. A second call finds no waits, no parameter and no connection, and
// returns early.
void CAutomationBus::Stop()
{
    FailWaits(QStringLiteral("The program ended before the command finished."));
    // The application lets go of the parameter object it would otherwise
    // keep after the object is gone.
    if (m_registeredParameter && m_app.GetAutomationParameter() == m_registeredParameter.get())
        m_app.SetAutomationParameter(nullptr);
    m_registeredParameter.reset();
    if (!m_connected)
        return;
    qApp->removeEventFilter(this);
    if (m_previousMessages) {
        SetMessageHandler(m_previousMessages);
        m_previousMessages = nullptr;
    }
    QDBusConnection connection = Connection();
    // These must be the paths Start registered; a path added there has to be added here as well.
    for (const char* path : { "/Application", "/Document", "/AutoPoint", "/AutoValue",
             "/AutoEntity", "/AutoParameter" })
        connection.unregisterObject(QLatin1String(path), QDBusConnection::UnregisterTree);
    connection.interface()->unregisterService(QLatin1String(kServiceName));
    QDBusConnection::disconnectFromBus(m_connectionName);
    m_connected = false;
    // The nodes go last, when no registration points at them any more.
    m_nodes.clear();
}

bool CAutomationBus::OwnsName() const
{
    if (!m_connected)
        return false;
    // Compares the name's present owner with this connection's unique name, so an instance still
    // queued for the name gets false.
    QDBusConnection connection = Connection();
    const QDBusReply<QString> owner
        = connection.interface()->serviceOwner(QLatin1String(kServiceName));
    return owner.isValid() && owner.value() == connection.baseService();
}

QDBusConnection CAutomationBus::Connection() const
{
    return QDBusConnection(m_connectionName);
}

CMainFrame* CAutomationBus::MainFrame() const
{
    auto* frame = dynamic_cast<CMainFrame*>(m_app.m_pMainWnd);
    // A frame object whose window is already gone counts as no frame. CheckWaits takes that as the
    // end of the program.
    return frame && frame->GetSafeHwnd() ? frame : nullptr;
}

// --- Objects and paths ---------------------------------------------------------

QString CAutomationBus::DocumentPath(CKrdDoc* document)
{
    // Gives a drawing its path, numbering it on first use. Null gives "/", the path that stands
    // for no object.
    if (!document)
        return QStringLiteral("/");
    // Closed drawings are dropped before addresses are compared. Otherwise a new drawing allocated
    // at a closed one's address would be given the old path.
    for (auto it = m_documents.begin(); it != m_documents.end();) {
        if (it->second.second.expired()) {
            it = m_documents.erase(it);
            continue;
        }
        if (it->second.first == document)
            return QStringLiteral("/Document/%1").arg(it->first);
        ++it;
    }
    // Numbers are not reused: after drawing 1 closes, the next one is /Document/2 or higher, so a
    // client's old path cannot come to mean another drawing.
    const int number = m_nextDocument++;
    m_documents[number] = { document, document->GetAutoProperties().alive };
    return QStringLiteral("/Document/%1").arg(number);
}

// Finds an open drawing by its path. A different prefix, a tail that is not a number, an unknown
// number and a closed drawing all give null, and a closed one is forgotten on the way.
CKrdDoc* CAutomationBus::DocumentAt(const QString& path)
{
    if (!path.startsWith(QLatin1String("/Document/")))
        return nullptr;
    bool ok = false;
    // The prefix is 10 characters long, so "/Document/7" leaves "7".
    const int number = path.mid(10).toInt(&ok);
    auto it = m_documents.find(number);
    if (!ok || it == m_documents.end())
        return nullptr;
    if (it->second.second.expired()) {
        m_documents.erase(it);
        return nullptr;
    }
    return it->second.first;
}

CAutomationBus::Kind CAutomationBus::KindOf(const QString& path) const
{
    if (path == QLatin1String("/Application"))
        return Kind::Application;
    // Judged by the prefix alone, so this kind does not prove that the drawing exists. Handle
    // therefore asks DocumentAt as well before going on.
    if (path.startsWith(QLatin1String("/Document/")))
        return Kind::Document;
    auto it = m_objects.find(path);
    return it == m_objects.end() ? Kind::None : it->second.kind;
}

// Files the object under a new path and returns it. One counter serves the four kinds, so a point
// numbered 4 may be followed by an entity numbered 5. The kind must be one of the four in the
// table, because at() throws for others.
QString CAutomationBus::NewObject(ValueObject object, const QString& owner)
{
    static const std::map<Kind, const char*> prefixes
        = { { Kind::Point, "/AutoPoint/" }, { Kind::Value, "/AutoValue/" },
              { Kind::Entity, "/AutoEntity/" }, { Kind::Parameter, "/AutoParameter/" } };
    const QString path = QLatin1String(prefixes.at(object.kind)) + QString::number(m_nextObject++);
    object.owner = owner;
    m_objects.emplace(path, std::move(object));
    return path;
}

int CAutomationBus::ValueObjectCount() const
{
    return int(m_objects.size());
}

int CAutomationBus::WaitingCallCount() const
{
    return int(m_waits.size());
}

// Null means either that nothing is at the path or that the object there is of another kind,
// because only a point has this pointer set. ParameterAt and EntityAt work the same way.
CAutoPoint* CAutomationBus::PointAt(const QString& path) const
{
    auto it = m_objects.find(path);
    return it == m_objects.end() ? nullptr : it->second.point.get();
}

CAutoParameter* CAutomationBus::ParameterAt(const QString& path) const
{
    auto it = m_objects.find(path);
    return it == m_objects.end() ? nullptr : it->second.parameter.get();
}

CAutoEntity* CAutomationBus::EntityAt(const QString& path) const
{
    auto it = m_objects.find(path);
    return it == m_objects.end() ? nullptr : it->second.entity.get();
}

// A unique name such as ":1.42" is its own owner, so name and old owner agree exactly when a
// connection ends. A service name being released has an owner with a different name and is passed
// over.
void CAutomationBus::OnNameOwnerChanged(
    const QString& name, const QString& oldOwner, const QString& newOwner)
{
    // A client left the bus: the objects it held go with it.
    if (!newOwner.isEmpty() || name != oldOwner)
        return;
    for (auto it = m_objects.begin(); it != m_objects.end();) {
        if (it->second.owner == name)
            it = m_objects.erase(it);
        else
            ++it;
    }
    // The points are filed by path and client together, so one client may have entries for several
    // drawings.
    for (auto it = m_setAsidePoints.begin(); it != m_setAsidePoints.end();) {
        if (it->first.second == name)
            it = m_setAsidePoints.erase(it);
        else
            ++it;
    }
}

// --- Introspection -----------------------------------------------------------

QString CAutomationBus::Introspect(const QString& path)
{
    // Builds the description from the same tables that GetProperty and SetProperty search, so a
    // property added to a table is listed without a change here. A path with no object gives empty
    // text.
    QString body;
    const Kind kind = KindOf(path);
    switch (kind) {
    case Kind::Application:
        for (const AppProperty& p : kAppProperties)
            body += PropertyXml(QLatin1String(p.name), BusSignature(p.type));
        for (const BusMember& m : ApplicationMethods())
            body += MethodXml(m);
        return InterfaceXml(InterfaceOf("Application"), body);
    case Kind::Document:
        if (!DocumentAt(path))
            return {};
        for (const DocProperty& p : DocProperties())
            body += PropertyXml(QLatin1String(p.name), BusSignature(p.type));
        for (const DocMethod& m : DocMethods())
            body += MethodXml(m);
        return InterfaceXml(InterfaceOf("Document"), body);
    case Kind::Point:
        body = PropertyXml(QStringLiteral("x"), 'd') + PropertyXml(QStringLiteral("y"), 'd');
        return InterfaceXml(InterfaceOf("AutoPoint"), body);
    case Kind::Value:
        body = PropertyXml(QStringLiteral("value"), 'i')
            + PropertyXml(QStringLiteral("realValue"), 'd');
        return InterfaceXml(InterfaceOf("AutoValue"), body);
    case Kind::Entity:
        for (const EntityProperty& p : kEntityProperties)
            body += PropertyXml(QLatin1String(p.name), BusSignature(p.type));
        body += MethodXml({ "GetPoint", {}, { { "index", "n" }, { "point", "o" } }, {} });
        body += MethodXml({ "SetPoint", {}, { { "index", "n" }, { "point", "o" } }, {} });
        return InterfaceXml(InterfaceOf("AutoEntity"), body);
    case Kind::Parameter:
        for (const ParameterMember& m : ParameterMembers())
            body += PropertyXml(QLatin1String(m.name), BusSignature(m.type));
        return InterfaceXml(InterfaceOf("AutoParameter"), body);
    case Kind::None:
        // The drawings' parent lists each open drawing's node.
        if (path == QLatin1String("/Document")) {
            // DocumentPath numbers a drawing that has no number yet, so listing the drawings is
            // what makes them reachable. Section 2 of "/Document/3" is the "3" after the second
            // slash.
            for (CKrdDoc* document : OpenDocuments())
                body += QStringLiteral("  <node name=\"%1\"/>\n")
                            .arg(DocumentPath(document).section('/', 2, 2));
            return body;
        }
        break;
    }
    return {};
}

// Goes through the documents of each template in turn and leaves out those that are not drawings.
std::vector<CKrdDoc*> CAutomationBus::OpenDocuments() const
{
    std::vector<CKrdDoc*> documents;
    for (POSITION t = m_app.GetFirstDocTemplatePosition(); t;) {
        CDocTemplate* docTemplate = m_app.GetNextDocTemplate(t);
        for (POSITION d = docTemplate->GetFirstDocPosition(); d;) {
            if (auto* document = dynamic_cast<CKrdDoc*>(docTemplate->GetNextDoc(d)))
                documents.push_back(document);
        }
    }
    return documents;
}

// --- Calls -----------------------------------------------------------------------

bool CAutomationBus::Handle(const QDBusMessage& message, const QDBusConnection& connection)
{
    // Returning false hands the message back to Qt; true means that a reply was sent here or will
    // follow later.
    if (message.type() != QDBusMessage::MethodCallMessage)
        return false;
    // Introspection is Qt's, with the standard interfaces around ours.
    if (message.interface() == QLatin1String(kIntrospectableInterface))
        return false;
    const QString path = message.path();
    if (KindOf(path) == Kind::None || (KindOf(path) == Kind::Document && !DocumentAt(path))) {
        connection.send(message.createErrorReply(
            QDBusError::UnknownObject, QStringLiteral("No object at %1").arg(path)));
        return true;
    }
    // Property calls skip the dialog test, the taking of turns and the point bookkeeping, so a
    // client can still read values while a dialog is open.
    const bool properties = message.interface() == QLatin1String(kPropertiesInterface);
    // While a dialog or message box is up, nothing starts behind it.
    if (!properties && QApplication::activeModalWidget() && StartsCommand(message)) {
        connection.send(message.createErrorReply(QLatin1String(kFailedError),
            QStringLiteral("The program is showing a dialog: %1 was not run. Try again once it "
                           "is closed.")
                .arg(message.member())));
        return true;
    }
    // Each client's points are its own, and a client's command ends no
    // other client's wait in silence.
    CKrdDoc* document = KindOf(path) == Kind::Document ? DocumentAt(path) : nullptr;
    if (document && !properties && StartsCommand(message)) {
        // Waits of other clients end before points change hands, because swapping the points may
        // start the idle command, which ends the command those clients were waiting for.
        EndOtherClientsWaits(*document, message);
        TakeTurnWithPoints(path, *document, message.service());
    }
    // A message box the call meets is its answer: the box is not shown.
    CallScope scope;
    // Notes the dialog that is up as the call begins, so ShowMessage can tell it from one opened
    // during the call.
    scope.modal = QApplication::activeModalWidget();
    // A stack, because an event loop started inside the call can bring in another one. The scope
    // is a local object, so the pop below must follow whatever reply comes back.
    m_scopes.push_back(&scope);
    QDBusMessage reply = properties ? HandleProperties(message) : HandleMethod(message);
    m_scopes.pop_back();
    // The path is looked up again because the call may have closed the drawing; in that case the
    // pointer must not be followed.
    if (document && !properties && DocumentAt(path) == document)
        NotePointOwner(path, *document, message.service());
    if (!scope.messages.isEmpty()) {
        // The error below answers this call, so waits it began are removed without a reply of
        // their own. Leaving them would send the client a second answer.
        DropWaits(scope.waits);
        connection.send(
            message.createErrorReply(QLatin1String(kFailedError), scope.messages.join('\n')));
        return true;
    }
    // A call that began a wait was marked as delayed in PushWait, and its empty return value is
    // not sent.
    if (!message.isDelayedReply())
        connection.send(reply);
    return true;
}

// Decides which calls are held back by an open dialog and, for a drawing, which ones end other
// clients' waits and swap their points.
bool CAutomationBus::StartsCommand(const QDBusMessage& message) const
{
    const QString member = message.member();
    switch (KindOf(message.path())) {
    case Kind::Application:
        return member == QLatin1String("Quit") || member == QLatin1String("Open")
            || member == QLatin1String("New");
    case Kind::Document: {
        // The members that only read the drawing or store a value.
        static const QStringList kQueries
            = { QStringLiteral("AutoEntity"), QStringLiteral("Entity"),
                  QStringLiteral("SetPointsPrompt"), QStringLiteral("IsAnythingSelected") };
        if (kQueries.contains(member))
            return false;
        // Names that begin with Get pass as queries, except the two that take a point. Other names
        // count as starting a command, so a new read-only method with another kind of name belongs
        // in the list above.
        return !member.startsWith(QLatin1String("Get")) || member == QLatin1String("GetPoint")
            || member == QLatin1String("GetPointFromView");
    }
    default:
        return false;
    }
}

namespace {

bool HasPendingPoints(CKrdDoc& document)
{
    // The depth is tested first, so the top command is asked for only when there is one.
    return document.GetCommandDepth() > 0
        && document.GetTopCommandId(0) == CKrdDoc::kAutomationPointCommand
        && document.GetCommandPointCount(0) > 0;
}

} // namespace

void CAutomationBus::EndOtherClientsWaits(CKrdDoc& document, const QDBusMessage& message)
{
    QDBusConnection connection = Connection();
    for (auto it = m_waits.begin(); it != m_waits.end();) {
        // A wait on a closed drawing is passed over; CheckWaits gives it the reply meant for that
        // case.
        if (it->document != &document || it->alive.expired()
            || it->call.service() == message.service()) {
            ++it;
            continue;
        }
        if (it->release)
            it->release();
        connection.send(it->call.createErrorReply(QLatin1String(kFailedError),
            QStringLiteral("Another program's %1 call ended the command this call waited for.")
                .arg(message.member())));
        it = m_waits.erase(it);
    }
}

// Keeps clients from adding to each other's unfinished points. If client A has left two points and
// B calls, A's two are filed under the path and A, the drawing goes idle, and points filed earlier
// for B are put back. A's return in the same way.
void CAutomationBus::TakeTurnWithPoints(
    const QString& path, CKrdDoc& document, const QString& client)
{
    auto owner = m_pointOwners.find(path);
    if (owner != m_pointOwners.end() && owner->second != client && HasPendingPoints(document)) {
        // Another client's points wait in the drawing: they are set aside
        // for that client's next call.
        std::vector<CPoint3D> points;
        // Copied before the idle command starts, since that command clears what is pending.
        document.GetCommandPoints(points);
        m_setAsidePoints[{ path, owner->second }] = std::move(points);
        m_app.StartCommand(document, CKrdDoc::kIdleCommand, 0);
        m_pointOwners.erase(owner);
    }
    auto mine = m_setAsidePoints.find({ path, client });
    if (mine == m_setAsidePoints.end())
        return;
    // Points are put back only into a drawing that has none pending. Each goes in as a
    // SetAutomationPoint followed by the point command, as separate calls in the original order.
    if (!HasPendingPoints(document)) {
        for (const CPoint3D& point : mine->second) {
            document.SetAutomationPoint(point);
            m_app.StartCommand(
                document, CKrdDoc::kAutomationPointCommand, CKrdDoc::kAutomationStart);
        }
        m_pointOwners[path] = client;
    }
    // Removed whether or not the points were put back, so they cannot turn up again in a later
    // call.
    m_setAsidePoints.erase(mine);
}

// Runs after the call, so it sees what the call left behind. A command that used up the points
// also ends their ownership.
void CAutomationBus::NotePointOwner(const QString& path, CKrdDoc& document, const QString& client)
{
    if (HasPendingPoints(document))
        m_pointOwners[path] = client;
    else
        m_pointOwners.erase(path);
}

// Sends no reply, unlike the other ways a wait ends: Handle has the error for the same call ready
// and sends it next.
void CAutomationBus::DropWaits(const std::vector<int>& numbers)
{
    for (auto it = m_waits.begin(); it != m_waits.end();) {
        if (std::find(numbers.begin(), numbers.end(), it->number) == numbers.end()) {
            ++it;
            continue;
        }
        if (it->release)
            it->release();
        it = m_waits.erase(it);
    }
}

QStringList CAutomationBus::PropertyNames(Kind kind) const
{
    QStringList names;
    switch (kind) {
    case Kind::Application:
        for (const AppProperty& p : kAppProperties)
            names << QLatin1String(p.name);
        break;
    case Kind::Document:
        for (const DocProperty& p : DocProperties())
            names << QLatin1String(p.name);
        break;
    case Kind::Point:
        names << QStringLiteral("x") << QStringLiteral("y");
        break;
    case Kind::Value:
        names << QStringLiteral("value") << QStringLiteral("realValue");
        break;
    case Kind::Entity:
        for (const EntityProperty& p : kEntityProperties)
            names << QLatin1String(p.name);
        break;
    case Kind::Parameter:
        for (const ParameterMember& m : ParameterMembers())
            names << QLatin1String(m.name);
        break;
    case Kind::None:
        break;
    }
    return names;
}

// Answers the standard Get, Set and GetAll. The interface name in args[0] is not looked at,
// because an object here has one interface of its own. A wrong argument count is answered like an
// unknown method.
QDBusMessage CAutomationBus::HandleProperties(const QDBusMessage& message)
{
    const QList<QVariant> args = message.arguments();
    const QString member = message.member();
    const QString path = message.path();
    if (member == QLatin1String("GetAll") && args.size() == 1) {
        QVariantMap all;
        for (const QString& name : PropertyNames(KindOf(path))) {
            // Reading an object-valued member hands out a new object:
            // GetAll leaves those out.
            QVariant value;
            // A drawing's property without a getter is skipped before GetProperty can create an
            // object for it. Otherwise each GetAll would leave new objects behind until the client
            // went away.
            if (KindOf(path) == Kind::Document) {
                const DocProperty* p = FindDocProperty(name);
                if (!p || !p->get)
                    continue;
            }
            if (GetProperty(path, name, message.service(), &value))
                all.insert(name, value);
        }
        return message.createReply(QVariant::fromValue(all));
    }
    if (member == QLatin1String("Get") && args.size() == 2) {
        QVariant value;
        if (!GetProperty(path, args[1].toString(), message.service(), &value))
            return message.createErrorReply(QDBusError::UnknownProperty,
                QStringLiteral("No property %1").arg(args[1].toString()));
        // Get must answer with a variant, so the value is wrapped; Set unwraps its argument in the
        // same way.
        return message.createReply(QVariant::fromValue(QDBusVariant(value)));
    }
    if (member == QLatin1String("Set") && args.size() == 3) {
        const QVariant value = args[2].value<QDBusVariant>().variant();
        QString refused;
        // The two failures are separate: false means there is no such property, while a text in
        // `refused` means the property exists but did not take the value.
        if (!SetProperty(path, args[1].toString(), value, &refused))
            return message.createErrorReply(QDBusError::UnknownProperty,
                QStringLiteral("No property %1").arg(args[1].toString()));
        if (!refused.isEmpty())
            return message.createErrorReply(QDBusError::InvalidArgs, refused);
        return message.createReply();
    }
    return message.createErrorReply(QDBusError::UnknownMethod, member);
}

// Reads one property into `out` and returns false for an unknown name, leaving `out` alone. The
// caller's bus name is needed because reading some drawing properties makes an object that this
// client will own.
bool CAutomationBus::GetProperty(
    const QString& path, const QString& name, const QString& caller, QVariant* out)
{
    switch (KindOf(path)) {
    case Kind::Application: {
        const AppProperty* p = FindAppProperty(name);
        if (!p)
            return false;
        *out = p->get ? p->get(*m_application)
                      : Path(DocumentPath(m_application->GetActiveDocument()));
        return true;
    }
    case Kind::Document: {
        CKrdDoc* doc = DocumentAt(path);
        const DocProperty* p = FindDocProperty(name);
        if (!doc || !p)
            return false;
        if (p->get) {
            *out = p->get(*doc);
            return true;
        }
        // What remains has no getter. Application is a fixed path; the others make a new object on
        // each read, so reading AutoPoint twice gives two separate points. Names not tested here
        // become parameter objects, so another property without a getter needs its own branch.
        ValueObject object;
        if (name == QLatin1String("Application")) {
            *out = Path(QStringLiteral("/Application"));
            return true;
        }
        if (name == QLatin1String("AutoPoint")) {
            object.kind = Kind::Point;
            object.point = std::make_unique<CAutoPoint>();
        } else if (name == QLatin1String("AutoValue")) {
            object.kind = Kind::Value;
            object.value = std::make_unique<CAutoValue>();
        } else {
            object.kind = Kind::Parameter;
            object.parameter = std::make_shared<CAutoParameter>();
        }
        *out = Path(NewObject(std::move(object), caller));
        return true;
    }
    case Kind::Point: {
        // KindOf found a point at this path, and a stored point has its pointer set, so it can be
        // followed here. The cases below rely on the same rule.
        const CAutoPoint& point = *PointAt(path);
        if (name != QLatin1String("x") && name != QLatin1String("y"))
            return false;
        *out = QVariant(name == QLatin1String("x") ? point.x : point.y);
        return true;
    }
    case Kind::Value: {
        const CAutoValue& v = *m_objects.at(path).value;
        if (name == QLatin1String("value"))
            *out = ToBus(AutoType::Long, v.value);
        else if (name == QLatin1String("realValue"))
            *out = QVariant(v.realValue);
        else
            return false;
        return true;
    }
    case Kind::Entity: {
        const CAutoEntity& e = *EntityAt(path);
        const EntityProperty* p = FindEntityProperty(name);
        if (!p)
            return false;
        // Document is the entry without a getter. An object whose drawing is closed, or that names
        // none, reads as "/".
        if (p->get)
            *out = p->get(e);
        else
            *out = Path(e.GetDocument() ? DocumentPath(e.GetDocument()) : QStringLiteral("/"));
        return true;
    }
    case Kind::Parameter: {
        const ParameterMember* m = FindParameterMember(name);
        if (!m)
            return false;
        *out = m->get(*ParameterAt(path), m->type);
        return true;
    }
    case Kind::None:
        break;
    }
    return false;
}

// Writes one property. The result says whether the name exists, so a refused value still returns
// true and `refused` carries the reason. The name is checked before the value.
bool CAutomationBus::SetProperty(
    const QString& path, const QString& name, const QVariant& value, QString* refused)
{
    // A value of the wrong type or out of range is refused: the member keeps
    // what it had.
    auto checked = [&](AutoType type) {
        *refused = BusValueRefusal(name, type, value);
        return refused->isEmpty();
    };
    switch (KindOf(path)) {
    case Kind::Application: {
        const AppProperty* p = FindAppProperty(name);
        if (!p)
            return false;
        if (checked(p->type))
            p->put(*m_application, value);
        return true;
    }
    case Kind::Document: {
        CKrdDoc* doc = DocumentAt(path);
        const DocProperty* p = FindDocProperty(name);
        if (!doc || !p)
            return false;
        // The type comes first, then the range, because the range test reads the value as a number
        // of that type. The put runs after both have passed.
        if (!checked(p->type))
            return true;
        *refused = DocPropertyRangeRefusal(*p, value);
        // The object-valued members accept a put of their own class and do
        // nothing with it.
        if (refused->isEmpty() && p->put)
            p->put(*doc, value);
        return true;
    }
    case Kind::Point: {
        CAutoPoint& point = *PointAt(path);
        if (name != QLatin1String("x") && name != QLatin1String("y"))
            return false;
        if (checked(AutoType::Double))
            (name == QLatin1String("x") ? point.x : point.y) = value.toDouble();
        return true;
    }
    case Kind::Value: {
        CAutoValue& v = *m_objects.at(path).value;
        if (name == QLatin1String("value")) {
            if (checked(AutoType::Long))
                v.value = FromBus<std::int32_t>(value);
        } else if (name == QLatin1String("realValue")) {
            if (checked(AutoType::Double))
                v.realValue = value.toDouble();
        } else {
            return false;
        }
        return true;
    }
    case Kind::Entity: {
        CAutoEntity& e = *EntityAt(path);
        const EntityProperty* p = FindEntityProperty(name);
        if (!p)
            return false;
        if (!checked(p->type))
            return true;
        // Document has no put of its own. A path that leads to no open drawing detaches the
        // object, and later puts then change just the stored copy.
        if (p->put)
            p->put(e, value);
        else
            e.SetDocument(DocumentAt(PathOf(value)));
        return true;
    }
    case Kind::Parameter: {
        const ParameterMember* m = FindParameterMember(name);
        if (!m)
            return false;
        if (checked(m->type))
            m->put(*ParameterAt(path), value);
        return true;
    }
    case Kind::None:
        break;
    }
    return false;
}

QDBusMessage CAutomationBus::HandleMethod(const QDBusMessage& message)
{
    const QString path = message.path();
    // Points, values and parameters have no methods, so they end in the error below. Handle has
    // already made sure that a document path leads to an open drawing.
    switch (KindOf(path)) {
    case Kind::Application:
        return CallApplication(message);
    case Kind::Document:
        return CallDocument(message, *DocumentAt(path));
    case Kind::Entity:
        return CallEntity(message, *EntityAt(path));
    default:
        break;
    }
    return message.createErrorReply(QDBusError::UnknownMethod, message.member());
}

// Name and argument count must both match; a known name with the wrong count is answered as an
// unknown method. InitializeKrd returns its own reply, and the others share the empty one at the
// end.
QDBusMessage CAutomationBus::CallApplication(const QDBusMessage& message)
{
    const QString member = message.member();
    const QList<QVariant> args = message.arguments();
    CKd2APP& a = *m_application;
    if (member == QLatin1String("BringToTop") && args.isEmpty()) {
        a.BringToTop();
    } else if (member == QLatin1String("Quit") && args.isEmpty()) {
        a.Quit();
    } else if (member == QLatin1String("ShowWindow") && args.size() == 1) {
        a.ShowWindow(FromBus<short>(args[0]));
    } else if (member == QLatin1String("Open") && args.size() == 1) {
        a.Open(FromBus<CString>(args[0]));
    } else if (member == QLatin1String("New") && args.isEmpty()) {
        a.New();
    } else if (member == QLatin1String("InitializeKrd") && args.size() == 1) {
        return message.createReply(QVariant(a.InitializeKrd(FromBus<CString>(args[0])) != 0));
    } else {
        return message.createErrorReply(QDBusError::UnknownMethod, member);
    }
    return message.createReply();
}

// Command, GetPointFromView and AutoEntity are handled here because they need the waits or the
// object table; other names go to the method table. An empty return value means the reply comes
// later from a wait.
QDBusMessage CAutomationBus::CallDocument(const QDBusMessage& message, CKrdDoc& document)
{
    const QString member = message.member();
    const QList<QVariant> args = message.arguments();
    if (member == QLatin1String("Command") && args.size() == 2) {
        CMainFrame* frame = MainFrame();
        const QString parameterPath = PathOf(args[1]);
        auto found = m_objects.find(parameterPath);
        // The copy shares ownership, so the parameter lasts through the command even if its client
        // leaves. A path that is no parameter gives null, and the command is posted without one.
        std::shared_ptr<CAutoParameter> parameter
            = found == m_objects.end() ? nullptr : found->second.parameter;
        const short refused = -1;
        if (!frame)
            return message.createReply(QVariant::fromValue<qint16>(refused));
        if (PostNamedCommand(m_app, *frame, document, FromBus<CString>(args[0]), parameter.get())
            < 0) {
            // A refusal still keeps the parameter when the name is a known command. With an
            // unknown name, id 0, the parameter registered before stays in place.
            if (CommandIdOfName(FromBus<CString>(args[0])) != 0)
                m_registeredParameter = parameter;
            return message.createReply(QVariant::fromValue<qint16>(refused));
        }
        // Replaced only after the new command is posted, so the earlier parameter lives until
        // then. Stop compares this object with the one the application holds.
        m_registeredParameter = parameter;
        // The reply waits for the drawing's done mark and is then 0, against the -1 of a refused
        // command.
        AddWait(message, document, false);
        return {};
    }
    if (member == QLatin1String("GetPointFromView") && args.size() == 1) {
        AddWait(message, document, true);
        return {};
    }
    if (member == QLatin1String("AutoEntity") && args.size() == 1) {
        ValueObject object;
        object.kind = Kind::Entity;
        object.entity = std::make_unique<CAutoEntity>();
        // A negative id (the root group is -1 to a client) or an erased
        // entity fills nothing.
        const std::int32_t id = FromBus<std::int32_t>(args[0]);
        const CEntity* entity = id >= 0 ? document.GetEntity(id) : nullptr;
        // When nothing is filled the client still gets the path of an object, one with its default
        // values, and not an error.
        if (entity && !entity->IsErased())
            object.entity->Fill(document, id);
        return message.createReply(Path(NewObject(std::move(object), message.service())));
    }
    const DocMethod* method = FindDocMethod(member);
    // A table entry without a run function is answered as unknown too, and so is a call whose
    // argument count differs from the declared inputs.
    if (!method || !method->run || MethodArguments(method->in).size() != args.size())
        return message.createErrorReply(QDBusError::UnknownMethod, member);
    MethodCall call { *this, m_app, MainFrame(), document, args };
    // The outcome takes one of three forms, tested in this order: an error, a wait that is
    // answered later, or a reply that is ready now.
    MethodOutcome outcome = method->run(call);
    if (!outcome.errorName.isEmpty())
        return message.createErrorReply(outcome.errorName, outcome.errorText);
    if (outcome.waits) {
        AddMethodWait(message, document, std::move(outcome));
        return {};
    }
    return message.createReply(outcome.reply);
}

QDBusMessage CAutomationBus::CallEntity(const QDBusMessage& message, CAutoEntity& entity)
{
    const QString member = message.member();
    const QList<QVariant> args = message.arguments();
    const bool get = member == QLatin1String("GetPoint");
    if ((get || member == QLatin1String("SetPoint")) && args.size() == 2) {
        // Null when the path is not a point's. GetPoint and SetPoint then do nothing, and the call
        // still gets its empty reply.
        CAutoPoint* point = PointAt(PathOf(args[1]));
        if (get) {
            entity.GetPoint(FromBus<short>(args[0]), point);
        } else {
            // The point goes in as x, y × unit: one that is not finite or
            // absurdly far is refused.
            if (point && entity.GetDocument()) {
                // Checked in the units the drawing stores: an x of 3 with a unit of 10 is tested
                // as 30, the same product SetPoint writes.
                const double unit = entity.GetDocument()->GetDrawingUnit();
                const QString refused = HandedPointRefusal(
                    QStringLiteral("SetPoint"), point->x * unit, point->y * unit);
                if (!refused.isEmpty())
                    return message.createErrorReply(QDBusError::InvalidArgs, refused);
            }
            entity.SetPoint(FromBus<short>(args[0]), point);
        }
        return message.createReply();
    }
    return message.createErrorReply(QDBusError::UnknownMethod, member);
}

// --- Waits -------------------------------------------------------------------------

CAutomationBus::Waiting& CAutomationBus::PushWait(const QDBusMessage& message, CKrdDoc& document)
{
    // Marked before the message is copied into the wait. The mark is what keeps both Qt and the
    // end of Handle from answering the call now.
    message.setDelayedReply(true);
    Waiting wait;
    wait.call = message;
    wait.document = &document;
    wait.alive = document.GetAutoProperties().alive;
    wait.number = m_nextWait++;
    // Noted in the running call's scope, so that Handle can drop the wait if a message box turns
    // the call into an error.
    if (!m_scopes.empty())
        m_scopes.back()->waits.push_back(wait.number);
    m_waits.push_back(std::move(wait));
    m_waitTimer.start();
    // The caller fills in the rest through this reference straight away, before control returns to
    // the event loop, where CheckWaits could remove the entry.
    return m_waits.back();
}

void CAutomationBus::AddWait(const QDBusMessage& message, CKrdDoc& document, bool viewStep)
{
    Waiting& wait = PushWait(message, document);
    wait.viewStep = viewStep;
    // A view step may end from now on. A command must first pass the queued step below, or a done
    // mark left from before could end the wait too early.
    wait.started = viewStep;
    // The queued function takes the number and not the reference, because the wait may have been
    // answered and erased by the time it runs.
    const int number = wait.number;
    if (!viewStep) {
        // After the posted command, which is already in the queue.
        QMetaObject::invokeMethod(
            this,
            [this, number] {
                for (Waiting& w : m_waits) {
                    if (w.number == number && !w.started) {
                        w.started = true;
                        // A command that leaves nothing to wait for is marked done here, and the
                        // CheckWaits call below answers it without waiting for the timer.
                        if (!CommandNeedsWait(*w.document))
                            w.document->SetAutomationDone(1);
                    }
                }
                CheckWaits();
            },
            Qt::QueuedConnection);
    }
}

// Waits for a method that has already run its first part. The finish, closed and release members
// move over from the outcome, so they must hold on to whatever they use later.
void CAutomationBus::AddMethodWait(
    const QDBusMessage& message, CKrdDoc& document, MethodOutcome outcome)
{
    Waiting& wait = PushWait(message, document);
    wait.method = true;
    wait.finish = std::move(outcome.finish);
    wait.closed = outcome.closed;
    wait.release = std::move(outcome.release);
    // The method ran before this wait was made, so there is no posted command to let pass first.
    wait.started = true;
}

// Goes through the waiting calls on each timer tick and after a posted command, and answers those
// that are over. The tests run in order: drawing closed, not yet started, done or clicked. What
// passes none of them stays for the next round.
void CAutomationBus::CheckWaits()
{
    if (m_waits.empty()) {
        m_waitTimer.stop();
        return;
    }
    QDBusConnection connection = Connection();
    if (!MainFrame()) {
        FailWaits(QStringLiteral("The program ended before the command finished."));
        return;
    }
    // Drawings are collected and their marks cleared after the loop. Clearing inside it would hide
    // the mark from a later wait on the same drawing.
    std::vector<CKrdDoc*> finished;
    for (auto it = m_waits.begin(); it != m_waits.end();) {
        Waiting& w = *it;
        // A method has a reply prepared for a closed drawing and gets it as a normal answer. The
        // other calls get an error in the branch below.
        if (w.alive.expired() && w.method) {
            if (w.release)
                w.release();
            connection.send(w.call.createReply(w.closed));
            it = m_waits.erase(it);
            continue;
        }
        if (w.alive.expired()) {
            connection.send(w.call.createErrorReply(
                QLatin1String(kFailedError), QStringLiteral("The drawing was closed.")));
            it = m_waits.erase(it);
            continue;
        }
        if (!w.started) {
            ++it;
            continue;
        }
        const bool done = w.document->GetAutomationDone() != 0;
        if (done || (w.viewStep && w.clicked)) {
            if (w.method) {
                // The reply is made before the wait is let go: what it reads
                // belongs to this command.
                Waiting ended = std::move(w);
                it = m_waits.erase(it);
                connection.send(
                    ended.call.createReply(ended.finish ? ended.finish() : QList<QVariant> {}));
                finished.push_back(ended.document);
                continue;
            }
            // A view step answers with an empty reply; a command answers 0.
            if (w.viewStep)
                connection.send(w.call.createReply());
            else
                connection.send(w.call.createReply(QVariant::fromValue<qint16>(0)));
            // The end of a view step does not put its drawing on the list, so it does not by
            // itself clear a mark meant for a command.
            if (done && !w.viewStep)
                finished.push_back(w.document);
            it = m_waits.erase(it);
            continue;
        }
        ++it;
    }
    // The done mark ends every call waiting on the drawing; then it is clear
    // for the next.
    for (CKrdDoc* document : finished) {
        // While a view step still waits on the drawing the mark stays set, and the next check ends
        // that step.
        const bool stillWaiting = std::any_of(m_waits.begin(), m_waits.end(),
            [document](const Waiting& w) { return w.document == document && w.viewStep; });
        if (!stillWaiting)
            document->SetAutomationDone(0);
    }
    if (m_waits.empty())
        m_waitTimer.stop();
}

// Gives every waiting call the same error and empties the list. It must run while the connection
// is open, so Stop calls it before disconnecting.
void CAutomationBus::FailWaits(const QString& why)
{
    if (m_waits.empty())
        return;
    QDBusConnection connection = Connection();
    for (const Waiting& w : m_waits)
        connection.send(w.call.createErrorReply(QLatin1String(kFailedError), why));
    m_waits.clear();
    m_waitTimer.stop();
}

bool CAutomationBus::eventFilter(QObject* watched, QEvent* event)
{
    // A view step ends once a click has been dispatched.
    if (event->type() == QEvent::MouseButtonPress && !m_waits.empty()) {
        // Only notes the click. The filter runs before the view gets the event, so the reply is
        // left to the next CheckWaits, and the event itself goes on to the view as usual.
        for (Waiting& w : m_waits) {
            if (w.viewStep)
                w.clicked = true;
        }
    }
    return QObject::eventFilter(watched, event);
}
