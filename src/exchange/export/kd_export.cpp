/*
 * Carries an export through the steps that do not depend on the file format: picking the path,
 * showing progress, writing through a temporary file and cleaning up, together with helpers that
 * turn colours, layer names and text into DXF terms. A path comes from the running command or from
 * a save dialog and goes to a format's writer. WriteWholeFile then opens m_out, lets the writer's
 * body fill it and calls FinishExportFile on success and failure alike. That last step relies on
 * m_firstPieceId, m_layerFlagsBefore and m_wasModified, which must describe the drawing as it was
 * before it was exploded.
 */
#include "exchange/export/kd_export.h"

#include "context/app_context.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "entities/text_entity.h"
#include "exchange/exchange_text.h"
#include "exchange/progress_dlg.h"
#include "geometry/file_names.h"
#include "geometry/vector_math.h"
#include "platform/atomic_file.h"
#include "platform/file_dialog.h"
#include "platform/glyph_outline.h"
#include "platform/mdi.h"
#include "platform/resources.h"
#include "platform/win_app.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace {

constexpr UINT kDxfExtensionString = 516;
constexpr UINT kExportingString = 64072;
constexpr UINT kDrawingAsString = 64073;
constexpr UINT kDxfDefaultExtString = 546;
constexpr UINT kDxfFilterString = 64056;
constexpr UINT kDxfSaveTitleString = 64070;

// Decodes one UTF-8 character at `i`; a broken byte counts as itself.
UINT NextCodePoint(const char* text, std::size_t length, std::size_t& i)
{
    const auto c = static_cast<unsigned char>(text[i]);
    // The high bits of the first byte give the length of the sequence: 110xxxxx starts two bytes,
    // 1110xxxx three and 11110xxx four.
    std::size_t count = c < 0x80 ? 1
        : (c & 0xE0) == 0xC0     ? 2
        : (c & 0xF0) == 0xE0     ? 3
        : (c & 0xF8) == 0xF0     ? 4
                                 : 1;
    // A sequence cut off by the end of the text is read as a single byte, which keeps the loop
    // below inside the buffer.
    if (i + count > length)
        count = 1;
    // The shift leaves just the payload bits of the first byte. For E2 82 AC the mask is 0x0F and
    // gives 2; the next two bytes add six bits each, making 0x82 and then 0x20AC.
    UINT code = count == 1 ? c : c & (0x7F >> count);
    for (std::size_t k = 1; k < count; ++k)
        code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    i += count;
    return code;
}

} // namespace

CKdExport::CKdExport(CKrdDoc* document)
    : m_document(document)
    , m_progress(std::make_unique<CProgressDlg>(AfxGetMainWnd()))
{
    if (m_document)
        m_drawingUnit = m_document->GetDrawingUnit();
    // Written as a negated comparison so that NaN is caught along with zero and negative units;
    // infinity needs the second test.
    if (!(m_drawingUnit > 0.0) || !std::isfinite(m_drawingUnit))
        m_drawingUnit = 1.0;
}

CKdExport::~CKdExport()
{
    if (m_out)
        FinishExportFile(0);
    // The pump was given a raw pointer to the progress window, so it has to go first.
    m_pump.reset();
    m_progress.reset();
}

// "Floorplan.krd:2" with ".DXF" becomes "Floorpla.DXF". A null or empty caption yields the
// extension alone.
CString CKdExport::DefaultFileName(const char* caption, const char* extension)
{
    CString name = caption ? caption : "";
    const int stop = name.FindOneOf(".:");
    if (stop >= 0)
        name = name.Left(stop);
    name = name.Left(8);
    name += extension;
    return name;
}

BOOL CKdExport::ChooseOutputFile(std::string& path)
{
    static const FileFormat dxf { kDxfExtensionString, ".DXF", kDxfDefaultExtString, "DXF",
        kDxfFilterString, "DXF Files (*.dxf)|*.dxf|All Files (*.*)|*.*||", kDxfSaveTitleString,
        "Save DXF File", kDxfDir };
    return ChooseOutputFile(path, dxf);
}

