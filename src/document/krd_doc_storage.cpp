// The native drawing file: the compound file, its "Contents" stream, the
// PREVIEW, VIEWING and PRINTING side streams, and merging another drawing
// file.
#include "context/app_context.h"
#include "context/frame_context.h"
#include "document/entity_walker.h"
#include "document/krd_doc.h"
#include "entities/entity.h"
#include "entities/group.h"
#include "geometry/matrix4.h"
#include "platform/archive.h"
#include "platform/atomic_file.h"
#include "platform/compound_file.h"
#include "platform/dc.h"
#include "platform/dib.h"
#include "render/render_view.h"

#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <unordered_set>
#include <utility>

namespace {

constexpr WORD kOpenCommand = 57601;
constexpr WORD kPasteCommand = 57637;
constexpr WORD kFrontPageCommand = 10548;
constexpr double kMinimumHeaderSize = 0.5;
constexpr double kSmallestScale = 1e-20;
constexpr int kStoredReferenceSlots = 5;
constexpr ULONGLONG kStoredPointSize = 24;
// The schema of the entity classes from which files carry the page layout.
constexpr int kPageLayoutSchema = 3;
constexpr int kPreviewSize = 120;
constexpr int kBmpFileHeaderSize = 14;
// The archive's buffer over the "Contents" stream: fewer, larger writes
// into the compound file.
constexpr int kContentsBufferSize = 1 << 16;

// Points a member at an object for one scope.
template <class T> class ScopedPointer {
public:
    ScopedPointer(T*& slot, T* value)
        : m_slot(slot)
        , m_previous(slot)
    {
        slot = value;
    }
    ~ScopedPointer() { m_slot = m_previous; }
    ScopedPointer(const ScopedPointer&) = delete;
    ScopedPointer& operator=(const ScopedPointer&) = delete;

private:
    T*& m_slot;
    T* m_previous;
};

[[noreturn]] void ThrowStreamFailure()
{
    throw CFileException(CFileException::genericException);
}

// The "PRINTING" stream: the drawing's print settings, its printer, and the
// weed distance and overlap size the Print command keeps, so that a drawing
// prints as it did before it was saved. Files without it (older ones) keep
// a new drawing's settings.
constexpr int kPrintingVersion = 1;

std::vector<BYTE> PrintingStream(CKrdDoc& document)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        const PrintSettings& s = document.GetPrintSettings();
        ar << kPrintingVersion << s.scale << s.unitsPerInch << s.centreDrawing << s.fitToPaper
           << s.considerHiddenLayers << s.markPanelNumber << s.printToFile << s.printSelection
           << s.panelOverlap << s.reserved << s.weedBorder << s.marginTop << s.marginLeft
           << s.marginBottom << s.marginRight << s.printedHeight << s.printedWidth << s.usableWidth
           << s.usableHeight << s.printerOffsetX << s.printerOffsetY << s.panelMarkKind
           << s.orientation << s.copies << s.printQuality;
        ar << document.GetPrinterName() << document.GetWeedDistance() << document.GetOverlapSize();
        ar.Close();
    }
    return file.Detach();
}

