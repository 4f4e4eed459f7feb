// The native drawing file: saving and reopening, the side streams, merging
// with placement, refusing damaged files and failed saves.
#include "doc_test_support.h"

#include "../support/comma_locale.h"
#include "../support/test_app_context.h"
#include "context/frame_context.h"
#include "context/view_port.h"
#include "document/entity_walker.h"
#include "document/krd_doc.h"
#include "entities/draw_entity.h"
#include "entities/entity_types.h"
#include "entities/group.h"
#include "entities/smart_line_entity.h"
#include "geometry/type_codes.h"
#include "platform/archive.h"
#include "platform/atomic_file.h"
#include "platform/compound_file.h"
#include "platform/file.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include "../support/test_view_port.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// One entity flattened to plain values, so that two drawings can be compared with a single
// EXPECT_EQ and printed results do not depend on entity pointers.
struct Record {
    int id;
    int owner;
    int type;
    COLORREF color;
    std::vector<CPoint3D> points;
    bool operator==(const Record& other) const
    {
        if (id != other.id || owner != other.owner || type != other.type || color != other.color
            || points.size() != other.points.size())
            return false;
        // Just x and y are compared, so two records whose points differ in z alone count as equal.
        // The sizes were matched above, which keeps other.points[i] in range.
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (points[i].x != other.points[i].x || points[i].y != other.points[i].y)
                return false;
        }
        return true;
    }
};

// Lists the drawing depth first, each group followed by its members. The sample gives six records:
// three lines, the group, then its two lines. The order of the list is part of what the tests
// compare.
std::vector<Record> Records(CKrdDoc& doc)
{
    std::vector<Record> records;
    // The loop asks doc for the next entity and not the walker, so walk has to stay alive until
    // the loop ends even though nothing names it again.
    CGroupWalker walk(&doc, doc.GetRootGroup(), FALSE, 0, nullptr);
    while (CEntity* entity = doc.NextWalkEntity()) {
        Record r { entity->GetID(), entity->GetOwnerID(), entity->GetTypeCode(), entity->GetColor(),
            {} };
        // A negative count is raised to 0 here; cast to std::size_t as it stood, -1 would become a
        // huge size and the resize would throw.
        const int n = std::max<int>(doc.GetEntityPointCount(r.id), 0);
        r.points.resize(std::size_t(n));
        // With no points the vector's data() may be null, so the call is left out and the record
        // keeps an empty list.
        if (n > 0)
            doc.GetEntityPoints(r.id, 0, n, r.points.data());
        records.push_back(r);
    }
    return records;
}

// A file that cannot be opened gives an empty vector and no error, so a test that compares two
// results should know that at least one of them has content.
std::vector<BYTE> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), {} };
}

// Replaces whatever is at the path. The tests use this to put down raw bytes, such as a cut file,
// which the compound-file writer would not produce.
void WriteBytes(const std::string& path, const std::vector<BYTE>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A compound file whose Contents stream is `contents`.
void WriteContents(const std::string& path, const std::vector<BYTE>& contents)
{
    // A failed ASSERT leaves this helper alone: the failure is recorded, but the calling test goes
    // on with whatever file is there.
    CCompoundFileWriter writer;
    ASSERT_TRUE(writer.Create(path.c_str()));
    ASSERT_TRUE(writer.AddStream("Contents", contents));
    ASSERT_TRUE(writer.Commit());
}

// Each test gets a fixture of its own and with it a new temporary directory, removed when the
// fixture goes. File names therefore need to be unique within one test, not between tests.
class DrawingFile : public ::testing::Test {
protected:
    std::string Path(const char* name) const { return (m_dir.path() + "/" + name).toStdString(); }

    // Three lines and a group of two lines, saved at `path`.
    void SaveSample(const std::string& path)
    {
        // The document ends with this function, so a test that calls it can learn about the sample
        // from the saved file and from nowhere else.
        CKrdDoc doc;
        BuildSample(doc);
        ASSERT_TRUE(doc.SaveDrawingFile(path.c_str()));
    }
    static void BuildSample(CKrdDoc& doc)
    {
        // Ids follow the order of the calls: the lines get 1, 2 and 3, the group 4 and its members
        // 5 and 6. Several tests rely on these numbers and on the total of six, so an entity added
        // here changes their expected values.
        AddLine(doc, { CPoint3D(0, 0, 0), CPoint3D(100, 0, 0) });
        AddLine(doc, { CPoint3D(0, 0, 0), CPoint3D(0, 50, 0) });
        doc.SetEntityColor(
            AddLine(doc, { CPoint3D(10, 10, 0), CPoint3D(90, 40, 0) }), RGB(255, 0, 0));
        CDrawEntity params;
        params.SetTypeCode(kGroupTypeCode);
        CGroup* group = doc.AddGroup(&params, nullptr);
        // Both members use the same two points, so they differ in their ids and not in their
        // shape.
        const CPoint3D a[2] = { CPoint3D(20, 20, 0), CPoint3D(30, 30, 0) };
        doc.AddLineToGroup(&params, a, 2, group);
        doc.AddLineToGroup(&params, a, 2, group);
    }

    QTemporaryDir m_dir;
};

TEST_F(DrawingFile, SaveAndReopenKeepsOrderIdsAndAttributes)
{
    CKrdDoc original;
    BuildSample(original);
    const std::string path = Path("sample.tsy");
    ASSERT_TRUE(original.SaveDrawingFile(path.c_str()));

    CKrdDoc reopened;
    // Loading into a second document means that nothing compared below can be left over from the
    // first one.
    ASSERT_TRUE(reopened.LoadDrawingFile(path.c_str()));
    const std::vector<Record> before = Records(original);
    const std::vector<Record> after = Records(reopened);
    // Checked with ASSERT before the indexing further down, because after[4] and after[5] need all
    // six records to be there.
    ASSERT_EQ(after.size(), 6u);
    EXPECT_EQ(before, after);
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i].id, int(i) + 1);
    // Indexes 4 and 5 hold ids 5 and 6, the two lines inside the group; their owner is the group's
    // id, 4.
    EXPECT_EQ(after[4].owner, 4);
    EXPECT_EQ(after[5].owner, 4);
}

