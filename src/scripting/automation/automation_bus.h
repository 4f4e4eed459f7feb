// The automation service on the D-Bus session bus: the name
// "org.tessaly.Tessaly" (a later instance queues for it), the application
// object at /Application, each drawing at /Document/<n>, and the value
// objects clients ask for at /AutoPoint/<n>, /AutoValue/<n>, /AutoEntity/<n>
// and /AutoParameter/<n>, each its client's until the client leaves the bus.
// Properties go through org.freedesktop.DBus.Properties. A call that runs a
// command is answered when the command is done; meanwhile the program and
// the bus serve everything else.
#pragma once

#include "geometry/point3d.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class CAutoEntity;
class CAutoParameter;
class CAutoPoint;
class CAutoValue;
class CBusNode;
class CKd2APP;
class CKrdApp;
class CKrdDoc;
class CMainFrame;
class MessageHandler;
class QWidget;
struct MethodOutcome;

class CAutomationBus : public QObject {
    Q_OBJECT

public:
    // One reverse-domain prefix names the service, its interfaces
    // ("org.tessaly.Tessaly.Document"...) and its errors.
    static constexpr const char* kServiceName = "org.tessaly.Tessaly";
    static constexpr const char* kFailedError = "org.tessaly.Tessaly.Error.Failed";

    explicit CAutomationBus(CKrdApp& app, QObject* parent = nullptr);
    ~CAutomationBus() override;

    // Connects to the bus at `address` (empty: the session bus), puts the
    // objects on it and asks for the name, queueing behind an instance
    // that has it. False, with a line on stderr, when there is no bus.
    bool Start(const QString& address = QString());
    // Answers the calls still waiting with an error and leaves the bus.
    void Stop();
    bool IsConnected() const { return m_connected; }
    bool OwnsName() const;
    QDBusConnection Connection() const;
    CKd2APP& Application() { return *m_application; }

    // The path of a drawing ("/" for none), and the drawing of a path.
    QString DocumentPath(CKrdDoc* document);
    CKrdDoc* DocumentAt(const QString& path);
    // The value objects behind paths (null when there is none).
    CAutoPoint* PointAt(const QString& path) const;
    CAutoParameter* ParameterAt(const QString& path) const;
    CAutoEntity* EntityAt(const QString& path) const;
    int ValueObjectCount() const;
    int WaitingCallCount() const;

    // The node's calls.
    bool Handle(const QDBusMessage& message, const QDBusConnection& connection);
    QString Introspect(const QString& path);

private slots:
    void OnNameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);

private:
    struct ValueObject;
    struct Waiting;
    class CallMessages;
    // A call being handled: the modal window up when it came, the text of
    // each message box it met (none is shown) and the waits it made.
    struct CallScope {
        QWidget* modal = nullptr;
        QStringList messages;
        std::vector<int> waits;
    };
    enum class Kind { None, Application, Document, Point, Value, Entity, Parameter };

    Kind KindOf(const QString& path) const;
    // The program's open drawings, in the order of their templates.
    std::vector<CKrdDoc*> OpenDocuments() const;
    CMainFrame* MainFrame() const;
    QString NewObject(ValueObject object, const QString& owner);

    // Whether a call would start a command (refused while a dialog is up).
    bool StartsCommand(const QDBusMessage& message) const;
    // A client's call that starts a command on a drawing answers the other
    // clients' waits on it with an error.
    void EndOtherClientsWaits(CKrdDoc& document, const QDBusMessage& message);
    // Before a client's call: points another client handed over and has not
    // used are set aside for it, and the client's own set-aside points are
    // handed over again. After it: who handed the points now waiting.
    void TakeTurnWithPoints(const QString& path, CKrdDoc& document, const QString& client);
    void NotePointOwner(const QString& path, CKrdDoc& document, const QString& client);
    // Lets go of the waits of a call answered otherwise.
    void DropWaits(const std::vector<int>& numbers);
    QDBusMessage HandleProperties(const QDBusMessage& message);
    QDBusMessage HandleMethod(const QDBusMessage& message);
    bool GetProperty(
        const QString& path, const QString& name, const QString& caller, QVariant* out);
    // False when the object has no such property; `refused` says why a value
    // of the wrong type or out of range was not stored.
    bool SetProperty(
        const QString& path, const QString& name, const QVariant& value, QString* refused);
    QStringList PropertyNames(Kind kind) const;

    QDBusMessage CallApplication(const QDBusMessage& message);
    QDBusMessage CallDocument(const QDBusMessage& message, CKrdDoc& document);
    QDBusMessage CallEntity(const QDBusMessage& message, CAutoEntity& entity);

    // The waits: answered when their drawing marks its command done, when
    // a click was dispatched (a view step), or with an error when the
    // program or the drawing goes.
    // A call whose reply is held, on its drawing.
    Waiting& PushWait(const QDBusMessage& message, CKrdDoc& document);
    void AddWait(const QDBusMessage& message, CKrdDoc& document, bool viewStep);
    void AddMethodWait(const QDBusMessage& message, CKrdDoc& document, MethodOutcome outcome);
    void CheckWaits();
    void FailWaits(const QString& why);
    bool eventFilter(QObject* watched, QEvent* event) override;

    CKrdApp& m_app;
    std::unique_ptr<CKd2APP> m_application;
    QString m_connectionName;
    bool m_connected = false;
    std::vector<std::unique_ptr<CBusNode>> m_nodes;
    std::map<int, std::pair<CKrdDoc*, std::weak_ptr<int>>> m_documents;
    int m_nextDocument = 1;
    std::map<QString, ValueObject> m_objects;
    int m_nextObject = 1;
    // The parameter object the application holds: kept while registered,
    // whether or not its client is still there.
    std::shared_ptr<CAutoParameter> m_registeredParameter;
    std::vector<Waiting> m_waits;
    std::unique_ptr<CallMessages> m_messages;
    MessageHandler* m_previousMessages = nullptr;
    std::vector<CallScope*> m_scopes;
    // Per drawing path: the client whose points wait in the drawing; per
    // drawing path and client: the points set aside.
    std::map<QString, QString> m_pointOwners;
    std::map<std::pair<QString, QString>, std::vector<CPoint3D>> m_setAsidePoints;
    int m_nextWait = 1;
    QTimer m_waitTimer;
};
