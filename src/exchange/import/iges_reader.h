// The IGES reader: the fixed 80-column form, its directory entries and
// parameter records, read into the reader's own list of entities; the
// transformation matrices applied and the subfigure instances expanded
// there; only then are the entities made in the drawing.
//
// A file that could never be made (a record cut off by the end of the file,
// a syntax error, a count beyond what its record holds, a number that is not
// finite, a definition that instances itself, instances nested deeper than
// kMaxIgesNesting, more copies than kMaxIgesEntities) is refused whole: the
// drawing stays as it was.
#pragma once

#include "exchange/import/kd_import.h"
#include "geometry/point3d.h"

#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The most entities one IGES import makes, copies of subfigures and array
// cells included; a file that would need more is refused whole.
inline constexpr long kMaxIgesEntities = 2000000;
// The deepest nesting of subfigure instances a file may hold.
inline constexpr int kMaxIgesNesting = 64;
// The most points one entity takes from a record; further points are not read.
inline constexpr int kMaxIgesPoints = 301;
// The most strings one record keeps, and the most characters of each.
inline constexpr int kMaxIgesStrings = 19;
inline constexpr std::size_t kMaxIgesStringLength = 100;

class IgesReader {
public:
    // How a read ended.
    enum class Result { kDone, kRefused, kCancelled };

    IgesReader(std::string_view bytes, CKdImport& import);

    // The directory and parameter passes, the transformation pass and the
    // subfigure expansion, all on the reader's own list. kCancelled keeps
    // what was read so far, finished like a whole file.
    Result Read();
    // Makes the entities in the drawing, coordinates in drawing units; false
    // when cancelled or when the drawing refused one.
    bool Make(double drawingUnit);
    long EntitiesToMake() const;
    // The directory entries of curve, surface, solid and annotation kinds
    // (types 100 to 299) that the reader does not take, by kind
    // ("B-spline curve (126)"); and whether the file had any entry.
    const std::map<std::string, long>& Skipped() const { return m_skipped; }
    bool HasDirectory() const { return m_hasDirectory; }

    // One parameter value as the record gives it: "1.5D3" is 1500, an empty
    // parameter is `empty`. False for text that is no number or a number
    // that is not finite.
    static bool ParseNumber(std::string_view token, double* value, bool* empty);

private:
    struct Line {
        std::string_view text; // at most 80 columns
        char section = ' ';
    };
    struct Record {
        std::vector<double> values; // values[n], n from 1: values[1] is the type
        std::vector<bool> omitted;
        std::vector<std::string> strings;
    };
    using Matrix = CKdImport::Matrix;
    struct Item {
        int type = 0;
        int igesType = 0; // the directory entry's entity type
        BYTE layer = 0;
        COLORREF color = 0;
        int matrix = 0;
        int form = 0;
        int seq = 0;
        std::vector<CPoint3D> points;
        std::string text;
        bool font = false; // the current font goes after the text
        bool consumed = false; // taken into a composite curve or a surface
        int definition = -1; // member of this subfigure definition
        int root = -1; // the directory entry's item it follows
        std::vector<int> children; // items added after it, in order
        // Rectangular arrays: rotation, spacing and counts.
        bool array = false;
        double angle = 0.0, dx = 0.0, dy = 0.0;
        long columns = 1, rows = 1;
    };

    bool SplitLines();
    bool ReadDirectory();
    bool ReadParameters();
    // Parses one record from line `at`; `next` is the line after it.
    bool ParseRecord(std::size_t at, Record& record, std::size_t* next);
    bool Dispatch(int de, Record& record);
    double V(int n, double fallback = 0.0) const;
    bool Omitted(int n) const;
    int Find(int seq) const;
    int AddChild(int parent, int type, std::vector<CPoint3D> points, const Item& from);
    bool ArcToPoints(int type, std::vector<CPoint3D>& points) const;

    bool ReadCompositeCurve(int index);
    bool ReadSplineCurve(int index);
    bool ReadSplineSurface(int index);
    bool ReadRuledSurface(int index);
    bool ReadSurfaceOfRevolution(int index);
    bool ReadTabulatedCylinder(int index);
    bool ReadNote(int index);
    bool ReadLeader(int index);
    bool ReadDefinition(int de);
    bool CountFits(double count, long stride, long first) const;

    bool LoadMatrix(int pointer, Matrix& m) const;
    void ApplyTransforms();
    bool ExpandInstances();
    int DefinitionOf(const Item& instance) const;
    double CountCopies(
        int k, std::vector<int>& state, std::vector<double>& counts, int depth) const;
    bool ExpandInstance(int index, const Matrix& parent, std::vector<int>& open);
    bool CopyMember(const Item& member, const Matrix& a, const Item& instance);

    std::string_view m_bytes;
    CKdImport& m_import;
    std::vector<Line> m_lines;
    std::size_t m_line = 0;
    std::vector<Item> m_items; // in the order made
    std::vector<int> m_roots; // the directory entries' items, in file order
    std::unordered_map<int, int> m_bySequence; // DE sequence number -> root item
    std::unordered_map<int, std::vector<int>> m_allBySequence; // every item by its number
    std::vector<std::string> m_definitionNames;
    std::vector<Item> m_copies;
    std::vector<std::vector<int>> m_members; // items of each definition
    const Record* m_record = nullptr;
    bool m_refused = false;
    bool m_cancelled = false;
    long m_copyCount = 0;
    std::map<std::string, long> m_skipped;
    bool m_hasDirectory = false;
};
