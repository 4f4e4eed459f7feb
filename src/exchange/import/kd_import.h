// The object through which an import puts entities into a drawing: it
// chooses the file, shows the progress window, stamps the import's layer,
// colour and line type on every entity it makes, and reads DXF.
//
// A DXF file is read whole into the import's own model first (layers,
// blocks, entities, insertions) and checked: a file that could never be
// made (a value that is no number, counts beyond what a drawing holds, more
// copies than kMaxDxfEntities, a block that inserts itself) is refused
// before the drawing is touched. Only then are the entities made, each in
// its final place and drawing units, insertions already expanded; so a
// cancelled import leaves finished entities and nothing half-made.
#pragma once

#include "geometry/point3d.h"
#include "platform/object.h"
#include "platform/types.h"

#include <array>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CFileDialog;
class CKrdDoc;
class CProgressDlg;
class CJobPump;
struct DxfModel;
struct DxfShape;

// The most entities and insertion cells one DXF import makes or visits; a
// file that would need more (insertions of arrays of arrays...) is refused
// whole.
inline constexpr long kMaxDxfEntities = 2000000;
// Above this many (the profile's [Import] MostEntities), an import asks the
// user before it makes them; without a window it refuses the file.
inline constexpr long kDefaultMostEntities = 1000000;

class CKdImport : public CObject {
public:
    explicit CKdImport(CKrdDoc* document);
    ~CKdImport() override;
    CKdImport(const CKdImport&) = delete;
    CKdImport& operator=(const CKdImport&) = delete;

    // Import DXF: the file chosen (the running command's path, else the
    // Open dialog), read and made. 1 when all of it was made; 0 when the
    // dialog or the progress window was cancelled, the file could not be
    // read or was refused, or an entity could not be made.
    int ImportDxfFile();
    // The same from a named file, without a dialog.
    int ImportDxfPath(const char* path);
    // The same from the bytes of a file (the fuzz target and the bench).
    int ImportDxfBytes(std::string_view bytes);

    // Import IGES: the file chosen (the running command's path, else the
    // Open dialog), read and made. 1 when all of it was made; 0 when the
    // dialog or the progress window was cancelled, the file could not be
    // read or was refused, or an entity could not be made.
    int ImportIgesFile();
    // The same from a named file, without a dialog.
    int ImportIgesPath(const char* path);
    // The same from the bytes of a file (the fuzz target and the bench).
    int ImportIgesBytes(std::string_view bytes);
    // Import HPGL: the file chosen as for DXF, read whole into shapes and
    // made with the application's layer and line type, each in its pen's
    // colour. 1 when made or cancelled; 0 when no file was chosen or read,
    // or the file was refused.
    int ImportHpglFile();
    int ImportHpglPath(const char* path);
    int ImportHpglBytes(std::string_view bytes);

    // Import Metafile: a placeable Windows metafile, its records read by our
    // own bounded walk into shapes (polylines, fills, circles, arcs, texts)
    // and made in the colours its pens, brushes and texts set. 1 when made;
    // 0 when no file was chosen or read, it is no placeable metafile, it was
    // refused (cut short, sized past its end) or the progress window was
    // cancelled (what was made stays, and nothing more is said).
    int ImportWmfFile();
    int ImportWmfPath(const char* path);
    int ImportWmfBytes(std::string_view bytes);
    // Paste's picture: the metafile (placeable or not) in the box of
    // `width` x `height` whose lower left corner is `point`; the
    // application's font stays. The number of entities made.
    int ImportClipboardMetafile(
        std::string_view bytes, const CPoint3D& point, double width, double height);
    // The Windows metafile other programs put on the clipboard; empty when
    // none.
    static std::string ReadClipboardMetafile();
    // Paste's first step for a metafile: the placement box takes the
    // picture's size (its placeable header's box, else 300 x 300 pixels) in
    // drawing units of the active view. 0 when the metafile is refused.
    int PrepareClipboardMetafile(std::string_view bytes);

