// The program's own system information: a sheet "System Information" with
// the facts of the system (its kernel, processor, memory, folder for
// temporary files and the free space of each mounted disk) and the shared
// libraries the program has loaded. The About box shows it.
#pragma once

#include "platform/cstring.h"
#include "platform/property_sheet.h"

#include <vector>

// The facts, one line each, a tab between label and value.
std::vector<CString> SystemFactLines();
// The file names of the loaded shared libraries, in load order.
std::vector<CString> LoadedLibraryNames();

class CSystemPage : public CPropertyPage {
public:
    static constexpr UINT kTemplate = 8186;
    static constexpr int kList = 4346;
    CSystemPage();

protected:
    BOOL OnInitDialog() override;
};

class CSystemDllPage : public CPropertyPage {
public:
    static constexpr UINT kTemplate = 8187;
    static constexpr int kList = 4348;
    CSystemDllPage();

protected:
    BOOL OnInitDialog() override;
};

class CSystemInfoSheet : public CPropertySheet {
public:
    explicit CSystemInfoSheet(CWnd* parent = nullptr);

    CSystemPage m_system;
    CSystemDllPage m_libraries;
};
