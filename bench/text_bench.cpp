// 200 two-line Text Art objects of 20 characters redrawn at 1920x1080
// through the document's drawing pass, beside the yardstick: QPainter
// without antialiasing filling and outlining the same glyphs, taken as
// QPainterPaths from the same font file through QRawFont and placed once
// beforehand in the band of each object.
#include "context/app_context.h"
#include "document/krd_doc.h"
#include "entities/text_entity.h"
#include "geometry/type_codes.h"
#include "platform/dc.h"
#include "platform/glyph_outline.h"
#include "text/kd_text.h"
#include "text/text_block.h"
#include "view/krd_view.h"
#include "bench_qt.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QString>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kColumns = 8;
constexpr int kRows = 25;
// Each object's band: its two lines 200 long and 24 apart, in cells of
// 240 x 43 so that descenders stay clear of the next row.
constexpr double kCellWidth = 240;
constexpr double kCellHeight = 43;
constexpr double kBandWidth = 200;
constexpr double kBandHeight = 24;
constexpr const char* kFace = "Liberation Sans";
constexpr const char* kText = "Tessaly draws glyphs";
static_assert(std::char_traits<char>::length(kText) == 20);

// Fonts and text extents need a Qt application; the offscreen platform
// serves when no other is asked for.
void EnsureQt()
{
    BenchApplication();
}

// The bottom-left corner of object `i`'s band in device pixels (y down).
QPointF BandCorner(int i)
{
    return { 20 + (i % kColumns) * kCellWidth, 35 + (i / kColumns) * kCellHeight };
}

LOGFONT Font()
{
    LOGFONT font {};
    font.lfHeight = -1000;
    font.lfWeight = 400;
    font.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    std::strncpy(font.lfFaceName, kFace, LF_FACESIZE - 1);
    return font;
}

// The text with its font suffix: weight 400, upright, set 0, pitch and
// family 34.
std::string StoredText()
{
    return std::string(kText) + '\x14' + "4000000034" + kFace;
}

int Ink(const QImage& image)
{
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += image.pixel(x, y) != 0xFFFFFFFF;
    return ink;
}

// The glyphs of every object filled, and outlined with a one-pixel pen as
// the program outlines its texts when `outline` is set; without the outline
// each object's 20 glyphs are filled as one path, the quickest way QPainter
// offers.
void RunQPainter(benchmark::State& state, bool outline)
{
    EnsureQt();
    const QRawFont raw(QString::fromStdString(GlyphFontFile(Font())), 1000);
    const QList<quint32> glyphs = raw.glyphIndexesForString(QString::fromLatin1(kText));
    const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs);
    if (!raw.isValid() || glyphs.size() != 20) {
        state.SkipWithError("no font file for the text");
        return;
    }
    // The capital H fills the band's height; the advances fill its length.
    const quint32 h = raw.glyphIndexesForString(QStringLiteral("H")).value(0);
    const double capital = raw.pathForGlyph(h).boundingRect().height();
    double length = 0;
    for (const QPointF& advance : advances)
        length += advance.x();
    const double sy = kBandHeight / capital, sx = kBandWidth / length;
    std::vector<QPainterPath> paths;
    for (int i = 0; i < kColumns * kRows; ++i) {
        const QPointF corner = BandCorner(i);
        double pen = 0;
        QPainterPath object;
        for (qsizetype g = 0; g < glyphs.size(); ++g) {
            QTransform t;
            t.translate(corner.x() + pen * sx, corner.y());
            t.scale(sx, sy);
            const QPainterPath glyph = t.map(raw.pathForGlyph(glyphs[g]));
            if (outline)
                paths.push_back(glyph);
            else
                object.addPath(glyph);
            pen += advances[g].x();
        }
        if (!outline)
            paths.push_back(object);
    }
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        if (outline)
            painter.setPen(QPen(Qt::black, 0));
        else
            painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        for (const QPainterPath& path : paths)
            painter.drawPath(path);
        painter.end();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kColumns * kRows);
}

void BM_TextArtQPainterOutlined(benchmark::State& state)
{
    RunQPainter(state, true);
}
BENCHMARK(BM_TextArtQPainterOutlined)->Unit(benchmark::kMillisecond);

void BM_TextArtQPainterFilled(benchmark::State& state)
{
    RunQPainter(state, false);
}
BENCHMARK(BM_TextArtQPainterFilled)->Unit(benchmark::kMillisecond);