TEST_F(DrawingFile, IsACompoundFileWithItsStreams)
{
    const std::string path = Path("streams.tsy");
    SaveSample(path);
    CCompoundFileReader reader;
    ASSERT_TRUE(reader.Open(path.c_str()));
    for (const char* name : { "Contents", "PREVIEW", "VIEWING", "PRINTING" })
        EXPECT_TRUE(reader.HasStream(name)) << name;

    std::vector<BYTE> bmp;
    ASSERT_TRUE(reader.ReadStream("PREVIEW", bmp));
    // The two BMP headers take 14 + 40 = 54 bytes. Without this check the byte reads below could
    // run past the end of a short stream.
    ASSERT_GE(bmp.size(), 54u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    // Puts the file size together from its low three bytes, lowest first. For 54 + 360 * 120 =
    // 43254 they are F6 A8 00; three bytes are enough for any size below 16 MB.
    EXPECT_EQ(bmp[2] | bmp[3] << 8 | bmp[4] << 16, int(bmp.size()));
    const QImage image = QImage::fromData(bmp.data(), int(bmp.size()), "BMP");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(120, 120));
    // Counts the pixels that are not white out of 120 * 120 = 14400. A blank picture would pass
    // the size and format checks above, so this is what shows that the drawing was painted.
    int drawn = 0;
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 120; ++x)
            drawn += image.pixel(x, y) != qRgb(255, 255, 255);
    }
    EXPECT_GT(drawn, 100);

    // Lets a reader that shares no code with this program list the streams. The names are sorted
    // in Python, so the order of the directory entries does not matter, and error output is
    // dropped.
    const std::string command
        = "/usr/bin/python3 -c \"import olefile,sys; "
          "print(sorted('/'.join(e) for e in olefile.OleFileIO(sys.argv[1]).listdir()))\" "
        + path + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char text[512] = {};
    // Reads at most 511 bytes into the zeroed 512, so the text keeps its terminating zero for the
    // string comparison.
    const std::size_t got = std::fread(text, 1, sizeof text - 1, pipe);
    // pclose comes first in the condition, so the pipe is closed whether or not any text arrived.
    // A non-zero exit, as when the module cannot be imported, skips the rest of the test.
    if (pclose(pipe) != 0 || got == 0)
        GTEST_SKIP() << "olefile for /usr/bin/python3 is missing";
    EXPECT_STREQ(text, "['Contents', 'PREVIEW', 'PRINTING', 'VIEWING']\n");
}

// A smart line comes back from the file as a smart line with its pattern
// attributes, and saving the reopened drawing writes the same Contents.
TEST_F(DrawingFile, SmartLineSurvivesSaveAndReopenByteForByte)
{
    CKrdDoc original;
    // This plain line takes id 1 and serves two ends: it is the entity that the smart line names
    // as its pattern, and it shows that plain lines keep their own class.
    AddLine(original, { CPoint3D(0, 0, 0), CPoint3D(100, 0, 0) });
    CDrawEntity params(&original);
    params.SetTypeCode(kLineType);
    params.SetLineType(2);
    params.SetLineThickness(1.5f);
    params.SetColor(RGB(10, 20, 30));
    // The value comes first and the index second. The two different colours would show up swapped
    // below if the file mixed up the slots.
    params.SetLineStyleValue(RGB(200, 200, 200), 0);
    params.SetLineStyleValue(RGB(250, 100, 0), 1);
    params.SetPointCount(3);
    const CPoint3D points[3] = { { 0, 0, 0 }, { 60, 10, 0 }, { 90, 50, 0 } };
    // The 1 returned here is not the id of the new entity: the smart line is entity 2, after the
    // plain line added above.
    ASSERT_EQ(original.AddSmartLineEntity(&params, points), 1);
    auto* smart = dynamic_cast<CSmartLineEntity*>(original.GetEntity(2));
    ASSERT_NE(smart, nullptr);
    // Set to something other than -1, so that the -1 expected after loading shows that the value
    // did not travel through the file.
    smart->SetPatternEntityID(1);
    const std::string first = Path("smart.tsy");
    ASSERT_TRUE(original.SaveDrawingFile(first.c_str()));

    CKrdDoc reopened;
    ASSERT_TRUE(reopened.LoadDrawingFile(first.c_str()));
    auto* loaded = dynamic_cast<CSmartLineEntity*>(reopened.GetEntity(2));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetPatternEntityID(), -1); // kept in memory only
    EXPECT_EQ(loaded->GetLineType(), 2);
    EXPECT_FLOAT_EQ(loaded->GetLineThickness(), 1.5f);
    EXPECT_EQ(loaded->GetLineStyleValue(0), RGB(200, 200, 200));
    EXPECT_EQ(loaded->GetLineStyleValue(1), RGB(250, 100, 0));
    EXPECT_EQ(loaded->GetPointCount(), 3);
    // Compares the exact runtime class, so a line that came back as a class derived from
    // CDrawEntity would fail here, which a dynamic_cast would let pass.
    EXPECT_EQ(reopened.GetEntity(1)->GetRuntimeClass(), RUNTIME_CLASS(CDrawEntity));

    const std::string second = Path("again.tsy");
    ASSERT_TRUE(reopened.SaveDrawingFile(second.c_str()));
    std::vector<BYTE> before;
    std::vector<BYTE> after;
    CCompoundFileReader readBefore;
    CCompoundFileReader readAfter;
    ASSERT_TRUE(readBefore.Open(first.c_str()) && readBefore.ReadStream("Contents", before));
    ASSERT_TRUE(readAfter.Open(second.c_str()) && readAfter.ReadStream("Contents", after));
    // The pattern id was 1 in the first document and -1 in the second. Equal bytes therefore also
    // show that it leaves no trace in the Contents stream.
    EXPECT_EQ(before, after);
    // The class record: new-class tag, schema 5, the name.
    const std::string bytes(before.begin(), before.end());
    // Reads as FF FF for the tag, 05 00 for the schema and 10 00 for a name length of 16, then the
    // 16 letters: 22 bytes in all. The length is passed because the zeros would end a C string
    // early, and the literal is split because the C of the name would otherwise be read as another
    // hex digit.
    EXPECT_NE(bytes.find(std::string("\xFF\xFF\x05\x00\x10\x00"
                                     "CSmartLineEntity",
                  22)),
        std::string::npos);
}

// A new drawing stores the application's paper orientation; opening takes
// the stored one over the application's.
TEST_F(DrawingFile, ANewDrawingStoresThePaperOrientationOfTheApplication)
{
    // Both values are tried, since with one alone a fixed default could match by chance.
    for (const int orientation : { 1, 2 }) {
        TestAppContext settings;
        settings.paperOrientation = orientation;
        const std::string path = Path("paper.tsy");
        {
            CKrdDoc doc;
            AddLine(doc, { CPoint3D(0, 0, 0), CPoint3D(10, 10, 0) });
            ASSERT_TRUE(doc.SaveDrawingFile(path.c_str()));
        }
        // Turns 1 into 2 and 2 into 1. The application now disagrees with the file, so a load that
        // took the application's value would fail.
        settings.paperOrientation = 3 - orientation;
        CKrdDoc reopened;
        ASSERT_TRUE(reopened.LoadDrawingFile(path.c_str()));
        EXPECT_EQ(reopened.GetPaperOrientation(), orientation);
    }
}

// The print settings, the printer and the Print command's weed distance and
// overlap size come back with the drawing.
PrintSettings ChangedPrintSettings()
{
    // Fields not named here, such as fitToPaper and weedBorder, keep their defaults. The values
    // have to stay ones that the reader accepts, because the damaged-stream tests take them as
    // their good starting point.
    PrintSettings s;
    s.scale = 2.5;
    s.unitsPerInch = 2.54;
    s.centreDrawing = 1;
    s.markPanelNumber = 1;
    s.printSelection = 1;
    s.panelOverlap = 1;
    s.marginTop = 0.75f;
    s.marginLeft = 0.25f;
    s.marginBottom = 1.0f;
    s.marginRight = 0.125f;
    s.printedHeight = 7.5f;
    s.printedWidth = 10.25f;
    s.usableWidth = 9.5f;
    s.usableHeight = 6.0f;
    s.printerOffsetX = 0.2f;
    s.printerOffsetY = 0.1f;
    s.panelMarkKind = 2;
    s.orientation = 1;
    s.copies = 3;
    s.printQuality = 2;
    return s;
}