bool Finite(std::initializer_list<double> values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// Takes the stream's settings when every value is one the settings can
// hold; a stream cut short, of another version or with a value out of its
// range leaves the drawing's settings as they are.
bool ReadPrintingStream(CKrdDoc& document, std::vector<BYTE> data)
{
    PrintSettings s;
    CString printer;
    double weed = 0.0, overlap = 0.0;
    try {
        CMemFile file(std::move(data));
        CArchive ar(&file, CArchive::load);
        int version = 0;
        ar >> version;
        if (version != kPrintingVersion)
            return false;
        ar >> s.scale >> s.unitsPerInch >> s.centreDrawing >> s.fitToPaper >> s.considerHiddenLayers
            >> s.markPanelNumber >> s.printToFile >> s.printSelection >> s.panelOverlap
            >> s.reserved >> s.weedBorder >> s.marginTop >> s.marginLeft >> s.marginBottom
            >> s.marginRight >> s.printedHeight >> s.printedWidth >> s.usableWidth >> s.usableHeight
            >> s.printerOffsetX >> s.printerOffsetY >> s.panelMarkKind >> s.orientation >> s.copies
            >> s.printQuality;
        ar >> printer >> weed >> overlap;
    } catch (const std::exception&) {
        return false;
    }
    const bool numbers = Finite({ s.scale, s.unitsPerInch, s.marginTop, s.marginLeft,
        s.marginBottom, s.marginRight, s.printedHeight, s.printedWidth, s.usableWidth,
        s.usableHeight, s.printerOffsetX, s.printerOffsetY, weed, overlap });
    if (!numbers || s.scale < 0 || !(s.unitsPerInch > 0) || s.marginTop < 0 || s.marginLeft < 0
        || s.marginBottom < 0 || s.marginRight < 0 || weed < 0 || overlap < 0 || s.panelMarkKind < 0
        || s.panelMarkKind > 2 || s.orientation < 1 || s.orientation > 2 || s.copies < 1
        || s.copies > 32000 || s.printQuality < 0 || s.printQuality > 3)
        return false;
    document.GetPrintSettings() = s;
    document.SetPrinterName(printer);
    document.SetWeedDistance(weed);
    document.SetOverlapSize(overlap);
    return true;
}

// A world-to-preview mapping that stands in for the view's during the
// PREVIEW pass: the extents are centred on (60, 60) and fitted into the
// picture, y up, with no grid and no paper boundary; everything else is
// the view's the pass draws for.
class PreviewViewPort final : public CViewPort {
public:
    PreviewViewPort(CViewPort& base, const CPoint3D& centre, double zoom)
        : m_base(base)
        , m_centre(centre)
        , m_zoom(zoom)
    {
    }

    double GetZoomFactor() const override { return m_zoom; }
    CPoint3D* GetViewTarget(CPoint3D* out) const override { return m_base.GetViewTarget(out); }
    CPoint3D* GetEyeVector(CPoint3D* out) const override { return m_base.GetEyeVector(out); }
    void GetDeviceCenter(double* x, double* y) const override { *x = *y = kPreviewSize / 2; }
    double GetDepthScale() const override { return m_base.GetDepthScale(); }
    double GetDepthOffset() const override { return m_base.GetDepthOffset(); }
    void BuildCameraMatrix(CViewCamera camera, CMatrix4& out) const override
    {
        m_base.BuildCameraMatrix(camera, out);
    }
    void WorldToDevice(const CPoint3D* in, CPoint3D* out, int n) const override
    {
        WorldToDeviceExact(in, out, n);
        for (int i = 0; i < n; ++i) {
            out[i].x = RoundDevice(out[i].x);
            out[i].y = RoundDevice(out[i].y);
        }
    }
    int WorldToDevicePoints(const CPoint3D* in, POINT* out, int n) const override
    {
        for (int i = 0; i < n; ++i) {
            CPoint3D device;
            WorldToDeviceExact(&in[i], &device, 1);
            out[i].x = RoundDevice(device.x);
            out[i].y = RoundDevice(device.y);
        }
        return 1;
    }
    int WorldToDeviceExact(const CPoint3D* in, CPoint3D* out, int n) const override
    {
        for (int i = 0; i < n; ++i) {
            out[i] = in[i];
            out[i].x = kPreviewSize / 2 + (in[i].x - m_centre.x) * m_zoom;
            out[i].y = kPreviewSize / 2 - (in[i].y - m_centre.y) * m_zoom;
        }
        return 1;
    }
    int WorldToDeviceCached(const CPoint3D* in, CPoint3D* out, int n) const override
    {
        return WorldToDeviceExact(in, out, n);
    }
    void DevicePointToWorld(POINT in, CPoint3D* out) const override
    {
        const CPoint3D device(in.x, in.y, 0.0);
        DeviceToWorld(&device, out, 1);
    }
    void DeviceDoubleToWorld(const CPoint3D& in, CPoint3D* out) const override
    {
        DeviceToWorld(&in, out, 1);
    }
    int DeviceToWorld(const CPoint3D* in, CPoint3D* out, int n) const override
    {
        for (int i = 0; i < n; ++i) {
            out[i].x = m_centre.x + (in[i].x - kPreviewSize / 2) / m_zoom;
            out[i].y = m_centre.y - (in[i].y - kPreviewSize / 2) / m_zoom;
            out[i].z = in[i].z;
        }
        return n > 0 ? n : 0;
    }
    int DeviceToWorldCached(const CPoint3D* in, CPoint3D* out, int n) const override
    {
        DeviceToWorld(in, out, n);
        return 1;
    }
    BOOL IsVisibleSize(double length) const override { return m_base.IsVisibleSize(length); }
    CPoint3D GetEyePoint() const override { return m_base.GetEyePoint(); }
    CMatrix4 GetForwardMatrix() const override { return m_base.GetForwardMatrix(); }
    CMatrix4 GetInverseMatrix() const override { return m_base.GetInverseMatrix(); }
    void PushMatrices(const CMatrix4& forward, const CMatrix4& inverse) override
    {
        m_base.PushMatrices(forward, inverse);
    }
    void PopMatrices() override { m_base.PopMatrices(); }
    int GetMatrixStackDepth() const override { return m_base.GetMatrixStackDepth(); }
    void TrimMatrixStacks(int depth) override { m_base.TrimMatrixStacks(depth); }
    CRect* GetPaintRect(CRect* out) const override { return m_base.GetPaintRect(out); }
    CRect GetClientRect() const override { return m_base.GetClientRect(); }
    CPoint GetScrollPosition() const override { return m_base.GetScrollPosition(); }
    void UpdateWindow() override { }
    CViewState GetViewState() const override { return m_base.GetViewState(); }
    int GetFillWideLine() const override { return m_base.GetFillWideLine(); }
    bool HasUnitAspect() const override { return true; }
    PageSetup GetPageSetup() const override
    {
        PageSetup page = m_base.GetPageSetup();
        page.showGrid = false;
        page.paperBoundaryHidden = true;
        return page;
    }
    void SetPageDeviceRect(const RECT&) override { }
    void DrawGrid(CDC*, int) override { }

private:
    CViewPort& m_base;
    CPoint3D m_centre;
    double m_zoom;
};

// A .bmp file image of a 24-bit picture: the file header, then the packed
// DIB.
std::vector<BYTE> BmpFileImage(const QImage& image)
{
    std::vector<BYTE> dib = PackedDibFromImage(image, 24);
    if (dib.size() < sizeof(BITMAPINFOHEADER))
        return {};
    // The preview leaves the image size and both resolutions 0.
    std::fill(dib.begin() + offsetof(BITMAPINFOHEADER, biSizeImage),
        dib.begin() + offsetof(BITMAPINFOHEADER, biClrUsed), BYTE(0));
    std::vector<BYTE> bmp(kBmpFileHeaderSize);
    auto put = [&bmp](std::size_t at, DWORD value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            bmp[at + std::size_t(i)] = BYTE(value >> (8 * i));
    };
    put(0, 0x4D42, 2);
    put(2, DWORD(kBmpFileHeaderSize + dib.size()), 4);
    put(10, DWORD(kBmpFileHeaderSize + sizeof(BITMAPINFOHEADER)), 4);
    bmp.insert(bmp.end(), dib.begin(), dib.end());
    return bmp;
}

} // namespace

