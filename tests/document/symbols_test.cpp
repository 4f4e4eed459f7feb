// Symbols: the placement frame of sibling-product symbols, symbol names from
// drawings kept inside the symbol folder, the symbol-file table, and Load
// Symbol reading a drawing file's header.
#include "doc_test_support.h"

#include "../support/command_app_context.h"
#include "document/krd_doc.h"
#include "platform/archive.h"
#include "platform/file.h"
#include "platform/resources.h"
#include "render/symbol_frame.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// One row of the frame table. `entered` holds the points the user has given so far, one to four of
// them, and the other fields are what ComputeSymbolFrame must produce from them.
struct FrameCase {
    const char* name;
    double width;
    double height;
    std::vector<CPoint3D> entered;
    int scaleMode;
    // Corner order is base start, base end, then the corner over the start and the corner over the
    // end. The handles of a loaded symbol come in the same order.
    CPoint3D expected[4];
    double scale;
    // Each side of the frame as a vector divided by the scaled height, with the sign of x turned.
    // In the skewed row the left side runs from (0, 0) to (2, 5); over height 5 that is (0.4, 1),
    // stored as (-0.4, 1).
    double left[2];
    double right[2];
};

// Compares x and y only, so a wrong z passes unnoticed. The tolerance absorbs rounding from
// scaling and rotation.
void ExpectPoint(const CPoint3D& actual, const CPoint3D& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << what;
}

// Records what the symbol-record reader was handed.
class RecordingServices : public CommandAppContext {
public:
    // Leaves the device context, viewport and points alone, so tests may pass null for the first
    // two. `fileName` must not be null, because it is copied into a std::string. The 7 is an
    // arbitrary mark: a caller returning 7 must have got it from here.
    int ReadSymbolRecords(CDC*, CViewPort*, std::intptr_t handle, const char* fileName, CPoint3D*,
        int count, int mode) override
    {
        calls.push_back({ handle, fileName, count, mode });
        return 7;
    }
    struct Call {
        // 0 when the symbol comes from a file on disk, -1 when its name was found in the
        // document's symbol-file table.
        std::intptr_t handle;
        std::string name;
        int count;
        int mode;
    };
    mutable std::vector<Call> calls;
};

// Builds a real folder tree in a temporary directory, since links and missing files can only be
// tested against a file system. The documents in these tests are never handed `services`; they
// reach it by themselves, which is why its call list fills up.
class SymbolFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QDir root(m_dir.path());
        // mkpath also creates the parent "Symbols". The folders have to exist before Touch, which
        // creates files but no directories.
        root.mkpath("Symbols/sub");
        root.mkpath("Outside");
        Touch("Symbols/chair.kw2");
        Touch("Symbols/sub/table.kw2");
        Touch("Outside/secret.kw2");
        // One link to a file and one to a directory. Both names look like plain relative paths
        // inside the folder, so only following the link shows that the target lies outside.
        symlink(Path("Outside/secret.kw2").c_str(), Path("Symbols/escape.kw2").c_str());
        symlink(Path("Outside").c_str(), Path("Symbols/linked").c_str());
        // The folder against which InsertSymbolFile resolves relative names.
        m_settings.paths[kSymbolDir] = Path("Symbols").c_str();
    }
    std::string Path(const char* relative) const
    {
        return m_dir.path().toStdString() + "/" + relative;
    }
    // A failed assertion here leaves only this helper; SetUp would carry on with the file missing.
    // The single byte makes the file exist without making it a drawing.
    void Touch(const char* relative)
    {
        QFile file(QString::fromStdString(Path(relative)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }

    QTemporaryDir m_dir;
    RecordingServices services;
    // The same object as `services`, seen through its base class.
    CommandAppContext& m_settings = services;
};

} // namespace