void ChangePrinting(CKrdDoc& doc)
{
    // The getter hands out a reference, and this assignment replaces the whole set of settings in
    // the document.
    doc.GetPrintSettings() = ChangedPrintSettings();
    doc.SetPrinterName("Office Laser");
    // 0.0625 and 0.375 are sums of powers of two and so exact as doubles. PrintingBytes writes the
    // same two numbers and the same printer name, so change them in both places.
    doc.SetWeedDistance(0.0625);
    doc.SetOverlapSize(0.375);
}

TEST_F(DrawingFile, PrintSettingsComeBackWithTheDrawing)
{
    const std::string path = Path("printing.tsy");
    {
        CKrdDoc doc;
        BuildSample(doc);
        ChangePrinting(doc);
        ASSERT_TRUE(doc.SaveDrawingFile(path.c_str()));
    }
    CKrdDoc reopened;
    ASSERT_TRUE(reopened.LoadDrawingFile(path.c_str()));
    // Compared without a tolerance: every setting has to come back as exactly the value that was
    // stored, floats included.
    EXPECT_EQ(reopened.GetPrintSettings(), ChangedPrintSettings());
    EXPECT_STREQ(reopened.GetPrinterName(), "Office Laser");
    EXPECT_EQ(reopened.GetWeedDistance(), 0.0625);
    EXPECT_EQ(reopened.GetOverlapSize(), 0.375);
}

// The file with its PRINTING stream replaced by `printing` (none when null).
void RewritePrinting(const std::string& path, const std::vector<BYTE>* printing)
{
    // Everything is held in memory first, because the new file is written to the same path that
    // the reader has open. The inner block ends the reader before the writer is created.
    std::vector<std::pair<std::string, std::vector<BYTE>>> streams;
    {
        CCompoundFileReader reader;
        ASSERT_TRUE(reader.Open(path.c_str()));
        // PRINTING is not in this list, so the stream that the file had before is dropped whether
        // or not a new one follows.
        for (const char* name : { "PREVIEW", "VIEWING", "Contents" }) {
            std::vector<BYTE> data;
            ASSERT_TRUE(reader.ReadStream(name, data)) << name;
            streams.emplace_back(name, data);
        }
    }
    CCompoundFileWriter writer;
    ASSERT_TRUE(writer.Create(path.c_str()));
    // Null leaves the stream out altogether, which is different from a vector of no bytes, which
    // would add an empty stream.
    if (printing) {
        ASSERT_TRUE(writer.AddStream("PRINTING", *printing));
    }
    for (const auto& [name, data] : streams)
        ASSERT_TRUE(writer.AddStream(name.c_str(), data));
    ASSERT_TRUE(writer.Commit());
}

// The stream as the writer lays it out, with one field replaced.
std::vector<BYTE> PrintingBytes(int field, double value, bool cut = false)
{
    // The archive lives in the inner block and is closed before Detach, so that whatever it still
    // buffers has reached the memory file when the bytes are taken.
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        const PrintSettings s = ChangedPrintSettings();
        const double doubles[] = { s.scale, s.unitsPerInch };
        // The order in these arrays is the order in the stream and also the numbering used by
        // DamagedPrinting: version 0, doubles 1 and 2, these nine ints 3 to 11, the ten floats 12
        // to 21 and the last four ints 22 to 25.
        const int ints1[] = { s.centreDrawing, s.fitToPaper, s.considerHiddenLayers,
            s.markPanelNumber, s.printToFile, s.printSelection, s.panelOverlap, s.reserved,
            s.weedBorder };
        const float floats[] = { s.marginTop, s.marginLeft, s.marginBottom, s.marginRight,
            s.printedHeight, s.printedWidth, s.usableWidth, s.usableHeight, s.printerOffsetX,
            s.printerOffsetY };
        const int ints2[] = { s.panelMarkKind, s.orientation, s.copies, s.printQuality };
        int n = 0;
        // Counts one field for each call and swaps in the new value when the count matches. Every
        // field has to pass through here in stream order, or the later numbers shift. A field of
        // -1 matches nothing and gives the stream unchanged.
        auto pick = [&](double v) { return n++ == field ? value : v; };
        // The version of the layout comes first. The LaterVersion case turns this 1 into a 2 and
        // leaves the rest valid.
        ar << int(pick(1));
        for (double v : doubles)
            ar << pick(v);
        for (int v : ints1)
            ar << int(pick(v));
        // pick returns a double, so the casts decide how wide each value is in the stream. Without
        // this one a float would be written as eight bytes and everything after it would be out of
        // place.
        for (float v : floats)
            ar << float(pick(v));
        for (int v : ints2)
            ar << int(pick(v));
        // A cut stream ends after the print quality: all 26 numbered fields are there and valid,
        // and just the printer name and the two distances are missing.
        if (!cut)
            ar << CString("Office Laser") << 0.0625 << 0.375;
        ar.Close();
    }
    return file.Detach();
}

// One way to spoil the stream. A row either replaces one numbered field with a value or cuts the
// end off; with field -1 the value is not used.
struct DamagedPrinting {
    const char* name;
    int field; // 0 the version, 1 the scale ... 25 the print quality
    double value;
    bool cut;
};

// GoogleTest finds this by the type of its argument and prints the name of the case; otherwise it
// would print the raw bytes of the struct.
void PrintTo(const DamagedPrinting& c, std::ostream* os)
{
    *os << c.name;
}

class PrintingStream : public DrawingFile, public ::testing::WithParamInterface<DamagedPrinting> {
};

// A stream that cannot be what the writer wrote leaves a new drawing's
// settings; the drawing itself opens.
TEST_P(PrintingStream, DamagedStreamKeepsTheNewDrawingsSettings)
{
    const std::string path = Path("damaged.tsy");
    SaveSample(path);
    // First the undamaged stream from PrintingBytes is tried. If it did not load, the refusals
    // below might come from a layout that has drifted from the real one and not from the damaged
    // field.
    const std::vector<BYTE> good = PrintingBytes(-1, 0);
    RewritePrinting(path, &good);
    {
        CKrdDoc check;
        ASSERT_TRUE(check.LoadDrawingFile(path.c_str()));
        ASSERT_EQ(check.GetPrintSettings(), ChangedPrintSettings()) << "the stream as written";
    }
    const std::vector<BYTE> bad = PrintingBytes(GetParam().field, GetParam().value, GetParam().cut);
    // The file keeps its other three streams from the first save, so the spoiled PRINTING stream
    // is the one difference from the file that has just loaded.
    RewritePrinting(path, &bad);
    CKrdDoc reopened;
    ASSERT_TRUE(reopened.LoadDrawingFile(path.c_str()));
    // The expected values come from a new document and are not written out here. In the Quality4
    // case 25 good fields come before the bad one, and none of them may remain in the settings.
    CKrdDoc fresh;
    EXPECT_EQ(reopened.GetPrintSettings(), fresh.GetPrintSettings());
    EXPECT_STREQ(reopened.GetPrinterName(), "");
    EXPECT_EQ(Records(reopened).size(), 6u);
}

