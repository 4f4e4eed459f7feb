// The keyboard as the user edits it: accelerator entries in table order (the
// first entry that matches a key wins, so new entries go to the front), and
// its stored form in the profile. The main frame's keys, the Customize
// Keyboard dialog and the key file ZTKEY.SYS all work on this one table.
#pragma once

#include "platform/accel_template.h"
#include "platform/cstring.h"

#include <optional>
#include <vector>

// The flags an entry may carry (FVIRTKEY, FNOINVERT, FSHIFT, FCONTROL, FALT).
constexpr BYTE kAccelFlagMask = 0x1F;
// A stored table longer than this is not the program's: it is refused.
constexpr int kMaxStoredAccels = 4096;

class vectorACCEL : public std::vector<ACCEL> {
public:
    vectorACCEL() = default;
    vectorACCEL(const ACCEL* first, const ACCEL* last)
        : std::vector<ACCEL>(first, last)
    {
    }

    // The entry goes to the front; nothing is compared or removed.
    void AddAccel(const ACCEL& entry);
    // The first entry equal in flags, key and command goes; the others keep
    // their order.
    void RemoveAccel(const ACCEL& entry);
    // Every entry of the command, in table order.
    vectorACCEL GetAccelsForCommand(WORD command) const;
    // The command of the first entry of the same key (flags and key, FNOINVERT
    // aside), 0 when none.
    WORD FindCommand(const ACCEL& entry) const;
    // A table handle of the entries (null for none); the caller owns it.
    HACCEL CreateAccelTable() const;

    bool IsModified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }

    // The profile entry "MainFrameAccel" (the only one the program uses).
    void SaveToProfile(const char* entry) const;
    static void ResetProfile();

private:
    bool m_modified = false;
};

// "class vectorACCEL" followed by `suffix`: the section (empty suffix) and
// the entry names of the stored tables.
CString GetAccelProfileName(const char* suffix);
// The count, then 6 bytes an entry: flags, a spare byte, key, command.
std::vector<BYTE> PackAccels(const ACCEL* first, const ACCEL* last);
// A block as PackAccels writes it. Nothing when its length is not 4 + 6 x
// count, the count is negative (the built-in table's marker) or above
// kMaxStoredAccels; flags are masked to kAccelFlagMask.
std::optional<vectorACCEL> UnpackAccels(const std::vector<BYTE>& block);
// With `reset` the block is the marker -1 alone: the built-in table is used.
void WriteAccelProfile(const char* entry, const ACCEL* first, const ACCEL* last, bool reset);
// The stored table, or nothing when the built-in one is to be used (no
// value, the marker, or a block that does not read).
std::optional<vectorACCEL> ReadAccelProfile(const char* entry);
// Whether the profile holds a value for the entry at all (the marker too).
bool HasStoredAccelProfile(const char* entry);

// Modifier and key bits of the keys the program binds; a key entry of the
// program always carries FVIRTKEY and FNOINVERT.
ACCEL MakeKeyAccel(WORD virtualKey, bool alt, bool control, bool shift, WORD command = 0);
