// The depth-buffer renderer of shaded 3-D objects against Mesa's off-screen
// renderer (OSMesa, llvmpipe) on the same work: a sphere of 224 x 224 grid
// cells (100,352 triangles) filling a 1000 x 1000 image, every triangle
// flat-coloured and depth-tested. The renderer fills its depth buffer and
// shades (lighting each cell) in one call; Mesa is handed the triangles
// with their colours already worked out. Without OSMesa the yardstick is a
// plain QPainter filling the same triangles sorted back to front. Compare
// the two times.
#include "shading/shade_renderer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#ifdef TESSALY_HAVE_OSMESA
#include <GL/gl.h>
#include <GL/osmesa.h>
#else
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#endif

namespace {

// A closed mesh of 224 x 224 cells has 225 points along each pole-to-pole row and, with the first
// row repeated at the end, 225 rows.
constexpr int kSize = 1000;
constexpr int kProfiles = 224;
constexpr int kPoints = 225;

// A sphere of radius 480 pixels in the middle of the image, as the view's
// mapping gives it: whole pixels and whole depth units.
ShadeScene SphereScene()
{
    // Sphere axes have y up; the image has y down and depth growing away from the viewer, hence
    // the subtractions for y and z below.
    const double pi = 3.14159265358979;
    ShadeScene scene;
    scene.right = kSize - 1;
    scene.bottom = kSize - 1;
    ShadeWalkEntry grid;
    grid.typeCode = 32;
    grid.color = RGB(40, 90, 200);
    grid.record = DefaultShadeMaterial();
    for (int i = 0; i <= kProfiles; ++i) {
        // The modulo gives the last row (i = 224) the angle 0 again, so its points equal the first
        // row's exactly and the sphere closes without a seam.
        const double turn = 2 * pi * (i % kProfiles) / kProfiles;
        std::vector<CPoint3D> row;
        for (int j = 0; j < kPoints; ++j) {
            const double a = pi * j / (kPoints - 1);
            // Forcing the radius to zero at both ends puts each pole at one identical point in
            // every row; sin of the rounded pi would leave a tiny remainder.
            const double r = j == 0 || j == kPoints - 1 ? 0.0 : std::sin(a);
            const double x = r * std::cos(turn), y = std::cos(a), z = r * std::sin(turn);
            // Turned a little about x so that the poles show.
            const double y1 = y * std::cos(0.4) - z * std::sin(0.4);
            const double z1 = y * std::sin(0.4) + z * std::cos(0.4);
            // Adding 0.5 before floor rounds to the nearest whole unit. The pole at j = 0 has y1 =
            // 0.921 and z1 = 0.389, so it lands on (500, 58, 813).
            row.emplace_back(std::floor(500 + 480 * x + 0.5), std::floor(500 - 480 * y1 + 0.5),
                std::floor(1000 - 480 * z1 + 0.5));
        }
        grid.rows.push_back(row);
    }
    for (std::size_t r = 0; r + 1 < grid.rows.size(); ++r)
        for (std::size_t c = 0; c + 1 < grid.rows[r].size(); ++c) {
            const auto& a = grid.rows[r];
            const auto& b = grid.rows[r + 1];
            ShadePolygon cell;
            // The outline ends on its starting corner. Skipping a point equal to the one before it
            // merges corners that coincide at a pole or after rounding.
            for (const CPoint3D& p : { a[c], a[c + 1], b[c + 1], b[c], a[c] })
                if (cell.points.empty() || cell.points.back().x != p.x
                    || cell.points.back().y != p.y || cell.points.back().z != p.z)
                    cell.points.push_back(p);
            // With the closing point counted, a quad has five entries and a triangle four; fewer
            // means the cell collapsed to a line or a point, which has no area.
            if (cell.points.size() >= 4)
                grid.cells.push_back(cell);
        }
    scene.walk.push_back(grid);
    return scene;
}

const ShadeScene& Scene()
{
    // Built on the first call and then shared, so the benchmarks work on the same sphere and pay
    // for it before their timed loops.
    static const ShadeScene scene = SphereScene();
    return scene;
}

struct Triangle {
    CPoint3D p[3];
    BYTE rgb[3];
};

// The cells as triangles, each with the colour the renderer gives its cell.
std::vector<Triangle> Triangles()
{
    CShadeRenderer renderer;
    renderer.SetupLights(4, 1.0f);
    const ShadeWalkEntry& grid = Scene().walk[0];
    const MaterialTerms terms = CShadeRenderer::DecodeMaterial(grid.record);
    COLORREF color = 0;
    // The type code matches the one SphereScene gives the grid.
    CShadeRenderer::PrepareEntityColor(32, grid.color, grid.record, &color);
    renderer.SetRectangle(0, 0, kSize - 1, kSize - 1);
    std::vector<Triangle> out;
    for (const ShadePolygon& cell : grid.cells) {
        const auto& q = cell.points;
        double n[3] = { 0, 0, 0 };
        // Newell's method: summing over the edges gives a normal even when rounding has left the
        // four corners slightly out of plane. The repeated last point lets the loop reach the
        // closing edge without wrapping round.
        for (std::size_t i = 0; i + 1 < q.size(); ++i) {
            n[0] += (q[i].y - q[i + 1].y) * (q[i].z + q[i + 1].z);
            n[1] += (q[i].z - q[i + 1].z) * (q[i].x + q[i + 1].x);
            n[2] += (q[i].x - q[i + 1].x) * (q[i].y + q[i + 1].y);
        }
        // A zero sum means the outline encloses no area; skipping it avoids dividing by zero
        // below.
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (length == 0)
            continue;
        for (double& v : n)
            v /= length;
        BYTE r, g, b;
        renderer.OutputPixel(color, terms.contrast, BYTE(renderer.SurfaceDarkness(n, terms)), 1, 0,
            0, 0, &r, &g, &b);
        // Fans the outline out from its first corner. Five entries give (0, 1, 2) and (0, 2, 3),
        // four give (0, 1, 2) alone; the closing point is never used as a corner. Both triangles
        // of a quad carry the cell's one colour.
        for (std::size_t k = 1; k + 2 < q.size(); ++k)
            out.push_back({ { q[0], q[k], q[k + 1] }, { r, g, b } });
    }
    return out;
}

void BM_ShadedSphere_Renderer(benchmark::State& state)
{
    const ShadeScene& scene = Scene();
    CShadeRenderer renderer;
    CBackgroundZBuffer buffer;
    ShadeImage image;
    for (auto _ : state) {
        // Allocation sits inside the loop, so its cost counts in each pass. The depth buffer must
        // be filled before Render, which reads the scene together with it.
        buffer.Allocate(scene.left, scene.top, scene.right, scene.bottom);
        renderer.FillDepthBuffer(scene, buffer);
        renderer.Render(scene, buffer, image);
        benchmark::DoNotOptimize(image.bits.data());
    }
    state.counters["cells"] = double(scene.walk[0].cells.size());
}
BENCHMARK(BM_ShadedSphere_Renderer)->Unit(benchmark::kMillisecond);

#ifdef TESSALY_HAVE_OSMESA

void BM_ShadedSphere_OSMesa(benchmark::State& state)
{
    const std::vector<Triangle> triangles = Triangles();
    std::vector<float> vertices;
    std::vector<unsigned char> colours;
    for (const Triangle& t : triangles)
        for (const CPoint3D& p : t.p) {
            // z is negated because glOrtho looks down the negative z axis: with the range below,
            // depth 520 becomes 0.13 and depth 1480 becomes 0.37, so GL_LESS keeps the smaller
            // scene depth.
            vertices.insert(vertices.end(), { float(p.x), float(p.y), float(-p.z) });
            colours.insert(colours.end(), { t.rgb[0], t.rgb[1], t.rgb[2], 255 });
        }
    OSMesaContext context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    // OSMesa draws straight into this memory, four bytes a pixel, so it has to outlive the
    // context's use of it.
    std::vector<unsigned char> pixels(std::size_t(kSize) * kSize * 4);
    if (!context || !OSMesaMakeCurrent(context, pixels.data(), GL_UNSIGNED_BYTE, kSize, kSize)) {
        state.SkipWithError("no OSMesa context");
        return;
    }
    glViewport(0, 0, kSize, kSize);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom and top are swapped to make y run down, as in the scene's pixel coordinates.
    glOrtho(0, kSize, kSize, 0, -4000, 4000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // All three corners of a triangle have the same colour, so it makes no difference which one
    // flat shading picks.
    glShadeModel(GL_FLAT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    // GL keeps only the pointers and reads the arrays at each glDrawArrays, so both vectors must
    // stay alive and unresized through the loop.
    glVertexPointer(3, GL_FLOAT, 0, vertices.data());
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, colours.data());
    glClearColor(1, 1, 1, 1);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices.size() / 3));
        // Waits until drawing has really finished; otherwise the pass could be timed before the
        // pixels are written.
        glFinish();
        benchmark::DoNotOptimize(pixels.data());
    }
    state.counters["triangles"] = double(triangles.size());
    OSMesaDestroyContext(context);
}
BENCHMARK(BM_ShadedSphere_OSMesa)->Unit(benchmark::kMillisecond);

