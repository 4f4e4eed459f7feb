// The catalogue's names, tests, tables and folder enumeration.
#include "clipart/clip_catalog.h"

#include "clipart_fixture.h"
#include "platform/compound_file.h"

using clipart_test::ClipArtTest;

namespace {

// Copies the names into standard strings so a whole list can be compared with a brace-written
// vector, and googletest can print both sides when they differ.
std::vector<std::string> Strings(const std::vector<CString>& names)
{
    std::vector<std::string> out;
    for (const CString& name : names)
        out.push_back(name.str());
    return out;
}

} // namespace

TEST_F(ClipArtTest, PagePathsNumberEveryPageButTheFirst)
{
    // Page 0 carries no number, while page 3 becomes "Animals3.prv". The folder is passed once
    // without and once with a trailing slash, and both must give exactly one separator.
    EXPECT_EQ(MakePreviewPagePath(0, "Animals", "/c/Animals").str(), "/c/Animals/Animals.prv");
    EXPECT_EQ(MakePreviewPagePath(3, "Animals", "/c/Animals/").str(), "/c/Animals/Animals3.prv");
    const CString catalogue = GetClipArtCatalogFolder();
    // The catalogue folder ends in a slash. The expectations below rely on that, as they append
    // folder and file names directly to it.
    EXPECT_EQ(catalogue.str(), (dir.filePath("data") + "/tessaly/Clipart Etc/").toStdString());
    EXPECT_EQ(MakeCategoryFilePath("Signs", true).str(), (catalogue + "Signs/Signs.prv").str());
    EXPECT_EQ(GetSearchTablePath().str(),
        (catalogue + "(Results of Last Find)/(Results of Last Find).tbl").str());
}

TEST(ClipNames, MetafilesAndCatalogueFilesByExtensionInAnyCase)
{
    // The last two fields are the expected answers of the same call, with its second argument
    // false and then true.
    struct Case {
        const char* name;
        bool metafile;
        bool catalogue;
        bool catalogueImported;
    };
    // The extension must belong to the file name itself, so "dir.wmf/logo" is no metafile although
    // its folder ends in ".wmf". "ArrowsIMPORTED" has no extension at all and counts as a
    // catalogue name only when the second argument is true.
    const Case cases[] = {
        { "logo.WMF", true, false, false },
        { "logo.emf", true, false, false },
        { "logo", false, false, false },
        { "dir.wmf/logo", false, false, false },
        { "PAGE.PRV", false, true, true },
        { "Signs.tbl", false, true, true },
        { "Signs.TBL", false, true, true },
        { "ArrowsIMPORTED", false, false, true },
        { "tree.png", false, false, false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsClipMetafileName(c.name), c.metafile) << c.name;
        EXPECT_EQ(IsCatalogFileName(c.name, false), c.catalogue) << c.name;
        EXPECT_EQ(IsCatalogFileName(c.name, true), c.catalogueImported) << c.name;
    }
}

TEST_F(ClipArtTest, ClipTableReadsItsCountAndEveryName)
{
    const QString path = dir.filePath("t.tbl");
    struct Case {
        QByteArray bytes;
        int count;
        std::vector<std::string> clips;
        bool manyPages;
    };
    // The count is taken from the first line, not from the names that follow: "200" with one clip
    // still gives 200. A first line that is no number gives 0 but is used up all the same, so
    // "many" does not turn up as a clip. The last line needs no line end, and manyPages changes
    // between 200 and 201.
    const Case cases[] = {
        { "3\r\na.wmf\r\nb.wmf\r\nc.png\r\n", 3, { "a.wmf", "b.wmf", "c.png" }, false },
        { "2\na.wmf\nb.wmf", 2, { "a.wmf", "b.wmf" }, false },
        { "many\r\na.wmf\r\n", 0, { "a.wmf" }, false },
        { "200\r\nx\r\n", 200, { "x" }, false },
        { "201\r\nx\r\n", 201, { "x" }, true },
    };
    for (const Case& c : cases) {
        WriteBytes(path, c.bytes);
        ClipTable table;
        ASSERT_TRUE(ReadClipTableFile(FromQString(path), table));
        EXPECT_EQ(table.count, c.count) << c.bytes.constData();
        EXPECT_EQ(Strings(table.clips), c.clips) << c.bytes.constData();
        EXPECT_EQ(table.manyPages, c.manyPages) << c.bytes.constData();
    }
}

