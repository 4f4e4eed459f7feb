// The enhanced-metafile recorder. Every shape goes out in device units as
// the records of the published format: polylines and polygons as
// themselves, other paths between path brackets (moves, line runs, Bezier
// runs, closed figures) filled and stroked with the pen and brush selected
// for them; images as device-independent bitmaps. Two pen and two brush
// slots take turns, so a selected object is never deleted.
#include "platform/emf_writer.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace gdi {

namespace {

// Record types of the metafile format. Record's constructor writes one of them as the first 32-bit
// value, and a player picks its action by it.
constexpr std::uint32_t kEmrHeader = 1;
constexpr std::uint32_t kEmrPolygon = 3;
constexpr std::uint32_t kEmrPolyline = 4;
constexpr std::uint32_t kEmrPolyBezierTo = 5;
constexpr std::uint32_t kEmrPolylineTo = 6;
constexpr std::uint32_t kEmrEof = 14;
constexpr std::uint32_t kEmrSetBkMode = 18;
constexpr std::uint32_t kEmrSetPolyFillMode = 19;
constexpr std::uint32_t kEmrMoveToEx = 27;
constexpr std::uint32_t kEmrSelectObject = 37;
constexpr std::uint32_t kEmrCreatePen = 38;
constexpr std::uint32_t kEmrCreateBrushIndirect = 39;
constexpr std::uint32_t kEmrDeleteObject = 40;
constexpr std::uint32_t kEmrBeginPath = 59;
constexpr std::uint32_t kEmrEndPath = 60;
constexpr std::uint32_t kEmrCloseFigure = 61;
constexpr std::uint32_t kEmrFillPath = 62;
constexpr std::uint32_t kEmrStrokeAndFillPath = 63;
constexpr std::uint32_t kEmrStrokePath = 64;
constexpr std::uint32_t kEmrStretchDIBits = 81;
constexpr std::uint32_t kSignature = 0x464D4520; // " EMF"
constexpr std::uint32_t kNullBrush = 0x80000005;
constexpr std::uint32_t kNullPen = 0x80000008;
constexpr std::uint32_t kSrcCopy = 0x00CC0020;
// Finish writes this many bytes before the records and kEofSize after them. Both go into the byte
// total, so a field added to either part must change its constant too.
constexpr int kHeaderSize = 108;
constexpr int kEofSize = 20;
// Slot 0 is the metafile's own; pens take 1 and 2, brushes 3 and 4.
constexpr int kHandles = 5;

void Put32(QByteArray& out, std::uint32_t v)
{
    const char bytes[4] = { char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF),
        char((v >> 24) & 0xFF) };
    out.append(bytes, 4);
}

void Put16(QByteArray& out, std::uint16_t v)
{
    const char bytes[2] = { char(v & 0xFF), char((v >> 8) & 0xFF) };
    out.append(bytes, 2);
}

void PutI32(QByteArray& out, std::int32_t v)
{
    Put32(out, std::uint32_t(v));
}

// Rounds halves away from zero (2.5 gives 3), and turns infinities and NaN into 0. The limits are
// half the int range, so the difference of two results still fits an int.
std::int32_t ToUnit(double v)
{
    if (!std::isfinite(v))
        return 0;
    return std::int32_t(std::clamp(std::lround(v), long(INT_MIN / 2), long(INT_MAX / 2)));
}

// Red sits in the low byte: red 255, green 128, blue 0 gives 0x000080FF. Alpha is left out.
std::uint32_t ColorRef(const QColor& c)
{
    return std::uint32_t(c.red()) | (std::uint32_t(c.green()) << 8)
        | (std::uint32_t(c.blue()) << 16);
}

