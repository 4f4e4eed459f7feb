// The steps the drawing's methods share, for the files that define them:
// the result code each drawing keeps, the automation start of a command,
// and the members of the point and file groups the member list names.
#pragma once

#include "scripting/automation/doc_methods.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace method_steps {

inline constexpr int kAutomationStart = 0x4000;
inline constexpr int kImmediate = 0x2000;
inline constexpr double kPi = 3.1415926535898;

inline QList<QVariant> ShortReply(int value)
{
    return { QVariant::fromValue<qint16>(qint16(value)) };
}
inline MethodOutcome NoReply()
{
    return {};
}

// The result of the methods that report one, per drawing: 0 before their
// command, -1 once its completion reported a failure.
void SetResult(CKrdDoc& doc, int value);
int ResultOf(CKrdDoc& doc);
// The prompt of the drawing's next pick of points.
QString& PointsPromptOf(CKrdDoc& doc);
// The start of a method's command: through the main frame's availability
// filter as a menu pick would, then the application's start gate.
bool StartAutomation(MethodCall& c, WORD id);

// Points and snaps (doc_method_points.cpp).
MethodOutcome SetPoint(MethodCall& c);
MethodOutcome SetPointRelative(MethodCall& c);
MethodOutcome SetPointPolar(MethodCall& c);
MethodOutcome SetPoints(MethodCall& c);
MethodOutcome GetPoint(MethodCall& c);
MethodOutcome GravitySnap(MethodCall& c);
MethodOutcome LineSnap(MethodCall& c);
MethodOutcome MidpointSnap(MethodCall& c);
MethodOutcome Intersect1Snap(MethodCall& c);
MethodOutcome Intersect2Snap(MethodCall& c);
MethodOutcome GetNearestSegment(MethodCall& c);

// Files, views, windows and programs (doc_method_files.cpp).
MethodOutcome Save(MethodCall& c);
MethodOutcome SaveAs(MethodCall& c);
MethodOutcome SaveAsSpecial(MethodCall& c);
MethodOutcome SaveSelected(MethodCall& c);
MethodOutcome LoadSymbol(MethodCall& c);
MethodOutcome Merge(MethodCall& c);
MethodOutcome Close(MethodCall& c);
MethodOutcome Open(MethodCall& c);
MethodOutcome GetTotalViews(MethodCall& c);
MethodOutcome GetActiveView(MethodCall& c);
MethodOutcome SetActiveView(MethodCall& c);
MethodOutcome CloseView(MethodCall& c);
MethodOutcome ShowFrames(MethodCall& c);
MethodOutcome BringToTop(MethodCall& c);
MethodOutcome RunPlexscript(MethodCall& c);
MethodOutcome ResumePlexscript(MethodCall& c);

} // namespace method_steps

// Why a client's writing member (`member`) may not write its file at `path`
// (empty when it may): a file is there that is not a Tessaly drawing (an
// empty file aside). The name is the one the save writes.
QString WritingRefusal(const QString& member, const QString& path);