// The same objects as Text Art entities of the drawing, each between its two
// member lines, redrawn by the document's pass with the picture as the clip.
// A filled object keeps the region of its glyphs for its view and zoom, so a
// plain repaint fills that region; with `rebuild` every object has lost it
// before each pass, as after a zoom or an edit, and lays out its glyphs,
// flattens them and builds the region again. With `effect` each object
// also has that 3-D effect, laid out with its glyphs at every pass; with
// `perspective` its far copy is shrunk too.
void RunTextArtPass(
    benchmark::State& state, bool rebuild, BYTE effect = 0, bool perspective = false)
{
    EnsureQt();
    CAppContext settings;
    SetAppContext(&settings);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    CDC dc;
    dc.AttachImage(&image);
    CKrdDoc doc;
    CKrdView view(&doc);
    view.ResetCamera();
    view.SetDeviceCenter(0.0, double(kHeight));
    view.UpdateViewTransform();
    doc.SetLayerFlags(1, 2);
    const std::string text = StoredText();
    const std::vector<CPoint3D> records(2, CPoint3D(1, 1, 0));
    std::vector<CTextEntity*> objects;
    for (int i = 0; i < kColumns * kRows; ++i) {
        CDrawEntity params;
        params.SetTypeCode(BYTE(kTextArtType));
        params.SetColor(RGB(0, 0, 0));
        params.SetLayer(1);
        const int id = doc.GetNextEntityID();
        doc.AddTextEntity(&params, text.c_str(), records.data(), 2);
        auto* art = dynamic_cast<CTextEntity*>(doc.GetEntity(id));
        if (!art) {
            state.SkipWithError("no Text Art entity");
            SetAppContext(nullptr);
            return;
        }
        // World y runs up from the picture's bottom edge.
        const QPointF corner = BandCorner(i);
        const double x = corner.x(), low = kHeight - corner.y(), high = low + kBandHeight;
        const CPoint3D bottom[] = { { x, low, 0 }, { x + kBandWidth, low, 0 } };
        const CPoint3D top[] = { { x, high, 0 }, { x + kBandWidth, high, 0 } };
        for (const CPoint3D* line : { bottom, top }) {
            CDrawEntity member;
            member.SetTypeCode(BYTE(kLineType + kMemberTypeOffset));
            member.SetLayer(1);
            doc.AddTextDrawEntity(&member, "", line, 2, art);
        }
        art->SetLineThickness(2.0f);
        art->SetFillKind(1);
        art->SetFillColor(RGB(0, 0, 0), 0);
        art->Set3DEffect(effect);
        art->Set3DEffectColor(RGB(255, 0, 0), 0);
        art->Set3DEffectOffset(3.0f, 2.0f);
        art->Set3DEffectOption(perspective ? 1 : 0);
        art->RecalcExtents(1, 0);
        objects.push_back(art);
    }
    const double clip[4] = { 0, 0, kWidth, kHeight };
    doc.DrawEntities(&dc, &view, clip, 0, 0, 1);
    // A pass that draws nothing would time nothing.
    if (Ink(image) < kColumns * kRows * 100) {
        state.SkipWithError("the Text Art objects drew (almost) nothing");
        SetAppContext(nullptr);
        return;
    }
    for (auto _ : state) {
        if (rebuild)
            for (CTextEntity* art : objects)
                art->InvalidateRegionCache();
        doc.DrawEntities(&dc, &view, clip, 0, 0, 1);
        benchmark::ClobberMemory();
    }
    SetAppContext(nullptr);
    state.SetItemsProcessed(state.iterations() * kColumns * kRows);
}

void BM_TextArtDrawingPass(benchmark::State& state)
{
    RunTextArtPass(state, false);
}
BENCHMARK(BM_TextArtDrawingPass)->Unit(benchmark::kMillisecond);

void BM_TextArtDrawingPassRebuilt(benchmark::State& state)
{
    RunTextArtPass(state, true);
}
BENCHMARK(BM_TextArtDrawingPassRebuilt)->Unit(benchmark::kMillisecond);

void BM_TextArtDrawingPassSolidEffect(benchmark::State& state)
{
    RunTextArtPass(state, false, 2);
}
BENCHMARK(BM_TextArtDrawingPassSolidEffect)->Unit(benchmark::kMillisecond);

