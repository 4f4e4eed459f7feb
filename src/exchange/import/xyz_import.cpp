// Import XY (coordinate lists) and Paste's text lines.
#include "context/app_context.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "exchange/exchange_text.h"
#include "exchange/export/kd_export.h"
#include "exchange/import/kd_import.h"
#include "exchange/progress_dlg.h"
#include "geometry/type_codes.h"
#include "platform/clipboard.h"
#include "platform/dialog_controls.h"
#include "platform/global_memory.h"
#include "platform/resources.h"
#include "platform/win_app.h"
#include "ui/dialogs/xy_import_dlg.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace {

constexpr UINT kXyzDefaultExtString = 552;
constexpr UINT kXyzFilterString = 64218;
constexpr UINT kXyzTitleString = 64219;
constexpr UINT kXyzCaptionString = 64220;
// Points handed to the document at a time.
constexpr std::size_t kXyzRun = 200;
// What one line read holds; the rest of a longer line is dropped.
constexpr std::size_t kXyzLineLimit = 259;

// The application context keeps one of these values in xyImportCreateAs. ImportXyzFile and RunXyz
// both test for the range 1 to 4, so a new kind needs both tests widened and a case of its own in
// flush, whose default branch makes circles.
constexpr int kCreateMark = 1;
constexpr int kCreateCircle = 2;
constexpr int kCreateVector = 3;
constexpr int kCreateCurve = 4;

// Reads as "%lf" reads a token: its leading number, "nan" and "inf"
// included; a token that holds none leaves 0.
double LeadingNumber(std::string_view token)
{
    const char* first = token.data();
    const char* last = first + token.size();
    // from_chars takes no leading plus sign, while "%lf" does, so it is stepped over here.
    if (first != last && *first == '+')
        ++first;
    double value = 0.0;
    const auto [end, error] = std::from_chars(first, last, value);
    // from_chars leaves value untouched on a range error but still sets end past the number, so
    // its exponent sign can tell the two cases apart: "1e-400" gives 0, "1e400" gives HUGE_VAL,
    // which ParseXyzLine then reports as not finite.
    if (error == std::errc::result_out_of_range) {
        // An overflow reads as infinite, an underflow as 0.
        const std::string_view number(first, std::size_t(end - first));
        const std::size_t e = number.find_first_of("eE");
        const bool negativeExponent
            = e != std::string_view::npos && e + 1 < number.size() && number[e + 1] == '-';
        return negativeExponent ? 0.0 : HUGE_VAL;
    }
    return error == std::errc() ? value : 0.0;
}

struct XyzShape {
    int type;
    std::vector<CPoint3D> points;
};

} // namespace

// Splits at runs of separators, so "1,,2" is x 1 and y 2 with no empty field between, and a comma
// is no decimal sign: "1,5" is x 1 and y 5. Values not given stay 0. The token count goes on past
// three, but those further tokens are neither read nor checked. False means that one of the first
// three is infinite or not a number.
bool CKdImport::ParseXyzLine(std::string_view line, double values[3], int* tokens)
{
    values[0] = values[1] = values[2] = 0.0;
    *tokens = 0;
    static constexpr std::string_view kSeparators = " ,;:\t\n\r\f";
    std::size_t at = 0;
    bool finite = true;
    while (at < line.size()) {
        const std::size_t start = line.find_first_not_of(kSeparators, at);
        if (start == std::string_view::npos)
            break;
        std::size_t end = line.find_first_of(kSeparators, start);
        if (end == std::string_view::npos)
            end = line.size();
        if (*tokens < 3) {
            const double value = LeadingNumber(line.substr(start, end - start));
            finite = finite && std::isfinite(value);
            values[*tokens] = value;
        }
        ++*tokens;
        at = end;
    }
    return finite;
}

bool CKdImport::AskXyOptions()
{
    CAppContext& app = GetAppContext();
    CXYImportDlg dialog;
    // The size is shown in the user's units and kept in drawing units, halved, because flush
    // measures from the centre outwards. Accepting the proposed 4.0 / m_drawingUnit therefore
    // stores 2.0, and marks come out 4 drawing units across.
    dialog.m_size = 4.0 / m_drawingUnit;
    CFrameContext& frame = GetFrameContext();
    // The earlier modal state is kept and put back after the dialog, so a caller that had already
    // set it does not lose it.
    const BOOL wasModal = frame.SetModalActive(TRUE);
    const int answer = dialog.DoModal();
    frame.SetModalActive(wasModal);
    if (answer != IDOK) {
        // A value that names no option: the next import asks again.
        app.xyImportPointSize = 4.0;
        app.xyImportCreateAs = CXYImportDlg::kCurve;
        return false;
    }
    app.xyImportPointSize = dialog.m_size * m_drawingUnit / 2.0;
    switch (dialog.m_choice) {
    case CXYImportDlg::kVector:
        app.xyImportCreateAs = kCreateVector;
        break;
    case CXYImportDlg::kMark:
        app.xyImportCreateAs = kCreateMark;
        break;
    case CXYImportDlg::kCircle:
        app.xyImportCreateAs = kCreateCircle;
        break;
    default:
        app.xyImportCreateAs = kCreateCurve;
        break;
    }
    return true;
}

