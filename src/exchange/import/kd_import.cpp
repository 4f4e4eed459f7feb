#include "exchange/import/kd_import.h"

#include "commands/completion/krd_cmd_save.h"
#include "context/app_context.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "exchange/exchange_text.h"
#include "exchange/import/dxf_model.h"
#include "exchange/import/dxf_reader.h"
#include "exchange/progress_dlg.h"
#include "geometry/file_names.h"
#include "geometry/type_codes.h"
#include "platform/file_dialog.h"
#include "platform/profile.h"
#include "platform/resources.h"
#include "platform/win_app.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>

namespace {

constexpr UINT kDxfDefaultExtString = 546;
constexpr UINT kDxfFilterString = 64056;
constexpr UINT kImportTitleString = 64057;
constexpr UINT kImportCaptionString = 64058;
constexpr UINT kImportingString = 64059;
constexpr UINT kObjectsCreatedString = 64067;
constexpr int kMostNesting = 30;
constexpr const char* kImportSection = "Import";
constexpr const char* kMostEntitiesKey = "MostEntities";
constexpr BYTE kLayerInUseVisibleEditable = 1 | 2 | 4;

} // namespace

CKdImport::CKdImport(CKrdDoc* document)
    : m_document(document)
    , m_progress(std::make_unique<CProgressDlg>(AfxGetMainWnd()))
{
    if (m_document)
        m_drawingUnit = m_document->GetDrawingUnit();
    if (!(m_drawingUnit > 0.0) || !std::isfinite(m_drawingUnit))
        m_drawingUnit = 1.0;
}

CKdImport::~CKdImport()
{
    m_pump.reset();
    m_progress.reset();
}

bool CKdImport::Pump()
{
    if (m_pump && m_pump->Step()) {
        m_cancelled = true;
        return false;
    }
    return !m_cancelled;
}

void CKdImport::ShowProgressText(int control, const char* text)
{
    if (m_progress && m_progress->GetSafeHwnd())
        m_progress->SetDlgItemText(control, text);
}

double CKdImport::PointMarkSizeInFileUnits() const
{
    return GetAppContext().GetPointMarkSize() / m_drawingUnit;
}

void CKdImport::SetTextSizeFromFile(double height)
{
    GetAppContext().SetTextSize(height * m_drawingUnit);
}

int CKdImport::AddEntity(int type, CPoint3D* points, int count, const char* text)
{
    if (!m_document)
        return 0;
    const int made = m_document->AddEntity(type, points, count, text ? text : "");
    if (made) {
        const int id = m_document->GetNextEntityID() - 1;
        m_document->SetEntityColor(id, m_currentColor);
        m_document->SetEntityLayer(id, m_currentLayer);
        m_document->SetEntityLineType(id,
            type == kPointMarkType ? static_cast<signed char>(GetAppContext().GetPointMarkType())
                                   : m_currentLineType);
    }
    ++m_created;
    return made;
}

int CKdImport::ImportDxfFile()
{
    std::string path;
    if (!m_document)
        return 0;
    if (m_document->GetCommandFilePath(path) && !path.empty()) {
        CString withExtension = path.c_str();
        AppendDefaultExtension(withExtension, "." + LoadStringOr(kDxfDefaultExtString, "DXF"));
        path = withExtension.str();
        // As the other readers: a named file that is not there is said.
        if (!std::ifstream(path, std::ios::binary)) {
            SayFileNotFound(path);
            return 0;
        }
    } else {
        CFileDialog dialog(TRUE, LoadStringOr(kDxfDefaultExtString, "DXF"), nullptr,
            OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
            LoadStringOr(kDxfFilterString, "DXF Files (*.dxf)|*.dxf|All Files (*.*)|*.*||"),
            AfxGetMainWnd());
        const CString title = LoadStringOr(kImportTitleString, "Import DXF File");
        CAppContext& app = GetAppContext();
        dialog.m_ofn.lpstrTitle = title;
        dialog.m_ofn.lpstrInitialDir = app.GetDXFDir();
        if (!RunOpenDialog(dialog, &path))
            return 0;
        const auto slash = path.find_last_of("/\\");
        app.paths[kDxfDir]
            = slash == std::string::npos ? CString() : CString(path.substr(0, slash));
    }
    return ImportDxfPath(path.c_str());
}

