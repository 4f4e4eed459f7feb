// Replacing a file whole: the new contents go to a temporary file beside it,
// which is then renamed over the old one, so a failed save never leaves half
// a file behind.
#pragma once

#include "platform/types.h"

#include <functional>

// Writes `path` by calling `writer` on a temporary file in the same folder,
// then renaming it over `path`. On any failure the temporary is removed,
// `path` is left as it was, and FALSE returned. An exception from `writer`
// passes on after the temporary is removed. A symbolic link at `path` is
// followed, so the file it names is replaced and the link stays.
BOOL WriteFileAtomically(
    const char* path, const std::function<BOOL(const char* temporaryPath)>& writer);

// Test hook: makes the next atomic write fail at the given stage.
enum class AtomicWriteFault { None, CreateTemporary, Rename };
void InjectAtomicWriteFault(AtomicWriteFault fault);
