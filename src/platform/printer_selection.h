// The printer the program prints on, as the rest of the program keeps it:
// its names (driver, device, output port) and its device mode (paper code,
// orientation, quality, copies). A CUPS printer that Qt knows has the
// driver "CUPS" and its own name as device and port; the PDF back end has
// the driver "PDF" and the port "FILE:", and its pages go to a file the
// user names when the job starts.
#pragma once

#include "platform/cstring.h"
#include "platform/dc.h"

#include <functional>
#include <vector>

class QPageSize;

// Bit of DevNames::defaultFlags marking the system's default printer.
constexpr WORD DN_DEFAULTPRN = 0x0001;
constexpr short DMORIENT_PORTRAIT = 1;
constexpr short DMORIENT_LANDSCAPE = 2;
// Quality codes of the device mode; a positive value is dots per inch.
constexpr short DMRES_DRAFT = -1;
constexpr short DMRES_LOW = -2;
constexpr short DMRES_MEDIUM = -3;
constexpr short DMRES_HIGH = -4;
// Paper code of a size no standard code names.
constexpr short DMPAPER_USER = 256;
// DeviceCapabilities query for the most copies the printer makes itself.
constexpr WORD DC_COPIES = 18;

struct DevNames {
    CString driver;
    CString device;
    CString output;
    WORD defaultFlags = 0;
};

struct DevMode {
    short orientation = DMORIENT_PORTRAIT;
    short paperSize = DMPAPER_USER;
    // The paper as it lies in portrait, tenths of a millimetre; what a
    // custom size (DMPAPER_USER) is.
    int paperWidth = 2100;
    int paperLength = 2970;
    short copies = 1;
    short printQuality = DMRES_HIGH;
    short yResolution = 0;
    // Unprintable border of the device on every side, tenths of a millimetre.
    int margin = 0;
};

// The port of the PDF back end.
inline constexpr const char* kFilePort = "FILE:";

// The paper the system prints on where no printer names one: libpaper's
// choice ($PAPERSIZE, else the file $PAPERCONF or /etc/papersize names),
// else the locale's (Letter where the US system of measures is used, A4
// elsewhere). Always a valid size.
QPageSize SystemPaper();

// A printer of a replaced printer list: its name, the paper it starts on
// (portrait, tenths of a millimetre; 0 when it names none) and whether it
// is the system's default.
struct ListedPrinter {
    CString name;
    int paperWidth = 0;
    int paperLength = 0;
    bool isDefault = false;
};
// Replaces the CUPS printers the selection knows (tests name printers that
// no CUPS server has; they make no context); an empty function restores
// Qt's list. The PDF back end stays.
void SetPrinterList(std::function<std::vector<ListedPrinter>()> list);

// The system's default printer (Qt's default CUPS printer), else the PDF
// back end on the system's paper; always answers. A printer that names no
// paper starts on the system's.
void GetDefaultPrinter(DevNames* names, DevMode* mode);
// The named printer as Qt knows it; FALSE when no such printer exists any
// more. The PDF back end answers to its device name "PDF".
BOOL GetNamedPrinter(const CString& device, DevNames* names, DevMode* mode);
// Every printer a user can choose: the CUPS printers, then the PDF back end.
std::vector<CString> GetPrinterNames();

// The resolutions a printer offers, highest first (never empty).
std::vector<int> GetPrinterResolutions(const DevNames& names);
// What a quality code prints at: DMRES_HIGH the highest resolution,
// DMRES_MEDIUM, DMRES_LOW and DMRES_DRAFT lower ones, a positive code itself.
int ResolutionForQuality(const DevNames& names, int quality);

// The set-up a printer context is made from: the paper of the device mode
// turned as it says, the quality's resolution, and the output file for the
// PDF back end.
PrintSetup MakePrintSetup(const DevNames& names, const DevMode& mode, const CString& outputFile);
// Creates the context for the printer, or FALSE when no device of that name
// exists.
BOOL CreatePrinterContext(
    CDC& dc, const DevNames& names, const DevMode& mode, const CString& outputFile = CString());

// DeviceCapabilities for DC_COPIES: the most copies the printer makes by
// itself (CUPS's "copies-supported"; 1 for the PDF back end); -1 when the
// printer does not answer. Other queries answer -1.
int DeviceCapabilities(const DevNames& names, WORD capability, const DevMode* mode);
// Replaces the copies query (tests name a printer with a known answer);
// an empty function restores CUPS.
void SetCopiesQuery(std::function<int(const DevNames&)> query);