    // Import XY: a coordinate list (x, y and z a line; ";" starts a comment
    // line, an empty line ends a run) made as polylines, curves, marks or
    // small circles as the XY import settings say, asked for with the
    // options dialog when they are not set. 1 when read to the end; 0 when
    // no file was chosen or read, a dialog or the progress window was
    // cancelled, or the list was refused (a value that is no finite number).
    int ImportXyzFile();
    int ImportXyzPath(const char* path);
    int ImportXyzBytes(std::string_view bytes);
    // The first three numbers of a line's tokens (missing or unreadable
    // ones are 0); the number of tokens. false: a value is no finite
    // number.
    static bool ParseXyzLine(std::string_view line, double values[3], int* tokens);

    // Paste's text: one text-art line per line of `text` (empty lines
    // vanish). Sets the document's placement box to the block's width and
    // height; with `makeLine` also makes the lines, the last one at `point`,
    // each g + h below the one before (h the text size, g the line spacing
    // times h). The number of lines.
    static std::string ReadClipboardText();
    using LineMaker = int (*)(void* context, const CPoint3D& at, const std::string& line);
    int ImportClipboardText(
        const std::string& text, const CPoint3D* point, LineMaker makeLine, void* context);

    // Makes one entity with the import's layer, colour and line type; the
    // document's answer.
    int AddEntity(int type, CPoint3D* points, int count, const char* text);

    // Whether the last import was refused as a file that cannot be made,
    // and whether it was cancelled.
    bool WasRefused() const { return m_refused; }
    // What the last import has to tell beyond its result, naming the file:
    // the entities of kinds it does not read that it skipped ("5 entities
    // of kinds this program does not read were skipped (LWPOLYLINE 3,
    // MTEXT 2)."), or why a file gave nothing or was refused with a reason
    // of its own (a binary DXF file). Empty when there is nothing to say.
    // The entries that read a named file say it themselves.
    const std::string& GetReport() const { return m_report; }
    // Whether the last import read the file but made nothing of it (the
    // drawing is as it was).
    bool ReadNothing() const { return m_nothing; }
    // "LWPOLYLINE 3, MTEXT 2": the kinds by count, most first; the total.
    static std::string DescribeSkipped(const std::map<std::string, long>& kinds, long* total);
    bool WasCancelled() const { return m_cancelled; }
    CProgressDlg* GetProgress() const { return m_progress.get(); }

    // 4 x 4 matrices, row by row; points are columns (translation in the
    // last column).
    using Matrix = std::array<double, 16>;
    static void SetIdentity(Matrix& m);
    static void MakeScale(const CPoint3D& v, Matrix& m);
    static void MakeTranslation(const CPoint3D& v, Matrix& m);
    static void MakeRotationZ(double angle, Matrix& m);
    // a := a b.
    static void PostMultiply(Matrix& a, const Matrix& b);
    static void TransformPoint(const Matrix& m, const CPoint3D& p, CPoint3D* q);
    // Object to world for the extrusion direction n (the arbitrary-axis rule).
    static void MakeExtrusionMatrix(const CPoint3D& n, Matrix& m);

    // The DXF colour number as a colour value; 0 (by block) and 256 (by
    // layer) stay as they are, 7 is the contrasting colour kDxfContrastColor.
    static COLORREF DxfColor(double number);
    static COLORREF HsvToRgb(double hue, double saturation, double value);
    // The "%%" codes of a DXF text (Windows-1252 bytes); with `utf8` the
    // text is UTF-8 and so are the characters the codes give.
    static std::string ConvertDxfControlCodes(std::string_view text, bool utf8 = false);

    // The current attributes stamped on new entities.
    BYTE m_currentLayer = 0;
    COLORREF m_currentColor = 0x02000000;
    signed char m_currentLineType = 0;

