// The option ribbon of a running command: the small modeless window that
// shows the command's values while it collects points. The ribbons of the
// single commands derive from this (through the dialog bases CKdDialog and
// CRibbonDialog); the document owns the running one
// (CKrdDoc::GetCommandRibbon).
//
// Ribbons keep no settings of their own: when the command starts the
// application's settings are copied into the ribbon (LoadSettings), and
// when the command needs them they are exchanged out of the window and
// copied back (ExchangeRibbon, StoreSettings).
#pragma once

#include "platform/types.h"

class CKrdDoc;

class CCommandRibbon {
public:
    explicit CCommandRibbon(WORD command)
        : m_command(command)
    {
    }
    CCommandRibbon(const CCommandRibbon&) = delete;
    CCommandRibbon& operator=(const CCommandRibbon&) = delete;
    virtual ~CCommandRibbon() = default;

    // The command the ribbon was opened for.
    WORD GetCommand() const { return m_command; }
    void SetCommand(WORD command) { m_command = command; }

    // A ribbon may exist without its window (a hidden automation run, a
    // program whose main window is not shown); without one there is
    // nothing to read, place or close.
    virtual BOOL HasRibbonWindow() const { return FALSE; }
    // Creates the window modeless from the ribbon's window template with the
    // main frame as parent; FALSE when it cannot be made.
    virtual BOOL CreateRibbonWindow() { return FALSE; }
    virtual void CloseRibbonWindow() { }
    // Repaints the window at once.
    virtual void RefreshRibbonWindow() { }
    // The window's rectangle in screen coordinates.
    virtual CRect GetRibbonWindowRect() const { return CRect(0, 0, 0, 0); }

    // The settings: copied in when the command starts (`startFlags` are the
    // start's flags; some ribbons reset values on a fresh start), written
    // back after a refused read (`startFlags` -1: no start-only steps), and
    // stored once the window's values were taken. The members move between
    // window and ribbon with ExchangeRibbon: TRUE saves the controls into
    // the members (FALSE when a value was refused), FALSE shows the members.
    virtual void LoadSettings(CKrdDoc& document, int startFlags)
    {
        (void)document, (void)startFlags;
    }
    virtual BOOL ExchangeRibbon(BOOL save) { return (void)save, TRUE; }
    virtual void StoreSettings(CKrdDoc& document) { (void)document; }
    // A ribbon with an angle field shows `degrees` in it at once (the bands
    // of the turning commands set it as they turn); others ignore it.
    virtual void ShowAngle(double degrees) { (void)degrees; }
    // A ribbon whose command becomes another one at the first click in a
    // view (Text Fit) answers that command from its fields; 0 keeps the
    // command.
    virtual WORD CommandForClick() { return 0; }

private:
    WORD m_command;
};
