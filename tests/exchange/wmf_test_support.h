// Small Windows metafiles for the tests, record by record.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace wmf_test {

// Builds the bytes of a metafile in memory. PutWord and PutDword append values low byte first, and
// the Builder methods pack their parameters through these into records that Raw appends to
// m_records. Records stay in call order, and the returned reference lets calls be chained.
// Metafile() wraps a copy of them in a header and an end record, and File() puts the placeable
// header in front, so a builder can take more records afterwards.
inline void PutWord(std::string& out, int v)
{
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}

inline void PutDword(std::string& out, std::uint32_t v)
{
    PutWord(out, int(v & 0xFFFF));
    PutWord(out, int(v >> 16));
}

class Builder {
public:
    // A record of 16-bit parameters.
    Builder& Record(int function, std::initializer_list<int> words)
    {
        std::string params;
        for (const int w : words)
            PutWord(params, w);
        return Raw(function, params);
    }
    // A record of the given parameter bytes (padded to a whole word).
    Builder& Raw(int function, std::string params)
    {
        if (params.size() % 2)
            params += '\0';
        // The size counts 16-bit words and includes its own two words and the function word. Pen
        // has 10 parameter bytes, so its record says 3 + 5 = 8.
        PutDword(m_records, std::uint32_t(3 + params.size() / 2));
        PutWord(m_records, function);
        m_records += params;
        return *this;
    }
    Builder& Colour(int function, std::uint32_t rgb)
    {
        std::string params;
        PutDword(params, rgb);
        return Raw(function, params);
    }
    Builder& Pen(int style, std::uint32_t rgb)
    {
        std::string params;
        PutWord(params, style);
        PutWord(params, 1);
        PutWord(params, 0);
        PutDword(params, rgb);
        return Raw(0x02FA, params);
    }
    Builder& Brush(int style, std::uint32_t rgb, int hatch)
    {
        std::string params;
        PutWord(params, style);
        PutDword(params, rgb);
        PutWord(params, hatch);
        return Raw(0x02FC, params);
    }
    Builder& Font(int height, int escapement, const char* face = "Arial")
    {
        std::string params;
        PutWord(params, height);
        PutWord(params, 0);
        PutWord(params, escapement);
        PutWord(params, escapement);
        PutWord(params, 400);
        params += std::string(8, '\0');
        params += face;
        params += '\0';
        return Raw(0x02FB, params);
    }
    Builder& TextOut(int x, int y, std::string_view text)
    {
        std::string params;
        // The count is the text's own length, without the padding byte that keeps y and x on a
        // word boundary: "abc" gives 3 and takes 4 bytes.
        PutWord(params, int(text.size()));
        params += text;
        if (text.size() % 2)
            params += '\0';
        PutWord(params, y);
        PutWord(params, x);
        return Raw(0x0521, params);
    }
    // Points as x, y pairs.
    Builder& Poly(int function, std::initializer_list<int> xy)
    {
        std::string params;
        // Pass an even number of values: an odd one is rounded down here, yet its word would still
        // be written.
        PutWord(params, int(xy.size() / 2));
        for (const int v : xy)
            PutWord(params, v);
        return Raw(function, params);
    }

    // The metafile: header, records and the end record.
    std::string Metafile() const
    {
        std::string records = m_records;
        PutDword(records, 3);
        PutWord(records, 0);
        std::string out;
        PutWord(out, 1);
        PutWord(out, 9);
        PutWord(out, 0x300);
        // The size in words covers the 18 header bytes too. With no records added, the 6-byte end
        // record gives (18 + 6) / 2 = 12.
        PutDword(out, std::uint32_t((18 + records.size()) / 2));
        PutWord(out, 0);
        PutDword(out, 3);
        PutWord(out, 0);
        return out + records;
    }
    // The placeable file: the 22-byte header, then the metafile.
    std::string File(int right = 1000, int bottom = 1000) const
    {
        std::string header;
        PutDword(header, 0x9AC6CDD7);
        for (const int w : { 0, 0, 0, right, bottom, 1440, 0, 0 })
            PutWord(header, w);
        // The checksum is the XOR of the ten words before it, so it must be worked out before it
        // is appended.
        int sum = 0;
        for (std::size_t i = 0; i < header.size(); i += 2)
            sum ^= (std::uint8_t(header[i]) | (std::uint8_t(header[i + 1]) << 8));
        PutWord(header, sum);
        return header + Metafile();
    }

private:
    std::string m_records;
};

} // namespace wmf_test