int CKdImport::ImportDxfPath(const char* path)
{
    if (!m_document || !path)
        return 0;
    m_document->SetCommandFilePath(path);
    ShowFileProgress(LoadStringOr(kImportCaptionString, "Tessaly DXF Import"), path, "");
    // The job reads the whole file into a buffer of its own.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return SayUnreadable(path);
    m_source = path;
    const int result = RunWholeFile(in, &CKdImport::Run);
    SayReport();
    return result;
}

std::string CKdImport::DescribeSkipped(const std::map<std::string, long>& kinds, long* total)
{
    std::vector<std::pair<std::string, long>> sorted(kinds.begin(), kinds.end());
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const auto& a, const auto& b) { return a.second > b.second; });
    std::string text;
    *total = 0;
    for (const auto& [kind, count] : sorted) {
        if (!text.empty())
            text += ", ";
        text += kind + " " + std::to_string(count);
        *total += count;
    }
    return text;
}

std::string CKdImport::SkippedReason(
    long skipped, const std::string& kinds, const char* one, const char* many)
{
    if (skipped == 0)
        return "it holds no entity this program can make.";
    return "its " + std::to_string(skipped) + " " + (skipped == 1 ? one : many)
        + " this program does not read (" + kinds + ").";
}

std::string CKdImport::SkippedReport(
    long skipped, const std::string& kinds, const char* item, const char* items)
{
    return std::to_string(skipped) + " " + (skipped == 1 ? item : items)
        + (skipped == 1 ? " of a kind this program does not read was skipped ("
                        : " of kinds this program does not read were skipped (")
        + kinds + ").";
}

void CKdImport::ReportNothing(const std::string& reason)
{
    m_nothing = true;
    m_report = "Nothing was imported from " + m_source + ": " + reason;
}

int CKdImport::SayUnreadable(const char* path)
{
    const int error = errno;
    m_unreadable = true;
    m_report = std::string(path) + " could not be read: "
        + (error != 0 ? std::strerror(error) : "it cannot be opened") + ".";
    SayReport();
    return 0;
}

void CKdImport::SayReport()
{
    // A cancelled import keeps what it made and says nothing more.
    if (m_report.empty() || !m_document || m_cancelled)
        return;
    // The progress window goes first: the message is the import's last word.
    m_pump.reset();
    if (m_progress && m_progress->GetSafeHwnd())
        m_progress->DestroyWindow();
    CFrameContext& frame = GetFrameContext();
    const BOOL wasModal = frame.SetModalActive(TRUE);
    const bool failed = m_nothing || m_refused || m_unreadable;
    AfxMessageBox(m_report.c_str(), MB_OK | (failed ? MB_ICONWARNING : MB_ICONINFORMATION));
    frame.SetModalActive(wasModal);
    if (failed)
        m_document->SetCommandSucceeded(1);
}

bool CKdImport::RunOpenDialog(CFileDialog& dialog, std::string* path)
{
    CFrameContext& frame = GetFrameContext();
    const BOOL wasModal = frame.SetModalActive(TRUE);
    const int answer = dialog.DoModal();
    frame.SetModalActive(wasModal);
    if (answer != IDOK || dialog.GetPathName().IsEmpty()) {
        // Cancelling the dialog is no failure.
        m_document->SetCommandSucceeded(1);
        return false;
    }
    *path = dialog.GetPathName().str();
    return true;
}

void CKdImport::ShowFileProgress(const char* caption, const char* path, const char* countLabel)
{
    if (!CanShowProgress() || !m_progress->Create())
        return;
    m_progress->SetWindowText(caption);
    ShowProgressText(6442, LoadStringOr(kImportingString, "Importing..."));
    ShowProgressText(6443, path);
    ShowProgressText(6444, "");
    ShowProgressText(6445, countLabel);
    ShowProgressText(6446, "");
    if (CWnd* bar = m_progress->GetDlgItem(6441))
        bar->ShowWindow(SW_HIDE);
    m_pump = std::make_unique<CJobPump>(m_progress.get());
}

int CKdImport::RunWholeFile(std::ifstream& in, int (CKdImport::*run)(std::string_view))
{
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (!in && !in.eof())
        return 0;
    const int result = (this->*run)(bytes.str());
    if (!result && m_cancelled)
        m_document->SetCommandSucceeded(1);
    return result;
}

int CKdImport::ImportDxfBytes(std::string_view bytes)
{
    if (!m_document)
        return 0;
    return Run(bytes);
}