// What a load or merge may change before it fails, so that a failed one
// leaves the document as it was.
struct CKrdDoc::LoadSnapshot {
    explicit LoadSnapshot(CKrdDoc& document)
        : doc(document)
        , nextID(document.m_nextEntityID)
        , headerCorners { document.m_headerCorners[0], document.m_headerCorners[1] }
        , loadedScale(document.m_loadedScale)
        , loadedReferenceCount(document.m_loadedReferenceCount)
        , loadedReferencePoints(document.m_loadedReferencePoints)
        , drawingUnit(document.m_drawingUnit)
        , fileDrawingUnit(document.m_fileDrawingUnit)
        , handles(document.m_handles)
        , pageLayoutKind(document.m_pageLayoutKind)
        , paperOrientation(document.m_paperOrientation)
        , cardPage(document.m_cardPage)
        , command(document.m_currentCommand)
        , modified(document.IsModified())
        , itemCount(document.m_drawItems.items.size())
    {
        for (const auto& [id, entity] : document.m_idMap)
            marks.emplace_back(id, entity->GetMark());
    }

    void Restore()
    {
        // Fresh look-ups: a group that owns its members deletes them.
        for (int id = doc.m_nextEntityID - 1; id >= nextID && id > 0; --id) {
            if (CEntity* entity = doc.FindById(id))
                entity->Delete();
        }
        doc.SetNextEntityID(nextID);
        // The items the failed read made (their entities are gone) go too.
        auto& items = doc.m_drawItems.items;
        while (items.size() > itemCount) {
            CDocItem* item = items.back();
            items.pop_back();
            item->SetDocument(nullptr);
            delete item;
        }
        for (const auto& [id, mark] : marks) {
            if (CEntity* entity = doc.FindById(id))
                entity->SetMark(mark);
        }
        doc.m_headerCorners[0] = headerCorners[0];
        doc.m_headerCorners[1] = headerCorners[1];
        doc.m_loadedScale = loadedScale;
        doc.m_loadedReferenceCount = loadedReferenceCount;
        doc.m_loadedReferencePoints = loadedReferencePoints;
        doc.m_drawingUnit = drawingUnit;
        doc.m_fileDrawingUnit = fileDrawingUnit;
        doc.m_handles = handles;
        doc.m_pageLayoutKind = pageLayoutKind;
        doc.m_paperOrientation = paperOrientation;
        doc.m_cardPage = cardPage;
        doc.m_currentCommand = command;
        doc.SetModifiedFlag(modified);
        doc.RebuildSelection();
    }

