// The reader of every numeric field of the dialogs and ribbons: reads the
// field's text, checks it against its range and writes it back formatted.
#pragma once

#include "geometry/number_format.h"
#include "platform/types.h"

class CWnd;

// Flag bits of ReadEditValue.
constexpr int kEditPlainNumber = 0x01; // a plain number (or an expression)
constexpr int kEditFeetInches = 0x02; // feet and inch marks allowed
constexpr int kEditBearing = 0x04; // the angle forms, with compass letters and bearings
constexpr int kEditAngle = 0x08; // the angle forms without compass letters
constexpr int kEditWriteBack = 0x10; // the stored value is written back into the edit
constexpr int kEditToText = 0x20; // ... or printed into the text buffer
constexpr int kEditMessage = 0x40; // a refused value shows the range message

// Wrap kinds: a value outside the range is refused, or brought into it by
// whole turns.
constexpr int kNoWrap = 0;
constexpr int kWrapTurns = 1;

// Reads one numeric field. `edit` is the field (or null: the text comes from
// `text`, at most 80 characters, which receives the value with
// kEditToText). The text may carry a label up to a colon, a trailing degree
// or percent sign, feet and inch marks (kEditFeetInches), the angle forms
// (kEditBearing, kEditAngle) and arithmetic in square brackets or without
// them. `current` (in `result`'s units) is first clamped into the range;
// `result` receives the value times `factor`, or `current` when the text is
// refused (kEditMessage then shows the range message). A lone "." leaves
// `result` alone and counts as accepted; an empty text is refused silently.
// Without `result` only `current` is written into the field. 1 when the
// value was accepted.
int ReadEditValue(CWnd* edit, double minimum, double maximum, double* result, double current,
    int wrap, double factor, int precision, int flags, char* text = nullptr);

// The decimals a precision code stands for.
int ResolvePrecision(int precision);
