// Replacing a file whole: the new contents go to a temporary file beside it,
// which is then renamed over the old one, so a failed save never leaves half
// a file behind.
#pragma once

#include "platform/cstring.h"
#include "platform/types.h"

#include <cerrno>
#include <functional>
#include <string>

// Writes `path` by calling `writer` on a temporary file in the same folder,
// named `<file name>.tmp-XXXXXX`, then renaming it over `path`. On any
// failure the temporary is removed, `path` is left as it was, and FALSE
// returned. An exception from `writer` passes on after the temporary is
// removed. A symbolic link at `path` is followed, through further links, so
// the file it names is replaced, or created when it does not exist yet, and
// the link stays; a loop of links is refused, and so is anything there but a
// plain file (EISDIR for a folder, EINVAL for a device, a pipe or a socket:
// nothing is written). Stale temporaries of the same
// file are removed first (RemoveStaleTemporaries).
// `osError`, when given, tells why a write failed: the errno of the step
// that failed (ENOSPC when a writer that failed left no reason and the file
// system has no room left), or EIO when nothing better is known; 0 after a
// write that succeeded.
// `sync` ToDisk (the default) has the new contents and the rename reach the
// disk (fsync) before the write returns; None leaves that to the system, for
// files that mean nothing after the session (those of the runtime folder):
// the replacement is whole all the same.
enum class AtomicWriteSync { ToDisk, None };
BOOL WriteFileAtomically(const char* path,
    const std::function<BOOL(const char* temporaryPath)>& writer, int* osError = nullptr,
    AtomicWriteSync sync = AtomicWriteSync::ToDisk);

// Whether a write of `path` can replace the file there: `path` names (after
// links) a plain file that can be written, and its folder takes the new file
// beside it. Asked with the effective user and group, as the write will be.
BOOL CanReplaceFileAtomically(const char* path);

// Removes the temporaries that interrupted writes of `path` left behind: the
// files `<file name>.tmp-XXXXXX` beside the file (beside the file a link at
// `path` names) that belong to this user, are at least a minute old and are
// not locked. A write holds an exclusive lock on its temporary from creation
// to rename, so the temporary of a write still running, in this process or
// another, is never taken; the minute covers the instant between creating
// the temporary and locking it. Returns how many were removed.
int RemoveStaleTemporaries(const char* path);

// The journal of unfinished writes: while a write runs, a small entry in the
// journal folder names its temporary, wherever that lies, and the write
// removes the entry when it ends. Entries that outlive their write belong to
// a program that was killed or crashed in the middle of a save.
//
// UseWriteJournal makes `folder` (created when missing, for this user only)
// the journal of every later write in this process, and first settles the
// entries left in it: each temporary an entry names is removed as
// RemoveStaleTemporaries would (a plain file of this user, with the name of
// a temporary, at least a minute old, not locked by a write that still runs)
// and only when it is still the very file the entry recorded (device and
// inode); an entry whose temporary is gone or is another file now goes
// without it. Returns how many temporaries were removed. An empty or null
// folder stops the journal (the default: writes record nothing).
int UseWriteJournal(const char* folder);
// The program's journal folder: "tessaly/unfinished-writes" in the user's
// data folder.
std::string DefaultWriteJournalFolder();

// Test hook: makes the next atomic write fail at the given stage, with
// `osError` as its reason; with `pathContaining`, the next `times` writes of
// a path that contains it (other writes go on as ever).
enum class AtomicWriteFault { None, CreateTemporary, Rename };
void InjectAtomicWriteFault(
    AtomicWriteFault fault, int osError = EIO, const char* pathContaining = nullptr, int times = 1);

// What a failed replacement of `path` says, from the errno `osError` of the
// write (strings 620 to 624: no room, no permission, a read-only file system,
// not a file, or the plain form).
CString SaveFailureText(int osError, const char* path);
