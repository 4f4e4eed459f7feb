// Formatted text laid out and drawn by the text frame, beside QTextLayout on
// the same text and font: 100 paragraphs of 200 words at 400 pixels.
#include "platform/dc.h"
#include "text/rich/frame.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 32000;

const std::vector<std::string>& Paragraphs()
{
    static const std::vector<std::string> paragraphs = [] {
        const char* words[] = { "the", "quick", "brown", "fox", "jumps", "over", "lazy", "dog",
            "drawing", "paragraph", "text", "box", "line", "layout", "a", "of", "and",
            "incomprehensibilities", "to", "with" };
        std::mt19937 random(40);
        std::vector<std::string> out;
        for (int p = 0; p < 100; ++p) {
            std::string text;
            for (int w = 0; w < 200; ++w)
                text += std::string(words[random() % std::size(words)]) + " ";
            out.push_back(text);
        }
        return out;
    }();
    return paragraphs;
}

// Clearing the 50 MB picture is the same work on both sides and, on a busy
// machine, can cost more than the text itself: it is left out of the times.
void ClearUntimed(benchmark::State& state, QImage& image)
{
    state.PauseTiming();
    image.fill(Qt::white);
    state.ResumeTiming();
}

void BM_RichFrameLayoutAndDraw(benchmark::State& state)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    CTFrame frame;
    auto root = std::make_unique<CTNode>();
    for (const std::string& text : Paragraphs()) {
        auto* p = new CTParagraph;
        root->AddChild(p);
        p->AddLeaf();
        p->InsertText(text, 0);
    }
    frame.SetRoot(std::move(root));
    for (auto _ : state) {
        ClearUntimed(state, image);
        CDC dc;
        dc.AttachImage(&image);
        frame.SetLayoutValid(false);
        frame.Draw(dc, CRect(0, 0, kWidth, kHeight), 100, nullptr, 0);
        benchmark::DoNotOptimize(frame.Lines().size());
    }
}
BENCHMARK(BM_RichFrameLayoutAndDraw)->Unit(benchmark::kMillisecond);

// The layout alone, to tell its share from the drawing's.
void BM_RichFrameLayoutOnly(benchmark::State& state)
{
    QImage image(kWidth, 100, QImage::Format_RGB32);
    CTFrame frame;
    auto root = std::make_unique<CTNode>();
    for (const std::string& text : Paragraphs()) {
        auto* p = new CTParagraph;
        root->AddChild(p);
        p->AddLeaf();
        p->InsertText(text, 0);
    }
    frame.SetRoot(std::move(root));
    CDC dc;
    dc.AttachImage(&image);
    CTFrame::PrepareDC(dc);
    for (auto _ : state) {
        frame.Layout(dc, CRect(0, 0, kWidth, kHeight), 100, nullptr, 0);
        benchmark::DoNotOptimize(frame.Lines().size());
    }
}
BENCHMARK(BM_RichFrameLayoutOnly)->Unit(benchmark::kMillisecond);

// Yardstick: Qt's own layout of the same paragraphs in the same font.
void BM_QTextLayoutYardstick(benchmark::State& state)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(13);
    for (auto _ : state) {
        ClearUntimed(state, image);
        QPainter painter(&image);
        qreal y = 0;
        for (const std::string& text : Paragraphs()) {
            QTextLayout layout(QString::fromStdString(text), font);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(kWidth);
                line.setPosition(QPointF(0, y));
                y += line.height();
            }
            layout.endLayout();
            layout.draw(&painter, QPointF(0, 0));
        }
        benchmark::DoNotOptimize(y);
    }
}
BENCHMARK(BM_QTextLayoutYardstick)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    SetScreenDpi(96);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
