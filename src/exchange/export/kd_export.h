// The object behind the export commands: it chooses the output file, shows
// the progress window, explodes what has no record of its own into pieces,
// walks the drawing and writes the file, and leaves the drawing as it was.
#pragma once

#include "platform/cstring.h"
#include "platform/object.h"
#include "platform/types.h"

#include <array>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDC;
class CKrdDoc;
class CProgressDlg;
class CJobPump;
class CEntity;
class CViewPort;
struct CPoint3D;

class CKdExport : public CObject {
public:
    explicit CKdExport(CKrdDoc* document);
    ~CKdExport() override;
    CKdExport(const CKdExport&) = delete;
    CKdExport& operator=(const CKdExport&) = delete;

    // Export DXF: the file chosen (the running command's path, else the
    // save dialog), then written. Nonzero when a file was written to its end.
    int ExportDxfFile();
    // The whole DXF to `path`, no dialog; nonzero on success. A failed or
    // cancelled write leaves the file at `path` as it was.
    int WriteDxfFile(const char* path);

    // Export IGES: the file chosen as for DXF, then written in the fixed
    // 80-column form. Nonzero when a file was written to its end.
    int ExportIgesFile();
    // The whole IGES file to `path`, no dialog; nonzero on success. A failed
    // or cancelled write leaves the file at `path` as it was.
    int WriteIgesFile(const char* path);
    // A real as the IGES file holds it: eight decimals, trailing zeros
    // dropped down to one ("2.0", "0.33333333"), whatever the locale.
    static std::string FormatIgesReal(double value);
    // The file's date and time, YYMMDD.HHMMSS.
    static std::string FormatIgesDate(const std::tm& local);

    // Export WPG: the file chosen as for DXF, then the drawing as the active
    // view shows it. Nonzero when a file was written to its end.
    int ExportWpgFile();
    // The whole WPG file to `path`, no dialog; nonzero on success. A failed
    // or cancelled write leaves the file at `path` as it was.
    int WriteWpgFile(const char* path);
    // Entry `index` of the WPG colour map, the map's entry nearest to a
    // colour, and the WPG line style of a line-type byte.
    static COLORREF WpgMapColor(int index);
    static int WpgColorIndex(COLORREF color);
    static int WpgLineStyle(int lineType);
    // The WPG writer's steps, in device coordinates with y turned up; the
    // bytes so far. For the tests.
    void WriteWpgHeader(double x1, double y1, double x2, double y2, COLORREF paper);
    void WriteWpgLineAttributes(int style, int colour, long width);
    // false: a point beyond the 16-bit range, nothing written.
    bool WriteWpgPolyline(std::vector<CPoint3D>& points);
    void WriteWpgEllipse(const CPoint3D* points, int count);
    void WriteWpgText(int type, double attributeHeight, std::vector<CPoint3D>& points, int colour,
        std::string text);
    const std::string& WpgBytes() const { return m_wpg; }
    double WpgScale() const { return m_wpgScale; }
    double WpgOffsetX() const { return m_wpgOffsetX; }

    // Export Metafile: the file chosen as for DXF, then the drawing as a
    // picture, fitted in the active view (whose zoom is put back). Nonzero
    // when a file was written to its end.
    int ExportMetafile();
    // The whole metafile to `path`, no dialog; nonzero on success. A failed
    // or cancelled write leaves the file at `path` as it was; the picture is
    // recorded in memory, with no temporary file of its own.
    int WriteMetafile(const char* path);
    // The 22 bytes before the metafile: the placeable key, a box of
    // `width` x `height` units at 576 units per inch, the checksum.
    static std::array<unsigned char, 22> PlaceableHeader(int width, int height);

    // DXF colour number of a colour value.
    static int GetDxfColorNumber(COLORREF color);
    static void RgbToHsv(
        int red, int green, int blue, double* hue, double* saturation, double* value);
    // The layer's name as DXF takes it: trimmed, every character but letters,
    // digits, '-' and '_' made '_'; "LAYER<n>" when nothing is left.
    CString GetDxfLayerName(int layer) const;
    // Whether the plane's outline turns one way only (3DFACE records serve).
    static int IsPlaneConvex(const CPoint3D* points, int count);
    // The default output name from a window caption: the part before the
    // first '.' or ':', at most 8 characters, and the extension.
    static CString DefaultFileName(const char* caption, const char* extension);
    // The special characters of a Windows-1252 text as DXF writes them.
    static std::string ConvertDxfSpecialChars(const std::string& text);
    // Width of a text line at the given height, by the glyph metrics of the
    // current font.
    static double EstimateTextWidth(double height, const char* text);

    // A Text Art object's frame as a text's points: the start and the end of
    // its first control line (the base line) and the start of its second
    // (the top); false when it has no such lines. The writers write it as
    // a text through these.
    bool TextArtFrame(const CEntity& art, std::vector<CPoint3D>& points) const;