void BM_TextArtDrawingPassGradientEffect(benchmark::State& state)
{
    RunTextArtPass(state, false, 3);
}
BENCHMARK(BM_TextArtDrawingPassGradientEffect)->Unit(benchmark::kMillisecond);

void BM_TextArtDrawingPassPerspectiveGradientEffect(benchmark::State& state)
{
    RunTextArtPass(state, false, 3, true);
}
BENCHMARK(BM_TextArtDrawingPassPerspectiveGradientEffect)->Unit(benchmark::kMillisecond);

// 10,000 attribute texts at 1920x1080 (50 columns, 200 rows, each text 10
// pixels high at the capital letters), redrawn by the document's pass,
// beside QPainter::drawText writing the same strings at the same baselines
// in the same face, its pixel size the fitted font's, without antialiasing.
constexpr int kAttributeColumns = 50;
constexpr int kAttributeRows = 200;
constexpr double kAttributeHeight = 10;
constexpr const char* kAttributeFace = "DejaVu Sans";

QPointF AttributePoint(int i)
{
    return { 4 + (i % kAttributeColumns) * (double(kWidth) / kAttributeColumns),
        12 + (i / kAttributeColumns) * (double(kHeight - 14) / kAttributeRows) };
}

std::string AttributeLabel(int i)
{
    return "Tag " + std::to_string(i % 1000);
}

void BM_AttributeTextsQPainter(benchmark::State& state)
{
    EnsureQt();
    QFont font(QString::fromLatin1(kAttributeFace));
    // The fitted font's height: 1.38 times the capital height.
    font.setPixelSize(int(kAttributeHeight * 1.38 + 0.5));
    font.setStyleStrategy(QFont::NoAntialias);
    std::vector<QString> labels;
    for (int i = 0; i < kAttributeColumns * kAttributeRows; ++i)
        labels.push_back(QString::fromStdString(AttributeLabel(i)));
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.setFont(font);
        painter.setPen(Qt::black);
        for (int i = 0; i < kAttributeColumns * kAttributeRows; ++i)
            painter.drawText(AttributePoint(i), labels[std::size_t(i)]);
        painter.end();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kAttributeColumns * kAttributeRows);
}
BENCHMARK(BM_AttributeTextsQPainter)->Unit(benchmark::kMillisecond);

void BM_AttributeTextsDrawingPass(benchmark::State& state)
{
    EnsureQt();
    CAppContext settings;
    SetAppContext(&settings);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    CDC dc;
    dc.AttachImage(&image);
    CKrdDoc doc;
    CKrdView view(&doc);
    view.ResetCamera();
    view.SetDeviceCenter(0.0, double(kHeight));
    view.UpdateViewTransform();
    doc.SetLayerFlags(1, 2);
    doc.SetShowAttribute(TRUE, FALSE);
    CDrawEntity params;
    params.SetTypeCode(BYTE(kAttributeType));
    params.SetColor(RGB(0, 0, 0));
    params.SetLayer(1);
    params.SetPointCount(1);
    params.SetLineType(0);
    params.SetLineScale(float(kAttributeHeight));
    params.SetLineThickness(0.0f);
    const std::string tag = std::string(1, '\x14') + "4000000034" + kAttributeFace;
    for (int i = 0; i < kAttributeColumns * kAttributeRows; ++i) {
        // World y runs up from the picture's bottom edge.
        const QPointF at = AttributePoint(i);
        const CPoint3D point(at.x(), kHeight - at.y(), 0);
        doc.AddEntityFromParams(&params, (AttributeLabel(i) + tag).c_str(), &point);
    }
    const double clip[4] = { 0, 0, kWidth, kHeight };
    doc.DrawEntities(&dc, &view, clip, 0, 0, 1);
    if (Ink(image) < kAttributeColumns * kAttributeRows * 20) {
        state.SkipWithError("the attribute texts drew (almost) nothing");
        SetAppContext(nullptr);
        return;
    }
    for (auto _ : state) {
        doc.DrawEntities(&dc, &view, clip, 0, 0, 1);
        benchmark::ClobberMemory();
    }
    SetAppContext(nullptr);
    state.SetItemsProcessed(state.iterations() * kAttributeColumns * kAttributeRows);
}
BENCHMARK(BM_AttributeTextsDrawingPass)->Unit(benchmark::kMillisecond);