    CKrdDoc& doc;
    int nextID;
    CPoint3D headerCorners[2];
    double loadedScale;
    int loadedReferenceCount;
    std::array<CPoint3D, 5> loadedReferencePoints;
    double drawingUnit;
    double fileDrawingUnit;
    std::array<CHandleRecord, 4> handles;
    int pageLayoutKind;
    int paperOrientation;
    int cardPage;
    WORD command;
    BOOL modified;
    std::size_t itemCount;
    std::vector<std::pair<int, BYTE>> marks;
};

void CKrdDoc::GetHeaderCorners(CPoint3D* minimum, CPoint3D* maximum) const
{
    if (minimum)
        *minimum = m_headerCorners[0];
    if (maximum)
        *maximum = m_headerCorners[1];
}

int CKrdDoc::GetLoadedReferencePoints(CPoint3D* points) const
{
    if (points)
        std::copy_n(m_loadedReferencePoints.begin(), m_loadedReferenceCount, points);
    return m_loadedReferenceCount;
}

void CKrdDoc::SerializeHeader(CArchive& ar)
{
    if (ar.IsLoading()) {
        CPoint3D low;
        CPoint3D high;
        ar >> low.x >> low.y >> high.x >> high.y;
        m_headerCorners[0] = low;
        m_headerCorners[1] = high;
        return;
    }
    CPoint3D low;
    CPoint3D high;
    SavedExtents(low, high);
    if (!(std::fabs(high.x - low.x) >= kMinimumHeaderSize))
        high.x = low.x + kMinimumHeaderSize;
    if (!(std::fabs(high.y - low.y) >= kMinimumHeaderSize))
        high.y = low.y + kMinimumHeaderSize;
    ar << low.x << low.y << high.x << high.y;
}

void CKrdDoc::SavedExtents(CPoint3D& low, CPoint3D& high)
{
    if (m_savingFile && m_savedExtents) {
        low = (*m_savedExtents)[0];
        high = (*m_savedExtents)[1];
        return;
    }
    GetDrawingExtents(&low, &high, GetFileCommandState().saveSelectedOnly, FALSE, FALSE);
    if (m_savingFile)
        m_savedExtents = std::array<CPoint3D, 2> { low, high };
}

void CKrdDoc::SerializeScale(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_drawingUnit;
        return;
    }
    ar >> m_loadedScale;
    if (ar.m_pDocument != this || !(m_loadedScale > kSmallestScale)
        || !std::isfinite(m_loadedScale))
        return;
    m_fileDrawingUnit = m_loadedScale;
    if (m_currentCommand != kPasteCommand)
        SetDrawingUnit(m_loadedScale);
}

