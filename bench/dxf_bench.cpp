// DXF import of a drawing of 100,000 entities (lines, circles, arcs on ten
// layers), beside the yardstick of a bare parse of the same file: its lines
// read with std::from_chars and the same entities made straight through
// CKrdDoc::AddEntity. With libdxflib-dev present, dxflib reads the same file
// too (entities counted, nothing made).
#include "document/krd_doc.h"
#include "exchange/import/kd_import.h"
#include "geometry/point3d.h"
#include "geometry/type_codes.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#ifdef TESSALY_HAVE_DXFLIB
#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>
#include <sstream>
#endif

namespace {

// Both document benchmarks test GetNextEntityID() against this plus one, and the dxflib one tests
// its counter against it, so the generated file must hold exactly this many entities.
constexpr int kEntities = 100000;

// The text is built on the first call and kept in a function-local static. Each benchmark fetches
// it before its timing loop, so generating it is not timed and all of them read the same bytes.
const std::string& BenchFile()
{
    static const std::string file = [] {
        std::string out = "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n";
        for (int i = 0; i < kEntities; ++i) {
            const double x = i % 1000;
            // The integer division gives rows of 1000 entities: i = 12345 lands at x = 345, y =
            // 12.
            const double y = i / 1000;
            const std::string layer = "L" + std::to_string(i % 10);
            char groups[256];
            // Of every 20 entities 14 are lines, 3 circles and 3 arcs, which makes 70,000, 15,000
            // and 15,000 in all.
            if (i % 20 < 14)
                std::snprintf(groups, sizeof groups,
                    "  0\r\nLINE\r\n  8\r\n%s\r\n 10\r\n%.4f\r\n 20\r\n%.4f\r\n 11\r\n%.4f\r\n "
                    "21\r\n%.4f\r\n",
                    layer.c_str(), x, y, x + 5.25, y + 3.5);
            else if (i % 20 < 17)
                std::snprintf(groups, sizeof groups,
                    "  0\r\nCIRCLE\r\n  8\r\n%s\r\n 10\r\n%.4f\r\n 20\r\n%.4f\r\n 40\r\n%.4f\r\n",
                    layer.c_str(), x, y, 0.75);
            else
                std::snprintf(groups, sizeof groups,
                    "  0\r\nARC\r\n  8\r\n%s\r\n 10\r\n%.4f\r\n 20\r\n%.4f\r\n 40\r\n%.4f\r\n "
                    "50\r\n%.4f\r\n 51\r\n%.4f\r\n",
                    layer.c_str(), x, y, 1.5, 30.0, 250.0);
            out += groups;
        }
        return out + "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
    }();
    return file;
}

void BM_DxfImport(benchmark::State& state)
{
    const std::string& file = BenchFile();
    for (auto _ : state) {
        // A new document for each pass starts the ids afresh, which the count test below relies
        // on.
        auto doc = std::make_unique<CKrdDoc>();
        {
            // The inner scope ends the importer before the document it points to is reset.
            CKdImport importer(doc.get());
            benchmark::DoNotOptimize(importer.ImportDxfBytes(file));
        }
        // Counting and freeing the document stay outside the measured time.
        state.PauseTiming();
        if (doc->GetNextEntityID() != kEntities + 1)
            state.SkipWithError("not every entity was made");
        doc.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kEntities);
    state.SetBytesProcessed(state.iterations() * std::int64_t(file.size()));
}
BENCHMARK(BM_DxfImport)->Unit(benchmark::kMillisecond);

// The yardstick: group pairs split and converted, entities made as they end.
void BM_DxfBareParse(benchmark::State& state)
{
    const std::string& file = BenchFile();
    for (auto _ : state) {
        auto doc = std::make_unique<CKrdDoc>();
        const double unit = doc->GetDrawingUnit();
        // A view into the static text: lines are cut off its front without copying.
        std::string_view rest = file;
        const auto line = [&rest]() {
            const auto end = rest.find('\n');
            std::string_view l = rest.substr(0, end);
            // Without a final newline the rest is taken whole, so the view still becomes empty and
            // the loop ends.
            rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
            if (!l.empty() && l.back() == '\r')
                l.remove_suffix(1);
            // std::from_chars does not skip blanks. Left in place, " 10" would fail to convert,
            // the code would stay 0 and the pair would pass for the start of a new entity.
            while (!l.empty() && l.front() == ' ')
                l.remove_prefix(1);
            return l;
        };
        std::string kind;
        // Values are not cleared between entities. That works because each kind in the generated
        // file writes every slot that make() reads for it.
        double v[8] = {};
        // Kinds other than these three, such as SECTION, ENDSEC or the empty one at the start,
        // make nothing.
        const auto make = [&]() {
            if (kind == "LINE") {
                CPoint3D p[2] = { CPoint3D(v[0] * unit, v[1] * unit, 0),
                    CPoint3D(v[2] * unit, v[3] * unit, 0) };
                doc->AddEntity(kLineType, p, 2, "");
            } else if (kind == "CIRCLE") {
                // Centre and a point on the rim: entity 14 (x = 14, y = 0, radius 0.75) gives (14,
                // 0) and (14.75, 0), times the unit.
                CPoint3D p[2] = { CPoint3D(v[0] * unit, v[1] * unit, 0),
                    CPoint3D((v[0] + v[4]) * unit, v[1] * unit, 0) };
                doc->AddEntity(kCircleArcType, p, 2, "");
            } else if (kind == "ARC") {
                const double a = v[5] * 3.141592653589793 / 180.0;
                const double b = v[6] * 3.141592653589793 / 180.0;
                // Centre, start, end and centre again; a circle has the same type but two points.
                // Entity 17, with radius 1.5 from 30 to 250 degrees, starts near (18.299, 0.75)
                // and ends near (16.487, -1.410) before scaling.
                CPoint3D p[4] = { CPoint3D(v[0] * unit, v[1] * unit, 0),
                    CPoint3D(
                        (v[0] + v[4] * std::cos(a)) * unit, (v[1] + v[4] * std::sin(a)) * unit, 0),
                    CPoint3D(
                        (v[0] + v[4] * std::cos(b)) * unit, (v[1] + v[4] * std::sin(b)) * unit, 0),
                    CPoint3D(v[0] * unit, v[1] * unit, 0) };
                doc->AddEntity(kCircleArcType, p, 4, "");
            }
        };
        while (!rest.empty()) {
            const std::string_view codeText = line();
            const std::string_view value = line();
            int code = 0;
            std::from_chars(codeText.data(), codeText.data() + codeText.size(), code);
            if (code == 0) {
                // Code 0 closes the entity before it, so make() must run before kind is replaced.
                // The last arc is made when ENDSEC is read.
                make();
                kind = value;
                continue;
            }
            // Text such as the layer "L3" fails to convert and leaves 0.0, which the default case
            // drops.
            double x = 0.0;
            std::from_chars(value.data(), value.data() + value.size(), x);
            switch (code) {
            case 10:
                v[0] = x;
                break;
            case 20:
                v[1] = x;
                break;
            case 11:
                v[2] = x;
                break;
            case 21:
                v[3] = x;
                break;
            case 40:
                v[4] = x;
                break;
            case 50:
                v[5] = x;
                break;
            case 51:
                v[6] = x;
                break;
            default:
                break;
            }
        }
        state.PauseTiming();
        if (doc->GetNextEntityID() != kEntities + 1)
            state.SkipWithError("not every entity was made");
        doc.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kEntities);
    state.SetBytesProcessed(state.iterations() * std::int64_t(file.size()));
}
BENCHMARK(BM_DxfBareParse)->Unit(benchmark::kMillisecond);

#ifdef TESSALY_HAVE_DXFLIB
// Counts the three kinds the file contains and stores none of their data.
class CountingAdapter : public DL_CreationAdapter {
public:
    void addLine(const DL_LineData&) override { ++count; }
    void addCircle(const DL_CircleData&) override { ++count; }
    void addArc(const DL_ArcData&) override { ++count; }
    int count = 0;
};

void BM_DxflibRead(benchmark::State& state)
{
    const std::string& file = BenchFile();
    for (auto _ : state) {
        // The stream copies the whole text on each pass, and that copy is part of the measured
        // time.
        std::istringstream in(file);
        CountingAdapter adapter;
        DL_Dxf dxf;
        dxf.in(in, &adapter);
        if (adapter.count != kEntities)
            state.SkipWithError("dxflib counted another number of entities");
    }
    state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_DxflibRead)->Unit(benchmark::kMillisecond);
#endif

} // namespace
