// Small writers of Windows and enhanced metafiles for the tests: records are
// appended one by one and the header is made last, so a test can also make
// a record lie about its size or its counts.
#pragma once

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

using Bytes = std::vector<std::uint8_t>;

// Low byte first. Negative values go out in two's complement: -2 becomes FE FF. Bits above the
// sixteenth are dropped without notice, so a test may pass any int.
inline void Put16(Bytes& b, int v)
{
    b.push_back(std::uint8_t(v & 0xFF));
    b.push_back(std::uint8_t((v >> 8) & 0xFF));
}
// The low word goes first. The 64-bit parameter takes both negative coordinates and unsigned
// values above the int range, such as the placeable key, without a change of bits.
inline void Put32(Bytes& b, std::int64_t v)
{
    Put16(b, int(v & 0xFFFF));
    Put16(b, int((v >> 16) & 0xFFFF));
}
// Overwrites four bytes in place and never grows the vector, so `at` + 3 must lie inside it. This
// is how a finished file gets a false field: in a plain WMF the file size stands at byte 6, after
// three 16-bit words.
inline void Set32(Bytes& b, std::size_t at, std::int64_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + std::size_t(i)] = std::uint8_t((v >> (8 * i)) & 0xFF);
}

inline bool WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

// A Windows metafile: 16-bit records, arguments given as the record holds
// them (last argument first, as the format has it).
class WmfBuilder {
public:
    void Record(int function, std::initializer_list<int> words)
    {
        // The conversion picks the vector overload; passing `words` on unchanged would call this
        // same function again without end.
        Record(function, std::vector<int>(words));
    }
    void Record(int function, const std::vector<int>& words)
    {
        // The size counts 16-bit words and includes its own two and the function's one: LineTo
        // with two arguments writes 5.
        Put32(m_records, std::int64_t(3 + words.size()));
        Put16(m_records, function);
        for (const int w : words)
            Put16(m_records, w);
        m_largest = std::max<std::size_t>(m_largest, 3 + words.size());
        ++m_count;
    }
    // Record helpers (arguments in the usual order).
    void WindowOrg(int x, int y) { Record(0x020B, { y, x }); }
    void WindowExt(int cx, int cy) { Record(0x020C, { cy, cx }); }
    void Pen(int style, int width, std::uint32_t colour)
    {
        // The width is a point whose y stays 0. The colour is split low word first: 0x00112233
        // goes out as 0x2233, then 0x0011.
        Record(0x02FA, { style, width, 0, int(colour & 0xFFFF), int(colour >> 16) });
        ++m_objects;
    }
    void Brush(int style, std::uint32_t colour, int hatch = 0)
    {
        Record(0x02FC, { style, int(colour & 0xFFFF), int(colour >> 16), hatch });
        // Delete does not lower this count, so the header announces every object created, which is
        // never fewer than live at one time.
        ++m_objects;
    }
    // WMF creation records carry no index. A player gives each new object the lowest free slot, so
    // the first Pen or Brush is 0, the next 1, and a deleted slot is used again.
    void Select(int index) { Record(0x012D, { index }); }
    void Delete(int index) { Record(0x01F0, { index }); }
    void PolyFillMode(int mode) { Record(0x0106, { mode }); }
    void Polygon(const std::vector<std::pair<int, int>>& points, int function = 0x0324)
    {
        // The point count leads and the points follow as x, y, not reversed as in the
        // fixed-argument records. A triangle takes 7 words, 10 with the record's head.
        std::vector<int> w { int(points.size()) };
        for (const auto& [x, y] : points) {
            w.push_back(x);
            w.push_back(y);
        }
        Record(function, w);
    }
    void Polyline(const std::vector<std::pair<int, int>>& points) { Polygon(points, 0x0325); }
    void Rectangle(int l, int t, int r, int b) { Record(0x041B, { b, r, t, l }); }
    void Ellipse(int l, int t, int r, int b) { Record(0x0418, { b, r, t, l }); }
    void MoveTo(int x, int y) { Record(0x0214, { y, x }); }
    void LineTo(int x, int y) { Record(0x0213, { y, x }); }