// The names become part of the test names, so they may hold letters and digits only and must
// differ. The bad numbers sit next to good ones: mark kind 3 against the 2 written normally,
// orientation 0 against 1.
INSTANTIATE_TEST_SUITE_P(Cases, PrintingStream,
    ::testing::Values(DamagedPrinting { "CutShort", -1, 0, true },
        DamagedPrinting { "LaterVersion", 0, 2, false },
        DamagedPrinting { "ScaleNotANumber", 1, std::nan(""), false },
        DamagedPrinting { "NegativeScale", 1, -1, false },
        DamagedPrinting { "NoUnits", 2, 0, false },
        DamagedPrinting { "NegativeMargin", 12, -0.5, false },
        DamagedPrinting { "InfiniteWidth", 17, HUGE_VAL, false },
        DamagedPrinting { "MarkKind3", 22, 3, false },
        DamagedPrinting { "Orientation0", 23, 0, false },
        DamagedPrinting { "NoCopies", 24, 0, false },
        DamagedPrinting { "Quality4", 25, 4, false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DrawingFile, AnOlderFileWithoutPrintSettingsOpens)
{
    const std::string path = Path("older.tsy");
    {
        CKrdDoc doc;
        BuildSample(doc);
        // The document is given unusual settings before the save. Once the PRINTING stream is
        // removed, any of them that still turned up after loading would have come from another
        // stream.
        ChangePrinting(doc);
        ASSERT_TRUE(doc.SaveDrawingFile(path.c_str()));
    }
    RewritePrinting(path, nullptr);
    CKrdDoc reopened;
    ASSERT_TRUE(reopened.LoadDrawingFile(path.c_str()));
    EXPECT_EQ(Records(reopened).size(), 6u);
    CKrdDoc fresh;
    EXPECT_EQ(reopened.GetPrintSettings(), fresh.GetPrintSettings());
    EXPECT_EQ(reopened.GetOverlapSize(), 0.0);
}

// A drawing made without a window (as a program's hidden drawing is) keeps
// its picture when it is saved whole, as every other drawing does: in the
// program, which has its GUI application (the test makes one, as the
// program's start does).
TEST_F(DrawingFile, AHiddenDrawingSavedWholeHasItsPreview)
{
    std::unique_ptr<QGuiApplication> own;
    int argc = 1;
    char name[] = "test";
    char* argv[] = { name, nullptr };
    // Qt allows one application object in a process, so one that the test runner has already made
    // is used as it is.
    if (!QCoreApplication::instance()) {
        // The platform plugin is chosen while the application is constructed, so the variable has
        // to be set before that. offscreen needs no display, and a value already set from outside
        // is respected.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        own = std::make_unique<QGuiApplication>(argc, argv);
    }
    const std::string path = Path("hidden.tsy");
    // Declared after the application object, so it is destroyed before it. No view is attached to
    // this document.
    CKrdDoc doc;
    doc.SetCreatedNew(TRUE);
    BuildSample(doc);
    ASSERT_TRUE(doc.SaveDrawingFile(path.c_str()));
    CCompoundFileReader reader;
    std::vector<BYTE> bmp;
    ASSERT_TRUE(reader.Open(path.c_str()));
    ASSERT_TRUE(reader.ReadStream("PREVIEW", bmp));
    const QImage image = QImage::fromData(bmp.data(), int(bmp.size()), "BMP");
    EXPECT_EQ(image.size(), QSize(120, 120));
}

// The preview is a .bmp file image of 120 by 120 pixels at 24 bits whose
// header leaves the image size and the resolutions 0.
TEST_F(DrawingFile, PreviewHeaderFields)
{
    const std::string path = Path("preview.tsy");
    SaveSample(path);
    CCompoundFileReader reader;
    std::vector<BYTE> bmp;
    ASSERT_TRUE(reader.Open(path.c_str()) && reader.ReadStream("PREVIEW", bmp));
    ASSERT_GE(bmp.size(), 54u);
    // The offsets count from the start of the stream, where the 14-byte file header is followed by
    // the 40-byte info header. The entry at 6 covers two 16-bit reserved fields in one read. A row
    // is 120 * 3 = 360 bytes, already a multiple of four, so no padding is added to the size.
    const struct {
        const char* field;
        std::size_t offset;
        int bytes;
        DWORD value;
    } cases[] = {
        { "file size", 2, 4, DWORD(54 + 360 * 120) },
        { "reserved", 6, 4, 0 },
        { "bits offset", 10, 4, 54 },
        { "header size", 14, 4, 40 },
        { "width", 18, 4, 120 },
        { "height", 22, 4, 120 },
        { "planes", 26, 2, 1 },
        { "bits per pixel", 28, 2, 24 },
        { "compression", 30, 4, 0 },
        { "image size", 34, 4, 0 },
        { "horizontal resolution", 38, 4, 0 },
        { "vertical resolution", 42, 4, 0 },
        { "colours used", 46, 4, 0 },
        { "colours important", 50, 4, 0 },
    };
    for (const auto& c : cases) {
        DWORD value = 0;
        // Builds the number from its lowest byte up, taking just the bytes of the field. Reading
        // four bytes at offset 26 would mix the 1 for planes with the 24 bits that follow it.
        for (int i = 0; i < c.bytes; ++i)
            value |= DWORD(bmp[c.offset + std::size_t(i)]) << (8 * i);
        EXPECT_EQ(value, c.value) << c.field;
    }
    EXPECT_EQ(bmp.size(), std::size_t(54 + 360 * 120));
}

TEST_F(DrawingFile, PointSizedDrawingGetsHalfUnitHeader)
{
    CKrdDoc doc;
    // Both ends are the same point, so the extent of the drawing is zero in x and in y.
    AddLine(doc, { CPoint3D(5, 5, 0), CPoint3D(5, 5, 0) });
    const std::string path = Path("point.tsy");
    ASSERT_TRUE(doc.SaveDrawingFile(path.c_str()));
    CCompoundFileReader reader;
    std::vector<BYTE> contents;
    ASSERT_TRUE(reader.Open(path.c_str()) && reader.ReadStream("Contents", contents));
    ASSERT_GE(contents.size(), 32u);
    // The stream opens with four doubles: low x, low y, high x, high y. They are copied out
    // because the byte buffer promises no alignment for a double.
    double header[4];
    std::memcpy(header, contents.data(), sizeof header);
    EXPECT_GE(header[2] - header[0], 0.5);
    EXPECT_GE(header[3] - header[1], 0.5);
}

class MergeTest : public DrawingFile {
protected:
    // A drawing of three lines spanning (0, 0) to (100, 50), saved; `doc`
    // then holds one line of its own and runs a command on that file.
    void SetUp() override
    {
        CKrdDoc lines;
        AddLine(lines, { CPoint3D(0, 0, 0), CPoint3D(100, 0, 0) });
        AddLine(lines, { CPoint3D(0, 0, 0), CPoint3D(0, 50, 0) });
        AddLine(lines, { CPoint3D(100, 0, 0), CPoint3D(100, 50, 0) });
        m_path = Path("lines.tsy");
        ASSERT_TRUE(lines.SaveDrawingFile(m_path.c_str()));
        m_own = AddLine(doc, { CPoint3D(-5, -5, 0), CPoint3D(-1, -1, 0) });
        doc.PushCommandRecord(57600, 0);
        // The merge calls take no path; they read the file set here. A test that wants another
        // file sets it again before merging.
        doc.SetCommandFilePath(m_path.c_str());
    }
    CPoint3D Point(int id, int index)
    {
        // Room for eight points and no more, with no check: use this for small entities such as
        // the two-point lines of these tests, with an index below the point count.
        CPoint3D p[8];
        doc.GetEntityPoints(id, 0, doc.GetEntityPointCount(id), p);
        return p[index];
    }

    CKrdDoc doc;
    std::string m_path;
    int m_own = 0;
};

TEST_F(MergeTest, ThreeLinesArriveInAWrappingGroupMovedIntoPlace)
{
    // Has to be read before the merge, which uses up ids. With one line in the document it is 2:
    // the first line arrives as 2, the wrapping group as 3, and the other two lines as 4 and 5.
    const int first = doc.GetNextEntityID();
    const CPoint3D at[1] = { CPoint3D(10, 20, 0) };
    ASSERT_TRUE(doc.MergeAndReleaseStorage(at, 1));
    auto* group = dynamic_cast<CGroup*>(doc.GetEntity(first + 1));
    ASSERT_NE(group, nullptr);
    // The gap in the list is the group's own id, first + 1, which was handed out after the first
    // line and before the second.
    EXPECT_EQ(group->GetMemberIDs(), (std::vector<int> { first, first + 2, first + 3 }));
    CPoint3D low;
    CPoint3D high;
    doc.GetHeaderCorners(&low, &high);
    // This is the end of the third line, (100, 50) in the file. The low corner of the header box
    // moves onto the given point, so with a low corner of (0, 0) it would land on (110, 70). The
    // corner is asked for because the header box need not match the lines exactly.
    const CPoint3D moved = Point(first + 3, 1);
    EXPECT_DOUBLE_EQ(moved.x, 100 + 10 - low.x);
    EXPECT_DOUBLE_EQ(moved.y, 50 + 20 - low.y);
    // The lowest flag bit is set on a line that the merge brought in and stays clear on the line
    // that was there before.
    EXPECT_EQ(doc.GetEntityFlags(first) & 1, 1);
    EXPECT_EQ(doc.GetEntityFlags(m_own) & 1, 0);
}

TEST_F(MergeTest, TypeTwoScalesTheHeaderBoxOntoTheRectangle)
{
    const int first = doc.GetNextEntityID();
    const CPoint3D box[2] = { CPoint3D(200, 100, 0), CPoint3D(400, 300, 0) };
    ASSERT_TRUE(doc.MergeDrawingFile(box, 2));
    doc.ReleaseMergeStorage();
    CPoint3D low;
    CPoint3D high;
    doc.GetHeaderCorners(&low, &high);
    // Both sides of the rectangle are 200 long, and x and y are scaled on their own. With a header
    // box of exactly (0, 0) to (100, 50) the factors would be 2 and 4, and the corner (100, 50)
    // would go to (400, 300).
    const double sx = 200 / (high.x - low.x);
    const double sy = 200 / (high.y - low.y);
    const CPoint3D corner = Point(first + 3, 1); // (100, 50) in the file
    EXPECT_NEAR(corner.x, 200 + (100 - low.x) * sx, 1e-9);
    EXPECT_NEAR(corner.y, 100 + (50 - low.y) * sy, 1e-9);
}

TEST_F(MergeTest, NarrowHeaderBoxKeepsScaleOneThatWay)
{
    CKrdDoc narrow;
    AddLine(narrow, { CPoint3D(3, 0, 0), CPoint3D(3, 50, 0) });
    const std::string path = Path("narrow.tsy");
    ASSERT_TRUE(narrow.SaveDrawingFile(path.c_str()));
    // Replaces the three-line file from SetUp with the vertical line at x = 3, whose extent in x
    // is zero.
    doc.SetCommandFilePath(path.c_str());
    const int first = doc.GetNextEntityID();
    const CPoint3D box[2] = { CPoint3D(200, 100, 0), CPoint3D(400, 300, 0) };
    ASSERT_TRUE(doc.MergeDrawingFile(box, 2));
    CPoint3D low;
    // The high corner is not needed here, and null may be passed for it.
    doc.GetHeaderCorners(&low, nullptr);
    // The distance from the low corner is added without a factor. Fitted to the rectangle, a box
    // 0.5 wide would be stretched 200 / 0.5 = 400 times. A file of one line gets no wrapping
    // group, and the line has the id first.
    EXPECT_NEAR(Point(first, 0).x, 200 + (3 - low.x), 1e-9);
}

TEST_F(MergeTest, FailedMergeChangesNothing)
{
    std::vector<BYTE> contents;
    CCompoundFileReader reader;
    ASSERT_TRUE(reader.Open(m_path.c_str()) && reader.ReadStream("Contents", contents));
    // The stream ends in 14 bytes of page layout and embedded-item count, so cutting 20 reaches 6
    // bytes into the last object. The merge fails late, after the earlier lines have been read.
    contents.resize(contents.size() - 20);
    WriteContents(m_path, contents);
    const std::vector<Record> before = Records(doc);
    const int next = doc.GetNextEntityID();
    // Set beforehand because a merge that works leaves this bit on the new entities. If the failed
    // merge touched the flags, the check below would see the bit gone.
    doc.SetEntityFlags(m_own, 1);
    const CPoint3D at[1] = { CPoint3D(10, 20, 0) };
    EXPECT_FALSE(doc.MergeAndReleaseStorage(at, 1));
    EXPECT_EQ(Records(doc), before);
    // The id counter has to stay as well, even though lines were read before the failure.
    EXPECT_EQ(doc.GetNextEntityID(), next);
    EXPECT_EQ(doc.GetEntityFlags(m_own) & 1, 1);
    doc.SetCommandFilePath(Path("missing.tsy").c_str());
    EXPECT_FALSE(doc.MergeDrawingFile(at, 1));
}

class DamagedFile : public DrawingFile {
protected:
    void SetUp() override
    {
        const std::string path = Path("good.tsy");
        SaveSample(path);
        m_file = ReadBytes(path);
        CCompoundFileReader reader;
        ASSERT_TRUE(reader.Open(path.c_str()) && reader.ReadStream("Contents", m_contents));
        // A line that is not in the sample, so that a load which went partly through would show in
        // the records.
        AddLine(doc, { CPoint3D(1, 2, 0), CPoint3D(3, 4, 0) });
        m_before = Records(doc);
        m_unit = doc.GetDrawingUnit();
    }
    // A refused load has to leave the records, the next id and the drawing unit alone. The same
    // document serves for every damaged file of a test, so a change that one refusal let through
    // also shows in the ones after it.
    void ExpectRefused(const std::string& path, const std::string& what)
    {
        EXPECT_FALSE(doc.LoadDrawingFile(path.c_str())) << what;
        EXPECT_EQ(Records(doc), m_before) << what;
        // One line was added in SetUp and took id 1, so the next id is 2 for as long as nothing
        // has been read in.
        EXPECT_EQ(doc.GetNextEntityID(), 2) << what;
        EXPECT_EQ(doc.GetDrawingUnit(), m_unit) << what;
    }

    CKrdDoc doc;
    std::vector<BYTE> m_file;
    std::vector<BYTE> m_contents;
    std::vector<Record> m_before;
    double m_unit = 0;
};

TEST_F(DamagedFile, EveryPrefixOfContentsIsRefused)
{
    const std::string path = Path("prefix.tsy");
    // Runs from the empty stream to the stream without its last byte. The full length is left out
    // because that one is valid. Each prefix is wrapped in a sound compound file, so the refusal
    // has to come from reading the contents.
    for (std::size_t n = 0; n < m_contents.size(); ++n) {
        WriteContents(path, std::vector<BYTE>(m_contents.begin(), m_contents.begin() + long(n)));
        ExpectRefused(path, "contents prefix " + std::to_string(n));
    }
}

TEST_F(DamagedFile, PrefixesOfTheFileAreRefused)
{
    const std::string path = Path("cut.tsy");
    // Here the container itself is cut, starting with an empty file. 61 is odd and shares no
    // factor with sector sizes that are powers of two, so the cuts fall at changing places within
    // the sectors.
    for (std::size_t n = 0; n < m_file.size(); n += 61) {
        WriteBytes(path, std::vector<BYTE>(m_file.begin(), m_file.begin() + long(n)));
        ExpectRefused(path, "file prefix " + std::to_string(n));
    }
}

TEST_F(DamagedFile, CorruptContentsAreRefused)
{
    // Offsets past the header (4 doubles, the scale, the count of reference
    // points): the reference-point count, the entity count, then the first
    // object's class tag.
    struct Case {
        const char* name;
        std::size_t at;
        std::vector<BYTE> bytes;
    };
    // Four doubles and the scale, also a double, take 5 * 8 = 40 bytes, so the count of reference
    // points starts at byte 40.
    const std::size_t points = 40;
    int refs = 0;
    std::memcpy(&refs, &m_contents[points], 4);
    // Each reference point is three doubles, 24 bytes. With none of them the entity count is at
    // 44, with two it is at 92. The offset is worked out from the stream, so the test does not
    // depend on how many a new drawing has.
    const std::size_t count = points + 4 + std::size_t(refs) * 24;
    // Numbers are stored lowest byte first: the first row is 2147483647, the second -1 and the
    // third 64, far more than the sample holds. The tag 7F 7F has its high bit clear and so refers
    // back to object 32639, which has not been read.
    const Case cases[] = {
        { "huge reference count", points, { 0xFF, 0xFF, 0xFF, 0x7F } },
        { "negative entity count", count, { 0xFF, 0xFF, 0xFF, 0xFF } },
        { "entity count too high", count, { 0x40, 0, 0, 0 } },
        { "bad class tag", count + 4, { 0x7F, 0x7F } },
    };
    const std::string path = Path("corrupt.tsy");
    for (const Case& c : cases) {
        // Each case starts from the good stream again and is overwritten in place, so the length
        // stays right and the changed field is the one fault.
        std::vector<BYTE> bad = m_contents;
        std::copy(c.bytes.begin(), c.bytes.end(), bad.begin() + long(c.at));
        WriteContents(path, bad);
        ExpectRefused(path, c.name);
    }
    WriteBytes(path, { 'n', 'o', 't', ' ', 'o', 'l', 'e' });
    ExpectRefused(path, "not a compound file");
    CCompoundFileWriter writer;
    // The container is sound and the bytes are those of a good drawing, but they sit under another
    // name.
    ASSERT_TRUE(writer.Create(path.c_str()) && writer.AddStream("Other", m_contents));
    ASSERT_TRUE(writer.Commit());
    ExpectRefused(path, "no Contents");
}

// A drawing of one object, then the same object once more: as a copy of its
// own it is read, as a reference back to the one read before it is refused,
// whether that one is in the drawing or was an empty group left out of it.
TEST_F(DrawingFile, AnObjectHandedOutTwiceIsRefused)
{
    for (const bool emptyGroup : { false, true }) {
        SCOPED_TRACE(emptyGroup ? "an empty group left out" : "a line");
        const std::string one = Path("one.tsy");
        {
            CKrdDoc saved;
            if (emptyGroup) {
                CDrawEntity params;
                params.SetTypeCode(kGroupTypeCode);
                saved.AddGroup(&params, nullptr);
            } else {
                AddLine(saved, { CPoint3D(0, 0, 0), CPoint3D(5, 5, 0) });
            }
            ASSERT_TRUE(saved.SaveDrawingFile(one.c_str()));
        }
        std::vector<BYTE> contents;
        CCompoundFileReader reader;
        ASSERT_TRUE(reader.Open(one.c_str()) && reader.ReadStream("Contents", contents));
        // The header (4 doubles, the scale), the reference points, the count
        // of objects; then the object: a new class (tag, schema, name) and
        // its fields; the page layout (3 ints) and the count of embedded
        // items (a WORD) end the stream.
        int refs = 0;
        std::memcpy(&refs, &contents[40], 4);
        const std::size_t count = 44 + std::size_t(refs) * 24;
        // The code below changes just this lowest byte of the count, so the count has to be a 1
        // with nothing above it. It also confirms that the offset is right.
        ASSERT_EQ(contents[count], 1);
        // After the four-byte count come the tag at +4, the schema at +6 and the name length at
        // +8, two bytes each, and the name itself at +10. For CDrawEntity, 11 letters, the fields
        // start at count + 21.
        WORD nameLength = 0;
        std::memcpy(&nameLength, &contents[count + 8], 2);
        const std::size_t fields = count + 10 + nameLength;
        const std::size_t trailer = contents.size() - 14;
        ASSERT_LT(fields, trailer);
        // Puts a second object between the first one and the trailer and raises the count to 2.
        // The trailer has to stay last, because the reader takes it up after the number of objects
        // that the count gives.
        const auto withSecond = [&](const std::vector<BYTE>& second) {
            std::vector<BYTE> bytes(contents.begin(), contents.begin() + long(trailer));
            bytes[count] = 2;
            bytes.insert(bytes.end(), second.begin(), second.end());
            bytes.insert(bytes.end(), contents.begin() + long(trailer), contents.end());
            return bytes;
        };
        // Class entry 1, the first object entry 2.
        std::vector<BYTE> copy = { 0x01, 0x80 };
        // 01 80 is 0x8001: the high bit marks a new object of the class at entry 1, so the class
        // name is not repeated. The field bytes of the first object follow, which makes an equal
        // but separate object.
        copy.insert(copy.end(), contents.begin() + long(fields), contents.begin() + long(trailer));
        // 0x0002 has its high bit clear, so it stands for the object at entry 2 itself and carries
        // no fields of its own.
        const std::vector<BYTE> reference = { 0x02, 0x00 };

        const std::string path = Path("twice.tsy");
        CKrdDoc doc;
        AddLine(doc, { CPoint3D(1, 2, 0), CPoint3D(3, 4, 0) });
        const std::vector<Record> before = Records(doc);
        // The refused file goes first, while the document still holds just its own line. The same
        // document then reads the good one.
        WriteContents(path, withSecond(reference));
        EXPECT_FALSE(doc.LoadDrawingFile(path.c_str()));
        EXPECT_EQ(Records(doc), before);
        EXPECT_EQ(doc.GetNextEntityID(), 2);

        WriteContents(path, withSecond(copy));
        ASSERT_TRUE(doc.LoadDrawingFile(path.c_str()));
        // Loading adds to what the document holds: its own line and the two from the file make 3.
        // The two empty groups are left out, so there its own line is all that remains.
        EXPECT_EQ(Records(doc).size(), emptyGroup ? 1u : 3u);
    }
}

TEST_F(DrawingFile, FailedSaveLeavesTheOldFile)
{
    const std::string path = Path("old.tsy");
    SaveSample(path);
    const std::vector<BYTE> old = ReadBytes(path);
    CKrdDoc doc;
    AddLine(doc, { CPoint3D(7, 7, 0), CPoint3D(8, 9, 0) });
    // One fault strikes before any new data is on disk, the other when the finished temporary file
    // is about to take the old one's place.
    for (AtomicWriteFault fault : { AtomicWriteFault::CreateTemporary, AtomicWriteFault::Rename }) {
        InjectAtomicWriteFault(fault);
        EXPECT_FALSE(doc.SaveDrawingFile(path.c_str()));
        EXPECT_EQ(ReadBytes(path), old);
        // The old drawing is the single file left in the directory, so a failed save also has to
        // take its temporary file away.
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files).size(), 1);
    }
    // Nothing resets the fault between the saves, so an injected fault lasts for one save. This
    // one goes through and replaces the file.
    EXPECT_TRUE(doc.SaveDrawingFile(path.c_str()));
    EXPECT_NE(ReadBytes(path), old);
}