    // For the reader: the pump step (false: cancelled), the point mark's
    // size in the file's units, and the text size an attribute sets.
    bool Pump();
    double PointMarkSizeInFileUnits() const;
    void SetTextSizeFromFile(double height);

private:
    friend class IgesReader;
    // The file choice of a named-file reader: the running command's path,
    // else the Open dialog (cancelling it marks the command as succeeded).
    // false when no file was chosen.
    bool ChooseFile(const char* defaultExt, const char* filter, const char* title, int folder,
        std::string* path);
    // ChooseFile for a file that must open: a file named by the running
    // command that cannot be opened is said (SayFileNotFound). false when no
    // file is there to read.
    bool ChooseExistingFile(const char* defaultExt, const char* filter, const char* title,
        int folder, std::string* path);
    // A file named by the running command that cannot be opened: says
    // "%s was not found!" and marks the command as succeeded (said already).
    void SayFileNotFound(const std::string& path);
    void StartProgress(const char* caption, const char* path);
    // The Open dialog run modally; false (and the command marked as
    // succeeded) when it was cancelled or chose nothing, else the path.
    bool RunOpenDialog(CFileDialog& dialog, std::string* path);
    // The DXF and IGES progress window: the caption, the file, the label of
    // the count line (empty until the making starts) and no bar.
    void ShowFileProgress(const char* caption, const char* path, const char* countLabel);
    // Reads the open file whole and hands its bytes to `run`; a cancelled
    // import is no failure: it keeps what it made and says nothing more.
    int RunWholeFile(std::ifstream& in, int (CKdImport::*run)(std::string_view));
    int RunHpgl(std::string_view bytes);
    int RunXyz(std::string_view bytes);
    int RunWmf(std::string_view metafile);
    bool AskXyOptions();
    int Run(std::string_view bytes);
    int RunIges(std::string_view bytes);
    // `work`: the entities and insertion cells the model would make.
    bool CheckModel(const DxfModel& model, double* work);
    // Whether `count` entities may be made: at most the profile's limit, or
    // the user said Yes to the question; refused without a window, and a
    // No marks the import cancelled (the drawing stays as it was).
    bool AllowEntities(double count, const char* what = "entities");
    static long MostEntitiesWithoutAsking();
    bool MakeShapes(const DxfModel& model, const std::vector<DxfShape>& shapes, const Matrix& cell,
        int depth, BYTE insertLayer, COLORREF insertColor, double xScale, double yScale);
    bool MakeShape(const DxfModel& model, DxfShape shape, const Matrix& cell, BYTE insertLayer,
        COLORREF insertColor, bool inserted, double xScale, double yScale);
    // An ATTRIB through the text command (the points already scaled).
    bool MakeAttribute(const DxfShape& shape, std::vector<CPoint3D>& points);
    void ShowProgressText(int control, const char* text);
    // Shows the report, if any, once the progress window is closed; a file
    // that gave nothing or was refused with its reason marks the command as
    // succeeded (said already).
    void SayReport();
    // The report of a file that gave nothing: "Nothing was imported from
    // <file>: <reason>".
    void ReportNothing(const std::string& reason);
    // A named file that cannot be opened or read: says why ("<file> could
    // not be read: <the system's reason>.") and answers 0.
    int SayUnreadable(const char* path);
    // "its 3 entities are of kinds this program does not read (LWPOLYLINE
    // 2, MTEXT 1)." ("it holds no entity this program can make." when none
    // was skipped), and "3 entities of kinds this program does not read
    // were skipped (...)." with the item's name, one and many.
    static std::string SkippedReason(
        long skipped, const std::string& kinds, const char* one, const char* many);
    static std::string SkippedReport(
        long skipped, const std::string& kinds, const char* item, const char* items);

    CKrdDoc* m_document;
    double m_drawingUnit = 1.0;
    std::unique_ptr<CProgressDlg> m_progress;
    std::unique_ptr<CJobPump> m_pump;
    long m_created = 0;
    // Shapes of this run that the drawing refused.
    long m_refusedShapes = 0;
    // The file named in reports ("the file" for bytes).
    std::string m_source = "the file";
    std::string m_report;
    bool m_nothing = false;
    bool m_unreadable = false;
    // The document layers the making put entities on.
    std::array<bool, 256> m_usedLayers {};
    bool m_refused = false;
    bool m_cancelled = false;
};