// A box with inclusive edges: the single point (3, 4) gives l = r = 3 and t = b = 4. While `empty`
// is set, the zero edges count for nothing.
struct Box {
    bool empty = true;
    std::int32_t l = 0, t = 0, r = 0, b = 0;
    void Add(QPoint p)
    {
        if (empty) {
            l = r = p.x();
            t = b = p.y();
            empty = false;
            return;
        }
        l = std::min(l, p.x());
        r = std::max(r, p.x());
        t = std::min(t, p.y());
        b = std::max(b, p.y());
    }
    void Add(const Box& o)
    {
        if (o.empty)
            return;
        Add(QPoint(o.l, o.t));
        Add(QPoint(o.r, o.b));
    }
    void Put(QByteArray& out) const
    {
        PutI32(out, l);
        PutI32(out, t);
        PutI32(out, r);
        PutI32(out, b);
    }
};

// The pen after scaling and rounding, as its record stores it. SelectPen compares these keys, so
// two different QPen objects that come out the same need one record.
struct PenKey {
    bool null = true;
    std::uint32_t style = 0, width = 0, color = 0;
    bool operator==(const PenKey&) const = default;
};

struct BrushKey {
    bool null = true;
    std::uint32_t style = 0, color = 0, hatch = 0;
    bool operator==(const BrushKey&) const = default;
};

} // namespace

