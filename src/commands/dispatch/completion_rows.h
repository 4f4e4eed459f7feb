// The completion creators that belong to subsystems not built yet. Each
// refuses as a failing creator does: result 0 with a failure id recorded, so
// that the completion reports "Command failed!" and rolls the id counters
// back. docs/commands.md lists what each one waits for.
#pragma once

#include "geometry/point3d.h"
#include "platform/types.h"

#include <string>
#include <vector>

class CKrdDoc;

// The failure text of a command whose creator this build does not have.
inline constexpr UINT kNotAvailableString = 65100;

// Rows whose creator is CKrdCmdSave (drawing shapes, curves, dimensions,
// texts, arrays, merge, extrusion), and Line or Sketch in a patterned line
// type (CKrdCmdSave::CreateEntity). `text` is what a text command took from
// its record's file path.
int CompleteWithCmdSave(
    CKrdDoc& doc, WORD id, std::vector<CPoint3D>& points, int& count, const std::string& text);

// Rows whose creator is another subsystem's: hatching, pictures, the
// clipboard, the edit executor.
int CompleteWithUnbuiltCreator(CKrdDoc& doc, WORD id, std::vector<CPoint3D>& points, int& count);