// A stored count above the five slots keeps the first five points; the rest
// are read past.
void CKrdDoc::SerializeReferencePoints(CArchive& ar)
{
    if (ar.IsStoring()) {
        const CHandleRecord& record = m_handles[2].count > 0 ? m_handles[2] : m_handles[0];
        const int count = std::clamp(record.count, 0, int(std::size(record.points)));
        ar << count;
        for (int i = 0; i < count; ++i)
            ar << record.points[i].x << record.points[i].y << record.points[i].z;
        return;
    }
    int count = 0;
    ar >> count;
    if (count < 0 || ULONGLONG(count) * kStoredPointSize > ar.GetRemainingLength())
        AfxThrowArchiveException(CArchiveException::genericException);
    for (int i = 0; i < count; ++i) {
        CPoint3D point;
        ar >> point.x >> point.y >> point.z;
        if (i < kStoredReferenceSlots)
            m_loadedReferencePoints[std::size_t(i)] = point;
    }
    m_loadedReferenceCount = std::min(count, kStoredReferenceSlots);
}

void CKrdDoc::ReadMergeArchive(
    CArchive& ar, const CPoint3D* placement, int placementType, BOOL wrap)
{
    ReadEntities(ar, wrap ? 1 : -1, placement, placementType, FALSE, nullptr);
}

// Selected entities go with everything nested in them, so that a group's
// stored member count always matches the objects that follow it.
std::vector<CEntity*> CKrdDoc::CollectSavedEntities()
{
    std::vector<CEntity*> saved;
    std::unordered_set<int> savedGroups;
    CGroupWalker walk(this, m_rootGroup.get(), FALSE, 0, nullptr);
    while (CEntity* entity = NextWalkEntity()) {
        const bool inSaved = savedGroups.count(entity->GetOwnerID()) > 0;
        if (m_saveSelection && !inSaved && !(entity->GetMark() & 1))
            continue;
        saved.push_back(entity);
        if (entity->IsKindOf(RUNTIME_CLASS(CGroup)))
            savedGroups.insert(entity->GetID());
    }
    return saved;
}

void CKrdDoc::WriteContents(CArchive& ar)
{
    SerializeHeader(ar);
    SerializeScale(ar);
    SerializeReferencePoints(ar);
    const std::vector<CEntity*> saved = CollectSavedEntities();
    ar << int(saved.size());
    for (const CEntity* entity : saved)
        ar.WriteObject(entity);
    if (ar.m_pDocument == this && m_saveStorage)
        WriteSideStreams();
    ar << m_pageLayoutKind << m_paperOrientation << m_cardPage;
    // The embedded objects after the entities (those an entity wrote are
    // back references here).
    std::vector<CDocItem*> listed;
    for (CDocItem* item : m_drawItems.items)
        if (item->IsSavedWithItemList())
            listed.push_back(item);
    ar.WriteCount(DWORD(listed.size()));
    for (CDocItem* item : listed)
        ar.WriteObject(item);
    m_currentCommand = kIdleCommand;
}

void CKrdDoc::ReadContents(CArchive& ar)
{
    m_currentCommand = kOpenCommand;
    ReadViewingStream();
    const int firstID = m_nextEntityID;
    ReadEntities(ar, -1, nullptr, 0, TRUE, nullptr);
    // A file without entity objects carries the page layout all the same.
    const bool anyObject = m_nextEntityID != firstID;
    if ((anyObject && CEntity::GetLoadingSchema() >= kPageLayoutSchema)
        || (!anyObject && ar.GetRemainingLength() >= 3 * sizeof(int))) {
        int page = 0;
        ar >> m_pageLayoutKind >> m_paperOrientation >> page;
        m_cardPage = page;
        if (!m_createdNew && page >= 1 && page <= 3) {
            m_cardPage = 1;
            // Without a frame to run the page command, its work is done here:
            // the drawing moves to that page.
            const WORD command = WORD(kFrontPageCommand + page - 1);
            if (!GetFrameContext().RunDocumentCommand(*this, command))
                SetCardPage(page);
        }
    }
    // The embedded objects; each joins the document as it is read.
    const DWORD items = ar.ReadCount();
    for (DWORD i = 0; i < items; ++i)
        if (!dynamic_cast<CDocItem*>(ar.ReadObject(RUNTIME_CLASS(CDocItem))))
            AfxThrowArchiveException(CArchiveException::badClass);
    // Taken once the drawing itself has been read.
    if (std::vector<BYTE> printing;
        m_loadStorage && m_loadStorage->ReadStream("PRINTING", printing) && !printing.empty())
        ReadPrintingStream(*this, std::move(printing));
    m_currentCommand = kIdleCommand;
}

