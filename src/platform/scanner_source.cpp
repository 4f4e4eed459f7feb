// SANE behind CScannerSource: devices, the default device and one scan read
// on a thread of its own while the user-interface thread waits in an event
// loop of its own.
#include "platform/scanner_source.h"

#include "platform/profile.h"
#include "platform/wnd.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

namespace {

constexpr const char* kSection = "Scanner";
constexpr const char* kDeviceKey = "Device";
// The most pixels a side of a scan may have (a DIB's size stays in range).
constexpr long kMostSide = 32767;

// Set once sane_init has succeeded. A failed start leaves it false, so the next request tries
// again.
bool g_loaded = false;

bool EnsureLoaded()
{
    if (g_loaded)
        return true;
    SANE_Int version = 0;
    if (sane_init(&version, nullptr) != SANE_STATUS_GOOD)
        return false;
    g_loaded = true;
    return true;
}

CString StatusText(const char* step, SANE_Status status)
{
    CString text;
    text.Format("%s: %s", step, sane_strstatus(status));
    return text;
}

// The device's option number `index`, or null past the device's count.
const SANE_Option_Descriptor* Option(SANE_Handle handle, SANE_Int count, SANE_Int index)
{
    if (index <= 0 || index >= count)
        return nullptr;
    return sane_get_option_descriptor(handle, index);
}

// How many options the device has (option 0 says), 0 when it cannot say.
SANE_Int OptionCount(SANE_Handle handle)
{
    const SANE_Option_Descriptor* first = sane_get_option_descriptor(handle, 0);
    // The value is read into a single SANE_Int, so an option of a larger size would be written
    // past its end.
    if (!first || first->type != SANE_TYPE_INT || first->size != sizeof(SANE_Int))
        return 0;
    SANE_Int count = 0;
    if (sane_control_option(handle, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return 0;
    return std::clamp<SANE_Int>(count, 0, 4096);
}

// The device's resolution in dots per inch; false without one.
bool ReadResolution(SANE_Handle handle, double& dpi)
{
    const SANE_Int count = OptionCount(handle);
    for (SANE_Int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor* option = Option(handle, count, i);
        if (!option || !option->name || std::strcmp(option->name, SANE_NAME_SCAN_RESOLUTION) != 0)
            continue;
        if (option->unit != SANE_UNIT_DPI || !SANE_OPTION_IS_ACTIVE(option->cap)
            || option->size < SANE_Int(sizeof(SANE_Word)))
            return false;
        // A list of values (x and y) is read whole; the first is used.
        std::vector<SANE_Word> value(std::size_t(option->size) / sizeof(SANE_Word) + 1);
        if (sane_control_option(handle, i, SANE_ACTION_GET_VALUE, value.data(), nullptr)
            != SANE_STATUS_GOOD)
            return false;
        // SANE_FIXED has 16 fraction bits, so 300 dpi arrives as 19,660,800 and SANE_UNFIX turns
        // it back into 300.
        if (option->type == SANE_TYPE_FIXED)
            dpi = SANE_UNFIX(value[0]);
        else if (option->type == SANE_TYPE_INT)
            dpi = double(value[0]);
        else
            return false;
        return dpi > 0.0;
    }
    return false;
}

// Sets the scan mode to the first of the device's modes whose pixel type
// the mask keeps; true when the device needs no choice or took one.
bool ChooseMode(SANE_Handle handle, std::uint32_t mask)
{
    const SANE_Int count = OptionCount(handle);
    for (SANE_Int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor* option = Option(handle, count, i);
        if (!option || !option->name || std::strcmp(option->name, SANE_NAME_SCAN_MODE) != 0)
            continue;
        if (option->type != SANE_TYPE_STRING
            || option->constraint_type != SANE_CONSTRAINT_STRING_LIST
            || !option->constraint.string_list)
            return false;
        const char* const* modes = option->constraint.string_list;
        std::size_t listed = 0;
        while (listed < 64 && modes[listed])
            ++listed;
        // types[m] describes modes[m], so an index found in one selects the string in the other.
        // RestrictPixelTypes sorts ascending, so the lowest kept type wins: modes Color, Gray,
        // Lineart give 2, 1, 0, and a mask of 6 keeps 1 and 2, which selects Gray.
        const std::vector<int> types = PixelTypesOfModes(modes, listed);
        const std::vector<int> kept = RestrictPixelTypes(types, mask);
        if (kept.empty())
            return false;
        for (std::size_t m = 0; m < types.size(); ++m) {
            if (types[m] != kept.front())
                continue;
            // SANE string options take a buffer of the option's size. It starts zeroed and at most
            // size - 1 characters are copied, so the string stays terminated; the minimum of 1
            // keeps that subtraction from wrapping.
            std::vector<char> value(std::max<std::size_t>(std::size_t(option->size), 1));
            std::strncpy(value.data(), modes[m], value.size() - 1);
            return sane_control_option(handle, i, SANE_ACTION_SET_VALUE, value.data(), nullptr)
                == SANE_STATUS_GOOD;
        }
        return false;
    }
    return true;
}

// One scan as the device sent it: top row first, bytes_per_line bytes a row. `lines` counts the
// complete rows received and is set at the end of ScanJob::Read.
struct Frame {
    SANE_Parameters parameters {};
    std::vector<BYTE> bytes;
    long lines = 0;
};

// The sample of a channel at 8 bits: the high byte of 16-bit samples.
BYTE Sample(const BYTE* row, int depth, long index)
{
    // `index` counts samples, not bytes. SANE sends 16-bit samples in the machine's byte order, so
    // the shift finds the high byte on any machine: 0xABCD gives 0xAB.
    if (depth == 16) {
        std::uint16_t v = 0;
        std::memcpy(&v, row + index * 2, 2);
        return BYTE(v >> 8);
    }
    return row[index];
}

// The frame as a bottom-up packed DIB: 1 bit for line art (SANE's 1 is
// black), 8 bits of grey with a grey table, or 24 bits.
HGLOBAL PackDib(const Frame& frame)
{
    const SANE_Parameters& p = frame.parameters;
    const long width = p.pixels_per_line;
    const long height = frame.lines;
    const bool colour = p.format == SANE_FRAME_RGB;
    const int bits = colour ? 24 : (p.depth == 1 ? 1 : 8);
    const int colours = colour ? 0 : (bits == 1 ? 2 : 256);
    // DIB rows are padded to 4 bytes: 10 pixels at 24 bits are 240 bits, rounded up to 8 units of
    // 32 bits, so 32 bytes.
    const std::size_t stride = ((std::size_t(width) * std::size_t(bits) + 31) / 32) * 4;
    const std::size_t header = 40 + std::size_t(colours) * 4;
    const std::size_t size = header + stride * std::size_t(height);
    // The zeroed memory GHND asks for matters: the header fields not set below, such as the
    // compression, and the padding of the rows rely on being 0.
    HGLOBAL dib = GlobalAlloc(GHND, size);
    if (!dib)
        return nullptr;
    auto* data = static_cast<BYTE*>(GlobalLock(dib));
    auto put32 = [&](std::size_t at, std::uint32_t v) { std::memcpy(data + at, &v, 4); };
    // Offsets follow BITMAPINFOHEADER: size, width, height, planes at 12, bits at 14. A positive
    // height means the bottom row comes first.
    put32(0, 40);
    put32(4, std::uint32_t(width));
    put32(8, std::uint32_t(height));
    data[12] = 1;
    data[14] = BYTE(bits);
    put32(20, std::uint32_t(stride * std::size_t(height)));
    put32(24, 3780); // 96 dots per inch in dots per metre
    put32(28, 3780);
    put32(32, std::uint32_t(colours));
    if (bits == 1) {
        put32(40, 0x00FFFFFF); // 0 white
        put32(44, 0x00000000); // 1 black
    } else if (bits == 8) {
        for (int i = 0; i < 256; ++i)
            put32(40 + std::size_t(i) * 4, std::uint32_t(i) * 0x010101u);
    }
    for (long y = 0; y < height; ++y) {
        const BYTE* in = frame.bytes.data() + std::size_t(y) * std::size_t(p.bytes_per_line);
        BYTE* out = data + header + std::size_t(height - 1 - y) * stride;
        if (bits == 1) {
            std::memcpy(out, in, std::min<std::size_t>(stride, std::size_t((width + 7) / 8)));
        } else if (bits == 8) {
            for (long x = 0; x < width; ++x)
                out[x] = Sample(in, p.depth, x);
        } else {
            for (long x = 0; x < width; ++x) {
                // SANE orders a pixel red, green, blue; a DIB wants blue first.
                out[x * 3 + 0] = Sample(in, p.depth, x * 3 + 2);
                out[x * 3 + 1] = Sample(in, p.depth, x * 3 + 1);
                out[x * 3 + 2] = Sample(in, p.depth, x * 3 + 0);
            }
        }
    }
    GlobalUnlock(dib);
    return dib;
}

// The scan itself, on the reading thread.
struct ScanJob {
    std::string device;
    std::uint32_t pixelTypes = 0;
    // Atomic because the waiting thread sets it while the reader runs. It is looked at before
    // sane_start and between reads, so a sane_read under way returns first.
    std::atomic<bool> cancel { false };
    std::atomic<bool> done { false };
    Frame frame;
    bool haveResolution = false;
    double dpi = 0.0;
    CString error;
    bool ok = false;

    void Run()
    {
        SANE_Handle opened = nullptr;
        SANE_Status status = sane_open(device.c_str(), &opened);
        if (status != SANE_STATUS_GOOD || !opened) {
            error = StatusText("The scanner cannot be opened", status);
            return;
        }
        if (pixelTypes != 0 && !ChooseMode(opened, pixelTypes)) {
            error = "The scanner offers none of the picture kinds asked for.";
            sane_close(opened);
            return;
        }
        // Read after the mode is set, as a new mode may change other options. A device without a
        // resolution is still scanned.
        haveResolution = ReadResolution(opened, dpi);
        // A cancel that came in already is treated as a status, which skips the scan and leaves
        // `error` empty.
        status = cancel ? SANE_STATUS_CANCELLED : sane_start(opened);
        // SANE guarantees the parameters only once the scan has started; before that they are an
        // estimate.
        if (status == SANE_STATUS_GOOD)
            status = sane_get_parameters(opened, &frame.parameters);
        if (status != SANE_STATUS_GOOD) {
            if (status != SANE_STATUS_CANCELLED)
                error = StatusText("The scan does not start", status);
        } else {
            Read(opened);
        }
        // SANE wants sane_cancel after a completed scan too, not just to break one off.
        sane_cancel(opened);
        sane_close(opened);
    }

    // Needs a started scan and its parameters in `frame`. An early return leaves `ok` false, so
    // rows already read are not used.
    void Read(SANE_Handle opened)
    {
        const SANE_Parameters& p = frame.parameters;
        // Devices that send red, green and blue as separate frames are refused here, since just
        // one frame is read.
        const bool single = p.format == SANE_FRAME_GRAY || p.format == SANE_FRAME_RGB;
        const bool depthOk
            = p.depth == 1 ? p.format == SANE_FRAME_GRAY : (p.depth == 8 || p.depth == 16);
        const long channels = p.format == SANE_FRAME_RGB ? 3 : 1;
        // PackDib relies on these limits: each row must hold all its samples, so 2,480 RGB pixels
        // at 8 bits need at least 7,440 bytes. `lines` may be -1, for a length not known in
        // advance, and passes.
        if (!single || !p.last_frame || !depthOk || p.pixels_per_line <= 0
            || p.pixels_per_line > kMostSide || p.lines > kMostSide
            || p.bytes_per_line < (p.depth == 1 ? (p.pixels_per_line + 7) / 8
                                                : p.pixels_per_line * channels * (p.depth / 8))) {
            error = "The scanner sends a picture of a kind this program does not read.";
            return;
        }
        const std::size_t most = std::size_t(p.bytes_per_line) * std::size_t(kMostSide);
        if (p.lines > 0)
            frame.bytes.reserve(std::size_t(p.bytes_per_line) * std::size_t(p.lines));
        std::vector<BYTE> buffer(65536);
        for (;;) {
            if (cancel)
                return;
            SANE_Int got = 0;
            const SANE_Status status
                = sane_read(opened, buffer.data(), SANE_Int(buffer.size()), &got);
            if (status == SANE_STATUS_EOF)
                break;
            if (status != SANE_STATUS_GOOD) {
                if (status != SANE_STATUS_CANCELLED)
                    error = StatusText("The scan stopped", status);
                return;
            }
            if (got > 0) {
                if (frame.bytes.size() + std::size_t(got) > most) {
                    error = "The scanned picture is too large.";
                    return;
                }
                // A read may stop in the middle of a row; the bytes are simply strung together and
                // split into rows afterwards.
                frame.bytes.insert(frame.bytes.end(), buffer.begin(), buffer.begin() + got);
            }
        }
        // Whole rows only: 2,500 bytes at 1,000 a row make 2 lines. Rows beyond the announced
        // number are ignored.
        frame.lines = long(frame.bytes.size() / std::size_t(p.bytes_per_line));
        if (p.lines > 0)
            frame.lines = std::min<long>(frame.lines, p.lines);
        ok = frame.lines > 0;
        if (!ok)
            error = "The scanner sent no picture.";
    }
};

} // namespace

bool ScannerSupportBuilt()
{
    return true;
}

std::vector<ScannerDevice> CScannerSource::Devices()
{
    std::vector<ScannerDevice> devices;
    if (!EnsureLoaded())
        return devices;
    const SANE_Device** list = nullptr;
    // SANE_TRUE asks for local devices only. The list belongs to SANE and lasts until the next
    // such call, so the strings are copied.
    if (sane_get_devices(&list, SANE_TRUE) != SANE_STATUS_GOOD || !list)
        return devices;
    for (const SANE_Device** device = list; *device; ++device) {
        const SANE_Device& d = **device;
        if (!d.name)
            continue;
        devices.push_back(
            { d.name, d.vendor ? d.vendor : "", d.model ? d.model : "", d.type ? d.type : "" });
    }
    return devices;
}

std::string CScannerSource::DefaultDevice()
{
    const std::vector<ScannerDevice> devices = Devices();
    // A stored device that is absent is passed over but not erased, so it counts again when it
    // returns.
    const std::string set = GetProfileString(kSection, kDeviceKey, "").GetString();
    for (const ScannerDevice& device : devices)
        if (device.name == set)
            return set;
    return devices.empty() ? std::string() : devices.front().name;
}

void CScannerSource::SetDefaultDevice(const std::string& name)
{
    WriteProfileString(kSection, kDeviceKey, name.c_str());
}

ScanResult CScannerSource::Scan(const std::string& device, HWND owner, std::uint32_t pixelTypes)
{
    ScanResult result;
    if (device.empty() || !EnsureLoaded()) {
        result.error = "No scanner is found.";
        return result;
    }
    ScanJob job;
    job.device = device;
    job.pixelTypes = pixelTypes;
    QEventLoop wait;
    // Set by the reader's last call, which runs on this thread.
    bool readerEnded = false;
    // The reader holds references to these locals, so Scan must join it before returning. The
    // queued call runs in the thread `wait` belongs to, which lets readerEnded be a plain bool; if
    // the reader finishes before exec starts, the call waits in the queue and still ends the loop.
    std::thread reader([&job, &wait, &readerEnded] {
        job.Run();
        job.done = true;
        QMetaObject::invokeMethod(
            &wait,
            [&wait, &readerEnded] {
                readerEnded = true;
                wait.quit();
            },
            Qt::QueuedConnection);
    });
    CWnd* window = owner && IsWindow(owner) ? CWnd::FromHandle(owner) : nullptr;
    // Remembered so that a window already disabled before the scan stays disabled.
    const BOOL wasEnabled = window ? window->IsWindowEnabled() : FALSE;
    if (window)
        window->EnableWindow(FALSE);
    // The loop ends when the reader is done, or when the program is asked
    // to end (before or during the wait): QCoreApplication::exit ends every
    // loop of the thread, this one and the program's own, which then ends as
    // soon as this returns.
    wait.exec();
    // The loop was ended from outside. The cancel must come before join, or join would wait for
    // the whole page.
    if (!readerEnded) {
        result.quitRequested = true;
        job.cancel = true;
    }
    reader.join();
    // The reader's last call may still wait for this thread: it goes.
    QCoreApplication::removePostedEvents(&wait);
    if (window && wasEnabled)
        window->EnableWindow(TRUE);
    if (result.quitRequested)
        return result;
    result.error = job.error;
    if (!job.ok)
        return result;
    result.dib = PackDib(job.frame);
    if (!result.dib) {
        result.error = "There is not enough memory for the scanned picture.";
        return result;
    }
    // Otherwise the units stay kScanPixels with resolutions of 0. The one value read serves both
    // directions.
    if (job.haveResolution) {
        result.units = kScanInches;
        result.xResolution = result.yResolution = job.dpi;
    }
    return result;
}
