// The outside reader of the IGES files we write: Open CASCADE's IGES reader,
// which nobody here wrote. It prints the load check's messages and one line
// per edge of the transferred shape, in the file's own units:
//
//   iges_occt_reader FILE          FAIL <text> / WARN <text>, then
//                                  EDGE <kind> x1 y1 x2 y2 per edge
//   iges_occt_reader --write FILE  writes a fixture (millimetres, the shape's own
//                                  numbers) with Open CASCADE's own
//                                  writer (curves as 102 of 110 and 100
//                                  under a 124) and prints its edges
//   iges_occt_reader --write-splines FILE  writes two B-spline curves (126)
//                                  and nothing else, and prints its edges
//
// kind is line, circle or other (a spline, as copious data becomes).
#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRep_Builder.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <GeomAPI_PointsToBSpline.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <IGESControl_Controller.hxx>
#include <IGESControl_Reader.hxx>
#include <IGESControl_Writer.hxx>
#include <Interface_Check.hxx>
#include <Interface_CheckIterator.hxx>
#include <Interface_Static.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <XSControl_WorkSession.hxx>
#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>

#include <cstdio>
#include <cstring>

namespace {

void PrintEdges(const TopoDS_Shape& shape)
{
    for (TopExp_Explorer it(shape, TopAbs_EDGE); it.More(); it.Next()) {
        BRepAdaptor_Curve curve(TopoDS::Edge(it.Current()));
        const char* kind = curve.GetType() == GeomAbs_Line ? "line"
            : curve.GetType() == GeomAbs_Circle            ? "circle"
                                                           : "other";
        gp_Pnt a = curve.Value(curve.FirstParameter());
        gp_Pnt b = curve.Value(curve.LastParameter());
        if (it.Current().Orientation() == TopAbs_REVERSED)
            std::swap(a, b);
        std::printf("EDGE %s %.6f %.6f %.6f %.6f\n", kind, a.X(), a.Y(), b.X(), b.Y());
    }
}

int Read(const char* path)
{
    IGESControl_Reader reader;
    if (reader.ReadFile(path) != IFSelect_RetDone) {
        std::printf("READ-FAILED\n");
        return 1;
    }
    Interface_CheckIterator checks = reader.WS()->ModelCheckList();
    for (checks.Start(); checks.More(); checks.Next()) {
        const Handle(Interface_Check)& check = checks.Value();
        // The entity's number in the directory (0 for the file as a whole).
        const int entity = checks.Number();
        for (int i = 1; i <= check->NbFails(); ++i)
            std::printf("FAIL %s (entity %d)\n", check->CFail(i), entity);
        for (int i = 1; i <= check->NbWarnings(); ++i)
            std::printf("WARN %s (entity %d)\n", check->CWarning(i), entity);
    }
    reader.TransferRoots();
    PrintEdges(reader.OneShape());
    return 0;
}

int Write(const char* path)
{
    // A line and a quarter arc as one wire, moved by a placement, so that the
    // writer gives a composite curve of a line and an arc under a matrix.
    const gp_Pnt a(0, 0, 0), b(10, 0, 0), c(10 + 5 * std::sqrt(0.5), 5 - 5 * std::sqrt(0.5), 0),
        d(15, 5, 0);
    Handle(Geom_TrimmedCurve) arc = GC_MakeArcOfCircle(b, c, d);
    BRepBuilderAPI_MakeWire wire(BRepBuilderAPI_MakeEdge(a, b), BRepBuilderAPI_MakeEdge(arc));
    gp_Trsf move;
    move.SetTranslation(gp_Vec(3, 4, 0));
    const TopoDS_Shape placed = BRepBuilderAPI_Transform(wire.Wire(), move, Standard_True).Shape();
    TopoDS_Compound all;
    BRep_Builder builder;
    builder.MakeCompound(all);
    builder.Add(all, placed);
    builder.Add(all, BRepBuilderAPI_MakeEdge(gp_Pnt(-5, -5, 0), gp_Pnt(-5, 5, 0)).Edge());
    Interface_Static::SetIVal("write.iges.brep.mode", 0);
    IGESControl_Writer writer("MM", 0);
    writer.AddShape(all);
    writer.ComputeModel();
    if (!writer.Write(path)) {
        std::printf("WRITE-FAILED\n");
        return 1;
    }
    PrintEdges(all);
    return 0;
}

int WriteSplines(const char* path)
{
    TopoDS_Compound all;
    BRep_Builder builder;
    builder.MakeCompound(all);
    for (int k = 0; k < 2; ++k) {
        TColgp_Array1OfPnt points(1, 5);
        for (int i = 1; i <= 5; ++i)
            points.SetValue(i, gp_Pnt(2.0 * i, k * 10.0 + (i % 2 ? 0.0 : 3.0), 0.0));
        const Handle(Geom_BSplineCurve) spline = GeomAPI_PointsToBSpline(points).Curve();
        builder.Add(all, BRepBuilderAPI_MakeEdge(spline).Edge());
    }
    Interface_Static::SetIVal("write.iges.brep.mode", 0);
    IGESControl_Writer writer("MM", 0);
    writer.AddShape(all);
    writer.ComputeModel();
    if (!writer.Write(path)) {
        std::printf("WRITE-FAILED\n");
        return 1;
    }
    PrintEdges(all);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Coordinates in the file's own unit (ours write inches), not millimetres.
    IGESControl_Controller::Init();
    Interface_Static::SetCVal("xstep.cascade.unit", "INCH");
    if (argc == 3 && std::strcmp(argv[1], "--write") == 0)
        return Write(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--write-splines") == 0)
        return WriteSplines(argv[2]);
    if (argc != 2) {
        std::fprintf(stderr, "usage: iges_occt_reader [--write | --write-splines] FILE\n");
        return 2;
    }
    return Read(argv[1]);
}