BOOL CKdExport::ChooseOutputFile(std::string& path, const FileFormat& format)
{
    const CString extension = LoadStringOr(format.extension, format.extensionFallback);
    // A command that supplies a path skips the dialog altogether; an empty path falls through to
    // it.
    if (m_document && m_document->GetCommandFilePath(path) && !path.empty()) {
        // A known extension of the kind ("x.iges", "x.IGS") is kept.
        if (!HasKnownExtension(path, extension.GetString())) {
            CString withExtension = path.c_str();
            AppendDefaultExtension(withExtension, extension);
            path = withExtension.str();
        }
        return TRUE;
    }
    CString caption;
    // If the main window is no MDI frame, or has no active child, the caption stays empty.
    if (auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd()))
        if (CMDIChildWnd* child = main->MDIGetActive())
            child->GetWindowText(caption);
    const CString name = DefaultFileName(caption, extension);
    const CString defaultExtension
        = LoadStringOr(format.defaultExtension, format.defaultExtensionFallback);
    const CString filter = LoadStringOr(format.filter, format.filterFallback);
    CFileDialog dialog(FALSE, defaultExtension, name, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
        filter, AfxGetMainWnd());
    const CString title = LoadStringOr(format.title, format.titleFallback);
    CAppContext& app = GetAppContext();
    dialog.m_ofn.lpstrTitle = title;
    dialog.m_ofn.lpstrInitialDir = app.paths[format.folder];
    CFrameContext& frame = GetFrameContext();
    // The previous state is kept and put back rather than cleared, so an export started while
    // another modal state is active does not end that state.
    const BOOL wasModal = frame.SetModalActive(TRUE);
    const int answer = dialog.DoModal();
    frame.SetModalActive(wasModal);
    const CString chosen = dialog.GetPathName();
    const int slash = std::max(chosen.ReverseFind('/'), chosen.ReverseFind('\\'));
    // A dialog that reports no path (Cancel) leaves the folder as it was.
    if (!chosen.IsEmpty())
        app.paths[format.folder] = slash < 0 ? CString() : chosen.Left(slash);
    if (answer != IDOK || chosen.IsEmpty())
        return FALSE;
    path = chosen.str();
    return TRUE;
}

int CKdExport::ExportTo(const FileFormat& format, int (CKdExport::*write)(const char*))
{
    std::string path;
    if (!ChooseOutputFile(path, format)) {
        // Cancelling the dialog is no failure.
        if (m_document)
            m_document->SetCommandSucceeded(1);
        return 0;
    }
    // The writer's result is passed on unchanged. Only a zero result with the cancel flag set is
    // turned into a successful command, so real failures keep their state.
    const int written = (this->*write)(path.c_str());
    // A cancelled export is no failure: nothing more is said.
    if (!written && m_document && m_progress->m_cancelled)
        m_document->SetCommandSucceeded(1);
    return written;
}

void CKdExport::ShowExportProgress(UINT caption, const char* fallback, const char* path)
{
    // Without a progress window no pump is made, so m_pump may be null during an export and code
    // using it must allow for that.
    if (!CanShowProgress() || !m_progress->Create())
        return;
    m_progress->SetWindowText(LoadStringOr(caption, fallback));
    m_progress->SetDlgItemText(6442, LoadStringOr(kExportingString, "Exporting..."));
    m_progress->SetDlgItemText(6443, LoadStringOr(kDrawingAsString, "current drawing as"));
    m_progress->SetDlgItemText(6444, path);
    m_progress->SetDlgItemText(6445, "");
    m_progress->SetDlgItemText(6446, "");
    m_progress->SetPercent(0, 100, 0, 100);
    m_pump = std::make_unique<CJobPump>(m_progress.get());
}

int CKdExport::ExportDxfFile()
{
    std::string path;
    if (!ChooseOutputFile(path)) {
        // Cancelling the dialog is no failure.
        if (m_document)
            m_document->SetCommandSucceeded(1);
        return 0;
    }
    const int written = WriteDxfFile(path.c_str());
    // A cancelled export is no failure: nothing more is said.
    if (!written && m_document && m_progress->m_cancelled)
        m_document->SetCommandSucceeded(1);
    return written;
}

// Hue comes out in degrees from 0 up to 360, saturation and value from 0 to 1. For (255, 0, 128)
// red is largest, (g - b) / d is about -0.502, which makes -30.1 degrees and, after the wrap,
// 329.9.
void CKdExport::RgbToHsv(
    int red, int green, int blue, double* hue, double* saturation, double* value)
{
    const double r = red / 255.0;
    const double g = green / 255.0;
    const double b = blue / 255.0;
    const double largest = std::max({ r, g, b });
    const double smallest = std::min({ r, g, b });
    *value = largest;
    *saturation = largest != 0.0 ? (largest - smallest) / largest : 0.0;
    // Greys and black have no hue, so 999 marks them. Leaving here also avoids dividing by a zero
    // difference below.
    if (*saturation == 0.0) {
        *hue = 999.0;
        return;
    }
    const double d = largest - smallest;
    double h = 0.0;
    if (r == largest)
        h = (g - b) / d;
    else if (g == largest)
        h = 2.0 + (b - r) / d;
    else
        h = 4.0 + (r - g) / d;
    h *= 60.0;
    // Only the red branch can be negative, since the other two start from 2 and 4 and move by at
    // most 1.
    if (h < 0.0)
        h += 360.0;
    *hue = h;
}