// Two views with fixed states, and a main frame that records what a read
// applies.
class RecordingViews : public CFrameContext {
public:
    CViewPort* ApplyViewState(CKrdDoc&, int section, const CViewState& state) override
    {
        // The state is recorded and not handed to the view, so first and second keep what the test
        // gave them.
        applied.push_back(state);
        // Section 0 gives the first view and 1 the second. Other numbers are brought to the nearer
        // of the two, so the index stays in range.
        return m_views[std::size_t(std::clamp(section, 0, 1))];
    }
    CRect GetMdiClientRect() const override { return CRect(0, 0, 800, 600); }

    // The two states have to be declared before the views built on them, because members are
    // initialised in the order of their declaration.
    CViewState first;
    CViewState second;
    std::vector<CViewState> applied;
    StateView firstView { first };
    StateView secondView { second };
    // These pointers lead to members of this same object, so a copy of it would still point at the
    // views of the original.
    std::vector<CViewPort*> m_views { &firstView, &secondView };
};

class ViewingText : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetFrameContext(&views);
        doc.AddView(&views.firstView);
        doc.AddView(&views.secondView);
        doc.SetActiveView(&views.firstView);
    }
    // The frame context points to the views member, which is destroyed after TearDown. Left in
    // place, it would dangle into the next test.
    void TearDown() override { SetFrameContext(nullptr); }
    // Returns the text that the document writes for its two views. The path passed in appears in
    // the header line and in the title of each view.
    std::vector<BYTE> Written()
    {
        CMemFile file;
        CArchive ar(&file, CArchive::store);
        EXPECT_EQ(doc.WriteViewParameters(ar, "C:\\drawings\\plan.tsy"), 1);
        ar.Close();
        return file.Detach();
    }
    CViewPort* Read(std::vector<BYTE> text)
    {
        CMemFile file(std::move(text));
        CArchive ar(&file, CArchive::load);
        return doc.ReadViewParameters(ar);
    }

    // Declared before doc, so that the document, which was given pointers to these views, is
    // destroyed first.
    RecordingViews views;
    CKrdDoc doc;
};