TEST(SymbolFrame, CompletesTheMissingPointsAndMapsIntoTheFrame)
{
    const CPoint3D p0(1, 2, 0);
    // With a free scale the base length sets the size: 20 units over a width of 10 gives scale 2,
    // so the height grows from 5 to 10. With scaleMode 1 the scale stays 1 and the base end is
    // pulled back from (21, 2) to (11, 2), keeping only the direction.
    const FrameCase cases[] = {
        { "one point", 10, 5, { p0 }, 0,
            { p0, CPoint3D(11, 2, 0), CPoint3D(1, 7, 0), CPoint3D(11, 7, 0) }, 1, { 0, 1 },
            { 0, 1 } },
        { "base twice the width", 10, 5, { p0, CPoint3D(21, 2, 0) }, 0,
            { p0, CPoint3D(21, 2, 0), CPoint3D(1, 12, 0), CPoint3D(21, 12, 0) }, 2, { 0, 1 },
            { 0, 1 } },
        { "fixed size", 10, 5, { p0, CPoint3D(21, 2, 0) }, 1,
            { p0, CPoint3D(11, 2, 0), CPoint3D(1, 7, 0), CPoint3D(11, 7, 0) }, 1, { 0, 1 },
            { 0, 1 } },
        { "base upwards", 10, 5, { p0, CPoint3D(1, 12, 0) }, 0,
            { p0, CPoint3D(1, 12, 0), CPoint3D(-4, 2, 0), CPoint3D(-4, 12, 0) }, 1, { 1, 0 },
            { 1, 0 } },
        { "skewed frame", 10, 5,
            { CPoint3D(0, 0, 0), CPoint3D(10, 0, 0), CPoint3D(2, 5, 0), CPoint3D(13, 5, 0) }, 0,
            { CPoint3D(0, 0, 0), CPoint3D(10, 0, 0), CPoint3D(2, 5, 0), CPoint3D(13, 5, 0) }, 1,
            { -0.4, 1 }, { -0.6, 1 } },
    };
    for (const FrameCase& c : cases) {
        // Room for all four corners is needed whatever the count, because the call writes the
        // missing ones into the same array.
        CPoint3D points[4];
        for (std::size_t i = 0; i < c.entered.size(); ++i)
            points[i] = c.entered[i];
        SymbolFrameResult result;
        ComputeSymbolFrame(c.width, c.height, points, int(c.entered.size()), c.scaleMode, result);
        for (int i = 0; i < 4; ++i)
            ExpectPoint(points[i], c.expected[i], c.name);
        EXPECT_NEAR(result.scale, c.scale, 1e-9) << c.name;
        EXPECT_NEAR(result.leftX, c.left[0], 1e-9) << c.name;
        EXPECT_NEAR(result.leftY, c.left[1], 1e-9) << c.name;
        EXPECT_NEAR(result.rightX, c.right[0], 1e-9) << c.name;
        EXPECT_NEAR(result.rightY, c.right[1], 1e-9) << c.name;
        EXPECT_DOUBLE_EQ(result.originX, c.expected[0].x) << c.name;
        EXPECT_DOUBLE_EQ(result.originY, c.expected[0].y) << c.name;
    }
}

TEST(SymbolFrame, GivesTheBaseDirectionSineFirst)
{
    // A 3-4-5 triangle times ten: length 50, sine 40/50 and cosine 30/50. Unequal values expose a
    // swap of the two.
    CPoint3D points[4] = { CPoint3D(0, 0, 0), CPoint3D(30, 40, 0) };
    SymbolFrameResult result;
    ComputeSymbolFrame(10, 5, points, 2, 0, result);
    EXPECT_DOUBLE_EQ(result.baseLength, 50);
    EXPECT_DOUBLE_EQ(result.baseSin, 0.8);
    EXPECT_DOUBLE_EQ(result.baseCos, 0.6);
}

TEST(SymbolFrame, ZeroSizesAndCoincidentPointsStayFinite)
{
    CPoint3D points[4] = { CPoint3D(0, 0, 0), CPoint3D(10, 0, 0) };
    SymbolFrameResult result;
    ComputeSymbolFrame(0, 0, points, 2, 0, result);
    // A zero width acts like 0.001: the base of 10 divided by that gives 10000 instead of
    // infinity.
    EXPECT_NEAR(result.scale, 10000, 1e-6);

    // A base of no length has no direction, so dividing by its length would give NaN. Both scale
    // modes have to cope, and the completed corners are sampled along with the result.
    CPoint3D same[4] = { CPoint3D(3, 3, 0), CPoint3D(3, 3, 0) };
    for (int mode : { 0, 1 }) {
        ComputeSymbolFrame(10, 5, same, 2, mode, result);
        for (double value : { result.scale, result.leftX, result.leftY, result.rightX,
                 result.rightY, same[2].x, same[3].y })
            EXPECT_TRUE(std::isfinite(value)) << mode;
    }
}