// The listed colours match on all four bytes, including the 0x02 on top. The same colour with
// another top byte goes through the calculation: 0x02FFFFFF gives 7, but 0x00FFFFFF gives 255.
int CKdExport::GetDxfColorNumber(COLORREF color)
{
    switch (color) {
    case 0x020000FF:
        return 1;
    case 0x0200FFFF:
        return 2;
    case 0x0200FF00:
        return 3;
    case 0x02FFFF00:
        return 4;
    case 0x02FF0000:
        return 5;
    case 0x02FF00FF:
        return 6;
    case 0x02FFFFFF:
    case kDxfContrastColor:
        return 7;
    case 0x02000000:
        return 250;
    default:
        break;
    }
    double hue = 0.0;
    double saturation = 0.0;
    double value = 0.0;
    RgbToHsv(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF), &hue,
        &saturation, &value);
    // Greys fall on 250 to 255: value 0.5 gives 250 + 2 = 252. Returning here keeps the marker hue
    // 999 out of the formula below.
    if (saturation == 0.0)
        return 250 + int(std::floor(5.0 * value));
    // Spreads the hue over 24 steps: 0 degrees gives 1, 120 gives 8 and 359 gives 24.
    const int hueIndex = int(std::floor(hue / 359.0 * 23.0 + 1.0));
    int shade = int(std::floor((1.0 - value) * 8.0));
    if (shade % 2 == 0)
        --shade;
    return 10 * hueIndex + shade + int(std::floor(2.0 * saturation));
}

// " Wall 2/A " becomes "Wall_2_A". Blanks are trimmed before the replacement, so outer ones do not
// turn into underscores, and a name of symbols such as "**" becomes "__" rather than the fallback.
CString CKdExport::GetDxfLayerName(int layer) const
{
    std::string name = m_document ? m_document->GetLayerName(layer).str() : std::string();
    const auto first = name.find_first_not_of(' ');
    const auto last = name.find_last_not_of(' ');
    name = first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
    for (char& c : name) {
        // std::isalnum needs a value in the unsigned char range; a plain char above 0x7F could be
        // negative there.
        const auto u = static_cast<unsigned char>(c);
        // Letters and digits of the plain alphabet only: DXF names are
        // read by programs of every code page.
        if (!(std::isalnum(u) && u < 0x80) && c != '-' && c != '_')
            c = '_';
    }
    if (name.empty()) {
        CString fallback;
        fallback.Format("LAYER%1d", layer);
        return fallback;
    }
    return CString(name);
}

int CKdExport::IsPlaneConvex(const CPoint3D* points, int count)
{
    if (count < 3)
        return 1;
    // Bit 1 records a turn of half a circle or more, bit 2 a smaller one. Once both are set the
    // outline has turned both ways, and the result is 0.
    int marks = 0;
    const auto mark = [&](const CPoint3D& from, const CPoint3D& a, const CPoint3D& b) {
        double angleA = 0.0;
        double angleB = 0.0;
        double difference = 0.0;
        VectorAngle(from.x - a.x, from.y - a.y, &angleA);
        VectorAngle(from.x - b.x, from.y - b.y, &angleB);
        AngleDifference(angleA, angleB, &difference);
        marks |= difference >= 3.1415926535898 ? 1 : 2;
    };
    mark(points[0], points[1], points[2]);
    for (int q = 2; q <= count - 3; ++q)
        mark(points[1], points[q], points[q + 1]);
    return marks == 3 ? 0 : 1;
}