int CKdImport::Run(std::string_view bytes)
{
    m_refused = false;
    m_cancelled = false;
    m_nothing = false;
    m_report.clear();
    m_created = 0;
    m_refusedShapes = 0;
    m_usedLayers.fill(false);
    static constexpr std::string_view kBinaryKey = "AutoCAD Binary DXF";
    if (bytes.substr(0, kBinaryKey.size()) == kBinaryKey) {
        m_refused = true;
        m_report = m_source
            + " is a binary DXF file: this program reads DXF files in their text form only.";
        return 0;
    }
    // A DXF file in text form never holds a NUL byte; UTF-16 text and
    // binary data do.
    if (bytes.find('\0') != std::string_view::npos) {
        ReportNothing("it is not a DXF file in text form (it holds NUL bytes, as UTF-16 text or "
                      "binary data does).");
        return 0;
    }
    DxfModel model;
    DxfReader reader(bytes, model, *this);
    if (!reader.Read()) {
        m_refused = reader.RefusedFile();
        return 0;
    }
    double work = 0.0;
    if (!CheckModel(model, &work)) {
        m_refused = true;
        return 0;
    }
    if (!AllowEntities(work, "entities and insertions"))
        return 0;
    const int first = m_document->GetNextEntityID();
    Matrix identity;
    SetIdentity(identity);
    ShowProgressText(6445, LoadStringOr(kObjectsCreatedString, "Objects Created: "));
    const bool made = MakeShapes(model, model.entities, identity, 0, 0, 0x02000000, 1.0, 1.0);
    // Only the layers that received entities take the file's names (and
    // become visible and editable); the others keep theirs.
    for (int slot = 1; slot < model.layerSlots; ++slot) {
        if (!m_usedLayers[std::size_t(slot)])
            continue;
        m_document->SetLayerName(slot, model.layerNames[std::size_t(slot)].c_str());
        m_document->SetLayerFlags(
            slot, BYTE(m_document->GetLayerFlags(slot) | kLayerInUseVisibleEditable));
    }
    long skipped = 0;
    const std::string kinds = DescribeSkipped(model.skipped, &skipped);
    if (made && m_document->GetNextEntityID() == first) {
        if (!model.hasSection)
            ReportNothing("it is not a DXF file (it has no sections).");
        else if (skipped == 0 && !model.hasEntities)
            ReportNothing("it has no ENTITIES section.");
        else
            ReportNothing(
                SkippedReason(skipped, kinds, "entity is of a kind", "entities are of kinds"));
        return 0;
    }
    if (skipped > 0)
        m_report = SkippedReport(skipped, kinds, "entity", "entities");
    if (m_refusedShapes > 0)
        m_report += (m_report.empty() ? "" : " ") + std::to_string(m_refusedShapes)
            + (m_refusedShapes == 1 ? " entity was" : " entities were")
            + " left out: the drawing cannot hold their points.";
    return made ? 1 : 0;
}

// Refuses what cannot be made: insertions of blocks that insert themselves,
// directly or through others, and more work than an import does: every
// entity and every insertion cell counts, so that arrays of arrays of
// nothing cannot keep the program busy either.
bool CKdImport::CheckModel(const DxfModel& model, double* work)
{
    enum class State { Open, Done };
    std::map<std::string, State> states;
    std::map<std::string, double> counts;
    bool cyclic = false;
    std::function<double(const std::vector<DxfShape>&, int)> count
        = [&](const std::vector<DxfShape>& shapes, int depth) -> double {
        double total = 0.0;
        for (const DxfShape& shape : shapes) {
            if (shape.type != kDxfInsertType) {
                total += 1.0;
                continue;
            }
            const DxfInsert& insert = model.inserts[std::size_t(shape.insert)];
            const auto block = model.blocks.find(insert.block);
            // Every cell is work, even one that makes nothing.
            total += 1.0;
            if (block == model.blocks.end() || depth >= kMostNesting)
                continue;
            const auto state = states.find(insert.block);
            if (state != states.end() && state->second == State::Open) {
                cyclic = true;
                return 0.0;
            }
            double inner = 0.0;
            if (state != states.end()) {
                inner = counts[insert.block];
            } else {
                states[insert.block] = State::Open;
                inner = count(block->second.shapes, depth + 1);
                states[insert.block] = State::Done;
                counts[insert.block] = inner;
            }
            if (cyclic)
                return 0.0;
            const double cells
                = double(std::max(insert.columns, 0L)) * double(std::max(insert.rows, 0L));
            total += cells * (1.0 + inner);
            if (total > double(kMaxDxfEntities))
                return total;
        }
        return total;
    };
    const double total = count(model.entities, 0);
    *work = total;
    return !cyclic && total <= double(kMaxDxfEntities);
}