TEST_F(ViewingText, ViewsComeBackWhereTheyWere)
{
    *doc.GetOriginPoint() = CPoint3D(100, 200, 0);
    // The text holds the target relative to the origin point: 150 - 100 = 50 and 260 - 200 = 60,
    // with z left at 4. That is the 10006 row looked for below, and reading adds the origin again.
    views.first.target = CPoint3D(150, 260, 4);
    views.first.eye = CPoint3D(1, 2, 750);
    views.first.zoom = 2.5;
    // The left edge at 5000 lies far outside the 800 wide client area. After reading it comes back
    // as 700, while the right value stays 300.
    views.second.frame = CRect(5000, 20, 300, 200);
    views.second.showState = 0;
    views.first.showState = 1;
    const std::vector<BYTE> text = Written();
    const std::string s(text.begin(), text.end());
    // rfind with a start position of 0 can match at the very beginning only, so this asks whether
    // the text starts with the header line.
    EXPECT_EQ(s.rfind("[Tessaly 2-D] View Parameters. Drawing: [C:\\drawings\\plan.tsy]\n", 0), 0u);
    EXPECT_NE(s.find("View2=[C:\\drawings\\plan.tsy:2]\n"), std::string::npos);
    EXPECT_NE(s.find("\n10006 50 60 4\n"), std::string::npos);

    EXPECT_EQ(Read(text), views.m_views[0]);
    ASSERT_EQ(views.applied.size(), 2u);
    const CViewState& a = views.applied[0];
    EXPECT_TRUE(a.hasTarget && a.hasEye && a.hasZoom);
    EXPECT_DOUBLE_EQ(a.target.x, 150);
    EXPECT_DOUBLE_EQ(a.target.y, 260);
    EXPECT_DOUBLE_EQ(a.target.z, 4);
    EXPECT_DOUBLE_EQ(a.eye.z, 750);
    EXPECT_DOUBLE_EQ(a.zoom, 2.5);
    const CViewState& b = views.applied[1];
    EXPECT_EQ(b.frame.left, 700); // pulled back inside the client
    EXPECT_EQ(b.frame.right, 300);
    EXPECT_EQ(b.showState, 1); // the first frame was maximized
}