// The floor under the pass: the device context's TextOut of the same strings
// at the same points in one font of the fitted height, nothing measured.
void BM_AttributeTextsTextOutAlone(benchmark::State& state)
{
    EnsureQt();
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    CDC dc;
    dc.AttachImage(&image);
    CFont font;
    font.CreateFont(
        -int(kAttributeHeight * 1.38 + 0.5), 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 34, kAttributeFace);
    CFont* old = dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextAlign(TA_BASELINE);
    std::vector<std::string> labels;
    for (int i = 0; i < kAttributeColumns * kAttributeRows; ++i)
        labels.push_back(AttributeLabel(i));
    for (auto _ : state) {
        for (int i = 0; i < kAttributeColumns * kAttributeRows; ++i) {
            const QPointF at = AttributePoint(i);
            const std::string& label = labels[std::size_t(i)];
            dc.TextOut(int(at.x()), int(at.y()), label.c_str(), int(label.size()));
        }
        benchmark::ClobberMemory();
    }
    dc.SelectObject(old);
    state.SetItemsProcessed(state.iterations() * kAttributeColumns * kAttributeRows);
}
BENCHMARK(BM_AttributeTextsTextOutAlone)->Unit(benchmark::kMillisecond);

// Text Block's rubber band for a block of 200 lines of about 40 characters:
// measured afresh (as at the first move after a start) and from the kept
// outline (every later move), beside QFontMetricsF measuring the same lines
// in the same face for the widest.
constexpr int kBlockLines = 200;

std::string BlockLine(int i)
{
    return "Line " + std::to_string(i) + " of the block, in plain words";
}

void BM_TextBlockQFontMetrics(benchmark::State& state)
{
    EnsureQt();
    QFont font(QString::fromLatin1(kFace));
    font.setPixelSize(24);
    std::vector<QString> lines;
    for (int i = 0; i < kBlockLines; ++i)
        lines.push_back(QString::fromStdString(BlockLine(i)));
    for (auto _ : state) {
        // A new measure each pass, as a new block would need.
        const QFontMetricsF metrics(font);
        double widest = 0;
        for (const QString& line : lines)
            widest = std::max(widest, metrics.horizontalAdvance(line));
        benchmark::DoNotOptimize(widest);
    }
    state.SetItemsProcessed(state.iterations() * kBlockLines);
}
BENCHMARK(BM_TextBlockQFontMetrics)->Unit(benchmark::kMicrosecond);

void RunTextBlockBand(benchmark::State& state, bool cached)
{
    EnsureQt();
    CAppContext settings;
    SetAppContext(&settings);
    settings.SetTextSize(10.0);
    std::string text;
    for (int i = 0; i < kBlockLines; ++i)
        text += BlockLine(i) + "\r\n";
    settings.SetTextBlockText(CString(text.c_str()));
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    CDC dc;
    dc.AttachImage(&image);
    CKrdDoc doc;
    CKrdView view(&doc);
    view.ResetCamera();
    view.SetDeviceCenter(0.0, double(kHeight));
    view.UpdateViewTransform();
    SetTextBlockCacheCount(0);
    CPoint3D points[8] = { CPoint3D(100, 900, 0) };
    DrawTextBlockCommandBand(&dc, &view, doc, points, 1);
    if (Ink(image) < 100 || !IsTextBlockCacheValid(1)) {
        state.SkipWithError("the band drew nothing");
        SetAppContext(nullptr);
        return;
    }
    double x = 100;
    for (auto _ : state) {
        if (!cached)
            SetTextBlockCacheCount(0);
        x = x > 300 ? 100 : x + 1;
        points[0] = CPoint3D(x, 900, 0);
        DrawTextBlockCommandBand(&dc, &view, doc, points, 1);
        benchmark::ClobberMemory();
    }
    SetTextBlockCacheCount(0);
    SetAppContext(nullptr);
    state.SetItemsProcessed(state.iterations() * kBlockLines);
}

void BM_TextBlockBandMeasured(benchmark::State& state)
{
    RunTextBlockBand(state, false);
}
BENCHMARK(BM_TextBlockBandMeasured)->Unit(benchmark::kMicrosecond);

void BM_TextBlockBandKept(benchmark::State& state)
{
    RunTextBlockBand(state, true);
}
BENCHMARK(BM_TextBlockBandKept)->Unit(benchmark::kMicrosecond);

} // namespace
