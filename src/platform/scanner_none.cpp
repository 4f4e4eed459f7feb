// CScannerSource in a build without SANE: no scanner is ever found.
#include "platform/scanner_source.h"

bool ScannerSupportBuilt()
{
    return false;
}

std::vector<ScannerDevice> CScannerSource::Devices()
{
    return {};
}

std::string CScannerSource::DefaultDevice()
{
    return {};
}

void CScannerSource::SetDefaultDevice(const std::string&)
{
}

ScanResult CScannerSource::Scan(const std::string&, HWND, std::uint32_t)
{
    ScanResult result;
    result.error = "This program was built without scanner support.";
    return result;
}