TEST_F(SymbolFolder, NamesFromDrawingsStayInsideTheSymbolFolder)
{
    const std::string folder = Path("Symbols");
    // Backslashes count as separators and a leading "./" is dropped. Any ".." is refused, even in
    // "sub/../chair.kw2", which would end up inside the folder. A name must also belong to an
    // existing file.
    const struct {
        const char* name;
        const char* resolved; // relative to the folder, null when refused
    } cases[] = {
        { "chair.kw2", "chair.kw2" },
        { "sub/table.kw2", "sub/table.kw2" },
        { "sub\\table.kw2", "sub/table.kw2" },
        { "./chair.kw2", "chair.kw2" },
        { "/etc/passwd", nullptr },
        { "C:\\SYMBOLS\\CHAIR.KW2", nullptr },
        { "../Outside/secret.kw2", nullptr },
        { "sub/../chair.kw2", nullptr },
        { "..\\Outside\\secret.kw2", nullptr },
        { "escape.kw2", nullptr }, // a link out of the folder
        { "linked/secret.kw2", nullptr },
        { "~/secret.kw2", nullptr },
        { "missing.kw2", nullptr },
        { "", nullptr },
        { nullptr, nullptr },
    };
    char real[PATH_MAX];
    // Resolved names come back with links followed, and the temporary directory may itself be
    // reached through a link, so the expected prefix has to be the real path too.
    ASSERT_NE(realpath(folder.c_str(), real), nullptr);
    for (const auto& c : cases) {
        // A preset value shows that a refusal leaves the output parameter unwritten.
        CString resolved("untouched");
        const BOOL ok = CKrdDoc::ResolveSymbolPath(c.name, folder.c_str(), resolved);
        const char* label = c.name ? c.name : "null";
        EXPECT_EQ(ok != FALSE, c.resolved != nullptr) << label;
        if (c.resolved)
            EXPECT_EQ(std::string(resolved.GetString()), std::string(real) + "/" + c.resolved)
                << label;
        else
            EXPECT_STREQ(resolved, "untouched") << label;
    }
}

TEST_F(SymbolFolder, InsertingHandsResolvedNamesAndListedFilesToTheReader)
{
    CKrdDoc doc;
    CPoint3D points[4] = {};
    EXPECT_EQ(doc.InsertSymbolFile(nullptr, nullptr, points, 2, 0, "chair.kw2"), 7);
    // Has to stop the test on failure, as the next lines index into the list.
    ASSERT_EQ(services.calls.size(), 1u);
    EXPECT_EQ(services.calls[0].handle, 0);
    char real[PATH_MAX];
    ASSERT_NE(realpath(Path("Symbols/chair.kw2").c_str(), real), nullptr);
    EXPECT_EQ(services.calls[0].name, real);
    EXPECT_EQ(services.calls[0].count, 2);

    // Refused names and missing files never reach the reader.
    for (const char* name : { "../Outside/secret.kw2", "escape.kw2", "none.kw2" })
        EXPECT_EQ(doc.InsertSymbolFile(nullptr, nullptr, points, 1, 0, name), 0) << name;
    EXPECT_EQ(services.calls.size(), 1u);

    // A file in the table is read from it, without opening any file.
    doc.GetSymbolFileEntry(3)->name = "C:\\KORD\\Gone.KW2";
    // Table names match without regard to case, and the lookup must get as far as slot 3.
    EXPECT_TRUE(doc.IsSymbolFileListed("c:\\kord\\gone.kw2"));
    // A drive path like this is refused by ResolveSymbolPath, so the 7 shows that the table is
    // consulted before the name is resolved.
    EXPECT_EQ(doc.InsertSymbolFile(nullptr, nullptr, points, 1, 2, "C:\\KORD\\GONE.KW2"), 7);
    ASSERT_EQ(services.calls.size(), 2u);
    EXPECT_EQ(services.calls[1].handle, -1);
    EXPECT_EQ(services.calls[1].mode, 2);
    // Indexes outside the table give null rather than a neighbouring entry.
    EXPECT_EQ(doc.GetSymbolFileEntry(100), nullptr);
    EXPECT_EQ(doc.GetSymbolFileEntry(-1), nullptr);
}

TEST_F(SymbolFolder, WithoutANameTheCommandPathIsUsedWithTheNativeExtension)
{
    CKrdDoc doc;
    CPoint3D points[4] = {};
    // With neither a name nor a command path there is nothing to read, and the result is 0.
    EXPECT_EQ(doc.InsertSymbolFile(nullptr, nullptr, points, 1, 0, ""), 0);
    // The command path below is set without an extension. The upper-case ".TSY" is what gets
    // appended, which matters where file names are case sensitive.
    Touch("Outside/picked.TSY");
    doc.PushCommandRecord(10357, 8);
    doc.SetCommandFilePath(Path("Outside/picked").c_str());
    // A path the user chose is taken as it is, outside the folder too.
    EXPECT_EQ(doc.InsertSymbolFile(nullptr, nullptr, points, 1, 0, nullptr), 7);
    ASSERT_EQ(services.calls.size(), 1u);
    EXPECT_EQ(services.calls[0].name, Path("Outside/picked.TSY"));
}

