// A textured face filling a 1000 x 1000 image: the shading renderer (depth
// buffer filled, then every pixel depth-tested, mapped to (u, v), looked up
// in a 256 x 256 picture and lit) beside QPainter filling the same quad
// with a texture brush whose QTransform lays the same picture over the
// quad's rectangle. Compare the two times.
#include "shading/shade_renderer.h"
#include "shading/texture_map.h"

#include "platform/dib.h"

#include <benchmark/benchmark.h>

#include <QBrush>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QTransform>

#include <memory>
#include <vector>

namespace {

constexpr int kSize = 1000;
constexpr int kPicture = 256;

QImage PictureImage()
{
    QImage picture(kPicture, kPicture, QImage::Format_RGB32);
    for (int y = 0; y < kPicture; ++y)
        for (int x = 0; x < kPicture; ++x)
            picture.setPixel(x, y, qRgb(x, y, ((x / 32 + y / 32) % 2) * 200 + 20));
    return picture;
}

// The quad: a little turned, nearly filling the image.
const CPoint3D kQuad[5]
    = { { 12, 30, 500 }, { 975, 8, 500 }, { 990, 985, 500 }, { 25, 960, 500 }, { 12, 30, 500 } };

ShadeScene TexturedScene()
{
    ShadeScene scene;
    scene.right = kSize - 1;
    scene.bottom = kSize - 1;
    scene.drawingUnit = 1e9; // the picture once over the quad
    auto texture = std::make_shared<TextureImage>();
    const std::vector<BYTE> dib = PackedDibFromImage(PictureImage(), 24);
    TextureFromPackedDib(dib.data(), dib.size(), *texture);
    scene.texture = texture;
    ShadeWalkEntry face;
    face.typeCode = 31;
    face.color = RGB(200, 200, 200);
    face.record = DefaultShadeMaterial();
    face.face.record = face.record;
    face.face.points.assign(std::begin(kQuad), std::end(kQuad));
    scene.walk.push_back(face);
    return scene;
}

void BM_TexturedFace_ShadeRenderer(benchmark::State& state)
{
    const ShadeScene scene = TexturedScene();
    CShadeRenderer renderer;
    CBackgroundZBuffer buffer;
    buffer.Allocate(0, 0, kSize - 1, kSize - 1);
    ShadeImage image;
    for (auto _ : state) {
        renderer.FillDepthBuffer(scene, buffer);
        renderer.Render(scene, buffer, image);
        benchmark::DoNotOptimize(image.bits.data());
    }
    long long covered = 0;
    for (std::size_t i = 0; i + 2 < image.bits.size(); i += 3)
        covered += image.bits[i] != 255 || image.bits[i + 1] != 255 || image.bits[i + 2] != 255;
    if (covered < kSize * kSize / 2)
        state.SkipWithError("the face was not drawn");
    state.counters["pixels"] = double(covered);
}
BENCHMARK(BM_TexturedFace_ShadeRenderer)->Unit(benchmark::kMillisecond);

void BM_TexturedFace_QPainter(benchmark::State& state)
{
    const QImage picture = PictureImage();
    QPolygonF quad;
    double minX = kQuad[0].x, maxX = kQuad[0].x, minY = kQuad[0].y, maxY = kQuad[0].y;
    for (int i = 0; i < 4; ++i) {
        quad << QPointF(kQuad[i].x, kQuad[i].y);
        minX = std::min(minX, kQuad[i].x);
        maxX = std::max(maxX, kQuad[i].x);
        minY = std::min(minY, kQuad[i].y);
        maxY = std::max(maxY, kQuad[i].y);
    }
    // The picture over the rectangle grown by a pixel, as the renderer
    // lays it.
    QBrush brush(picture);
    brush.setTransform(QTransform::fromTranslate(minX - 1, minY - 1)
                           .scale((maxX - minX + 2) / kPicture, (maxY - minY + 2) / kPicture));
    QImage target(kSize, kSize, QImage::Format_RGB32);
    for (auto _ : state) {
        target.fill(Qt::white);
        QPainter painter(&target);
        painter.setPen(Qt::NoPen);
        painter.setBrush(brush);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawPolygon(quad);
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_TexturedFace_QPainter)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
