// HP-GL import of a plot of 200,000 pen moves (2,000 strokes of 100 moves),
// beside the yardstick of a bare parse of the same file: mnemonics found,
// numbers read with std::from_chars, and the same polylines made straight
// through CKrdDoc::AddEntity.
#include "document/krd_doc.h"
#include "exchange/import/hpgl_reader.h"
#include "exchange/import/kd_import.h"
#include "geometry/point3d.h"
#include "geometry/type_codes.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Generates one plot text in memory and feeds it to both the importer and a small hand-written
// scanner, each filling a new document per round. The text is built once, before the first timed
// loop, and shared by both runs. Each round ends with the clock paused, while the entity count is
// checked and the document destroyed, so neither is part of the time.
constexpr int kStrokes = 2000;
constexpr int kMovesPerStroke = 100;

const std::string& PlotFile()
{
    static const std::string file = [] {
        std::string out = "IN;SP1;";
        // Strokes lie on a grid 50 wide with a pitch of 300 by 250; each spans at most 200 by 200,
        // so they stay apart. Stroke 51 starts at 300,250 and reads PU300,250;PD302,287,304,324
        // and so on.
        for (int s = 0; s < kStrokes; ++s) {
            const int x0 = (s % 50) * 300;
            const int y0 = (s / 50) * 250;
            out += "PU" + std::to_string(x0) + "," + std::to_string(y0) + ";PD";
            for (int m = 1; m <= kMovesPerStroke; ++m) {
                out += std::to_string(x0 + m * 2) + "," + std::to_string(y0 + (m * 37) % 200);
                out += m < kMovesPerStroke ? "," : ";\n";
            }
        }
        return out;
    }();
    return file;
}

void BM_HpglImport(benchmark::State& state)
{
    const std::string& file = PlotFile();
    for (auto _ : state) {
        auto doc = std::make_unique<CKrdDoc>();
        {
            // The inner scope ends the importer while the document it was given still exists, and
            // keeps its destructor inside the timing.
            CKdImport importer(doc.get());
            benchmark::DoNotOptimize(importer.ImportHpglBytes(file));
        }
        state.PauseTiming();
        // A new document numbers its entities from 1, so 2,000 strokes leave 2001 as the next
        // number.
        if (doc->GetNextEntityID() != kStrokes + 1)
            state.SkipWithError("not every stroke was made");
        doc.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kStrokes * kMovesPerStroke);
    state.SetBytesProcessed(state.iterations() * std::int64_t(file.size()));
}
BENCHMARK(BM_HpglImport)->Unit(benchmark::kMillisecond);

// The yardstick: two letters make a mnemonic, numbers are read as they
// come, a PD's pairs become one polyline from the pen.
void BM_HpglBareParse(benchmark::State& state)
{
    const std::string& file = PlotFile();
    for (auto _ : state) {
        auto doc = std::make_unique<CKrdDoc>();
        const char* at = file.data();
        const char* end = at + file.size();
        char mnemonic[2] = {};
        std::vector<double> numbers;
        std::vector<CPoint3D> points;
        // The pen stays in plot units; factor and offset are applied only when a polyline is made.
        double penX = 0.0;
        double penY = 0.0;
        // Carries out the pending mnemonic once its numbers are complete. IN has none and SP1 only
        // one, so both return early and leave the pen alone. PU only moves the pen, while PD first
        // makes a polyline of the pen position and its 100 pairs, 101 points.
        const auto finish = [&] {
            if (numbers.size() < 2)
                return;
            if (mnemonic[0] == 'P' && mnemonic[1] == 'D') {
                points.clear();
                points.emplace_back(HpglReader::kFactor * penX + HpglReader::kOffsetX,
                    HpglReader::kFactor * penY + HpglReader::kOffsetY, 0.0);
                for (std::size_t i = 0; i + 1 < numbers.size(); i += 2)
                    points.emplace_back(HpglReader::kFactor * numbers[i] + HpglReader::kOffsetX,
                        HpglReader::kFactor * numbers[i + 1] + HpglReader::kOffsetY, 0.0);
                doc->AddEntity(kLineType, points.data(), int(points.size()), "");
            }
            penX = numbers[numbers.size() - 2];
            penY = numbers.back();
        };
        while (at < end) {
            const char c = *at;
            if (c >= 'A' && c <= 'Z') {
                // A new letter is what ends the previous instruction, so that one is finished
                // before its numbers and mnemonic are overwritten.
                finish();
                numbers.clear();
                mnemonic[0] = c;
                mnemonic[1] = at + 1 < end ? at[1] : '\0';
                at += 2;
            } else if ((c >= '0' && c <= '9') || c == '-' || c == '.') {
                double value = 0.0;
                const auto result = std::from_chars(at, end, value);
                numbers.push_back(value);
                // If nothing could be read, as with a lone minus sign, the pointer has not moved;
                // stepping one character on keeps the loop from hanging.
                at = result.ptr == at ? at + 1 : result.ptr;
            } else {
                ++at;
            }
        }
        // No letter follows the last PD, so its stroke is made here; without this call the count
        // would be one short.
        finish();
        state.PauseTiming();
        if (doc->GetNextEntityID() != kStrokes + 1)
            state.SkipWithError("not every stroke was made");
        doc.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kStrokes * kMovesPerStroke);
    state.SetBytesProcessed(state.iterations() * std::int64_t(file.size()));
}
BENCHMARK(BM_HpglBareParse)->Unit(benchmark::kMillisecond);

} // namespace
