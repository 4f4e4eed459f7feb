// Replacing a file whole: the new contents go to a temporary file beside it,
// which is then renamed over the old one, so a failed save never leaves half
// a file behind.
#pragma once

#include "platform/types.h"

#include <functional>

// Writes `path` by calling `writer` on a temporary file in the same folder,
// named `<file name>.tmp-XXXXXX`, then renaming it over `path`. On any
// failure the temporary is removed, `path` is left as it was, and FALSE
// returned. An exception from `writer` passes on after the temporary is
// removed. A symbolic link at `path` is followed, through further links, so
// the file it names is replaced, or created when it does not exist yet, and
// the link stays; a loop of links is refused. Stale temporaries of the same
// file are removed first (RemoveStaleTemporaries).
BOOL WriteFileAtomically(
    const char* path, const std::function<BOOL(const char* temporaryPath)>& writer);

// Removes the temporaries that interrupted writes of `path` left behind: the
// files `<file name>.tmp-XXXXXX` beside the file (beside the file a link at
// `path` names) that belong to this user, are at least a minute old and are
// not locked. A write holds an exclusive lock on its temporary from creation
// to rename, so the temporary of a write still running, in this process or
// another, is never taken; the minute covers the instant between creating
// the temporary and locking it. Returns how many were removed.
int RemoveStaleTemporaries(const char* path);

// Test hook: makes the next atomic write fail at the given stage.
enum class AtomicWriteFault { None, CreateTemporary, Rename };
void InjectAtomicWriteFault(AtomicWriteFault fault);