#else

void BM_ShadedSphere_QPainterBackToFront(benchmark::State& state)
{
    std::vector<Triangle> triangles = Triangles();
    // QPainter has no depth test, so the farthest triangles go first and nearer ones cover them.
    // The sum of the three depths orders them as their mean would. Sorting happens once, outside
    // the timed loop.
    std::sort(triangles.begin(), triangles.end(), [](const Triangle& a, const Triangle& b) {
        return a.p[0].z + a.p[1].z + a.p[2].z > b.p[0].z + b.p[1].z + b.p[2].z;
    });
    QImage image(kSize, kSize, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        // Without this the default pen would also stroke each triangle's edges, adding work the
        // other renderers don't do.
        painter.setPen(Qt::NoPen);
        for (const Triangle& t : triangles) {
            painter.setBrush(QColor(t.rgb[0], t.rgb[1], t.rgb[2]));
            const QPointF corners[3]
                = { { t.p[0].x, t.p[0].y }, { t.p[1].x, t.p[1].y }, { t.p[2].x, t.p[2].y } };
            painter.drawPolygon(corners, 3);
        }
        benchmark::DoNotOptimize(image.bits());
    }
    state.counters["triangles"] = double(triangles.size());
}
BENCHMARK(BM_ShadedSphere_QPainterBackToFront)->Unit(benchmark::kMillisecond);

#endif

} // namespace

// No Qt application is created here: filling polygons in a QImage needs none, unlike drawing text.
BENCHMARK_MAIN();