TEST_F(SymbolFolder, LoadingAMissingSymbolByPathSaysSoAndEndsTheCommand)
{
    RecordingMessageHandler messages;
    MessageHandler* previous = SetMessageHandler(&messages);
    CKrdDoc doc;
    // Starts Load Symbol, command 10357, so that the last check can tell that it ended.
    m_settings.StartCommand(doc, 10357, 0x4000);
    doc.LoadSymbolFromPath(Path("none.tsy").c_str(), FALSE);
    // Restored before the assertions: a failing ASSERT returns at once and would leave the handler
    // pointing at a destroyed local.
    SetMessageHandler(previous);
    ASSERT_EQ(messages.requests().size(), 1u);
    EXPECT_EQ(
        std::string(messages.requests()[0].text.GetString()), Path("none.tsy") + " was not found!");
    EXPECT_NE(doc.GetCurrentCommand(), 10357);
}

TEST_F(SymbolFolder, AFileThatIsNoDrawingEndsLoadSymbolWithABeep)
{
    RecordingMessageHandler messages;
    MessageHandler* previous = SetMessageHandler(&messages);
    CKrdDoc doc;
    // The pending path is static, shared by all documents, and takes the place of a file dialog's
    // answer.
    CKrdDoc::SetPendingSymbolPath(Path("Symbols/chair.kw2").c_str());
    doc.OnLoadSymbol();
    SetMessageHandler(previous);
    EXPECT_EQ(messages.beeps().size(), 1u);
    EXPECT_NE(doc.GetCurrentCommand(), 10357);
    // The path is used up even when loading fails, so a later Load Symbol does not pick up the
    // stale one.
    EXPECT_TRUE(CKrdDoc::GetPendingSymbolPath().IsEmpty());
}

namespace {

// Symbol drawings saved by the document's own writer.
class SymbolDrawing : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // A line across (10, 20)..(40, 60) with the reference points given.
    std::string Save(const char* name, std::vector<CPoint3D> references, double unitFactor = 1.0)
    {
        CKrdDoc symbol;
        // The factor is relative to a new document's default unit, so 1.0 keeps symbol and
        // receiving document in the same unit.
        symbol.SetDrawingUnit(symbol.GetDrawingUnit() * unitFactor);
        AddLine(symbol, { CPoint3D(10, 20, 0), CPoint3D(40, 60, 0) });
        CHandleRecord& handles = *symbol.GetHandlePoints();
        handles.count = int(references.size());
        for (std::size_t i = 0; i < references.size(); ++i)
            handles.points[i] = references[i];
        const std::string path = m_dir.path().toStdString() + "/" + name;
        // ASSERT cannot be used in a function that returns a value, so a failed save is reported
        // and the path is still returned.
        EXPECT_TRUE(symbol.SaveDrawingFile(path.c_str()));
        return path;
    }
    // Runs the whole command through the pending path and returns a copy of the record, which
    // later loads into the same document cannot change.
    CKrdDoc::CSymbolInsertRecord Load(const std::string& path)
    {
        CKrdDoc::SetPendingSymbolPath(path.c_str());
        doc.OnLoadSymbol();
        EXPECT_EQ(doc.GetCurrentCommand(), 10357);
        return *doc.GetSymbolInsertRecord();
    }

    QTemporaryDir m_dir;
    // Declared before `doc`, so it is constructed first and outlives the document.
    CommandAppContext m_app;
    CKrdDoc doc;
};

} // namespace

TEST_F(SymbolDrawing, WithoutReferencePointsTheHandlesAreTheExtentCorners)
{
    const CKrdDoc::CSymbolInsertRecord record = Load(Save("plain.tsy", {}));
    ExpectPoint(record.corners[0], CPoint3D(0, 0, 0), "first corner");
    // The extents run from (10, 20) to (40, 60). Taken relative to their first corner they become
    // (0, 0) to (30, 40).
    ExpectPoint(record.corners[1], CPoint3D(30, 40, 0), "second corner");
    ASSERT_EQ(record.count, 4);
    const CPoint3D corners[]
        = { CPoint3D(0, 0, 0), CPoint3D(30, 0, 0), CPoint3D(0, 40, 0), CPoint3D(30, 40, 0) };
    for (int i = 0; i < 4; ++i)
        ExpectPoint(record.points[std::size_t(i)], corners[i], "handle");
}

