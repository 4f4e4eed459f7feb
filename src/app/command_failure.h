// Who hears of a command's failure: the one listener (automation keeps its
// methods' result code with it) is told the drawing whose command failed,
// before the failure is shown.
#pragma once

class CKrdDoc;

using CommandFailureListener = void (*)(CKrdDoc* document);

// Replaces the listener (null: none).
void SetCommandFailureListener(CommandFailureListener listener);
void NotifyCommandFailure(CKrdDoc* document);
