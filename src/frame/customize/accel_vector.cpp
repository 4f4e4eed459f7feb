// The editable keyboard table and its stored form.
#include "frame/customize/accel_vector.h"

#include "frame/customize/profile_bytes.h"
#include "platform/profile.h"

#include <algorithm>

namespace {

// Compares the whole flag byte, FNOINVERT included, so removal is stricter than the key match in
// FindCommand.
bool SameEntry(const ACCEL& a, const ACCEL& b)
{
    return a.fVirt == b.fVirt && a.key == b.key && a.cmd == b.cmd;
}

// PackAccels writes this many bytes an entry and UnpackAccels steps by it, so the two must change
// together. Three entries make 4 + 3 * 6 = 22 bytes.
constexpr std::size_t kRecord = 6;

// Two entries are of the same key when the key and these flags agree:
// FNOINVERT is no part of the key.
constexpr BYTE kSameKeyFlags = FVIRTKEY | FSHIFT | FCONTROL | FALT;

// Where tables were kept before they had a section of their own; read when
// the section holds none.
constexpr const char* kOldSection = "";

} // namespace

void vectorACCEL::AddAccel(const ACCEL& entry)
{
    // FindCommand stops at the first match, so an entry put in front overrides an older one of the
    // same key, which stays in the table behind it.
    insert(begin(), entry);
    m_modified = true;
}

void vectorACCEL::RemoveAccel(const ACCEL& entry)
{
    // Set before the search, so the table counts as modified even when no entry matched.
    m_modified = true;
    const auto it
        = std::find_if(begin(), end(), [&](const ACCEL& a) { return SameEntry(a, entry); });
    if (it != end())
        erase(it);
}

vectorACCEL vectorACCEL::GetAccelsForCommand(WORD command) const
{
    vectorACCEL found;
    for (const ACCEL& a : *this)
        if (a.cmd == command)
            found.push_back(a);
    return found;
}

WORD vectorACCEL::FindCommand(const ACCEL& entry) const
{
    // A probe with FVIRTKEY and FCONTROL finds an entry that also carries FNOINVERT, but not one
    // that adds FSHIFT.
    for (const ACCEL& a : *this)
        if ((a.fVirt & kSameKeyFlags) == (entry.fVirt & kSameKeyFlags) && a.key == entry.key)
            return a.cmd;
    return 0;
}

HACCEL vectorACCEL::CreateAccelTable() const
{
    return CreateAcceleratorTable(data(), int(size()));
}

void vectorACCEL::SaveToProfile(const char* entry) const
{
    WriteAccelProfile(entry, data(), data() + size(), false);
}

void vectorACCEL::ResetProfile()
{
    WriteAccelProfile("MainFrameAccel", nullptr, nullptr, true);
}

CString GetAccelProfileName(const char* suffix)
{
    return CString("class vectorACCEL") + suffix;
}

std::vector<BYTE> PackAccels(const ACCEL* first, const ACCEL* last)
{
    // A null or reversed range counts as empty. The block is then the count 0 alone, which reads
    // back as an empty table, unlike the marker -1.
    const std::size_t count = first && last > first ? std::size_t(last - first) : 0;
    std::vector<BYTE> block;
    block.reserve(4 + kRecord * count);
    PutInt32(block, std::int32_t(count));
    for (std::size_t i = 0; i < count; ++i) {
        block.push_back(first[i].fVirt);
        block.push_back(0);
        PutInt16(block, first[i].key);
        PutInt16(block, first[i].cmd);
    }
    return block;
}

std::optional<vectorACCEL> UnpackAccels(const std::vector<BYTE>& block)
{
    if (block.size() < 4)
        return std::nullopt;
    const std::int32_t count = GetInt32(block.data());
    // The sign is tested before the count becomes a size, where -1 would wrap to a huge number.
    // The reset marker is refused here too, which is how it leads to the built-in table.
    if (count < 0 || count > kMaxStoredAccels || block.size() != 4 + kRecord * std::size_t(count))
        return std::nullopt;
    vectorACCEL table;
    table.resize(std::size_t(count));
    for (std::size_t i = 0; i < table.size(); ++i) {
        const BYTE* record = block.data() + 4 + i * kRecord;
        table[i].fVirt = BYTE(record[0] & kAccelFlagMask);
        table[i].key = GetInt16(record + 2);
        table[i].cmd = GetInt16(record + 4);
    }
    return table;
}

void WriteAccelProfile(const char* entry, const ACCEL* first, const ACCEL* last, bool reset)
{
    std::vector<BYTE> block;
    if (reset)
        PutInt32(block, -1);
    else
        block = PackAccels(first, last);
    WriteProfileBytes(GetAccelProfileName(""), GetAccelProfileName(entry), block);
}

std::optional<vectorACCEL> ReadAccelProfile(const char* entry)
{
    std::optional<std::vector<BYTE>> block
        = ReadProfileBytes(GetAccelProfileName(""), GetAccelProfileName(entry));
    // A marker that reads as a block stops the search here, so a reset is not undone by a table
    // left in the old section.
    if (!block)
        block = ReadProfileBytes(kOldSection, entry);
    if (!block)
        return std::nullopt;
    return UnpackAccels(*block);
}

bool HasStoredAccelProfile(const char* entry)
{
    // Looks for text without decoding it, so a value that UnpackAccels refuses still counts as
    // stored.
    return !GetProfileString(GetAccelProfileName(""), GetAccelProfileName(entry), "").IsEmpty()
        || !GetProfileString(kOldSection, entry, "").IsEmpty();
}

ACCEL MakeKeyAccel(WORD virtualKey, bool alt, bool control, bool shift, WORD command)
{
    ACCEL a;
    // Control and shift give 1 + 2 + 8 + 4 = 15.
    a.fVirt = BYTE(
        FVIRTKEY | FNOINVERT | (alt ? FALT : 0) | (control ? FCONTROL : 0) | (shift ? FSHIFT : 0));
    a.key = virtualKey;
    a.cmd = command;
    return a;
}
