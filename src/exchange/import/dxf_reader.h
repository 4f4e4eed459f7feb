// The DXF reader: the file's groups gathered into the import's model.
#pragma once

#include "exchange/import/dxf_model.h"

#include <string>
#include <string_view>
#include <vector>

class CKdImport;

// The insertion record of the model (never made in the drawing).
inline constexpr int kDxfInsertType = 203;
// An ATTRIB: made through the text command at its insertion point.
inline constexpr int kDxfAttribType = 204;

class DxfReader {
public:
    DxfReader(std::string_view bytes, DxfModel& model, CKdImport& import);
    // False when cancelled or refused (RefusedFile tells which).
    bool Read();
    bool RefusedFile() const { return m_refused; }

private:
    struct Vertex {
        CPoint3D point;
        double bulge = 0.0;
        long flags = 0;
        long corners[4] = { 0, 0, 0, 0 };
    };

    bool ReadLine(std::string_view& line);
    void Next();
    void Refuse();
    void SkipSection();
    void ReadHeader();
    // A text value of the file as UTF-8 (the file's encoding), with its
    // "%%" codes when `controlCodes`.
    std::string TextValue(std::string_view raw, bool controlCodes) const;
    // A layer name as the drawing keeps it: decoded, at most nine
    // characters.
    std::string LayerName(std::string_view raw) const;
    void ReadTables();
    void ReadLayer();
    void SetLayer();
    bool CommonGroup();
    bool ExtrusionGroup();
    bool ElevationGroup();
    int PointGroup(int xCode, CPoint3D& point);
    void ReadBlocks();
    void ReadEntities(std::vector<DxfShape>& into);
    void Skip(const std::string& name);
    void Add(std::vector<DxfShape>& into, int type, std::vector<CPoint3D> points, std::string text);
    void ReadLineOrSolid(std::vector<DxfShape>& into, int kind);
    void Read3DFace(std::vector<DxfShape>& into);
    void ReadArc(std::vector<DxfShape>& into);
    void ReadPolyline(std::vector<DxfShape>& into);
    Vertex ReadVertex();
    void ReadVertices(std::vector<DxfShape>& into, long flags);
    void ReadPolygonMesh(std::vector<DxfShape>& into, long flags, long m, long n);
    void ReadPolyfaceMesh(std::vector<DxfShape>& into);
    void AddExtruded(
        std::vector<DxfShape>& into, const std::vector<CPoint3D>& points, const CPoint3D& n);
    void AddRun(std::vector<DxfShape>& into, std::vector<CPoint3D> run);
    void AddWideOutline(std::vector<DxfShape>& into, std::size_t centreIndex);
    void AddBulgeArc(
        std::vector<DxfShape>& into, const CPoint3D& s, const CPoint3D& e, double bulge);
    void ReadText(std::vector<DxfShape>& into, bool attribute);
    void ReadInsert(std::vector<DxfShape>& into);
    void ReadDimension(std::vector<DxfShape>& into);
    void AddInsert(std::vector<DxfShape>& into, DxfInsert insert);
    double GetMarkSize() const;

public:
    // Points of an elliptic arc, counter-clockwise from start to end (equal
    // angles: a whole turn), rotated and placed.
    static std::vector<CPoint3D> EllipsePoints(
        double cx, double cy, double start, double end, double rx, double ry, double rotation);

private:
    std::string_view m_data;
    std::size_t m_pos = 0;
    DxfModel& m_model;
    CKdImport& m_import;

    int m_code = 0;
    std::string_view m_value;
    double m_number = 0.0;
    bool m_refused = false;
    bool m_inBlock = false;
    // The texts' encoding (DxfTextEncoding).
    std::string m_encoding = "ANSI_1252";

    BYTE m_layer = 0;
    COLORREF m_color = 0x02000000;
    signed char m_lineType = 0;
    CPoint3D m_extrusion { 0.0, 0.0, 1.0 };
    double m_elevation = 0.0;
    double m_thickness = 0.0;
    double m_startWidth = 0.0;
    double m_endWidth = 0.0;
};
