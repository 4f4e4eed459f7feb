// What a command takes as input: how many points complete it, how
// many it takes at most, which id completes it and with which flags of
// CKrdDoc::ExecuteCommand.
#pragma once

#include "platform/types.h"

#include <string>

// What the entries that depend on the program's state read. The application
// fills it from its settings, the document and the main frame before it
// asks.
struct CommandInputState {
    // Application settings.
    BOOL trimAreaMode = FALSE; // Trim Double Lines trims the area only
    BOOL rectangleTwoPoint = FALSE;
    int dimDirectionMode = 0; // 10317, 10326, 10327, 10589 or 10599
    int mirrorMode = 0;
    BOOL zoomStatic = FALSE;
    int ellipticalArcStage = 0;
    int arrayCopiesX = 1;
    int arrayCopiesY = 1;
    BOOL extrudeAlongCurve = FALSE;
    BOOL extrudeVaryingScale = FALSE;
    // Document state.
    int pendingPlacement = 0; // 1 while pasted or merged entities wait for their point
    int referencePointCount = 0;
    std::string attributeText; // the running Attribute command's file path
    int macroPointCount = 0; // the count heading the macro layer's point list
    int automationPointCount = 0; // the count heading the automation point block
    BOOL digitizerTracing = FALSE;
    // Main frame state.
    BOOL digitizerMenu = FALSE;
};

// Completion flags of CKrdDoc::ExecuteCommand the input entries use.
inline constexpr int kCompleteFlag = 0x0001;
inline constexpr int kSelectNewFlag = 0x0002;
inline constexpr int kEndCommandFlag = 0x0008;
inline constexpr int kKeepRunningFlag = 0x0020;
inline constexpr int kImmediateFlag = 0x2000;
// Complete, select the new entities and end: what every command without an
// entry of its own gets.
inline constexpr int kDefaultCompletionFlags = kCompleteFlag | kSelectNewFlag | kEndCommandFlag;
// The points of a command without an entry: so many that it never completes
// by count.
inline constexpr int kDefaultPointCount = 200;

struct CommandInputSpec {
    WORD completionId = 0;
    // Query 1: the most points; any other query: the points that complete
    // the command (a few entries answer every non-zero query with the most).
    int points = kDefaultPointCount;
    int mostPoints = kDefaultPointCount;
    int flags = kDefaultCompletionFlags;
};

// The query that asks for the most points a command takes.
inline constexpr int kQueryMostPoints = 1;

// What the command takes as input. Ids 11500-11999 are answered as 10123
// and 12000-12499 as 10357 (the ids of the symbol and tool menus).
CommandInputSpec GetCommandInputSpec(WORD command, int query, const CommandInputState& state);

// The id a command is looked up under.
WORD FoldCommandId(WORD command);

class CAppContext;
class CKrdDoc;
// What the entries read, from the application's settings and the drawing
// (execute_command.cpp); the parts no window of this build keeps stay at
// their resting values.
CommandInputState CurrentInputState(const CAppContext& app, CKrdDoc& doc);