// QPainter hands changed settings to updateState, then calls a draw method. That method brings the
// metafile's pen, brush and fill mode up to date as far as the shape needs them, appends the
// shape's records to m_records and widens m_drawn. Selections have to come before the shape that
// uses them, since a player works through the records in order. Finish adds the header and the end
// record.
class EmfEngine : public QPaintEngine {
public:
    EmfEngine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }

    // Painters may begin on one device more than once: m_started keeps this record single, and
    // later records follow the earlier ones.
    bool begin(QPaintDevice*) override
    {
        if (!m_started) {
            // Text draws as glyph outlines: no background box.
            Record record(kEmrSetBkMode);
            Put32(record.bytes, 1); // TRANSPARENT
            Add(record);
            m_started = true;
        }
        return true;
    }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    using QPaintEngine::drawPolygon;

    // Settings that are not flagged dirty keep their stored value. Nothing is recorded here, so a
    // pen that never draws leaves no record.
    void updateState(const QPaintEngineState& state) override
    {
        const DirtyFlags dirty = state.state();
        if (dirty & DirtyPen)
            m_pen = state.pen();
        if (dirty & DirtyBrush)
            m_brush = state.brush();
        if (dirty & DirtyTransform)
            m_transform = state.transform();
    }

    // A polyline is open and uses the pen alone, so without a pen it records nothing. A polygon is
    // recorded if it has a pen or a brush.
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        if (count <= 0)
            return;
        const bool line = mode == PolylineMode;
        if (line ? m_pen.style() == Qt::NoPen
                 : (m_pen.style() == Qt::NoPen && m_brush.style() == Qt::NoBrush))
            return;
        SelectPen();
        if (!line) {
            SelectBrush();
            SetFillMode(mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
        }
        Record record(line ? kEmrPolyline : kEmrPolygon);
        std::vector<QPoint> device(static_cast<std::size_t>(count));
        Box box;
        for (int i = 0; i < count; ++i) {
            device[std::size_t(i)] = ToDevice(points[i]);
            box.Add(device[std::size_t(i)]);
        }
        box.Put(record.bytes);
        Put32(record.bytes, std::uint32_t(count));
        for (QPoint p : device) {
            PutI32(record.bytes, p.x());
            PutI32(record.bytes, p.y());
        }
        m_drawn.Add(box);
        Add(record);
    }

    // Lines collect in `run` and go out as one record. A move or a curve flushes them first, which
    // keeps the records in the order of the path's elements; the record after the closing bracket
    // paints the whole path.
    void drawPath(const QPainterPath& path) override
    {
        const bool fill = m_brush.style() != Qt::NoBrush;
        const bool stroke = m_pen.style() != Qt::NoPen;
        if (path.isEmpty() || (!fill && !stroke))
            return;
        SelectPen();
        SelectBrush();
        SetFillMode(path.fillRule());
        Add(Record(kEmrBeginPath));
        Box box;
        std::vector<QPoint> run;
        QPoint start, current;
        int segments = 0;
        auto flushRun = [&] {
            if (run.empty())
                return;
            Record record(kEmrPolylineTo);
            Box runBox;
            for (QPoint p : run)
                runBox.Add(p);
            runBox.Put(record.bytes);
            Put32(record.bytes, std::uint32_t(run.size()));
            for (QPoint p : run) {
                PutI32(record.bytes, p.x());
                PutI32(record.bytes, p.y());
            }
            Add(record);
            run.clear();
        };
        auto endFigure = [&] {
            flushRun();
            // Closing is judged in device units, so ends that round to the same point count as
            // closed. The path (0,0) (10,0) (10,10) (0,0) has three segments and ends at its
            // start: it is closed. A lone move has no segments and is not.
            if (segments > 0 && current == start)
                Add(Record(kEmrCloseFigure));
            segments = 0;
        };
        const int n = path.elementCount();
        for (int i = 0; i < n; ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            const QPoint p = ToDevice(QPointF(e.x, e.y));
            box.Add(p);
            if (e.isMoveTo()) {
                endFigure();
                Record record(kEmrMoveToEx);
                PutI32(record.bytes, p.x());
                PutI32(record.bytes, p.y());
                Add(record);
                start = current = p;
            } else if (e.isLineTo()) {
                run.push_back(p);
                current = p;
                ++segments;
            } else if (e.isCurveTo() && i + 2 < n) {
                // A curve takes three elements: this one is the first control point, the next two
                // are the second control point and the end. Pending lines go out first, because
                // the curve starts where they stop.
                flushRun();
                const QPointF c2 = path.elementAt(i + 1);
                const QPointF end = path.elementAt(i + 2);
                const QPoint bezier[3] = { p, ToDevice(c2), ToDevice(end) };
                i += 2;
                Record record(kEmrPolyBezierTo);
                Box curveBox;
                for (QPoint q : bezier) {
                    curveBox.Add(q);
                    // Control points count towards the bounds, so the box may be larger than the
                    // curve; a Bezier curve stays within the hull of its points.
                    box.Add(q);
                }
                curveBox.Put(record.bytes);
                Put32(record.bytes, 3);
                for (QPoint q : bezier) {
                    PutI32(record.bytes, q.x());
                    PutI32(record.bytes, q.y());
                }
                Add(record);
                current = bezier[2];
                ++segments;
            }
        }
        endFigure();
        Add(Record(kEmrEndPath));
        Record paint(fill && stroke ? kEmrStrokeAndFillPath : fill ? kEmrFillPath : kEmrStrokePath);
        box.Put(paint.bytes);
        Add(paint);
        m_drawn.Add(box);
    }

    void drawPixmap(const QRectF& r, const QPixmap& pixmap, const QRectF& source) override
    {
        drawImage(r, pixmap.toImage(), source, Qt::AutoColor);
    }

    // Writes the used part of the image uncompressed: 80 bytes of fixed fields, a 40-byte bitmap
    // header, then the rows. The offsets 80 and 120 count from the start of the record, type and
    // size included.
    void drawImage(const QRectF& r, const QImage& image, const QRectF& source,
        Qt::ImageConversionFlags) override
    {
        const QRect from = source.toAlignedRect().intersected(image.rect());
        if (from.isEmpty())
            return;
        const QRect to = m_transform.mapRect(r).toAlignedRect();
        if (to.isEmpty())
            return;
        const QImage bits = image.copy(from).convertToFormat(QImage::Format_RGB32);
        const int w = bits.width(), h = bits.height();
        // Four bytes a pixel make each row a multiple of four long without padding, as a bitmap
        // requires: 100 by 50 pixels take 400 bytes a row, 20000 in all.
        const std::uint32_t rowBytes = std::uint32_t(w) * 4;
        const std::uint32_t bitsSize = rowBytes * std::uint32_t(h);
        Record record(kEmrStretchDIBits);
        Box box;
        box.Add(to.topLeft());
        box.Add(to.bottomRight());
        box.Put(record.bytes);
        PutI32(record.bytes, to.left());
        PutI32(record.bytes, to.top());
        PutI32(record.bytes, 0);
        PutI32(record.bytes, 0);
        PutI32(record.bytes, w);
        PutI32(record.bytes, h);
        Put32(record.bytes, 80); // the bitmap header follows the fixed part
        Put32(record.bytes, 40);
        Put32(record.bytes, 120);
        Put32(record.bytes, bitsSize);
        Put32(record.bytes, 0); // DIB_RGB_COLORS
        Put32(record.bytes, kSrcCopy);
        PutI32(record.bytes, to.width());
        PutI32(record.bytes, to.height());
        Put32(record.bytes, 40);
        PutI32(record.bytes, w);
        PutI32(record.bytes, h); // bottom-up rows
        Put16(record.bytes, 1);
        Put16(record.bytes, 32);
        Put32(record.bytes, 0); // BI_RGB
        Put32(record.bytes, bitsSize);
        Put32(record.bytes, 0);
        Put32(record.bytes, 0);
        Put32(record.bytes, 0);
        Put32(record.bytes, 0);
        // The positive height in the header means that the bottom row comes first, so the rows are
        // written from last to first.
        for (int y = h - 1; y >= 0; --y)
            record.bytes.append(reinterpret_cast<const char*>(bits.constScanLine(y)), rowBytes);
        m_drawn.Add(box);
        Add(record);
    }

    // Leaves the engine unchanged, so a second call gives the same bytes. `dpi` is a divisor here;
    // EmfDevice keeps it at 1 or more.
    QByteArray Finish(QSize size, int dpi) const
    {
        QByteArray out;
        const std::uint32_t total = std::uint32_t(kHeaderSize + m_records.size() + kEofSize);
        Put32(out, kEmrHeader);
        Put32(out, kHeaderSize);
        if (m_drawn.empty) {
            Box none;
            none.Add(QPoint(0, 0));
            none.Put(out);
        } else {
            m_drawn.Put(out);
        }
        // The frame: the whole picture, in hundredths of a millimetre.
        const auto hundredths = [dpi](int units) { return ToUnit(units * 2540.0 / dpi); };
        PutI32(out, 0);
        PutI32(out, 0);
        // The frame's edges are inclusive, hence the minus one: 960 units at 96 dpi are 25400
        // hundredths, and the right edge is 25399.
        PutI32(out, hundredths(size.width()) - 1);
        PutI32(out, hundredths(size.height()) - 1);
        Put32(out, kSignature);
        Put32(out, 0x10000);
        Put32(out, total);
        // The two extra records are the header and the end record, which do not pass through Add.
        Put32(out, std::uint32_t(m_count + 2));
        Put16(out, kHandles);
        Put16(out, 0);
        Put32(out, 0); // no description
        Put32(out, 0);
        Put32(out, 0); // no palette
        // The reference device: the picture itself at its resolution.
        PutI32(out, std::max(1, size.width()));
        PutI32(out, std::max(1, size.height()));
        PutI32(out, std::max(1, ToUnit(size.width() * 25.4 / dpi)));
        PutI32(out, std::max(1, ToUnit(size.height() * 25.4 / dpi)));
        Put32(out, 0); // no pixel format
        Put32(out, 0);
        Put32(out, 0); // no OpenGL
        PutI32(out, std::max(1, ToUnit(size.width() * 25400.0 / dpi)));
        PutI32(out, std::max(1, ToUnit(size.height() * 25400.0 / dpi)));
        out += m_records;
        Put32(out, kEmrEof);
        Put32(out, kEofSize);
        Put32(out, 0);
        // With no palette entries, the offset points just past the four fixed fields; the size is
        // then repeated to end the record.
        Put32(out, 16);
        Put32(out, kEofSize);
        return out;
    }

    // QRect takes inclusive corners as well: l = 10 and r = 19 give a width of 10.
    QRect DrawnBounds() const
    {
        if (m_drawn.empty)
            return QRect();
        return QRect(QPoint(m_drawn.l, m_drawn.t), QPoint(m_drawn.r, m_drawn.b));
    }

