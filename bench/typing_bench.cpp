// A keystroke in a text box of 100 paragraphs: the character goes in at the
// caret, the text is laid out again and the editor's picture (800 x 600, the
// box 400 wide at 200 %) is painted; beside QTextDocument doing the same with
// the same text.
#include "platform/dc.h"
#include "text/rich/frame.h"

#include <QImage>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kBoxWidth = 400;
constexpr int kZoom = 200;
constexpr int kEditorWidth = kBoxWidth * kZoom / 100;
constexpr int kEditorHeight = 600;
// The caret stands in the second paragraph, on the editor's first screen.
constexpr int kCaret = 1500;

const std::vector<std::string>& BoxParagraphs()
{
    static const std::vector<std::string> paragraphs = [] {
        const char* words[] = { "the", "quick", "brown", "fox", "jumps", "over", "lazy", "dog",
            "drawing", "paragraph", "text", "box", "line", "layout", "a", "of", "and",
            "incomprehensibilities", "to", "with" };
        std::mt19937 random(41);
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

void BM_KeystrokeInTextBox(benchmark::State& state)
{
    QImage image(kEditorWidth, kEditorHeight, QImage::Format_RGB32);
    CTFrame frame;
    auto root = std::make_unique<CTNode>();
    for (const std::string& text : BoxParagraphs()) {
        auto* p = new CTParagraph;
        root->AddChild(p);
        p->AddLeaf();
        p->InsertText(text, 0);
    }
    frame.SetRoot(std::move(root));
    frame.SetSel(kCaret, kCaret);
    const CRect box(0, 0, kEditorWidth, 1 << 20);
    {
        CDC dc;
        dc.AttachImage(&image);
        frame.Draw(dc, box, kZoom, nullptr, 0);
    }
    for (auto _ : state) {
        frame.OnChar('x');
        image.fill(Qt::white);
        CDC dc;
        dc.AttachImage(&image);
        frame.Draw(dc, box, kZoom, nullptr, 0);
        benchmark::DoNotOptimize(frame.Lines().size());
    }
}
BENCHMARK(BM_KeystrokeInTextBox)->Unit(benchmark::kMillisecond);

// Yardstick: the same keystroke in a QTextDocument of the same paragraphs,
// laid out again and its first screen drawn at twice the size.
void BM_QTextDocumentKeystrokeYardstick(benchmark::State& state)
{
    QImage image(kEditorWidth, kEditorHeight, QImage::Format_RGB32);
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(13);
    QTextDocument document;
    document.setDefaultFont(font);
    document.setDocumentMargin(0);
    QString text;
    for (const std::string& paragraph : BoxParagraphs()) {
        if (!text.isEmpty())
            text += QChar('\n');
        text += QString::fromStdString(paragraph);
    }
    document.setPlainText(text);
    document.setTextWidth(kBoxWidth);
    QTextCursor cursor(&document);
    cursor.setPosition(kCaret);
    const QRectF screen(0, 0, kBoxWidth, kEditorHeight * 100.0 / kZoom);
    for (auto _ : state) {
        cursor.insertText(QStringLiteral("x"));
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.scale(kZoom / 100.0, kZoom / 100.0);
        document.drawContents(&painter, screen);
        benchmark::DoNotOptimize(document.size().height());
    }
}
BENCHMARK(BM_QTextDocumentKeystrokeYardstick)->Unit(benchmark::kMillisecond);

} // namespace