// Under a decimal comma the text still writes decimal points: the page and
// the views come back as they were.
TEST_F(ViewingText, UnderADecimalCommaNumbersComeBackWhole)
{
    const test_support::CommaLocale comma;
    ASSERT_TRUE(comma.IsSet()) << "no de_DE.UTF-8: run tools/install-deps";
    doc.SetPageSize(11.0, 8.5);
    views.first.zoom = 2.5;
    views.first.target = CPoint3D(150.25, 260.5, 0);
    const std::vector<BYTE> text = Written();
    const std::string s(text.begin(), text.end());
    // Written by the rules of the locale, the height would be 8,5. A reader that followed the
    // locale would stop at the point and take a zoom of 2.5 as 2.
    EXPECT_NE(s.find("\n10019 11 8.5\n"), std::string::npos) << s;
    EXPECT_NE(s.find("\n10004 2.5 1.25 0.8\n"), std::string::npos) << s;

    // Changes the page between writing and reading, so that 11 by 8.5 can have come from the text
    // and from nowhere else.
    doc.SetPageSize(1.0, 1.0);
    Read(text);
    EXPECT_EQ(doc.GetPageWidth(), 11.0);
    EXPECT_EQ(doc.GetPageHeight(), 8.5);
    ASSERT_FALSE(views.applied.empty());
    EXPECT_EQ(views.applied[0].zoom, 2.5);
    EXPECT_EQ(views.applied[0].target.x, 150.25);
    EXPECT_EQ(views.applied[0].target.y, 260.5);
}

