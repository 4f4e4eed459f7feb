// The bytes of the native drawing file: a drawing saved today matches, stream
// for stream, the file an earlier build saved of the same drawing, and the
// compound-file writer lays out a fixed set of streams exactly as before.
#include "doc_test_support.h"

#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/entity_types.h"
#include "entities/group.h"
#include "geometry/type_codes.h"
#include "platform/compound_file.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const std::string kData = std::string(TESSALY_TEST_DATA) + "/document/";
// Where the picture's rows start in the PREVIEW stream: past the file and
// info headers, whose fields may change without the picture changing.
constexpr std::size_t kPreviewPixels = 14 + 40;

std::vector<BYTE> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), {} };
}

// Large enough that "Contents" is kept in big blocks: lines in three colours
// fanning out, a wide closed outline and a group of two lines.
void BuildDrawing(CKrdDoc& doc)
{
    for (int i = 0; i < 60; ++i) {
        const int id = AddLine(doc, { CPoint3D(i * 3, 0, 0), CPoint3D(200 - i * 2, 150, 0) });
        doc.SetEntityColor(id, i % 3 == 0 ? RGB(255, 0, 0) : i % 3 == 1 ? RGB(0, 128, 0) : 0);
    }
    CDrawEntity wide;
    wide.SetTypeCode(kLineType);
    wide.SetColor(RGB(0, 0, 200));
    wide.SetLineThickness(4.0f);
    wide.SetPointCount(5);
    wide.SetLayer(1);
    const CPoint3D box[5]
        = { { 20, 20, 0 }, { 120, 20, 0 }, { 120, 90, 0 }, { 20, 90, 0 }, { 20, 20, 0 } };
    doc.AddEntityFromParams(&wide, "", box);
    CDrawEntity params;
    params.SetTypeCode(kGroupTypeCode);
    CGroup* group = doc.AddGroup(&params, nullptr);
    const CPoint3D a[2] = { CPoint3D(40, 40, 0), CPoint3D(70, 60, 0) };
    const CPoint3D b[2] = { CPoint3D(70, 60, 0), CPoint3D(90, 30, 0) };
    doc.AddLineToGroup(&params, a, 2, group);
    doc.AddLineToGroup(&params, b, 2, group);
}

std::vector<BYTE> Pattern(std::size_t size, int step)
{
    std::vector<BYTE> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = BYTE((i * std::size_t(step) + 3) % 251);
    return bytes;
}

// Streams small and large, at the root and inside a storage, in the order
// the drawing file adds its own; "Contents" comes last, either collected
// with the rest or written straight into the file in uneven pieces.
void WriteFixedStreams(const std::string& path, bool streamLast)
{
    CCompoundFileWriter writer;
    ASSERT_TRUE(writer.Create(path.c_str()));
    ASSERT_TRUE(writer.AddStream("PREVIEW", Pattern(3000, 7)));
    ASSERT_TRUE(writer.AddStream("VIEWING", Pattern(120, 11)));
    ASSERT_TRUE(writer.AddStream("Embedding 1/Contents", Pattern(5000, 13)));
    ASSERT_TRUE(writer.AddStorage("Empty"));
    const std::vector<BYTE> contents = Pattern(20000, 17);
    if (!streamLast) {
        ASSERT_TRUE(writer.AddStream("Contents", contents));
        ASSERT_TRUE(writer.Commit());
        return;
    }
    ASSERT_TRUE(writer.CommitWithStream("Contents", [&contents](CFile& file) -> BOOL {
        std::size_t done = 0;
        for (UINT piece = 1; done < contents.size(); piece = piece * 3 + 1) {
            const UINT take = UINT(std::min<std::size_t>(piece, contents.size() - done));
            file.Write(contents.data() + done, take);
            done += take;
        }
        return TRUE;
    }));
}

class DrawingFileBytes : public ::testing::Test {
protected:
    std::string Path(const char* name) const { return (m_dir.path() + "/" + name).toStdString(); }
    QTemporaryDir m_dir;
};

TEST_F(DrawingFileBytes, CompoundFileLayoutIsUnchanged)
{
    const std::vector<BYTE> expected = ReadBytes(kData + "fixed_streams.cfb");
    ASSERT_FALSE(expected.empty());
    for (const bool streamLast : { false, true }) {
        SCOPED_TRACE(streamLast ? "Contents streamed" : "Contents collected");
        const std::string path = Path(streamLast ? "streamed.cfb" : "collected.cfb");
        WriteFixedStreams(path, streamLast);
        EXPECT_TRUE(ReadBytes(path) == expected);
    }
}

TEST_F(DrawingFileBytes, StreamedLastStreamFailsTheCommit)
{
    const std::string path = Path("failed.cfb");
    CCompoundFileWriter writer;
    ASSERT_TRUE(writer.Create(path.c_str()));
    ASSERT_TRUE(writer.AddStream("VIEWING", Pattern(120, 11)));
    EXPECT_FALSE(writer.CommitWithStream("VIEWING", [](CFile&) -> BOOL { return TRUE; }));
    EXPECT_FALSE(writer.CommitWithStream("Contents", [](CFile&) -> BOOL { return FALSE; }));
    EXPECT_FALSE(writer.CommitWithStream("Contents", [](CFile& file) -> BOOL {
        file.Write("abc", 3);
        throw CFileException(CFileException::diskFull);
    }));
}

TEST_F(DrawingFileBytes, SavedDrawingMatchesEarlierSave)
{
    CKrdDoc doc;
    BuildDrawing(doc);
    const std::string path = Path("drawing.tsy");
    ASSERT_TRUE(doc.SaveDrawingFile(path.c_str()));

    CCompoundFileReader saved;
    CCompoundFileReader earlier;
    ASSERT_TRUE(saved.Open(path.c_str()));
    ASSERT_TRUE(earlier.Open((kData + "saved_drawing.tsy").c_str()));
    const std::vector<CString> names = earlier.ListChildren();
    ASSERT_EQ(saved.ListChildren(), names);
    for (const CString& name : names) {
        SCOPED_TRACE(name.GetString());
        std::vector<BYTE> now;
        std::vector<BYTE> before;
        ASSERT_TRUE(saved.ReadStream(name, now));
        ASSERT_TRUE(earlier.ReadStream(name, before));
        ASSERT_EQ(now.size(), before.size());
        const std::size_t from = name == "PREVIEW" ? kPreviewPixels : 0;
        EXPECT_TRUE(std::equal(now.begin() + std::ptrdiff_t(std::min(from, now.size())), now.end(),
            before.begin() + std::ptrdiff_t(std::min(from, before.size()))));
    }
}

} // namespace