long CKdImport::MostEntitiesWithoutAsking()
{
    return long(GetProfileInt(kImportSection, kMostEntitiesKey, int(kDefaultMostEntities)));
}

bool CKdImport::AllowEntities(double count, const char* what)
{
    const long limit = MostEntitiesWithoutAsking();
    if (count <= double(limit))
        return true;
    const std::string many = std::to_string(static_cast<long long>(count));
    const std::string most = std::to_string(limit);
    // Without a window, or for another program over the bus, nobody can be
    // asked: the file is refused.
    if (!CanShowProgress() || (GetFrameContext().GetLastCommandCode() & 0x80) != 0) {
        m_refused = true;
        m_report = m_source + " was not imported: it would make about " + many + " " + what
            + ", more than the " + most + " an import makes without asking.";
        return false;
    }
    m_pump.reset();
    if (m_progress && m_progress->GetSafeHwnd())
        m_progress->ShowWindow(SW_HIDE);
    const std::string question = m_source + " would make about " + many + " " + what
        + ", more than the " + most
        + " an import makes without asking; this can take long and much memory.\n\n"
          "Import all of them?";
    CFrameContext& frame = GetFrameContext();
    const BOOL wasModal = frame.SetModalActive(TRUE);
    const int answer = AfxMessageBox(question.c_str(), MB_YESNO | MB_ICONQUESTION);
    frame.SetModalActive(wasModal);
    if (answer != IDYES) {
        // The user's own choice: the drawing stays as it was, nothing more
        // is said.
        m_cancelled = true;
        return false;
    }
    if (m_progress && m_progress->GetSafeHwnd()) {
        m_progress->ShowWindow(SW_SHOW);
        m_pump = std::make_unique<CJobPump>(m_progress.get());
    }
    return true;
}

bool CKdImport::MakeShapes(const DxfModel& model, const std::vector<DxfShape>& shapes,
    const Matrix& cell, int depth, BYTE insertLayer, COLORREF insertColor, double xScale,
    double yScale)
{
    for (const DxfShape& shape : shapes) {
        if (!Pump())
            return false;
        if (shape.type != kDxfInsertType) {
            if (!MakeShape(model, shape, cell, insertLayer, insertColor, depth > 0, xScale, yScale))
                return false;
            continue;
        }
        const DxfInsert& insert = model.inserts[std::size_t(shape.insert)];
        const auto found = model.blocks.find(insert.block);
        if (found == model.blocks.end() || depth >= kMostNesting)
            continue;
        const DxfBlock& block = found->second;
        const bool layerZero = model.layerNames[shape.layer] == "0";
        const BYTE layer = layerZero && depth > 0 ? insertLayer : shape.layer;
        COLORREF color = shape.color;
        if (color == 0)
            color = depth > 0 ? insertColor : model.layerColors[layer];
        else if (color == 256)
            color = model.layerColors[layer];
        Matrix b;
        Matrix step;
        MakeExtrusionMatrix(insert.extrusion, b);
        MakeTranslation(insert.at, step);
        PostMultiply(b, step);
        MakeRotationZ(insert.rotation, step);
        PostMultiply(b, step);
        MakeScale(insert.scale, step);
        PostMultiply(b, step);
        MakeTranslation(CPoint3D(-block.base.x, -block.base.y, -block.base.z), step);
        PostMultiply(b, step);
        for (long r = 0; r < insert.rows; ++r) {
            for (long c = 0; c < insert.columns; ++c) {
                Matrix here = cell;
                MakeTranslation(
                    CPoint3D(double(c) * insert.columnSpacing, double(r) * insert.rowSpacing, 0.0),
                    step);
                PostMultiply(here, step);
                PostMultiply(here, b);
                if (!MakeShapes(model, block.shapes, here, depth + 1, layer, color, insert.scale.x,
                        insert.scale.y))
                    return false;
            }
        }
    }
    return true;
}

