// Scanners through SANE: the devices the system offers, the default device
// of the settings ("Scanner" / "Device" in the profile), and one scan of
// the default device read into a packed DIB. SANE is loaded the first time
// a scanner is asked for, never at start-up. Without SANE in the build
// nothing here finds a scanner, and the commands that scan show disabled.
#pragma once

#include "platform/cstring.h"
#include "platform/global_memory.h"
#include "platform/messages.h"
#include "platform/types.h"

#include <cstdint>
#include <string>
#include <vector>

// Whether the program was built with SANE.
bool ScannerSupportBuilt();

// Resolution units of a scan (as the scanner interfaces number them): 0
// inches, 1 centimetres, 2 picas, 3 points, 4 twips, 5 pixels.
enum ScanUnits : UINT {
    kScanInches = 0,
    kScanCentimetres = 1,
    kScanPicas = 2,
    kScanPoints = 3,
    kScanTwips = 4,
    kScanPixels = 5,
};
// A resolution in dots per `units` as dots per inch: centimetres times
// 2.54, picas times 6, points times 72, twips times 1,440; inches, pixels
// and any unknown unit as given.
double ResolutionToDpi(UINT units, double resolution);

// The scan modes a device offers as pixel types, one for each of the first
// `most` modes (the list may end earlier, at a null): 0 black and white
// ("Lineart", "Binary", "Halftone"), 1 grey, 2 colour, -1 any other.
std::vector<int> PixelTypesOfModes(const char* const* modes, std::size_t most);
// The pixel types of `types` that the mask keeps (bit n for type n), each
// once, in ascending order. Types outside 0 to 31 are ignored: the mask
// has no bit for them.
std::vector<int> RestrictPixelTypes(const std::vector<int>& types, std::uint32_t mask);

struct ScannerDevice {
    std::string name; // what SANE opens
    std::string vendor;
    std::string model;
    std::string type;
};

// What one scan brought.
struct ScanResult {
    HGLOBAL dib = nullptr; // a packed DIB (40-byte header) the caller owns; null without one
    UINT units = kScanPixels; // of the resolutions
    double xResolution = 0.0;
    double yResolution = 0.0;
    CString error; // why there is no picture, empty when cancelled or done
    bool quitRequested = false; // the program was asked to end while it waited
};

class CScannerSource {
public:
    // The devices SANE finds (SANE is loaded on the first call).
    static std::vector<ScannerDevice> Devices();
    // The device of the settings; the first device found when none is set
    // or the set one is gone; empty without any.
    static std::string DefaultDevice();
    static void SetDefaultDevice(const std::string& name);
    // Scans one page of the device. The calling thread keeps running its
    // event loop while the device reads (its windows paint; `owner`, when
    // given, takes no input meanwhile); a request to end the program ends
    // the wait, cancels the scan and stays for the program's own loop.
    // A pixel-type mask other than 0 first sets the device's mode to one of
    // the types it keeps.
    static ScanResult Scan(
        const std::string& device, HWND owner = nullptr, std::uint32_t pixelTypes = 0);
};