// A page size read from a file that the page set-up would not take: no
// number keeps the page as it was, a number beyond the set-up's bounds
// (0.1 to 1e10) is brought to the nearest. What is kept is what is saved.
struct PageCase {
    const char* name;
    const char* row;
    // Width and height are what the document should hold after reading the row; saved is the row
    // it should write afterwards, with the line breaks around it so that a longer number cannot
    // match in part.
    double width;
    double height;
    const char* saved;
};
void PrintTo(const PageCase& c, std::ostream* os)
{
    *os << c.name;
}

class ViewingPageSize : public ViewingText, public ::testing::WithParamInterface<PageCase> { };

TEST_P(ViewingPageSize, IsKeptWithinThePageSetUp)
{
    const PageCase& c = GetParam();
    // The size that a refused row has to leave in place. It differs from every size in the rows,
    // so a kept page cannot be mistaken for one that was read.
    doc.SetPageSize(3.0, 4.0);
    const std::string text = std::string("[Tessaly 2-D] View Parameters. Drawing: [x]\n")
        + "View1=[x:1]\n10001 1 0 0 0 300 200\n" + c.row + "\n";
    Read({ text.begin(), text.end() });
    EXPECT_EQ(doc.GetPageWidth(), c.width);
    EXPECT_EQ(doc.GetPageHeight(), c.height);
    const std::vector<BYTE> written = Written();
    EXPECT_NE(std::string(written.begin(), written.end()).find(c.saved), std::string::npos)
        << c.saved;
}

// One value that is not finite refuses the whole row: with nan as the width, the good height of 11
// is dropped too and 3 by 4 stays. 1e999 is too large for a double and counts as such a value,
// while 1e300 is finite and is brought down to 1e10. Values out of bounds are corrected one by
// one: -8.5 becomes 0.1 and the 11 beside it stays.
INSTANTIATE_TEST_SUITE_P(Rows, ViewingPageSize,
    ::testing::Values(PageCase { "Letter", "10019 8.5 11", 8.5, 11, "\n10019 8.5 11\n" },
        PageCase { "NotANumber", "10019 nan 11", 3, 4, "\n10019 3 4\n" },
        PageCase { "Infinite", "10019 8.5 inf", 3, 4, "\n10019 3 4\n" },
        PageCase { "Overflowing", "10019 1e999 11", 3, 4, "\n10019 3 4\n" },
        PageCase { "Negative", "10019 -8.5 11", 0.1, 11, "\n10019 0.1 11\n" },
        PageCase { "Zero", "10019 0 0", 0.1, 0.1, "\n10019 0.1 0.1\n" },
        PageCase { "Huge", "10019 1e300 5", 1e10, 5, "\n10019 1e+10 5\n" }),
    [](const ::testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

// A damaged file's zoom, target, eye or centre that is no finite number (or
// a zoom of zero or less) is refused with its row: the view keeps its own.
struct DamagedRow {
    const char* name;
    const char* rows; // the rows of section 1 after its 10001 row
    // Adds the tile line after the header. The tiled cases use other row numbers, and their rows
    // have one more number in front of the values.
    bool tiled;
};
void PrintTo(const DamagedRow& c, std::ostream* os)
{
    *os << c.name;
}

class ViewingDamagedRow : public ViewingText, public ::testing::WithParamInterface<DamagedRow> { };

TEST_P(ViewingDamagedRow, IsRefusedAndTheViewKeepsItsOwn)
{
    const DamagedRow& c = GetParam();
    const std::string text = std::string("[Tessaly 2-D] View Parameters. Drawing: [x]\n")
        + (c.tiled ? "KordalyneTile\n" : "") + "View1=[x:1]\n10001 1 0 0 0 300 200\n" + c.rows;
    Read({ text.begin(), text.end() });
    // With no state applied the loop below would check nothing and pass, so the section itself
    // must have been accepted and just its damaged row refused.
    ASSERT_FALSE(views.applied.empty());
    for (const CViewState& s : views.applied) {
        EXPECT_FALSE(s.hasZoom);
        EXPECT_FALSE(s.hasTarget);
        EXPECT_FALSE(s.hasEye);
        EXPECT_FALSE(s.hasDeviceCenter);
    }
}

// Each row has one bad number among good ones, in changing positions, so a check of the first
// number alone would not do. Zero and -2 are finite, but cannot be used as a zoom.
INSTANTIATE_TEST_SUITE_P(Rows, ViewingDamagedRow,
    ::testing::Values(DamagedRow { "ZoomNotANumber", "10004 nan 1.25 0.8\n", false },
        DamagedRow { "ZoomInfinite", "10004 inf 1.25 0.8\n", false },
        DamagedRow { "ZoomOverflowing", "10004 1e999 1.25 0.8\n", false },
        DamagedRow { "ZoomZero", "10004 0 1.25 0.8\n", false },
        DamagedRow { "ZoomNegative", "10004 -2 1.25 0.8\n", false },
        DamagedRow { "TargetNotANumber", "10006 50 nan 0\n", false },
        DamagedRow { "TargetInfiniteDepth", "10006 50 60 -inf\n", false },
        DamagedRow { "EyeInfinite", "10007 0 inf 750\n", false },
        DamagedRow { "CentreNotANumber", "10018 nan 300\n", false },
        DamagedRow { "TiledZoomInfinite", "10011 0 inf 1.25 0.8\n", true },
        DamagedRow { "TiledTargetNotANumber", "10013 1 nan 5 0\n", true },
        DamagedRow { "TiledEyeInfinite", "10014 2 0 0 inf\n", true }),
    [](const ::testing::TestParamInfo<DamagedRow>& info) { return std::string(info.param.name); });

TEST_F(ViewingText, ForeignHeaderChangesNoWindow)
{
    const std::string text = "[Other 2-D] View Parameters.\nView1=[x:1]\n10004 3 1.25 0.8\n";
    // The call still returns the first view, so the result does not tell a foreign text from a
    // good one. The 10004 row would be valid under the right header, and the empty list shows that
    // it was not applied.
    EXPECT_EQ(Read({ text.begin(), text.end() }), views.m_views[0]);
    EXPECT_TRUE(views.applied.empty());
}

} // namespace
