// The drawing's methods as a client calls them: each runs one of the
// program's commands with the automation start flag (points handed over
// before it become its first points), reads the drawing, or acts on the
// windows. A method whose command still needs the user's points answers
// once the command is done; the bus holds its reply meanwhile.
#pragma once

#include "platform/types.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <span>

class CAutoParameter;
class CAutoPoint;
class CAutoEntity;
class CAutomationBus;
class CKrdApp;
class CKrdDoc;
class CMainFrame;

// What a method answers: its reply now, or a wait whose reply `finish`
// makes once the drawing marks its command done. `closed` answers a wait
// whose drawing went meanwhile (nothing of the drawing is touched then).
struct MethodOutcome {
    MethodOutcome() = default;
    // An answer at once.
    MethodOutcome(QList<QVariant> answer)
        : reply(std::move(answer))
    {
    }

    QList<QVariant> reply;
    bool waits = false;
    std::function<QList<QVariant>()> finish;
    QList<QVariant> closed;
    // Run instead of `finish` when the drawing went.
    std::function<void()> release;
    // An error answered instead of `reply`: its D-Bus name and text.
    QString errorName;
    QString errorText;
};

// An answer of org.freedesktop.DBus.Error.InvalidArgs with `text`.
MethodOutcome InvalidArguments(const QString& text);

// One call of a method: the arguments as the bus carries them, read as the
// method's types.
struct MethodCall {
    CAutomationBus& bus;
    CKrdApp& app;
    CMainFrame* frame;
    CKrdDoc& doc;
    QList<QVariant> args;

    short Short(int i) const;
    std::int32_t Long(int i) const;
    BOOL Bool(int i) const;
    double Double(int i) const;
    QString String(int i) const;
    // The value objects an argument names; null for "/" or another class.
    CAutoParameter* Parameter(int i) const;
    CAutoPoint* Point(int i) const;
    CAutoEntity* Entity(int i) const;
};

struct DocMethod {
    const char* name;
    // The arguments, "name:type" apart by blanks; the results likewise.
    const char* in;
    const char* out;
    // Null for the members the bus answers itself (Command,
    // GetPointFromView, AutoEntity).
    std::function<MethodOutcome(MethodCall&)> run;
};

// The methods in member order (dispatch ids 65 to 240).
std::span<const DocMethod> DocMethods();
const DocMethod* FindDocMethod(const QString& name);
// The argument or result list of a method: pairs of name and bus type.
QList<QPair<QString, QString>> MethodArguments(const char* list);

// The commands automation gives one point at least before they complete.
bool NeedsAPointForAutomation(WORD id);

// After a method started its command: completes it at once when its points
// are there (wait FALSE), else answers true: the call waits until the
// drawing marks the command done. A command that did not start needs no
// wait.
bool RunAutomationCommand(CKrdApp& app, CMainFrame* frame, CKrdDoc& document, WORD id, bool wait);

// The methods' result code: a failed command's report sets -1 in its
// drawing.
void ListenForCommandFailures();

// A point between the client's user units and the drawing: x × unit +
// origin and back.
struct UserPoint {
    double x = 0.0;
    double y = 0.0;
};
UserPoint ToUser(CKrdDoc& document, double x, double y);
void FromUser(CKrdDoc& document, double ux, double uy, double* x, double* y);
// The most a coordinate a client hands over may be from the drawing's zero,
// in the drawing's own units.
inline constexpr double kMostHandedCoordinate = 1e9;
// Why the drawing point (x, y) a client's `member` would make cannot go into
// the drawing (empty when it can): a coordinate that is not finite or is
// beyond kMostHandedCoordinate.
QString HandedPointRefusal(const QString& member, double x, double y);

// The prompt of a pick of points: the one set for it (emptied by the use),
// else "Set %d points."; at most 259 characters, cut between characters.
QString PointsPrompt(QString& stored, int count);