TEST_F(ClipArtTest, SearchTableHasNoCountLine)
{
    // The path has to be the one GetSearchTablePath returns. In an ordinary table the first line
    // is consumed as the count, as the "many" case above shows; here it must come back as the
    // first clip.
    const QString path = ToQString(GetSearchTablePath());
    WriteBytes(path, "/c/Trees/tree.wmf\r\n/c/Trees/Palmtree.WMF\r\n");
    ClipTable table;
    ASSERT_TRUE(ReadClipTableFile(FromQString(path), table));
    EXPECT_EQ(table.count, 0);
    EXPECT_EQ(Strings(table.clips),
        (std::vector<std::string> { "/c/Trees/tree.wmf", "/c/Trees/Palmtree.WMF" }));
}

TEST_F(ClipArtTest, MissingTableIsReportedAndReadsEmpty)
{
    ClipTable table;
    // A count other than 0 is set beforehand, so the check below proves that a failed read resets
    // the table and does not merely leave it alone.
    table.count = 7;
    EXPECT_FALSE(ReadClipTableFile(FromQString(dir.filePath("none.tbl")), table));
    EXPECT_EQ(table.count, 0);
    // This has to stop the test when it fails, because the next line indexes the first message.
    ASSERT_EQ(messages.requests().size(), 1u);
    EXPECT_EQ(messages.requests()[0].text.str(), kCatalogMissingMessage);
}

TEST_F(ClipArtTest, CategoryFolderListsItsClipsSortedWithoutCatalogueFilesOrFolders)
{
    // The files are created out of order, so the sorted result cannot come from creation order.
    for (const char* name : { "zebra.wmf", "Apple.png", "mouse.WMF", "Signs.tbl", "PAGE.PRV" })
        WriteBytes(SourcePath(QString("Animals/") + name), "x");
    QDir().mkpath(SourcePath("Animals/inner"));
    QDir().mkpath(SourcePath("Signs"));
    // A folder whose name ends in "IMPORTED" must stay out of the category list, whereas "Signs"
    // is listed although it is empty.
    QDir().mkpath(SourcePath("OldIMPORTED"));
    EXPECT_EQ(Strings(ListCategoryClips(GetClipArtSourceFolder() + "Animals")),
        (std::vector<std::string> { "Apple.png", "mouse.WMF", "zebra.wmf" }));
    // The count must agree with the list: five files and one folder, less the two catalogue files
    // and the folder, leave 3.
    EXPECT_EQ(CountClipFolderEntries(GetClipArtSourceFolder() + "Animals"), 3);
    EXPECT_EQ(Strings(ListCategoryFolders()), (std::vector<std::string> { "Animals", "Signs" }));
}

TEST_F(ClipArtTest, CategoryListRoundTripsAndAMissingOneIsReported)
{
    std::vector<CString> read;
    // This read must come before the write below, while there is still no list file to find.
    EXPECT_FALSE(ReadCategoryListFile(read));
    EXPECT_EQ(messages.requests().size(), 1u);
    // The empty name in the middle must survive, so the text form keeps blank lines as entries.
    // The packed form tested further down drops them.
    ASSERT_TRUE(WriteCategoryListFile({ "Arrows", "", "Signs" }));
    ASSERT_TRUE(ReadCategoryListFile(read));
    EXPECT_EQ(Strings(read), (std::vector<std::string> { "Arrows", "", "Signs" }));
    // Names that would lead out of the catalogue are no categories.
    WriteBytes(ToQString(GetClipArtCatalogFolder() + "(Allcategory).tbl"),
        "../../outside\r\nSigns\r\n..\r\n.\r\na/b\r\nc\\d\r\n");
    read.clear();
    ASSERT_TRUE(ReadCategoryListFile(read));
    EXPECT_EQ(Strings(read), (std::vector<std::string> { "Signs" }));
}