    // The metafile: header, records, end record. `objects` overrides the
    // object count of the header.
    Bytes Metafile(int objects = -1) const
    {
        Bytes out;
        // In words: 9 of header, the records, 3 of end record. With a single LineTo that is 9 + 5
        // + 3 = 17.
        const std::size_t words = 9 + m_records.size() / 2 + 3;
        Put16(out, 1);
        Put16(out, 9);
        Put16(out, 0x0300);
        Put32(out, std::int64_t(words));
        // Only a negative value means the counted objects, so a test can claim 0.
        Put16(out, objects >= 0 ? objects : m_objects);
        // The end record is itself 3 words long, so that is the least maximum, even with no
        // records.
        Put32(out, std::int64_t(std::max<std::size_t>(m_largest, 3)));
        Put16(out, 0);
        out.insert(out.end(), m_records.begin(), m_records.end());
        Put32(out, 3);
        Put16(out, 0);
        return out;
    }
    // The placeable file: the 22-byte header with the box and its
    // checksum, then the metafile.
    Bytes Placeable(int left, int top, int right, int bottom, int inch = 1440) const
    {
        Bytes head;
        Put32(head, 0x9AC6CDD7);
        Put16(head, 0);
        Put16(head, left);
        Put16(head, top);
        Put16(head, right);
        Put16(head, bottom);
        Put16(head, inch);
        Put32(head, 0);
        int sum = 0;
        // XOR of the ten 16-bit words written so far, each read back low byte first. It must run
        // before the sum is appended, and a later change to these 20 bytes leaves the sum stale.
        for (std::size_t i = 0; i < 20; i += 2)
            sum ^= head[i] | head[i + 1] << 8;
        Put16(head, sum);
        const Bytes body = Metafile();
        head.insert(head.end(), body.begin(), body.end());
        return head;
    }

private:
    Bytes m_records;
    std::size_t m_largest = 0;
    int m_count = 0;
    int m_objects = 0;
};

// An enhanced metafile on a reference device of 4 pixels a millimetre
// (1000 pixels in 250 mm), whose frame is given in pixels.
class EmfBuilder {
public:
    void Record(std::uint32_t type, std::initializer_list<std::int64_t> dwords)
    {
        Record(type, std::vector<std::int64_t>(dwords));
    }
    void Record(std::uint32_t type, const std::vector<std::int64_t>& dwords)
    {
        Put32(m_records, type);
        // Unlike WMF, the size is in bytes and includes the 8 of type and size: Rectangle with
        // four values writes 24.
        Put32(m_records, std::int64_t(8 + 4 * dwords.size()));
        for (const std::int64_t d : dwords)
            Put32(m_records, d);
        ++m_count;
    }
    // A record of raw bytes after its type and size.
    void Raw(std::uint32_t type, const Bytes& body)
    {
        Put32(m_records, type);
        // The body is taken as it is, without padding; Poly and PolyPolygon bring theirs to a
        // multiple of four bytes first.
        Put32(m_records, std::int64_t(8 + body.size()));
        m_records.insert(m_records.end(), body.begin(), body.end());
        ++m_count;
    }
    void Pen(int index, int style, int width, std::uint32_t colour)
    {
        Record(38, { index, style, width, 0, colour });
        // EMF records name their own handle, so the table must reach the highest index used: index
        // 3 needs 4 entries.
        m_handles = std::max(m_handles, index + 1);
    }
    void Brush(int index, int style, std::uint32_t colour, int hatch = 0)
    {
        Record(39, { index, style, colour, hatch });
        m_handles = std::max(m_handles, index + 1);
    }
    void Select(std::int64_t index) { Record(37, { index }); }
    void PolyFillMode(int mode) { Record(19, { mode }); }
    // 3 polygon, 4 polyline, 2 Bezier; `wide` false gives the 16-bit form.
    void Poly(std::uint32_t type, const std::vector<std::pair<int, int>>& points, bool wide = true)
    {
        Bytes body;
        // The bounding box is left as zeros.
        for (int i = 0; i < 4; ++i)
            Put32(body, 0);
        Put32(body, std::int64_t(points.size()));
        for (const auto& [x, y] : points) {
            if (wide) {
                Put32(body, x);
                Put32(body, y);
            } else {
                Put16(body, x);
                Put16(body, y);
            }
        }
        while (body.size() % 4)
            body.push_back(0);
        // The 16-bit records lie 83 above the wide ones: 3 becomes 86, 4 becomes 87, 2 becomes 85.
        Raw(wide ? type : type + 83, body);
    }
    void PolyPolygon(const std::vector<std::vector<std::pair<int, int>>>& parts, bool wide = true)
    {
        Bytes body;
        for (int i = 0; i < 4; ++i)
            Put32(body, 0);
        // The total comes before the per-part counts, so it is summed first. Parts of 4 and 3
        // points write 2, 7, then 4, 3, then all seven points in a row.
        std::size_t total = 0;
        for (const auto& part : parts)
            total += part.size();
        Put32(body, std::int64_t(parts.size()));
        Put32(body, std::int64_t(total));
        for (const auto& part : parts)
            Put32(body, std::int64_t(part.size()));
        for (const auto& part : parts)
            for (const auto& [x, y] : part) {
                if (wide) {
                    Put32(body, x);
                    Put32(body, y);
                } else {
                    Put16(body, x);
                    Put16(body, y);
                }
            }
        while (body.size() % 4)
            body.push_back(0);
        Raw(wide ? 8 : 91, body);
    }
    void Rectangle(int l, int t, int r, int b) { Record(43, { l, t, r, b }); }
    void Ellipse(int l, int t, int r, int b) { Record(42, { l, t, r, b }); }

