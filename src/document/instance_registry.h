// Which running instance of the program offers its active drawing to outside
// programs: the one the user activated last. The activation order and the
// registration live in files of the user's private runtime folder, so that
// every instance of the same user sees them.
#pragma once

#include "platform/cstring.h"
#include "platform/types.h"

#include <QFileSystemWatcher>
#include <QPointer>

#include <vector>

class CDocument;

// The order in which instances were activated, the latest last, in the
// file "<name>_Scn", guarded by a lock on "<name>_Mtx". The first instance
// to open it (no other instance has it open) starts it empty.
class CInstanceStack {
public:
    static constexpr int kMaxInstances = 1000;

    CInstanceStack(const char* folder, const char* name);
    ~CInstanceStack();
    CInstanceStack(const CInstanceStack&) = delete;
    CInstanceStack& operator=(const CInstanceStack&) = delete;

    // FALSE when the folder or the lock could not be opened; every
    // operation then refuses or does nothing.
    BOOL IsOpen() const { return m_lockFd >= 0; }
    // Takes the id out of the list and appends it; FALSE, with the id left
    // out, when 1,000 ids are stored or the list cannot be written.
    BOOL MoveToTop(DWORD id);
    // Removes the first occurrence of the id.
    void Remove(DWORD id);
    BOOL IsOnTop(DWORD id);
    std::vector<DWORD> GetIds();
    void Close();

private:
    friend class CActiveDocRegistrar;
    // The lock is held while the object lives; operations nest.
    class Lock {
    public:
        explicit Lock(CInstanceStack& stack);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        CInstanceStack& m_stack;
    };

    void Acquire();
    void Release();
    std::vector<DWORD> ReadIds() const;
    BOOL WriteIds(const std::vector<DWORD>& ids) const;
    void RemoveLocked(std::vector<DWORD>& ids, DWORD id) const;

    CString m_folder;
    CString m_name;
    int m_lockFd = -1;
    int m_presenceFd = -1;
    int m_lockDepth = 0;
};

// Keeps the registration of this instance's active document ("<name>_Act")
// while the instance is on top of the activation order. A change of the
// order is announced through "<name>_Chg"; every instance, the announcer
// included, picks it up with CheckForChange.
class CActiveDocRegistrar {
public:
    // What Register returns.
    static constexpr int kRegistered = 0;
    static constexpr int kNotOnTop = 1;
    static constexpr int kWriteFailed = -1;

    CActiveDocRegistrar(const char* folder, const char* name, DWORD instanceId);
    // Revokes the remembered document and closes the stack.
    ~CActiveDocRegistrar();
    CActiveDocRegistrar(const CActiveDocRegistrar&) = delete;
    CActiveDocRegistrar& operator=(const CActiveDocRegistrar&) = delete;

    // Remembers the document (not owned) and registers it when the instance
    // can be put on top.
    int Register(const CDocument* document);
    // For the remembered document: forgets it, and when it is registered
    // revokes it, takes the instance off the list and announces the change.
    // A document that goes calls it, so that nothing refers to it after.
    void Revoke(const CDocument* document);
    void OnActivateApp();
    void OnDeactivateApp();
    // Registers the remembered document when on top, else revokes the
    // registration and keeps the document remembered.
    void Refresh();
    void BroadcastChange();
    // Refreshes when a change was announced since the last check; TRUE then.
    BOOL CheckForChange();
    // From now on every change in the folder runs CheckForChange through the
    // event loop of the running application; nothing without one.
    void WatchForChanges();

    BOOL IsRegistered() const { return m_registered; }
    const CDocument* GetRememberedDocument() const { return m_remembered; }
    CInstanceStack& GetStack() { return m_stack; }

private:
    BOOL WriteRegistration();
    void EraseRegistration();
    long long ReadChangeCount() const;

    CString m_folder;
    CString m_name;
    DWORD m_instanceId;
    BOOL m_registered = FALSE;
    const CDocument* m_remembered = nullptr;
    long long m_seenChange = -1;
    CInstanceStack m_stack;
    // Belongs to the application object, which may go first.
    QPointer<QFileSystemWatcher> m_watcher;
};

// What an outside program finds: the instance that registered its active
// drawing and the drawing's path (empty for one never saved). FALSE when
// nothing is registered or the file is not a sound registration of this
// user.
BOOL ReadActiveRegistration(const char* folder, const char* name, DWORD& instanceId, CString& path);

// The program's registrar: the user's runtime folder, the name "CKrdDoc" and
// this process's id, made at first use and watching for changes; or the one
// installed in its place (null restores the program's; not owned).
CActiveDocRegistrar& GetActiveDocRegistrar();
void SetActiveDocRegistrar(CActiveDocRegistrar* registrar);
// The installed registrar, else the program's once made; null before either,
// when no document can have been registered.
CActiveDocRegistrar* FindActiveDocRegistrar();