// Works byte by byte, so the text must already be in Windows-1252: the bytes 39 30 B0 become
// "90%%d". In UTF-8 the same values can be parts of longer characters.
std::string CKdExport::ConvertDxfSpecialChars(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + 16);
    for (const char c : text) {
        switch (static_cast<unsigned char>(c)) {
        case 0xB0:
            out += "%%d";
            break;
        case 0xB1:
            out += "%%p";
            break;
        case 0xD8:
            out += "%%c";
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

double CKdExport::EstimateTextWidth(double height, const char* text)
{
    LOGFONT font {};
    GetAppContext().GetCurrentFont(font);
    // Glyph metrics are whole numbers, so measuring at a large size keeps the rounding error small
    // once the sum is scaled down.
    font.lfHeight = -250;
    font.lfWidth = 0;
    font.lfWeight = 0;
    font.lfItalic = 0;
    const MAT2 identity = IdentityMat2();
    GLYPHMETRICS metrics {};
    // Without a measurable 'H' there is no scale, and the width is reported as 0. This also guards
    // the division below.
    if (GetGlyphOutline(font, 'H', GGO_METRICS, &metrics, 0, nullptr, &identity) == GDI_ERROR
        || metrics.gmBlackBoxY == 0)
        return 0.0;
    // The text height is taken as the height of a capital H. If H is 180 units high and the text
    // 9, the scale is 0.05, and advances summing to 1200 give a width of 60.
    const double scale = height / double(metrics.gmBlackBoxY);
    double sum = 0.0;
    const std::size_t length = text ? std::strlen(text) : 0;
    for (std::size_t i = 0; i < length;) {
        const UINT code = NextCodePoint(text, length, i);
        GLYPHMETRICS glyph {};
        // A character the font cannot measure adds no width, and the loop goes on with the next
        // one.
        if (GetGlyphOutline(font, code, GGO_METRICS, &glyph, 0, nullptr, &identity) != GDI_ERROR)
            sum += glyph.gmCellIncX;
    }
    return sum * scale;
}

bool CKdExport::TextArtFrame(const CEntity& art, std::vector<CPoint3D>& points) const
{
    if (!m_document)
        return false;
    const CEntity* base = GetTextArtMember(*m_document, art, 1);
    const CEntity* top = GetTextArtMember(*m_document, art, 2);
    // Fails before points is touched, so the caller's vector is unchanged when the frame is
    // missing.
    if (!base || !top || base->GetPointCount() < 2 || top->GetPointCount() < 1)
        return false;
    std::vector<CPoint3D> line(std::size_t(base->GetPointCount()));
    base->GetPoints(line.data(), int(line.size()), 0);
    CPoint3D topStart;
    top->GetPoints(&topStart, 1, 0);
    points.assign({ line.front(), line.back(), topStart });
    // Only the first three entries carry the frame; the other two just fill the vector up to five.
    points.resize(5);
    return true;
}

int CKdExport::WriteWholeFile(const char* path, const std::function<bool()>& body)
{
    m_path = path;
    m_failureSaid = false;
    int osError = 0;
    const BOOL written = WriteFileAtomically(
        path,
        [this, &body](const char* temporary) -> BOOL {
            // Binary mode keeps the C library from translating line ends, so the bytes reach the
            // disk as the body wrote them.
            m_out = std::fopen(temporary, "wb");
            if (!m_out)
                return FALSE;
            int reason = 0;
            bool ok = body();
            // The reason is copied at once, because the close below may overwrite errno.
            if (!ok)
                reason = errno;
            if (ok && std::fflush(m_out) != 0) {
                ok = false;
                reason = errno;
            }
            // The file is closed even after a failure, but a close error counts only if nothing
            // failed earlier, so the first reason is the one reported.
            if (std::fclose(m_out) != 0 && ok) {
                ok = false;
                reason = errno;
            }
            // Cleared so that FinishExportFile does not close the same stream a second time.
            m_out = nullptr;
            // Why the write failed, for the atomic write to tell.
            errno = reason;
            return ok ? TRUE : FALSE;
        },
        &osError);
    FinishExportFile(written);
    if (written)
        return 1;
    // A cancelled export, or one whose failure was said already, adds
    // nothing; any other failure says which file and why.
    if (m_document && !m_failureSaid && !m_progress->m_cancelled)
        GetAppContext().SetCommandErrorText(SaveFailureText(osError, m_path.c_str()));
    return 0;
}

int CKdExport::FinishExportFile(int)
{
    int closed = 1;
    if (m_out) {
        closed = std::fclose(m_out) == 0 ? 1 : 0;
        m_out = nullptr;
    }
    // After WriteWholeFile the stream is already closed and just this part has work to do. A
    // negative id means there are no pieces to remove.
    if (m_document && m_firstPieceId >= 0) {
        const int end = m_document->GetNextEntityID();
        // Every id from the first piece up to the next free one is flagged for deletion, so
        // nothing else may add entities between the explode step and this point.
        for (int id = m_firstPieceId; id < end; ++id)
            m_document->SetEntityFlags(id, 0x50);
        m_document->DeleteFlaggedEntities(0x50);
        // Resetting the id makes a second call skip the clean-up, so entities added later are not
        // deleted.
        m_firstPieceId = -1;
        // The clean-up counts the layers in use again (bit 1): a layer in use
        // with no entity yet stays in use.
        for (int layer = 0; layer < int(m_layerFlagsBefore.size()); ++layer)
            m_document->SetLayerFlags(layer,
                BYTE((m_document->GetLayerFlags(layer) & ~1)
                    | (m_layerFlagsBefore[std::size_t(layer)] & 1)));
        // Set last, so that it overrides whatever the deletion and the layer changes did to the
        // modified mark.
        m_document->SetModifiedFlag(m_wasModified ? TRUE : FALSE);
    }
    return closed;
}
