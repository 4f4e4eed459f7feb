// Reads an enhanced metafile back record by record for the tests: the
// framing (header, sizes, record count, end record) and the shapes drawn,
// each with the colours of the pen and brush selected for it.
#pragma once

#include <QByteArray>
#include <QPoint>
#include <QRect>

#include <cstdint>
#include <map>
#include <vector>

namespace test_support::emf {

// Reads past the end answer 0 (the record checks then fail).
inline std::uint32_t U32(const QByteArray& b, int at)
{
    if (at < 0 || at + 4 > b.size())
        return 0;
    return std::uint32_t(static_cast<unsigned char>(b[at]))
        | (std::uint32_t(static_cast<unsigned char>(b[at + 1])) << 8)
        | (std::uint32_t(static_cast<unsigned char>(b[at + 2])) << 16)
        | (std::uint32_t(static_cast<unsigned char>(b[at + 3])) << 24);
}

inline std::int32_t I32(const QByteArray& b, int at)
{
    return std::int32_t(U32(b, at));
}

struct Stroke {
    std::vector<QPoint> points;
    std::uint32_t pen = 0; // colour of the selected pen
    std::uint32_t brush = 0xFFFFFFFF; // colour of the selected brush, none
    std::uint32_t paint = 0; // the record that painted it
};

// The records in order, checked for their framing; the shapes drawn with the
// pen and brush selected for them.
struct Metafile {
    std::vector<std::uint32_t> types;
    std::vector<Stroke> shapes;
    QRect bounds;
    std::uint32_t handles = 0;
    bool framed = true;
};

inline Metafile Read(const QByteArray& b)
{
    Metafile m;
    std::map<std::uint32_t, std::uint32_t> pens, brushes;
    std::uint32_t pen = 0, brush = 0xFFFFFFFF;
    Stroke path;
    int at = 0;
    std::uint32_t records = 0;
    while (at + 8 <= b.size()) {
        const std::uint32_t type = U32(b, at), size = U32(b, at + 4);
        if (size < 8 || size % 4 != 0 || at + int(size) > b.size()) {
            m.framed = false;
            return m;
        }
        ++records;
        m.types.push_back(type);
        auto points = [&](int first, std::uint32_t n, std::vector<QPoint>& out) {
            // A count the record cannot hold marks the metafile broken.
            if (first < at || std::uint64_t(first - at) + 8ull * n > size) {
                m.framed = false;
                return;
            }
            for (std::uint32_t i = 0; i < n; ++i)
                out.emplace_back(I32(b, first + 8 * int(i)), I32(b, first + 8 * int(i) + 4));
        };
        switch (type) {
        case 1:
            m.bounds = QRect(
                QPoint(I32(b, at + 8), I32(b, at + 12)), QPoint(I32(b, at + 16), I32(b, at + 20)));
            m.framed = U32(b, at + 40) == 0x464D4520 && U32(b, at + 48) == std::uint32_t(b.size());
            m.handles = U32(b, at + 56) & 0xFFFF;
            break;
        case 38:
            pens[U32(b, at + 8)] = U32(b, at + 24);
            break;
        case 39:
            brushes[U32(b, at + 8)] = U32(b, at + 16);
            break;
        case 37: {
            const std::uint32_t h = U32(b, at + 8);
            if (h == 0x80000008)
                pen = 0xFFFFFFFF;
            else if (h == 0x80000005)
                brush = 0xFFFFFFFF;
            else if (pens.count(h))
                pen = pens[h];
            else if (brushes.count(h))
                brush = brushes[h];
            break;
        }
        case 3:
        case 4: {
            Stroke s { {}, pen, type == 3 ? brush : 0xFFFFFFFF, type };
            points(at + 28, U32(b, at + 24), s.points);
            m.shapes.push_back(s);
            break;
        }
        case 59:
            path = Stroke {};
            break;
        case 27:
            path.points.emplace_back(I32(b, at + 8), I32(b, at + 12));
            break;
        case 5:
        case 6:
            points(at + 28, U32(b, at + 24), path.points);
            break;
        case 62:
        case 63:
        case 64:
            path.pen = type == 62 ? 0xFFFFFFFF : pen;
            path.brush = type == 64 ? 0xFFFFFFFF : brush;
            path.paint = type;
            m.shapes.push_back(path);
            break;
        default:
            break;
        }
        at += int(size);
    }
    m.framed = m.framed && at == b.size() && !m.types.empty() && m.types.back() == 14
        && m.types.front() == 1 && U32(b, 52) == records;
    return m;
}

} // namespace test_support::emf