TEST_F(ClipArtTest, MissingClipFileIsReportedOnce)
{
    WriteBytes(SourcePath("Signs/stop.wmf"), "x");
    EXPECT_TRUE(CheckClipFileExists(FromQString(SourcePath("Signs/stop.wmf"))));
    EXPECT_FALSE(CheckClipFileExists(FromQString(SourcePath("Signs/go.wmf"))));
    // A folder of that name exists, but a folder does not count as a clip file.
    EXPECT_FALSE(CheckClipFileExists(FromQString(SourcePath("Signs"))));
    // Two of the three calls failed, each adding one message; the call that found its file added
    // none.
    ASSERT_EQ(messages.requests().size(), 2u);
    EXPECT_EQ(messages.requests()[0].text.str(), "Could not find file.");
}

namespace {

std::vector<BYTE> BytesOf(const std::string& text)
{
    // The length comes from the string and not from a terminator, so a NUL inside the text is
    // copied too. The "Nul.tbl" stream below depends on this.
    return std::vector<BYTE>(text.begin(), text.end());
}

// A packed catalogue file holding `streams` (name, bytes) at its root.
std::vector<BYTE> PackedFile(const std::vector<std::pair<std::string, std::vector<BYTE>>>& streams)
{
    // Streams are added between CreateInMemory and CommitToMemory, which hands over the finished
    // bytes. The checks are EXPECT because googletest's ASSERT macros cannot be used in a function
    // that returns a value.
    CCompoundFileWriter writer;
    writer.CreateInMemory();
    for (const auto& [name, bytes] : streams)
        EXPECT_TRUE(writer.AddStream(name.c_str(), bytes));
    std::vector<BYTE> file;
    EXPECT_TRUE(writer.CommitToMemory(file));
    return file;
}

std::vector<std::string> Texts(const std::vector<CString>& lines)
{
    std::vector<std::string> texts;
    for (const CString& line : lines)
        texts.push_back(line.str());
    return texts;
}

} // namespace

// The packed catalogue's streams read as the text forms do; names that would
// lead out of their folder are no categories, and as clips keep their line
// (the later clips keep their cells) but empty.
TEST(PackedCatalog, StreamsReadLikeTheTextForms)
{
    // The category stream mixes all three line ends, including a lone "\r" after "Flow Chart". The
    // length 9 in "Nul.tbl" is needed to keep the text beyond its NUL, which would otherwise end
    // the literal.
    const std::vector<BYTE> file = PackedFile({
        { "(Allcategory)", BytesOf("Arrows\nSigns\r\n..\n\nFlow Chart\rsub/dir\nFurniture") },
        { "Signs.tbl", BytesOf("3\r\nstop.wmf\n../../secret.png\r\nyield.wmf") },
        { "Many.tbl", BytesOf("201\nx.wmf") },
        { "Odd.tbl", BytesOf("many\nx.wmf\ny.wmf\n") },
        { std::string("Nul.tbl"), BytesOf(std::string("1\na\0b.wmf", 9)) },
    });
    CCompoundFileReader storage;
    ASSERT_TRUE(storage.OpenMemory(file.data(), file.size()));
    std::vector<CString> categories;
    ASSERT_TRUE(ReadCategoryListStream(storage, categories));
    EXPECT_EQ(Texts(categories),
        (std::vector<std::string> { "Arrows", "Signs", "Flow Chart", "Furniture" }));

    struct Case {
        const char* category;
        bool read;
        int count;
        std::vector<std::string> clips;
        bool manyPages;
    };
    // In "Signs" the refused second name leaves an empty entry, so "yield.wmf" stays at index 2.
    // The name holding a NUL also becomes empty instead of being cut to "a".
    const Case cases[] = {
        { "Signs", true, 3, { "stop.wmf", "", "yield.wmf" }, false },
        { "Many", true, 201, { "x.wmf" }, true },
        { "Odd", true, 0, { "x.wmf", "y.wmf" }, false },
        { "Nul", true, 1, { "" }, false },
        { "Missing", false, 0, {}, false },
        { "..", false, 0, {}, false },
    };
    for (const Case& c : cases) {
        ClipTable table;
        // A leftover clip shows that the reader empties the table even when it returns false, as
        // "Missing" and ".." expect no clips.
        table.clips.push_back("stale");
        EXPECT_EQ(ReadClipTableStream(storage, c.category, table), c.read) << c.category;
        EXPECT_EQ(table.count, c.count) << c.category;
        EXPECT_EQ(Texts(table.clips), c.clips) << c.category;
        EXPECT_EQ(table.manyPages, c.manyPages) << c.category;
    }
}

