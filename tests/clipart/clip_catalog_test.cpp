// The catalogue's names, tests, tables and folder enumeration.
#include "clipart/clip_catalog.h"

#include "clipart_fixture.h"

using clipart_test::ClipArtTest;

namespace {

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
    EXPECT_EQ(MakePreviewPagePath(0, "Animals", "/c/Animals").str(), "/c/Animals/Animals.prv");
    EXPECT_EQ(MakePreviewPagePath(3, "Animals", "/c/Animals/").str(), "/c/Animals/Animals3.prv");
    const CString catalogue = GetClipArtCatalogFolder();
    EXPECT_EQ(catalogue.str(), (dir.filePath("data") + "/tessaly/Clipart Etc/").toStdString());
    EXPECT_EQ(MakeCategoryFilePath("Signs", true).str(), (catalogue + "Signs/Signs.prv").str());
    EXPECT_EQ(GetSearchTablePath().str(),
        (catalogue + "(Results of Last Find)/(Results of Last Find).tbl").str());
}

TEST(ClipNames, MetafilesAndCatalogueFilesByExtensionInAnyCase)
{
    struct Case {
        const char* name;
        bool metafile;
        bool catalogue;
        bool catalogueImported;
    };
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
    table.count = 7;
    EXPECT_FALSE(ReadClipTableFile(FromQString(dir.filePath("none.tbl")), table));
    EXPECT_EQ(table.count, 0);
    ASSERT_EQ(messages.requests().size(), 1u);
    EXPECT_EQ(messages.requests()[0].text.str(), kCatalogMissingMessage);
}

TEST_F(ClipArtTest, CategoryFolderListsItsClipsSortedWithoutCatalogueFilesOrFolders)
{
    for (const char* name : { "zebra.wmf", "Apple.png", "mouse.WMF", "Signs.tbl", "PAGE.PRV" })
        WriteBytes(SourcePath(QString("Animals/") + name), "x");
    QDir().mkpath(SourcePath("Animals/inner"));
    QDir().mkpath(SourcePath("Signs"));
    QDir().mkpath(SourcePath("OldIMPORTED"));
    EXPECT_EQ(Strings(ListCategoryClips(GetClipArtSourceFolder() + "Animals")),
        (std::vector<std::string> { "Apple.png", "mouse.WMF", "zebra.wmf" }));
    EXPECT_EQ(CountClipFolderEntries(GetClipArtSourceFolder() + "Animals"), 3);
    EXPECT_EQ(Strings(ListCategoryFolders()), (std::vector<std::string> { "Animals", "Signs" }));
}

TEST_F(ClipArtTest, CategoryListRoundTripsAndAMissingOneIsReported)
{
    std::vector<CString> read;
    EXPECT_FALSE(ReadCategoryListFile(read));
    EXPECT_EQ(messages.requests().size(), 1u);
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
    EXPECT_FALSE(CheckClipFileExists(FromQString(SourcePath("Signs"))));
    ASSERT_EQ(messages.requests().size(), 2u);
    EXPECT_EQ(messages.requests()[0].text.str(), "Could not find file.");
}