void CKrdDoc::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        WriteContents(ar);
    else
        ReadContents(ar);
}

void CKrdDoc::WriteSideStreams()
{
    WriteItemStorages();
    // Every drawing the program saves has its picture, a hidden one saved
    // whole too: file managers and the open dialog show it. Only a program
    // without a GUI application (a command-line tool), which cannot measure
    // text, leaves a hidden drawing's out, as before.
    if (m_saveSelection || !m_createdNew
        || qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        WritePreviewStream();
    WriteViewingStream();
    WriteSideStream("PRINTING", PrintingStream(*this));
}

void CKrdDoc::WriteItemStorages()
{
    if (!m_saveStorage)
        return;
    for (CDocItem* item : m_drawItems.items)
        if (!item->WriteItemStorage(*m_saveStorage))
            ThrowStreamFailure();
}

void CKrdDoc::WriteSideStream(const char* name, const std::vector<BYTE>& data)
{
    if (!m_saveStorage || !m_saveStorage->AddStream(name, data))
        ThrowStreamFailure();
}

void CKrdDoc::WritePreviewStream()
{
    WriteSideStream("PREVIEW", MakePreviewBmp());
}

// The drawing fitted into 120 by 120 pixels on white, through the
// document's drawing pass.
std::vector<BYTE> CKrdDoc::MakePreviewBmp()
{
    QImage image(kPreviewSize, kPreviewSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    const BOOL selectedOnly = GetFileCommandState().saveSelectedOnly;
    CPoint3D low;
    CPoint3D high;
    SavedExtents(low, high);
    const double width = std::max(high.x - low.x, kMinimumHeaderSize);
    const double height = std::max(high.y - low.y, kMinimumHeaderSize);
    // A pixel's margin on each side keeps outlines on the edge in the picture.
    const double zoom = (kPreviewSize - 2) / std::max(width, height);
    const CPoint3D centre((low.x + high.x) / 2, (low.y + high.y) / 2, 0.0);
    {
        PreviewViewPort preview(
            ViewPortOf(GetActiveView()), centre, std::isfinite(zoom) ? zoom : 1.0);
        const BOOL showGrid = m_showGrid;
        m_showGrid = FALSE;
        const WORD offscreen = m_offscreenDraw;
        m_offscreenDraw = 1;
        try {
            CDC dc;
            dc.AttachImage(&image);
            const double clip[4] = { 0.0, 0.0, kPreviewSize, kPreviewSize };
            DrawEntities(&dc, &preview, clip, 0, selectedOnly, 1);
        } catch (...) {
            m_showGrid = showGrid;
            m_offscreenDraw = offscreen;
            throw;
        }
        m_showGrid = showGrid;
        m_offscreenDraw = offscreen;
    }
    return BmpFileImage(image);
}

void CKrdDoc::WriteViewingStream()
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar.m_pDocument = this;
        WriteViewParameters(ar, GetWorkPath(0).c_str());
        ar.Close();
    }
    WriteSideStream("VIEWING", file.Detach());
}

CViewPort* CKrdDoc::ReadViewingStream()
{
    std::vector<BYTE> data;
    if (!m_loadStorage || !m_loadStorage->ReadStream("VIEWING", data) || data.empty())
        return nullptr;
    CMemFile file(std::move(data));
    CArchive ar(&file, CArchive::load);
    ar.m_pDocument = this;
    return ReadViewParameters(ar);
}

