// IGES import of 10,000 and 40,000 lines, each naming a transformation
// matrix of its own, beside the yardstick of a bare parse of the same file:
// its parameter lines read with std::from_chars, each line moved by its
// matrix and made straight through CKrdDoc::AddEntity. The import should stay
// within about three times the bare parse, and its time grow no faster than
// the count (a look-up of a record by its number that walked the list would
// make it grow with the square).
#include "document/krd_doc.h"
#include "exchange/import/kd_import.h"
#include "geometry/point3d.h"
#include "geometry/type_codes.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Each line i: a 124 (a turn by a quarter and a shift) and a 110 naming it.
std::string BenchFile(int lines)
{
    std::string out;
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%-72sS%7d\r\n", "BENCH", 1);
    out += buffer;
    std::snprintf(buffer, sizeof buffer, "%-72sG%7d\r\n", "1H,,1H;;", 1);
    out += buffer;
    for (int i = 0; i < lines; ++i) {
        const int matrix = 4 * i + 1;
        const int line = 4 * i + 3;
        std::snprintf(buffer, sizeof buffer, "%8d%8d%8d%8d%8d%8d%8d%8d%8sD%7d\r\n", 124, 2 * i + 1,
            0, 1, 0, 0, 0, 0, "00000000", matrix);
        out += buffer;
        std::snprintf(buffer, sizeof buffer, "%8d%8d%8d%8d%8d%24s%8dD%7d\r\n", 124, 0, 0, 1, 0, "",
            0, matrix + 1);
        out += buffer;
        std::snprintf(buffer, sizeof buffer, "%8d%8d%8d%8d%8d%8d%8d%8d%8sD%7d\r\n", 110, 2 * i + 2,
            0, 1, i % 10, 0, matrix, 0, "00000000", line);
        out += buffer;
        std::snprintf(buffer, sizeof buffer, "%8d%8d%8d%8d%8d%24s%8dD%7d\r\n", 110, 0, 1, 1, 0, "",
            0, line + 1);
        out += buffer;
    }
    for (int i = 0; i < lines; ++i) {
        const double x = i % 1000;
        const double y = i / 1000;
        char data[80];
        std::snprintf(data, sizeof data, "124,0.,-1.,0.,%.4f,1.,0.,0.,%.4f,0.,0.,1.,0.;", x, y);
        std::snprintf(buffer, sizeof buffer, "%-64s%8dP%7d\r\n", data, 4 * i + 1, 2 * i + 1);
        out += buffer;
        std::snprintf(data, sizeof data, "110,0.,0.,0.,%.4f,%.4f,0.;", 5.25, 3.5);
        std::snprintf(buffer, sizeof buffer, "%-64s%8dP%7d\r\n", data, 4 * i + 3, 2 * i + 2);
        out += buffer;
    }
    std::snprintf(buffer, sizeof buffer, "S%7dG%7dD%7dP%7d", 1, 1, 4 * lines, 2 * lines);
    char terminate[160];
    std::snprintf(terminate, sizeof terminate, "%-72sT%7d\r\n", buffer, 1);
    return out + terminate;
}

const std::string& File(int lines)
{
    static std::map<int, std::string> files;
    auto& file = files[lines];
    if (file.empty())
        file = BenchFile(lines);
    return file;
}

void BM_IgesImport(benchmark::State& state)
{
    const int lines = int(state.range(0));
    const std::string& file = File(lines);
    for (auto _ : state) {
        auto doc = std::make_unique<CKrdDoc>();
        {
            CKdImport importer(doc.get());
            benchmark::DoNotOptimize(importer.ImportIgesBytes(file));
        }
        state.PauseTiming();
        if (doc->GetNextEntityID() != lines + 1)
            state.SkipWithError("not every line was made");
        doc.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * lines);
    state.SetComplexityN(lines);
}
BENCHMARK(BM_IgesImport)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond)->Complexity();

// The yardstick: the parameter data of each record split at its commas and
// read with std::from_chars, the matrix kept by its number, each line moved
// by its matrix and made as its record ends.
void BM_IgesBareParse(benchmark::State& state)
{
    const int lines = int(state.range(0));
    const std::string& file = File(lines);
    for (auto _ : state) {
        auto doc = std::make_unique<CKrdDoc>();
        std::vector<std::vector<double>> matrices;
        std::string_view rest(file);
        while (!rest.empty()) {
            const auto end = rest.find('\n');
            std::string_view line = rest.substr(0, end);
            rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
            if (line.size() < 73 || line[72] != 'P')
                continue;
            std::string_view data = line.substr(0, 64);
            std::vector<double> values;
            while (!data.empty()) {
                const auto comma = data.find_first_of(",;");
                const std::string_view token = data.substr(0, comma);
                double value = 0.0;
                std::from_chars(token.data(), token.data() + token.size(), value);
                values.push_back(value);
                if (comma == std::string_view::npos || data[comma] == ';')
                    break;
                data.remove_prefix(comma + 1);
            }
            if (values.size() >= 13 && values[0] == 124.0) {
                matrices.push_back(values);
            } else if (values.size() >= 7 && values[0] == 110.0 && !matrices.empty()) {
                const auto& m = matrices.back();
                CPoint3D points[2];
                for (int k = 0; k < 2; ++k) {
                    const double x = values[std::size_t(1 + 3 * k)];
                    const double y = values[std::size_t(2 + 3 * k)];
                    points[k] = CPoint3D(m[1] * x + m[2] * y + m[4], m[5] * x + m[6] * y + m[8], 0);
                }
                doc->AddEntity(kLineType, points, 2, "");
            }
        }
        state.PauseTiming();
        if (doc->GetNextEntityID() != lines + 1)
            state.SkipWithError("not every line was made");
        doc.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * lines);
    state.SetComplexityN(lines);
}
BENCHMARK(BM_IgesBareParse)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace
