// The document's Digitizer Tracing Mode command (10600): it opens a tablet
// context for the active view, which then calibrates the tablet with two
// presses of the pen and traces (view/krd_view_tablet.cpp); used again once
// tracing runs, it closes the context. The command table names it.
#pragma once

#include "platform/types.h"

class CKrdDoc;

// The message of the tracing context's packets, which the drawing view
// answers (CKrdView::kTabletPacketMessage).
constexpr UINT kTracingPacketMessage = 0x7FF0;
// "Could not open digitizer context"
constexpr UINT kNoDigitizerContextMessage = 64349;

BOOL OnDigitizerTracing(CKrdDoc& document, UINT id, void* extra);
