// The menu bar's "&Property" menu and the property bar's kind.
#pragma once

class CMainFrame;
class CMenu;

// The menu bar's "&Property" pop-up (the first top-level item whose text
// has 'P' second), or null.
CMenu* FindPropertyMenu(CMenu* menuBar);
// A Property menu about to open that is still empty (a drawing's menu bar
// before any selection was reported) takes the items of the property bar's
// kind.
void FillEmptyPropertyMenu(CMainFrame& frame, CMenu* popup);