private:
    // A record under construction: callers append the fields in the format's order. Its length
    // must stay a multiple of four, so 16-bit fields are written in pairs.
    struct Record {
        explicit Record(std::uint32_t type)
        {
            Put32(bytes, type);
            Put32(bytes, 0); // the size, filled in when added
        }
        QByteArray bytes;
    };

    // Works on a copy: patches the finished length into bytes 4 to 7, low byte first, then appends
    // it. The length includes the type and size fields, so a record with one value has 12 bytes.
    // Records that bypassed this method would be missing from m_count.
    void Add(Record record)
    {
        const std::uint32_t size = std::uint32_t(record.bytes.size());
        for (int i = 0; i < 4; ++i)
            record.bytes[4 + i] = char((size >> (8 * i)) & 0xFF);
        m_records += record.bytes;
        ++m_count;
    }

    QPoint ToDevice(QPointF p) const
    {
        const QPointF d = m_transform.map(p);
        return QPoint(ToUnit(d.x()), ToUnit(d.y()));
    }

    void Select(std::uint32_t handle)
    {
        Record record(kEmrSelectObject);
        Put32(record.bytes, handle);
        Add(record);
    }

    void Delete(std::uint32_t handle)
    {
        Record record(kEmrDeleteObject);
        Put32(record.bytes, handle);
        Add(record);
    }

    // Records a pen only when its key differs from the selected one. The new pen is created and
    // selected before the old one is deleted: the first pen takes slot 1, the next takes 2 and
    // frees 1, the third takes 1 again.
    void SelectPen()
    {
        PenKey key;
        if (m_pen.style() != Qt::NoPen) {
            key.null = false;
            switch (m_pen.style()) {
            case Qt::DashLine:
                key.style = 1;
                break;
            case Qt::DotLine:
                key.style = 2;
                break;
            case Qt::DashDotLine:
                key.style = 3;
                break;
            case Qt::DashDotDotLine:
                key.style = 4;
                break;
            default:
                key.style = 0;
                break;
            }
            double width = m_pen.widthF();
            // A cosmetic pen keeps its width at any scale. Others grow by the square root of the
            // area scale, a mean of both directions: width 4 scaled by 2 and 3 gives 9.8, so 10.
            if (!m_pen.isCosmetic())
                width *= std::sqrt(std::fabs(m_transform.determinant()));
            key.width = std::uint32_t(std::max<std::int32_t>(1, ToUnit(width)));
            key.color = ColorRef(m_pen.color());
        }
        // A fresh key equals that of a null pen. Without m_penSet a first NoPen would be skipped,
        // and the player would go on with its default pen.
        if (m_penSet && key == m_penKey)
            return;
        std::uint32_t slot = 0;
        if (key.null) {
            Select(kNullPen);
        } else {
            slot = m_penSlot == 1 ? 2 : 1;
            Record record(kEmrCreatePen);
            Put32(record.bytes, slot);
            Put32(record.bytes, key.style);
            Put32(record.bytes, key.width);
            // The format stores the width as a point and uses only its x; this is the y.
            Put32(record.bytes, 0);
            Put32(record.bytes, key.color);
            Add(record);
            Select(slot);
        }
        if (m_penSlot)
            Delete(m_penSlot);
        m_penSlot = slot;
        m_penKey = key;
        m_penSet = true;
    }

    // Works like SelectPen, with slots 3 and 4. Styles outside the hatch table, such as dense
    // patterns and gradients, keep style 0 and become a solid brush in the brush's colour.
    void SelectBrush()
    {
        BrushKey key;
        const Qt::BrushStyle style = m_brush.style();
        if (style != Qt::NoBrush) {
            key.null = false;
            key.color = ColorRef(m_brush.color());
            // The index in this table is the hatch number that goes into the record, so the order
            // must stay.
            static constexpr Qt::BrushStyle kHatches[] = { Qt::HorPattern, Qt::VerPattern,
                Qt::FDiagPattern, Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern };
            for (std::uint32_t h = 0; h < 6; ++h)
                if (style == kHatches[h]) {
                    key.style = 2; // BS_HATCHED
                    key.hatch = h;
                }
        }
        if (m_brushSet && key == m_brushKey)
            return;
        std::uint32_t slot = 0;
        if (key.null) {
            Select(kNullBrush);
        } else {
            slot = m_brushSlot == 3 ? 4 : 3;
            Record record(kEmrCreateBrushIndirect);
            Put32(record.bytes, slot);
            Put32(record.bytes, key.style);
            Put32(record.bytes, key.color);
            Put32(record.bytes, key.hatch);
            Add(record);
            Select(slot);
        }
        if (m_brushSlot)
            Delete(m_brushSlot);
        m_brushSlot = slot;
        m_brushKey = key;
        m_brushSet = true;
    }

    // m_fillMode starts at 0, which is neither mode, so the first call writes a record; later
    // calls do so only on a change.
    void SetFillMode(Qt::FillRule rule)
    {
        const int mode = rule == Qt::WindingFill ? 2 : 1; // WINDING : ALTERNATE
        if (mode == m_fillMode)
            return;
        Record record(kEmrSetPolyFillMode);
        Put32(record.bytes, std::uint32_t(mode));
        Add(record);
        m_fillMode = mode;
    }

    QPen m_pen;
    QBrush m_brush;
    QTransform m_transform;
    QByteArray m_records;
    int m_count = 0;
    Box m_drawn;
    bool m_started = false;
    PenKey m_penKey;
    BrushKey m_brushKey;
    bool m_penSet = false, m_brushSet = false;
    std::uint32_t m_penSlot = 0, m_brushSlot = 0;
    int m_fillMode = 0;
};

