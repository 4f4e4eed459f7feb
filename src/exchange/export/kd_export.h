// The object behind the export commands: it chooses the output file, shows
// the progress window, explodes what has no record of its own into pieces,
// walks the drawing and writes the file, and leaves the drawing as it was.
#pragma once

#include "platform/cstring.h"
#include "platform/object.h"
#include "platform/types.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class CKrdDoc;
class CProgressDlg;
class CJobPump;
class CEntity;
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
    // cancelled write leaves no file.
    int WriteDxfFile(const char* path);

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

    // Closes the output; deletes it unless ok; deletes the explode step's
    // pieces. Nonzero when the file was closed cleanly.
    int FinishExportFile(int ok);

    // Where a failed or cancelled export stopped; for the tests.
    CProgressDlg* GetProgress() const { return m_progress.get(); }

private:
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
    void ExplodeForExport();
    bool Pump();

    CKrdDoc* m_document;
    std::FILE* m_out = nullptr;
    std::string m_path;
    double m_drawingUnit = 1.0;
    std::unique_ptr<CProgressDlg> m_progress;
    std::unique_ptr<CJobPump> m_pump;
    // The explode step's pieces are the ids from here on.
    int m_firstPieceId = -1;
    std::string m_record;
};
