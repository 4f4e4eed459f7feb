// The drawing document's command table: for every command id or range the
// document answers, the form of its handler, the flag it starts the command
// with, and the handler. Menus, bars, keys and typed commands all reach it
// through the document's OnCmdMsg; ids it does not name go on to the next
// command target.
#pragma once

#include "platform/types.h"

#include <span>

class CKrdDoc;
class CommandMap;

// What an entry answers: a command (one id, or a range whose handler is
// given the id), a command that answers handled or not (not handled passes
// the id on to the next command target), the state of the id's menu items
// and buttons, or the selection end of the coordinate bar's layer combo box.
enum class DocEntryKind : BYTE { Command, CommandWithResult, Update, LayerComboSelEnd };

enum class DocHandlerForm : BYTE {
    Start, // start the command
    StartRun, // start it, and run it at once when the start is accepted
    StartRunPage, // colour, page and sheet commands: the same as StartRun
    SelectionStart, // start it only when there is a selection
    SelectionPreview, // SelectionStart, then the command's first rubber band
    StartPreview, // start it, then the command's first rubber band
    OptionsRun, // start and run it, on acceptance or regardless
    CountedRun, // start and run it only when the drawing holds an entity
    CountedStart, // start it only when the drawing holds an entity
    SelectionRun, // start and run it only when there is a selection
    OptionsPage, // open the Options sheet on the command's page
    SnapToggle, // switch one snap mode
    Handler, // a handler of its own
    UpdateRule, // the enable and check rule of an update entry
};

// A handler of its own; `extra` is the CCmdUI of an update entry. The
// result is what a command with result answers; other kinds ignore it.
using DocRowHandler = BOOL (*)(CKrdDoc& document, UINT id, void* extra);

struct DocCommandRow {
    DocEntryKind kind = DocEntryKind::Command;
    UINT firstId = 0;
    UINT lastId = 0;
    DocHandlerForm form = DocHandlerForm::Start;
    // 8 ends the running command first; 0x40 runs on top of it; 0 starts
    // nothing.
    int startFlag = 0;
    // The command started and run in place of the entry's own id; 0 for the
    // id itself.
    WORD runId = 0;
    // The first rubber band is drawn, or the command run, even when the
    // start was refused.
    bool regardless = false;
    // OptionsPage: which of the application's Options page numbers.
    int optionPage = -1;
    // Handler and built rules; null while the handler is not built.
    DocRowHandler handler = nullptr;
    const char* handlerName = "";
    // A handler that is not built refuses: a command entry beeps (a command
    // with result also answers not handled), an update entry leaves its item
    // enabled. Names what it waits for; null for handlers that are built.
    const char* waitsFor = nullptr;
    // A built handler whose command leads to work that is not built yet (a
    // sheet page still empty, a dialog): names that work; the row runs, but
    // its items show greyed.
    const char* workWaitsFor = nullptr;

    bool IsRefused() const { return waitsFor != nullptr; }
};

// The rows in lookup order: the first row whose kind and ids match an id is
// the only one asked.
std::span<const DocCommandRow> GetDocumentCommandRows();
// The first row of `kind` (Command stands for both command kinds) that
// names `id`; null when none does.
const DocCommandRow* FindDocumentCommandRow(UINT id, DocEntryKind kind);
// A command row whose handler is still waiting and that answers its ids
// (no built row in front of it does): its items show greyed.
bool IsWaitingCommand(const DocCommandRow& row);
// What a built command row's work still waits for, so that its items show
// greyed: the row's own mark, or the waiting immediate run of a command the
// row runs at once (immediate_rows.h). Null when the work is built or the
// row does not answer its ids.
const char* GetWaitingWork(const DocCommandRow& row);
// The command table built from the rows on top of `base`.
const CommandMap* GetDocumentCommandMap(const CommandMap* base);
// Runs a row's handler for `id`, as the routing does.
BOOL RunDocumentCommandRow(const DocCommandRow& row, CKrdDoc& document, UINT id, void* extra);
// Unless the drawing cursor is hidden, the command's option values are
// taken and its rubber band drawn at the active view's current point, so
// that a command on the selection shows its preview before the first click.
void DrawInitialRubberBand(CKrdDoc& document, WORD command);