    // Header (108 bytes), records, end record; the frame covers (0, 0) to
    // (width, height) pixels.
    Bytes Metafile(int width, int height) const
    {
        Bytes out;
        Put32(out, 1);
        Put32(out, 108);
        Put32(out, 0);
        Put32(out, 0);
        // Bounds are inclusive, so the last pixel is width - 1.
        Put32(out, width - 1);
        Put32(out, height - 1);
        Put32(out, 0);
        Put32(out, 0);
        // The frame is in hundredths of a millimetre: a pixel is 250 mm / 1000 = 0.25 mm, or 25
        // units. A width of 200 gives 5000, which is 50 mm.
        Put32(out, std::int64_t(width) * 25);
        Put32(out, std::int64_t(height) * 25);
        Put32(out, 0x464D4520);
        Put32(out, 0x10000);
        // The 108 and 20 must match the bytes written for the header and end record here; a field
        // added to either changes them.
        const std::size_t total = 108 + m_records.size() + 20;
        Put32(out, std::int64_t(total));
        // The header and the end record count as records too.
        Put32(out, m_count + 2);
        Put16(out, m_handles);
        Put16(out, 0);
        Put32(out, 0);
        Put32(out, 0);
        Put32(out, 0);
        // The device size in pixels, then in millimetres, and at the end of the header in
        // micrometres. All three must agree with the 25 units a pixel used for the frame.
        Put32(out, 1000);
        Put32(out, 1000);
        Put32(out, 250);
        Put32(out, 250);
        Put32(out, 0);
        Put32(out, 0);
        Put32(out, 0);
        Put32(out, 250000);
        Put32(out, 250000);
        out.insert(out.end(), m_records.begin(), m_records.end());
        // The end record: no palette entries.
        Put32(out, 14);
        Put32(out, 20);
        Put32(out, 0);
        Put32(out, 16);
        // The end record closes by repeating its size, so that it can be found from the end of the
        // file.
        Put32(out, 20);
        return out;
    }

private:
    Bytes m_records;
    int m_count = 0;
    // Starts at 1 because entry 0 of the handle table is reserved for the metafile itself.
    int m_handles = 1;
};

} // namespace test_support