int CKdImport::ImportXyzFile()
{
    if (!m_document)
        return 0;
    std::string path;
    if (!ChooseExistingFile(LoadStringOr(kXyzDefaultExtString, "XYZ"),
            LoadStringOr(kXyzFilterString, "XY Coord Files (*.xyz)|*.xyz|All Files (*.*)|*.*||"),
            LoadStringOr(kXyzTitleString, "Import XY File"), kTextDir, &path))
        return 0;
    const CAppContext& app = GetAppContext();
    // The answers live in the application context, so once given they serve later imports without
    // a question.
    if (app.xyImportPointSize == 0.0 || app.xyImportCreateAs < 1 || app.xyImportCreateAs > 4) {
        if (!AskXyOptions()) {
            // Cancelling the question is no failure.
            m_document->SetCommandSucceeded(1);
            return 0;
        }
    }
    return ImportXyzPath(path.c_str());
}

int CKdImport::ImportXyzPath(const char* path)
{
    if (!m_document || !path)
        return 0;
    StartProgress(LoadStringOr(kXyzCaptionString, "Tessaly XY Import"), path);
    // Cleared so that an error number left by some earlier call is not taken for the result of
    // this opening.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return SayUnreadable(path);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    // An empty file sets the fail bit of buffer, not the bad bit of in, so it passes this test and
    // RunXyz reports it as holding no coordinates.
    if (in.bad())
        return SayUnreadable(path);
    m_source = path;
    const int result = RunXyz(buffer.str());
    // RunXyz returns 0 for a cancelled run as well as for a refused one; m_cancelled tells them
    // apart.
    if (!result && m_cancelled)
        m_document->SetCommandSucceeded(1);
    SayReport();
    return result;
}

// Asks nothing and starts no progress window: the options must already be in the application
// context, or RunXyz returns 0.
int CKdImport::ImportXyzBytes(std::string_view bytes)
{
    if (!m_document)
        return 0;
    return RunXyz(bytes);
}

// Works in two passes: the first turns the text into shapes and leaves with 0 at the first bad
// value, the second hands the finished shapes to the document. Checks that can refuse the list
// belong before the second pass.
int CKdImport::RunXyz(std::string_view bytes)
{
    m_refused = false;
    m_cancelled = false;
    m_nothing = false;
    m_report.clear();
    m_created = 0;
    // A list with a byte order mark is read as the text it marks (UTF-16
    // too); one without that holds NUL bytes is no text this reads: every
    // NUL would split a number.
    std::string decoded;
    // The decoding comes before the NUL test, since marked UTF-16 text is full of NULs until it is
    // converted. From here bytes may point into decoded, which has to live as long as the parsing
    // does.
    if (DecodeMarkedText(bytes, &decoded))
        bytes = decoded;
    if (bytes.find('\0') != std::string_view::npos) {
        ReportNothing("it is no coordinate list in text form (it holds NUL bytes, as UTF-16 text "
                      "without its byte order mark or binary data does).");
        return 0;
    }
    const CAppContext& app = GetAppContext();
    const int createAs = app.xyImportCreateAs;
    const double s = app.xyImportPointSize;
    if (createAs < 1 || createAs > 4)
        return 0;

    // The whole list is read and checked before the drawing is touched.
    std::vector<XyzShape> shapes;
    std::vector<CPoint3D> run;
    bool continued = false;
    // Turns the collected points into shapes. When a line or curve is cut for length, its last
    // point stays in run so that the next piece starts where this one ends: 450 points in a row
    // give pieces of 200, 200 and 52 points, joined at points 200 and 399. At a blank line or the
    // end of the list, run is emptied instead.
    const auto flush = [&] {
        if (run.empty())
            return;
        switch (createAs) {
        case kCreateVector:
        case kCreateCurve:
            shapes.push_back({ createAs == kCreateVector ? kLineType : kCurveType, run });
            if (continued)
                run.erase(run.begin(), run.end() - 1);
            else
                run.clear();
            break;
        case kCreateMark:
            // Each point becomes two crossing lines, so it counts as two entities in AllowEntities
            // and in the progress.
            for (const CPoint3D& p : run) {
                shapes.push_back({ kLineType, { { p.x, p.y - s, p.z }, { p.x, p.y + s, p.z } } });
                shapes.push_back({ kLineType, { { p.x - s, p.y, p.z }, { p.x + s, p.y, p.z } } });
            }
            run.clear();
            break;
        default:
            // With s = 2, a point at (10, 10) gives the centre (10, 10), the point (10, 12) twice,
            // then the box corners (8, 8) and (12, 12).
            for (const CPoint3D& p : run)
                shapes.push_back({ kCircleArcType,
                    { p, { p.x, p.y + s, p.z }, { p.x, p.y + s, p.z }, { p.x - s, p.y - s, p.z },
                        { p.x + s, p.y + s, p.z } } });
            run.clear();
            break;
        }
        continued = false;
    };
    std::size_t at = 0;
    while (at < bytes.size()) {
        // A line ends at a line feed, a carriage return and line feed, or a
        // lone carriage return.
        std::size_t end = bytes.find_first_of("\r\n", at);
        if (end == std::string_view::npos)
            end = bytes.size();
        std::string_view line = bytes.substr(at, end - at);
        // At the end of the text substr yields an empty view and at moves one past the size, which
        // ends the loop.
        at = end + (bytes.substr(end, 2) == "\r\n" ? 2 : 1);
        if (line.size() > kXyzLineLimit)
            line = line.substr(0, kXyzLineLimit);
        // A semicolon in the first column marks a remark, which does not break the run of points;
        // anywhere else it is a plain separator.
        if (!line.empty() && line[0] == ';')
            continue;
        double v[3];
        int tokens = 0;
        if (!ParseXyzLine(line, v, &tokens)) {
            m_refused = true;
            return 0;
        }
        // A line that is empty or holds just separators ends the current line or curve.
        if (tokens == 0) {
            flush();
            continue;
        }
        const CPoint3D p(v[0] * m_drawingUnit, v[1] * m_drawingUnit, v[2] * m_drawingUnit);
        // Tested again after scaling, because a finite value can overflow here: 1e308 with a
        // drawing unit of 10 becomes infinite.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
            m_refused = true;
            return 0;
        }
        run.push_back(p);
        if (run.size() >= kXyzRun) {
            continued = true;
            flush();
        }
    }
    continued = false;
    flush();
    // The size goes into the points of marks and circles, which the test on the list's own values
    // does not cover.
    if (!std::isfinite(s)) {
        m_refused = true;
        return 0;
    }
    if (shapes.empty()) {
        ReportNothing("it holds no coordinates.");
        return 0;
    }
    if (!AllowEntities(double(shapes.size())))
        return 0;

    int done = 0;
    const int total = int(std::min<std::size_t>(shapes.size(), 1000000000));
    for (XyzShape& shape : shapes) {
        // A stop here comes after part of the shapes may have been added; m_created tells how
        // many.
        if (!Pump())
            return 0;
        // A shape the document does not take is left out of m_created, but the import goes on and
        // still returns 1.
        if (m_document->AddEntity(shape.type, shape.points.data(), int(shape.points.size()), ""))
            ++m_created;
        if (++done % 200 == 0 && m_progress && m_progress->GetSafeHwnd())
            m_progress->SetPercent(done, total, 100, 0);
    }
    return 1;
}