// The side streams come first in the file, so they are made before
// "Contents", which then goes straight into the file as it is written
// rather than being built in memory.
BOOL CKrdDoc::SaveDrawingFile(const char* path)
{
    // The drawing does not change while it is saved.
    struct SavingScope {
        explicit SavingScope(CKrdDoc& doc)
            : m_doc(doc)
        {
            m_doc.m_savingFile = true;
            m_doc.m_savedExtents.reset();
        }
        ~SavingScope()
        {
            m_doc.m_savingFile = false;
            m_doc.m_savedExtents.reset();
        }
        SavingScope(const SavingScope&) = delete;
        SavingScope& operator=(const SavingScope&) = delete;
        CKrdDoc& m_doc;
    } saving(*this);
    const auto write = [this](const char* temporaryPath) -> BOOL {
        CCompoundFileWriter storage;
        if (!storage.Create(temporaryPath))
            return FALSE;
        try {
            ScopedPointer<CCompoundFileWriter> scope(m_saveStorage, &storage);
            WriteSideStreams();
        } catch (const std::exception&) {
            return FALSE;
        }
        return storage.CommitWithStream("Contents", [this](CFile& contents) -> BOOL {
            CArchive ar(&contents, CArchive::store, kContentsBufferSize);
            ar.m_pDocument = this;
            ar.m_bForceFlat = FALSE;
            Serialize(ar);
            ar.Close();
            return TRUE;
        });
    };
    return WriteFileAtomically(path, write, &m_saveError);
}

// "Contents" is read in place, a piece at a time, rather than copied whole
// into memory first.
BOOL CKrdDoc::LoadDrawingFile(const char* path)
{
    CCompoundFileReader storage;
    if (!storage.Open(path))
        return FALSE;
    std::unique_ptr<CFile> contents = storage.OpenStream("Contents");
    if (!contents)
        return FALSE;
    LoadSnapshot snapshot(*this);
    try {
        ScopedPointer<CCompoundFileReader> scope(m_loadStorage, &storage);
        CArchive ar(contents.get(), CArchive::load, kContentsBufferSize);
        ar.m_pDocument = this;
        ar.m_bForceFlat = FALSE;
        Serialize(ar);
    } catch (const std::exception&) {
        snapshot.Restore();
        return FALSE;
    }
    return TRUE;
}

// The same file open in another document is read from the disk all the
// same: its saved state is what is merged.
BOOL CKrdDoc::MergeDrawingFile(const CPoint3D* placement, int placementType)
{
    std::string path;
    if (!GetCommandFilePath(path))
        return FALSE;
    auto storage = std::make_shared<CCompoundFileReader>();
    if (!storage->Open(path.c_str()))
        return FALSE;
    std::unique_ptr<CFile> contents = storage->OpenStream("Contents");
    if (!contents)
        return FALSE;
    m_mergeStorage = storage;
    LoadSnapshot snapshot(*this);
    try {
        CArchive ar(contents.get(), CArchive::load, kContentsBufferSize);
        ar.m_bForceFlat = FALSE;
        ReadMergeArchive(ar, placement, placementType, TRUE);
    } catch (const std::exception&) {
        snapshot.Restore();
        return FALSE;
    }
    return TRUE;
}

BOOL CKrdDoc::ReadHandedDrawing(CFile& file, const CPoint3D* placement, int placementType)
{
    LoadSnapshot snapshot(*this);
    try {
        CArchive ar(&file, CArchive::load);
        ar.m_pDocument = this;
        ReadEntities(
            ar, -1, placementType > 0 ? placement : nullptr, placementType, FALSE, nullptr);
    } catch (const std::exception&) {
        snapshot.Restore();
        return FALSE;
    }
    // A drawing with nothing to add is refused too, all the same: reading
    // it took the selection and the reference points away.
    if (m_nextEntityID == snapshot.nextID) {
        snapshot.Restore();
        return FALSE;
    }
    return TRUE;
}

BOOL CKrdDoc::MergeAndReleaseStorage(const CPoint3D* placement, int placementType)
{
    const BOOL merged = MergeDrawingFile(placement, placementType);
    ReleaseMergeStorage();
    return merged;
}

void CKrdDoc::ReleaseMergeStorage()
{
    m_mergeStorage.reset();
}