bool CKdImport::MakeShape(const DxfModel& model, DxfShape shape, const Matrix& cell,
    BYTE insertLayer, COLORREF insertColor, bool inserted, double xScale, double yScale)
{
    BYTE layer = shape.layer;
    if (inserted && model.layerNames[layer] == "0")
        layer = insertLayer;
    COLORREF color = shape.color;
    if (color == 0)
        color = inserted ? insertColor : model.layerColors[layer];
    else if (color == 256)
        color = model.layerColors[layer];
    int type = shape.type;
    std::vector<CPoint3D>& points = shape.points;
    if (inserted) {
        const bool arc = type == kCircleArcType || type == kBackArcType || type == kEllipseArcType;
        if (arc && points.size() > 2 && cell[0] * cell[5] * cell[10] < 0.0)
            std::swap(points[1], points[2]);
        for (CPoint3D& p : points) {
            CPoint3D q;
            TransformPoint(cell, p, &q);
            p = q;
        }
        if (type == kCircleArcType && std::fabs(xScale) != std::fabs(yScale) && points.size() > 2
            && !(points[1].x == points[2].x && points[1].y == points[2].y))
            type = kEllipseArcType;
        if (type == kEllipseArcType && points.size() == 4)
            points.resize(3);
    }
    for (CPoint3D& p : points) {
        p.x *= m_drawingUnit;
        p.y *= m_drawingUnit;
        p.z = 0.0;
    }
    CString text = shape.text.c_str();
    if (!text.IsEmpty())
        GetAppContext().AppendFontTag(text);
    m_currentLayer = layer;
    m_currentColor = color;
    m_currentLineType = shape.lineType;
    m_usedLayers[layer] = true;
    if (type == kDxfAttribType)
        return MakeAttribute(shape, points);
    // One the drawing refuses (its points out of the drawing's range) is
    // left out and counted; the others are still made.
    if (!AddEntity(type, points.data(), int(points.size()), text)) {
        ++m_refusedShapes;
        return true;
    }
    if (m_created % 500 == 0) {
        CString shown;
        shown.Format("%ld", m_created);
        ShowProgressText(6446, shown);
    }
    return true;
}

bool CKdImport::MakeAttribute(const DxfShape& shape, std::vector<CPoint3D>& points)
{
    if (!m_document || points.empty())
        return false;
    SetTextSizeFromFile(shape.height);
    const int first = m_document->GetNextEntityID();
    CKrdCmdSave save(m_document);
    if (!save.SaveTextCommand(points, 1, shape.text, 1, 0, 0, 1.0f))
        return false;
    // The text takes the file's colour and layer; it is neither counted
    // nor marked for the purge.
    if (m_document->GetEntity(first)) {
        m_document->SetEntityColor(first, m_currentColor);
        m_document->SetEntityLayer(first, m_currentLayer);
    }
    return true;
}

void CKdImport::SetIdentity(Matrix& m)
{
    m.fill(0.0);
    m[0] = m[5] = m[10] = m[15] = 1.0;
}

void CKdImport::MakeScale(const CPoint3D& v, Matrix& m)
{
    SetIdentity(m);
    m[0] = v.x;
    m[5] = v.y;
    m[10] = v.z;
}

void CKdImport::MakeTranslation(const CPoint3D& v, Matrix& m)
{
    SetIdentity(m);
    m[3] = v.x;
    m[7] = v.y;
    m[11] = v.z;
}

void CKdImport::MakeRotationZ(double angle, Matrix& m)
{
    SetIdentity(m);
    m[0] = std::cos(angle);
    m[1] = -std::sin(angle);
    m[4] = std::sin(angle);
    m[5] = std::cos(angle);
}

void CKdImport::PostMultiply(Matrix& a, const Matrix& b)
{
    Matrix r {};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += a[std::size_t(i * 4 + k)] * b[std::size_t(k * 4 + j)];
            r[std::size_t(i * 4 + j)] = sum;
        }
    a = r;
}

void CKdImport::TransformPoint(const Matrix& m, const CPoint3D& p, CPoint3D* q)
{
    q->x = m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3];
    q->y = m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7];
    q->z = m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11];
}

