// CKd2APP: the program's top automation object. It names the program file,
// shows, hides, moves and sizes the main window, opens and creates
// drawings, gives the active drawing and ends the program.
#pragma once

#include "platform/cstring.h"
#include "platform/types.h"

class CKrdApp;
class CKrdDoc;
class CWnd;

class CKd2APP {
public:
    // Takes the main frame's visibility and the program's file name, split
    // at its last '/' into Path and Name.
    explicit CKd2APP(CKrdApp& app);
    // Splits a program file name as the constructor does.
    void SetFullName(const CString& fullName);

    BOOL Visible = FALSE;
    short Top = 0;
    short Left = 0;
    short Width = 0;
    short Height = 0;
    BOOL UserControl = FALSE;
    CString FullName;
    CString Name;
    CString Path;

    // The puts that act on the main window (the others only store).
    void PutVisible(BOOL visible);
    void PutTop(short top);
    void PutLeft(short left);
    void PutWidth(short width);
    void PutHeight(short height);

    CKrdDoc* GetActiveDocument() const;
    void BringToTop();
    // Lets clients go and closes the main frame.
    void Quit();
    // Shows or hides the main window; the external lock follows.
    void ShowWindow(short show);
    // An empty path asks with the open dialog first.
    void Open(const CString& path);
    void New();
    // Makes this the application's automation object and restores the
    // saved window placement.
    BOOL InitializeKrd(const CString& ignored);

    // The external lock ShowWindow takes while the window shows.
    int GetLockCount() const { return m_locks; }

private:
    CWnd* MainWindow() const;
    // Moves the main window, keeping what is not given from its rectangle.
    void MoveMain(const int* left, const int* top, const int* width, const int* height);

    CKrdApp& m_app;
    int m_locks = 0;
};
