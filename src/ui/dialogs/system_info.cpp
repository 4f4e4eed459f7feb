// The system information sheet: the facts read from the kernel (uname,
// /proc/cpuinfo, /proc/meminfo, statvfs over the mounted disks, $TMPDIR)
// and the loaded libraries.
#include "ui/dialogs/system_info.h"

#include <link.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

// A value of /proc/meminfo in kilobytes; 0 when it is missing.
unsigned long long MemInfoKb(const std::string& text, const char* key)
{
    std::istringstream lines(text);
    std::string line;
    // The colon is part of the match, so a key does not also hit a longer name that begins with
    // it. From "MemTotal:   16384 kB" strtoull skips the blanks, stops at the unit and gives
    // 16384.
    const std::string wanted = std::string(key) + ":";
    while (std::getline(lines, line))
        if (line.compare(0, wanted.size(), wanted) == 0)
            return std::strtoull(line.c_str() + wanted.size(), nullptr, 10);
    return 0;
}

std::string ReadAll(const char* path)
{
    // Reads to the end of the stream instead of asking for the size, which /proc files report as
    // 0. A file that cannot be opened gives an empty text, which the callers take as missing
    // values.
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string ProcessorName()
{
    std::istringstream lines(ReadAll("/proc/cpuinfo"));
    std::string line;
    // "model name" on x86, "Processor" or "cpu model" elsewhere.
    for (const char* key : { "model name", "Processor", "cpu model", "Hardware" }) {
        // The previous key's search ran to the end and left the stream failed. Without the clear,
        // the seek and every later read would fail too. The keys are tried in order of preference,
        // each over the full text.
        lines.clear();
        lines.seekg(0);
        while (std::getline(lines, line)) {
            if (line.compare(0, std::strlen(key), key) != 0)
                continue;
            const std::size_t colon = line.find(':');
            if (colon == std::string::npos)
                continue;
            std::string value = line.substr(colon + 1);
            // A value of blanks only has no such position, so the erase empties it and the search
            // goes on.
            value.erase(0, value.find_first_not_of(" \t"));
            if (!value.empty())
                return value;
        }
    }
    return "Unknown";
}

CString WithoutTrailingSlash(std::string folder)
{
    // The length test keeps the root as "/", while "/tmp//" becomes "/tmp".
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return CString(folder.c_str());
}

// A mount table field, with the kernel's octal escapes (\040 a blank)
// undone.
std::string Unescaped(const std::string& field)
{
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // A first digit of 0 to 3 keeps the result within one byte. For \040 the sum is 0 * 64 + 4
        // * 8 + 0 = 32, a blank. A backslash with fewer than three characters after it is copied
        // as it stands.
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0'
            && field[i + 1] <= '3') {
            out += char(
                (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            // Skips the three digits; the loop's own step passes the backslash.
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

} // namespace

std::vector<CString> SystemFactLines()
{
    std::vector<CString> lines;
    CString line;
    utsname names {};
    // When uname fails, the lines still appear, with "Unknown" as their value.
    const bool named = uname(&names) == 0;
    line.Format("Operating System:\t\t%s", named ? names.sysname : "Unknown");
    lines.push_back(line);
    line.Format("Kernel Version:\t\t%s", named ? names.release : "Unknown");
    lines.push_back(line);
    line.Format("Processor:\t\t%s", ProcessorName().c_str());
    lines.push_back(line);

    // The memory figures are taken once.
    const std::string memory = ReadAll("/proc/meminfo");
    line.Format("Total Physical Memory:\t%llu KB", MemInfoKb(memory, "MemTotal"));
    lines.push_back(line);
    line.Format("Available Physical Memory:\t%llu KB", MemInfoKb(memory, "MemAvailable"));
    lines.push_back(line);
    // The virtual memory figures are the swap space alone, without the physical memory. A key
    // missing from the text shows as 0 KB.
    line.Format("Total Virtual Memory:\t%llu KB", MemInfoKb(memory, "SwapTotal"));
    lines.push_back(line);
    line.Format("Available Virtual Memory:\t%llu KB", MemInfoKb(memory, "SwapFree"));
    lines.push_back(line);

    const char* temp = std::getenv("TMPDIR");
    // A TMPDIR that is set but empty counts as unset.
    line.Format(
        "Temp Directory:\t\t%s", WithoutTrailingSlash(temp && *temp ? temp : "/tmp").GetString());
    lines.push_back(line);

    // Each disk once, as it is mounted: the devices under /dev, not the
    // kernel's own file systems.
    std::istringstream mounts(ReadAll("/proc/self/mounts"));
    std::string entry;
    std::set<std::string> seen;
    while (std::getline(mounts, entry)) {
        std::istringstream fields(entry);
        std::string device, place;
        if (!(fields >> device >> place) || device.compare(0, 5, "/dev/") != 0)
            continue;
        // Unescaped only after the split: a blank in a mount point is written as \040 so that it
        // does not end the field.
        place = Unescaped(place);
        // The mount point is the key, so a second entry for the same place adds no line.
        if (!seen.insert(place).second)
            continue;
        struct statvfs disk { };
        // Places that cannot be queried, or that report no blocks, are left out rather than shown
        // with 0 KB.
        if (statvfs(place.c_str(), &disk) != 0 || disk.f_blocks == 0)
            continue;
        // Formed in floating point: far beyond 4 GB without wrapping.
        const double freeKb = double(disk.f_bavail) * double(disk.f_frsize) / 1024.0;
        line.Format("Free Space On %s:\t%.0lf KB", place.c_str(), std::floor(freeKb));
        lines.push_back(line);
    }
    return lines;
}

std::vector<CString> LoadedLibraryNames()
{
    std::vector<CString> names;
    // The callback is a plain C function pointer, so the lambda captures nothing and reaches the
    // list through `data`.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* list = static_cast<std::vector<CString>*>(data);
            // The main program is reported with an empty name and is passed over; libraries are
            // listed without their folder.
            if (info->dlpi_name && *info->dlpi_name) {
                const char* slash = std::strrchr(info->dlpi_name, '/');
                list->emplace_back(slash ? slash + 1 : info->dlpi_name);
            }
            // Zero continues the walk; any other value would end it at this library.
            return 0;
        },
        &names);
    return names;
}

CSystemPage::CSystemPage()
    : CPropertyPage(kTemplate)
{
}

BOOL CSystemPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    if (auto* list = dynamic_cast<CListBox*>(GetDlgItem(kList))) {
        list->ResetContent();
        // The facts are gathered once as the page opens, so free memory and disk space do not
        // change while it is shown.
        for (const CString& line : SystemFactLines())
            list->AddString(line);
    }
    return TRUE;
}

CSystemDllPage::CSystemDllPage()
    : CPropertyPage(kTemplate)
{
}

BOOL CSystemDllPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    if (auto* list = dynamic_cast<CListBox*>(GetDlgItem(kList))) {
        list->ResetContent();
        for (const CString& name : LoadedLibraryNames())
            list->AddString(name);
    }
    return TRUE;
}

CSystemInfoSheet::CSystemInfoSheet(CWnd* parent)
    : CPropertySheet("System Information", parent)
{
    // The pages only display, so the sheet has no Apply button. They are members of the sheet and
    // live as long as it does.
    m_psh.dwFlags |= PSH_NOAPPLYNOW;
    AddPage(&m_system);
    AddPage(&m_libraries);
}