void CKdImport::MakeExtrusionMatrix(const CPoint3D& n, Matrix& m)
{
    SetIdentity(m);
    const bool nearZ = std::fabs(n.x) < 0.015625 && std::fabs(n.y) < 0.015625;
    const CPoint3D reference = nearZ ? CPoint3D(0.0, 1.0, 0.0) : CPoint3D(0.0, 0.0, 1.0);
    const auto cross = [](const CPoint3D& a, const CPoint3D& b) {
        return CPoint3D(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    };
    const auto unit = [](CPoint3D v) {
        const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        if (length > 1e-10) {
            v.x /= length;
            v.y /= length;
            v.z /= length;
        }
        return v;
    };
    const CPoint3D ax = unit(cross(reference, n));
    const CPoint3D ay = unit(cross(n, ax));
    m[0] = ax.x;
    m[4] = ax.y;
    m[8] = ax.z;
    m[1] = ay.x;
    m[5] = ay.y;
    m[9] = ay.z;
    m[2] = n.x;
    m[6] = n.y;
    m[10] = n.z;
}

COLORREF CKdImport::HsvToRgb(double hue, double saturation, double value)
{
    double r = value;
    double g = value;
    double b = value;
    if (saturation != 0.0) {
        if (hue == 360.0)
            hue = 0.0;
        const double sector = std::floor(hue / 60.0);
        const double f = hue / 60.0 - sector;
        const double p = value * (1.0 - saturation);
        const double q = value * (1.0 - saturation * f);
        const double t = value * (1.0 - saturation * (1.0 - f));
        switch (int(sector)) {
        case 0:
            r = value, g = t, b = p;
            break;
        case 1:
            r = q, g = value, b = p;
            break;
        case 2:
            r = p, g = value, b = t;
            break;
        case 3:
            r = p, g = q, b = value;
            break;
        case 4:
            r = t, g = p, b = value;
            break;
        default:
            r = value, g = p, b = q;
            break;
        }
    }
    const auto channel
        = [](double x) { return COLORREF(std::floor(std::clamp(x, 0.0, 1.0) * 255.0)); };
    return channel(r) + 256 * channel(g) + 65536 * channel(b);
}

COLORREF CKdImport::DxfColor(double number)
{
    const double magnitude = std::floor(std::fabs(number) + 0.5);
    long n = magnitude > 100000.0 ? 100000 : long(magnitude);
    if (n == 8)
        n = 251;
    else if (n == 9)
        n = 253;
    static const COLORREF kBasic[] = { 0x020000FF, 0x0200FFFF, 0x0200FF00, 0x02FFFF00, 0x02FF0000,
        0x02FF00FF, kDxfContrastColor };
    if (n >= 1 && n <= 7)
        return kBasic[n - 1];
    if (n >= 10 && n <= 249) {
        const long r = n % 10;
        const double hue = double(n / 10 - 1) * 15.0;
        if (r % 2 == 0)
            return HsvToRgb(hue, 1.0, (8.0 - double(r)) / 8.0);
        return HsvToRgb(hue, 0.5, (9.0 - double(r)) / 8.0);
    }
    if (n >= 250 && n <= 255)
        return HsvToRgb(0.0, 0.0, double(n - 250) / 5.0);
    return COLORREF(n);
}

std::string CKdImport::ConvertDxfControlCodes(std::string_view text, bool utf8)
{
    std::string out;
    out.reserve(text.size());
    // A code's character is a Windows-1252 byte.
    const auto put = [&out, utf8](char c) {
        if (utf8)
            out += Cp1252ToUtf8(std::string_view(&c, 1));
        else
            out += c;
    };
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != '%' || i + 1 >= text.size() || text[i + 1] != '%' || i + 2 >= text.size()) {
            out += text[i++];
            continue;
        }
        const char c = text[i + 2];
        if (c >= '0' && c <= '9') {
            // Up to three digits, never past the text's end.
            int code = 0;
            std::size_t k = i + 2;
            while (k < text.size() && k < i + 5 && text[k] >= '0' && text[k] <= '9')
                code = code * 10 + (text[k++] - '0');
            put(code > 0 && code <= 255 ? char(code) : '?');
            i = k;
            continue;
        }
        switch (c) {
        case 'c':
        case 'C':
            put(char(0xD8));
            break;
        case 'd':
        case 'D':
            put(char(0xB0));
            break;
        case 'p':
        case 'P':
            put(char(0xB1));
            break;
        default:
            out += c;
            break;
        }
        i += 3;
    }
    return out;
}