// Size and resolution are raised to at least 1, so the divisions by m_dpi in metric and Finish
// never meet a zero.
EmfDevice::EmfDevice(QSize size, int dpi)
    : m_size(size.expandedTo(QSize(1, 1)))
    , m_dpi(std::max(1, dpi))
    , m_engine(std::make_unique<EmfEngine>())
{
}

// Defined here because the unique_ptr needs the complete EmfEngine to delete it, and the header
// only declares that class.
EmfDevice::~EmfDevice() = default;

QPaintEngine* EmfDevice::paintEngine() const
{
    return m_engine.get();
}

QByteArray EmfDevice::Finish()
{
    return m_engine->Finish(m_size, m_dpi);
}

QRect EmfDevice::DrawnBounds() const
{
    return m_engine->DrawnBounds();
}

// Qt uses the resolution given here to turn point sizes into device units: 12 points at 96 dpi
// become 16 units.
int EmfDevice::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return m_size.width();
    case PdmHeight:
        return m_size.height();
    case PdmWidthMM:
        return std::max(1, int(std::lround(m_size.width() * 25.4 / m_dpi)));
    case PdmHeightMM:
        return std::max(1, int(std::lround(m_size.height() * 25.4 / m_dpi)));
    case PdmNumColors:
        return 1 << 24;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return m_dpi;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return int(QPaintDevice::devicePixelRatioFScale());
    }
    return QPaintDevice::metric(metric);
}

} // namespace gdi