// Returns an empty string when there is no text or the clipboard cannot be opened. The whole block
// is copied, terminating NUL included, and ImportClipboardText cuts lines at the NUL. The block
// stays the clipboard's property, so it is unlocked but not freed.
std::string CKdImport::ReadClipboardText()
{
    std::string text;
    if (!IsClipboardFormatAvailable(CF_TEXT) || !OpenClipboard(nullptr))
        return text;
    if (HGLOBAL block = GetClipboardData(CF_TEXT)) {
        const std::size_t size = GlobalSize(block);
        if (const char* data = static_cast<const char*>(GlobalLock(block))) {
            text.assign(data, data + size);
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    return text;
}

int CKdImport::ImportClipboardText(
    const std::string& text, const CPoint3D* point, LineMaker makeLine, void* context)
{
    if (!m_document)
        return 0;
    const double h = GetAppContext().GetTextSize();
    std::vector<std::string> lines;
    std::size_t at = 0;
    // A carriage return and line feed pair yields an extra empty line between the two, which is
    // dropped like other empty ones.
    while (at <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos)
            end = text.size();
        // Empty lines vanish, and so does what follows a NUL.
        std::string line = text.substr(at, end - at);
        line = line.substr(0, line.find('\0'));
        if (!line.empty())
            lines.push_back(std::move(line));
        at = end + 1;
    }
    double width = 0.0;
    for (const std::string& line : lines)
        width = std::max(width, CKdExport::EstimateTextWidth(h, line.c_str()));
    const int n = int(lines.size());
    // Nothing to place leaves the placement as it was.
    if (n == 0)
        return 0;
    CHandleRecord& placement = *m_document->GetPlacementRecord();
    placement.corners[0] = CPoint3D(0.0, 0.0, 0.0);
    placement.corners[1] = CPoint3D(width, double(n) * h, 0.0);
    placement.count = 1;
    placement.points[0] = CPoint3D(0.0, 0.0, 0.0);
    // Without a callback or a point the call just measures: the placement record is filled and the
    // line count returned.
    if (!makeLine || !point)
        return n;
    const double g = GetAppContext().GetTextLineSpacing() * h;
    CPoint3D position = *point;
    // Starts above the point so that the last line lands on it. With h = 2, g = 1, three lines and
    // a point at y = 10, the lines go to 16, 13 and 10.
    position.y += double(n - 1) * (g + h);
    for (const std::string& line : lines) {
        makeLine(context, position, line);
        position.y -= g + h;
    }
    return n;
}
