// The document's program and print commands: the Run dialog, Repeat (F3)
// of the last program, Run Plexscript, Stop, Run Executable, the program
// files bound to keys and menu items in ZTKEY.INI, and Print. Programs
// start only through the application's RunExecutableFile: no shell ever
// reads a path.
#pragma once

#include "platform/types.h"

class CKrdDoc;

// 10486: a file dialog, then the command the chosen file's ending names
// (exe 10439, mac 10124, pxx and pxs 10123; a file the system can run
// without such an ending 10439).
BOOL OnRunProgramChoice(CKrdDoc& document, UINT id, void* extra);
// 10402: runs the last program command again with its file.
BOOL OnRepeatProgram(CKrdDoc& document, UINT id, void* extra);
// 10123 and 10439: start, then the run.
BOOL OnRunPlexscript(CKrdDoc& document, UINT id, void* extra);
BOOL OnRunExecutable(CKrdDoc& document, UINT id, void* extra);
// 10125 and 10187.
BOOL OnStopProgram(CKrdDoc& document, UINT id, void* extra);
// 25000, 25500, 26500: the file ZTKEY.INI binds to the key, button or menu
// item that arrived.
BOOL OnFileCommand(CKrdDoc& document, UINT id, void* extra);
// Keystroke-macro recording: 10362 Macro Record... asks for the file and
// starts; 10366 pauses, 10365 continues and 10363 stops (the file closes).
// Each is available only where it can act.
BOOL OnMacroRecord(CKrdDoc& document, UINT id, void* extra);
BOOL OnMacroRecordingState(CKrdDoc& document, UINT id, void* extra);
BOOL OnUpdateMacroRecording(CKrdDoc& document, UINT id, void* extra);
// 10422 Send Document: the drawing as the attachment of a new message of
// the desktop's mail tool; available when there is one.
BOOL OnSendDocument(CKrdDoc& document, UINT id, void* extra);
BOOL OnUpdateSendDocument(CKrdDoc& document, UINT id, void* extra);
// 10017.
BOOL OnPrint(CKrdDoc& document, UINT id, void* extra);

// The immediate run of 10439: the record's file starts; failure is told.
int RunExecutableFileCommand(CKrdDoc& document);
// 10361 arriving at the drawing: handed to the program's run window.
BOOL OnResumeProgram(CKrdDoc& document, UINT id, void* extra);
// The immediate runs of 10123 and 10124: the record's file (else the one
// chosen with Run...) is loaded into a new run window, which runs it once
// the command has ended. 1 when it loaded; a missing file is told.
int RunPlexscriptProgram(CKrdDoc& document);
int RunKeystrokeMacro(CKrdDoc& document);
