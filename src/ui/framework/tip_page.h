// The tip balloon: the first time the user starts one of a few drawing
// commands, a yellow balloon with a picture and a short explanation shows
// beside the pointer in the drawing view, and goes at the next key or mouse
// button press anywhere in the program. Each command's tip shows once; the
// tips still to show are kept in the profile ("User Assistant").
#pragma once

#include "platform/types.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <vector>

class CEntity;
class QWidget;

// Shows the tip of command `command` when it is still pending and takes it
// off the list (it stays when its text or picture is missing). With command
// 0 and kind 1 shows the object tip at `entity` (else at the current
// drawing's first selected entity): 1 when shown. Otherwise 0.
int ShowTip(int command, int kind = 0, CEntity* entity = nullptr);

// The profile's settings, read at start-up and written at exit: whether
// tips are wanted ("ShowTipPages"), the tips already shown that no command
// list holds ("FlagsShowed", bit 0 the object tip) and the pending list.
void LoadTipSettings();
void SaveTipSettings();
// Every tip shows again: the built-in pending list and no flags.
void ResetTips();

BOOL GetShowTipPages();
void SetShowTipPages(BOOL show);
int GetTipFlagsShowed();
// The commands whose tip has yet to show, in order.
const std::vector<int>& GetPendingTips();
// The commands with a tip, in the order a fresh profile lists them.
const std::vector<int>& BuiltInPendingTips();

// The tip that shows now (null when none does) and the text it shows.
QWidget* CurrentTipWindow();
QString CurrentTipText();

// A list of ints kept in the profile as one binary value (two hex digits a
// byte, little-endian): a count, then that many ints. Reading takes at most
// the ints the value holds; a missing or shorter value, bad hex or a
// negative count read as nothing stored (FALSE).
BOOL ReadProfileIntList(const char* section, const char* key, std::vector<int>& list);
void WriteProfileIntList(const char* section, const char* key, const std::vector<int>& list);
// The same on the stored bytes themselves.
BOOL DecodeIntList(const QByteArray& bytes, std::vector<int>& list);
QByteArray EncodeIntList(const std::vector<int>& list);

// Where a balloon of `size` anchored at `anchor` goes in `area` (the work
// area): its rectangle and its placement bits (1 left of the anchor, 2
// above it).
struct TipPlacement {
    QRect rect;
    int flags = 0;
};
TipPlacement PlaceTip(QPoint anchor, QSize size, const QRect& area);