    // Closes the output and deletes the explode step's pieces. Nothing on
    // the disk is deleted: a failed write leaves the file at its path as it
    // was. Nonzero when the output was closed cleanly.
    int FinishExportFile(int ok);

    // Where a failed or cancelled export stopped; for the tests.
    CProgressDlg* GetProgress() const { return m_progress.get(); }

    // The local time the IGES writer stamps; the tests set a fixed one.
    void SetIgesTime(const std::tm& local)
    {
        m_igesTime = local;
        m_igesTimeSet = true;
    }

    // What the file dialog of one format needs.
    struct FileFormat {
        UINT extension;
        const char* extensionFallback;
        UINT defaultExtension;
        const char* defaultExtensionFallback;
        UINT filter;
        const char* filterFallback;
        UINT title;
        const char* titleFallback;
        int folder;
    };

private:
    struct IgesRecord;
    // Writes `path` whole: `body` writes into m_out, which is a temporary
    // beside `path` renamed over it once complete and on the disk, so that a
    // failure, a cancel or a kill leaves the file there as it was. Then the
    // explode step's pieces go. A failure not cancelled nor said already
    // records which file and why for the command's failure message.
    // Nonzero when the file was written.
    int WriteWholeFile(const char* path, const std::function<bool()>& body);
    BOOL ChooseOutputFile(std::string& path, const FileFormat& format);
    // The file chosen, then written by `write`; a cancelled dialog or
    // progress window is no failure.
    int ExportTo(const FileFormat& format, int (CKdExport::*write)(const char*));
    // The progress window of an export to `path`, with its pump.
    void ShowExportProgress(UINT caption, const char* fallback, const char* path);
    BOOL ChooseOutputFile(std::string& path);
    bool Write(const std::string& text);
    bool WriteHeader();
    int CopyTemplate();
    bool WriteLayers();
    bool WriteEntities();
    bool WriteDxfEntity(int id, CEntity* entity);
    bool WriteDxfPolyline(const CEntity* entity, const CPoint3D* points, int count);
    bool WriteDxfText(const CEntity* entity, const CPoint3D* points, int count, const char* text);
    bool WriteDxfArc(const CEntity* entity, std::vector<CPoint3D>& points, int count);
    bool WriteDxfPlane(const CEntity* entity, std::vector<CPoint3D>& points, int count);
    bool WriteDxf3DFace(const CEntity* entity, const CPoint3D* corners, int count);
    bool WriteDxfMesh(CEntity* grid);
    bool WriteDxfPoint(const CEntity* entity, const CPoint3D* points, int count);
    // IGES has no point mark of its own: its marks go as their pieces.
    void ExplodeForExport(bool pointMarks = false);
    bool Pump();
    bool WriteIgesLine(std::string line);
    bool WriteIgesStartAndGlobal(int* startLines, int* globalLines);
    void GatherIgesEntity(CEntity* entity, std::vector<IgesRecord>& records);
    void GatherIgesPolyline(
        const CEntity* entity, const CPoint3D* points, int count, std::vector<IgesRecord>& records);
    void GatherIgesText(const CEntity* entity, const CPoint3D* points, int count, const char* text,
        std::vector<IgesRecord>& records);
    void GatherIgesMesh(CEntity* grid, std::vector<IgesRecord>& records);
    IgesRecord MakeIgesCopious(const CEntity* entity, const CPoint3D* points, int count) const;

    bool DrawMetafileEntities(CDC& dc, CViewPort* view);
    void WpgByte(int value);
    void WpgWord(long value);
    void WpgRecordStart(int type, std::size_t length);
    void ToWpgUnits(double x, double y, double* outX, double* outY) const;
    bool WriteWpgEntities(CViewPort* view);
    bool WriteWpgGrid(
        CEntity* entity, int colour, const std::function<void(std::vector<CPoint3D>&)>& toDevice);

    CKrdDoc* m_document;
    std::string m_wpg;
    double m_wpgScale = 1.0;
    double m_wpgOffsetX = 0.0;
    double m_wpgOffsetY = 0.0;
    std::tm m_igesTime {};
    bool m_igesTimeSet = false;
    long m_igesSequence = 0;
    std::FILE* m_out = nullptr;
    std::string m_path;
    double m_drawingUnit = 1.0;
    std::unique_ptr<CProgressDlg> m_progress;
    std::unique_ptr<CJobPump> m_pump;
    // The explode step's pieces are the ids from here on.
    int m_firstPieceId = -1;
    // The drawing's modified mark and layer bits before the explode step,
    // put back when its pieces go: an export leaves the drawing as it was.
    bool m_wasModified = false;
    std::array<BYTE, 256> m_layerFlagsBefore {};
    // The failure was told the user already (a missing template).
    bool m_failureSaid = false;
    std::string m_record;
};
