// Auto-save and the main frame's timers. The main frame owns one CAutoSave
// and hands it its WM_TIMER messages and the application's idle pass.
//
// Auto-save never writes a drawing's own file: each modified drawing that is
// idle (running Object Select Mode) is copied into a recovery file beside it
// (or, for a drawing never saved, in the recovery folder), and stays marked
// modified. Each run of the program has a session of its own: a random token
// that names its lock file ("session-<token>.lock", held while the program
// runs), its list of recovery files ("session-<token>.list") and every copy
// it writes ("plan.tsy.<token>.recovery", "<token>-<n>.tsy.recovery"), so two
// copies of the program on one drawing never touch each other's files. A
// list whose lock nobody holds belongs to a program that ended without
// closing its drawings, and its drawings are offered at the next start.
#pragma once

#include "platform/cstring.h"
#include "platform/messages.h"
#include "platform/types.h"

#include <functional>
#include <map>
#include <vector>

class CKrdApp;
class CKrdDoc;
class CWnd;

// A recovery file found at start-up, and the drawing it copies (no path for a
// drawing that was never saved).
struct RecoveredDrawing {
    CString recoveryPath;
    CString drawingPath;
    CString title;
};

// A frame setting read as the profile's value, else the defaults file's
// (`defaultsPath`, ZTDEF.INI; none when empty), else `builtIn`.
int ReadDefaultedInt(const char* section, const char* key, int builtIn, const char* defaultsPath);

class CAutoSave {
public:
    static constexpr UINT_PTR kClickTimer = 1000;
    static constexpr UINT_PTR kAutoSaveTimer = 1001;
    static constexpr UINT_PTR kSplashTimer = 1003;
    static constexpr UINT kClickPeriod = 200;
    static constexpr WORD kIdleCommand = 10000;

    // `recoveryFolder` empty: the user's data folder's "tessaly/recovery".
    explicit CAutoSave(const CString& recoveryFolder = CString());
    // A clean end: the recovery files of this run and its session list go.
    ~CAutoSave();
    CAutoSave(const CAutoSave&) = delete;
    CAutoSave& operator=(const CAutoSave&) = delete;

    // The window whose timers these are (the main frame); null stops them.
    void SetTimerWindow(CWnd* window) { m_window = window; }
    // Started for OLE embedding: auto-save then applies only to a current
    // drawing.
    void SetEmbedded(BOOL embedded) { m_embedded = embedded; }

    // "Auto Save" / "Save" and "Minutes": the profile, else ZTDEF.INI
    // (`defaultsPath`), else off and 10 minutes.
    void ReadSettings(const char* defaultsPath);
    void WriteSettings() const;
    BOOL IsEnabled() const { return m_enabled; }
    int GetMinutes() const { return m_minutes; }
    // The General options page: new values restart the period.
    void ChangeSettings(BOOL enabled, int minutes);

    // The setting applies: the current drawing was opened or made by a file
    // command (not by the framework) and auto-save is on.
    BOOL IsAutoSaveActive() const;
    BOOL IsPending() const { return m_pending; }
    BOOL IsRecentClick() const { return m_recentClick; }
    // Starts (again) the auto-save period.
    void StartTimer();
    // A click a drawing view handed to the running command.
    void OnViewClick();
    // WM_TIMER of the main frame; FALSE for a timer that is not one of these.
    BOOL OnTimer(UINT_PTR id);

    // The idle pass: when due, copies every modified idle drawing of the
    // current drawing's template into its recovery file; a busy drawing
    // keeps the auto-save due for the next pass. Drawings that closed or
    // were saved since lose their recovery files.
    void AutoSaveDocuments();
    // The same for the given drawings (the walk of AutoSaveDocuments).
    void SaveDrawings(const std::vector<CKrdDoc*>& drawings);
    // The drawing was saved under its own name or closed: its copy goes at
    // once, so that no copy older than the drawing's file is left to offer.
    void ForgetDrawing(const CKrdDoc* drawing);
    // The recovery file of a drawing (empty when it has none yet).
    CString GetRecoveryPath(const CKrdDoc* drawing) const;

    const CString& GetRecoveryFolder() const { return m_folder; }
    // The user's data folder's "tessaly/recovery".
    static CString DefaultRecoveryFolder();
    // The recovery files left by programs that did not end cleanly, as they
    // would be offered: only files their program made, and none older than
    // its drawing's file.
    static std::vector<RecoveredDrawing> FindRecoveredDrawings(const CString& folder);
    // Asks about each of those (Yes opens it through `open`, which answers
    // TRUE when the copy is open). A copy opened or refused goes; a copy that
    // could not be opened stays, is named in a message and is offered again
    // at the next start; a copy older than its drawing's file goes without a
    // question. A list names only what its program made: any other file it
    // names is neither offered nor touched. Returns the number opened.
    static int OfferRecoveredDrawings(
        const CString& folder, const std::function<BOOL(const RecoveredDrawing&)>& open);
    // Opens a recovered copy as a modified drawing under its old name; a copy
    // that cannot be read leaves no empty drawing behind.
    static BOOL OpenRecoveredDrawing(CKrdApp& app, const RecoveredDrawing& recovered);

private:
    void DropClosedDrawings(const std::vector<CKrdDoc*>& open);
    BOOL ListCopy(const CKrdDoc* drawing, const RecoveredDrawing& wanted);
    BOOL OpenSession();
    BOOL WriteSessionList();
    CString RecoveryPathFor(const CKrdDoc& drawing);
    // The drawing's copy in the recovery folder: where a drawing never saved
    // is copied, and any other whose copy beside it failed.
    CString FolderPathFor(const CKrdDoc& drawing);

    CWnd* m_window = nullptr;
    BOOL m_embedded = FALSE;
    BOOL m_enabled = FALSE;
    int m_minutes = 10;
    BOOL m_pending = FALSE;
    BOOL m_recentClick = FALSE;
    CString m_folder;
    // This run's session: its token, list and held lock file.
    CString m_token;
    CString m_sessionPath;
    CString m_lockPath;
    int m_sessionLock = -1;
    int m_untitledSerial = 0;
    // The recovery file of each drawing this run wrote one for.
    std::map<const CKrdDoc*, RecoveredDrawing> m_written;
};