// Truncated, damaged and oversized packed files are refused or read within
// their bounds, never more.
TEST(PackedCatalog, DamagedFilesAreRefusedNeverOverread)
{
    // Two categories and two clips are stored here; the upper bounds checked in the loop below
    // come from these numbers.
    const std::vector<BYTE> good = PackedFile({
        { "(Allcategory)", BytesOf("Arrows\r\nSigns\r\n") },
        { "Signs.tbl", BytesOf("2\r\nstop.wmf\r\nyield.wmf\r\n") },
    });
    std::vector<std::vector<BYTE>> damaged;
    for (std::size_t cut : { std::size_t(0), std::size_t(1), std::size_t(8), std::size_t(511),
             std::size_t(512), std::size_t(1000), good.size() / 2, good.size() - 1 }) {
        // Keeps only real truncations: a cut at or past the end would leave the file whole or run
        // the iterator beyond it.
        if (cut < good.size())
            damaged.emplace_back(good.begin(), good.begin() + std::ptrdiff_t(cut));
    }
    // Every 97th byte flipped; the header's sector sizes and counts among them.
    for (std::size_t step : { std::size_t(97), std::size_t(13) }) {
        // Each step starts from a fresh copy, so the flips of one pass do not add to the other's.
        std::vector<BYTE> flipped = good;
        for (std::size_t i = 0; i < flipped.size(); i += step)
            flipped[i] = BYTE(~flipped[i]);
        damaged.push_back(flipped);
    }
    // The noise is computed, not random, so a failing file can be reproduced. Byte 0 is 0, and
    // byte 1 is the low eight bits of 2654435761 >> 13, which is 187.
    std::vector<BYTE> noise(4096);
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] = BYTE((i * 2654435761u) >> 13);
    damaged.push_back(noise);
    for (std::size_t i = 0; i < damaged.size(); ++i) {
        CCompoundFileReader storage;
        // Refusing to open is an accepted outcome. A file that does open may still read well or
        // badly, so the return values below are ignored and only the sizes are checked.
        if (!storage.OpenMemory(damaged[i].data(), damaged[i].size()))
            continue;
        std::vector<CString> categories;
        ReadCategoryListStream(storage, categories);
        ClipTable table;
        ReadClipTableStream(storage, "Signs", table);
        EXPECT_LE(categories.size(), 2u) << "file " << i;
        EXPECT_LE(table.clips.size(), 2u) << "file " << i;
    }

    // A stream larger than a catalogue's is not read at all.
    std::string huge = "1\r\n";
    // With the three bytes already there, the stream ends up three bytes over the limit.
    huge.append(kMostCatalogStreamBytes, 'a');
    const std::vector<BYTE> big = PackedFile({ { "Big.tbl", BytesOf(huge) } });
    CCompoundFileReader storage;
    // The packed file itself is sound and must open; the refusal has to come from reading the
    // oversized stream.
    ASSERT_TRUE(storage.OpenMemory(big.data(), big.size()));
    ClipTable table;
    EXPECT_FALSE(ReadClipTableStream(storage, "Big", table));
    EXPECT_TRUE(table.clips.empty());
}