TEST_F(SymbolDrawing, CoincidentReferencePointsCollapse)
{
    // Equality ignores z: the first row's points differ by 9 in height and still count as one.
    // Once the first two coincide the third is dropped as well, although it lies apart, because
    // two handles without a base direction say nothing.
    const struct {
        const char* name;
        std::vector<CPoint3D> references;
        int count;
    } cases[] = {
        { "first two equal", { CPoint3D(15, 25, 0), CPoint3D(15, 25, 9), CPoint3D(30, 30, 0) }, 1 },
        { "third equals second", { CPoint3D(15, 25, 0), CPoint3D(20, 30, 0), CPoint3D(20, 30, 0) },
            2 },
        { "all apart", { CPoint3D(15, 25, 0), CPoint3D(20, 30, 0), CPoint3D(25, 30, 0) }, 3 },
    };
    for (const auto& c : cases) {
        // Each pass overwrites the same file and loads it into the same document, so a count left
        // over from the previous row would show.
        const CKrdDoc::CSymbolInsertRecord record = Load(Save("refs.tsy", c.references));
        EXPECT_EQ(record.count, c.count) << c.name;
        // Relative to the extents' first corner (10, 20).
        ExpectPoint(record.points[0], CPoint3D(5, 5, 0), c.name);
    }
}

TEST_F(SymbolDrawing, ASymbolInADrawingUnitTwiceTheDocumentsIsHalvedAboutItsFirstHandle)
{
    // A factor of 2 halves distances from the first handle: the corner (10, 20) lies 10 below and
    // left of (20, 30) and moves to 5 away, at (15, 25).
    const CKrdDoc::CSymbolInsertRecord record
        = Load(Save("double.tsy", { CPoint3D(20, 30, 0), CPoint3D(40, 30, 0) }, 2.0));
    // About (20, 30): corners (15, 25) and (30, 45), handles (20, 30) and
    // (30, 30), all then relative to (15, 25).
    ExpectPoint(record.corners[1], CPoint3D(15, 20, 0), "second corner");
    ASSERT_EQ(record.count, 2);
    ExpectPoint(record.points[0], CPoint3D(5, 5, 0), "first handle");
    ExpectPoint(record.points[1], CPoint3D(15, 5, 0), "second handle");
}

TEST_F(SymbolDrawing, TheSavedSymbolIsInsertedAtThePlacement)
{
    const std::string path = Save("insert.tsy", {});
    // Loading fills the insert record that the merge relies on, so it comes before the command
    // path and the placement.
    Load(path);
    doc.SetCommandFilePath(path.c_str());
    const int before = doc.GetNextEntityID();
    const CPoint3D placement(100, 200, 0);
    ASSERT_TRUE(doc.MergeAndReleaseStorage(&placement, 1));
    CPoint3D low;
    CPoint3D high;
    // The document held nothing before, so its extents are those of the inserted symbol alone: 30
    // by 40, with its first corner on the placement point.
    doc.GetDrawingExtents(&low, &high, FALSE, TRUE, TRUE);
    EXPECT_GT(doc.GetNextEntityID(), before);
    ExpectPoint(low, CPoint3D(100, 200, 0), "placed minimum");
    ExpectPoint(high, CPoint3D(130, 240, 0), "placed maximum");
}

TEST_F(SymbolDrawing, ABrokenHeaderLeavesTheRecordAsItWas)
{
    CKrdDoc::CSymbolInsertRecord record;
    // Recognisable values that differ from an empty record, so that a partial overwrite would be
    // seen.
    record.count = 2;
    record.corners[1] = CPoint3D(7, 8, 0);
    const BYTE shortHeader[] = { 0, 0, 0, 0, 0, 0, 0x24, 0x40 };
    CMemFile file(shortHeader, sizeof shortHeader);
    CArchive ar(&file, CArchive::load);
    // The header ends after eight bytes. The test catches nothing, so the failure has to arrive as
    // a return value of 0, with the record filled in only after a complete read.
    EXPECT_EQ(doc.ReadSymbolHeader(ar, record), 0);
    EXPECT_EQ(record.count, 2);
    ExpectPoint(record.corners[1], CPoint3D(7, 8, 0), "kept");
}
