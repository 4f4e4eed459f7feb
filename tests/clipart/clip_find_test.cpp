// Keyword search of the clip tables and the keyword history.
#include "clipart/clip_find.h"

#include "clipart/clip_catalog.h"
#include "clipart_fixture.h"
#include "context/app_context.h"

using clipart_test::ClipArtTest;

namespace {

// Checks that FindClips searches the tables of the named categories in turn and leaves its hits in
// a results table on disk, and that RememberKeyword keeps a bounded history without duplicates.
// Search tests put their tables in place with WriteTable, run FindClips, and read the file at
// GetSearchTablePath back through Results, so a second search in one test replaces what the first
// one left. The keyword test needs no folders and works on a TextListBlock alone.
class FindTest : public ClipArtTest {
protected:
    void WriteTable(const QString& category, const QStringList& names)
    {
        // A table starts with the number of its names, then has one name per line, each line ended
        // by CR LF: two names give "2" and two more lines.
        QByteArray bytes = QByteArray::number(names.size()) + "\r\n";
        for (const QString& name : names)
            bytes += name.toUtf8() + "\r\n";
        WriteBytes(ToQString(MakeCategoryFilePath(FromQString(category), false)), bytes);
    }
    std::vector<std::string> Results()
    {
        std::vector<CString> lines;
        EXPECT_TRUE(ReadTextLines(GetSearchTablePath(), lines));
        std::vector<std::string> out;
        for (const CString& line : lines)
            out.push_back(line.str());
        return out;
    }
};

std::vector<std::string> History(const TextListBlock& history)
{
    std::vector<std::string> out;
    for (const CString& keyword : KeywordsNewestFirst(history))
        out.push_back(keyword.str());
    return out;
}

} // namespace

TEST_F(FindTest, KeywordIsFoundInAnyCaseAndResultsKeepTheNamesCase)
{
    // "street.png" is here because the keyword may stand anywhere in the name (s-tree-t); only
    // "rose.wmf" has no match in this table.
    WriteTable("Plants", { "tree.wmf", "Palmtree.WMF", "rose.wmf", "street.png" });
    WriteTable("Signs", { "stop.wmf" });
    int found = 0;
    ASSERT_EQ(FindClips("TREE", { "Plants", "Signs" }, &found), FindOutcome::kSearched);
    const std::string prefix = (GetClipArtSourceFolder() + "Plants/").str();
    EXPECT_EQ(Results(),
        (std::vector<std::string> {
            prefix + "tree.wmf", prefix + "Palmtree.WMF", prefix + "street.png" }));
    EXPECT_EQ(found, 3);
}

TEST_F(FindTest, CountLineIsNeverAResult)
{
    // The table reads "2", "1.wmf", "2.wmf". The keyword "2" also matches the count line, so
    // exactly one result shows that line was skipped.
    WriteTable("Numbers", { "1.wmf", "2.wmf" });
    ASSERT_EQ(FindClips("2", { "Numbers" }), FindOutcome::kSearched);
    EXPECT_EQ(Results().size(), 1u);
}

TEST_F(FindTest, SearchStopsAtOneHundredPaths)
{
    QStringList first;
    QStringList second;
    // Each table alone holds 150 matches, more than the limit, so the limit is already reached
    // inside the first one.
    for (int i = 0; i < 150; ++i) {
        first << QString("TREE%1.wmf").arg(i);
        second << QString("tree%1.wmf").arg(i);
    }
    WriteTable("Big", first);
    WriteTable("Bigger", second);
    int found = 0;
    ASSERT_EQ(FindClips("Tree", { "Big", "Bigger" }, &found), FindOutcome::kSearched);
    EXPECT_EQ(found, 100);
    EXPECT_EQ(Results().size(), 100u);
    // An empty keyword lists the first clips.
    ASSERT_EQ(FindClips("", { "Bigger" }), FindOutcome::kSearched);
    // Still 100 and not 200: the second search replaced the results of the first.
    EXPECT_EQ(Results().size(), 100u);
}

TEST_F(FindTest, MissingTableIsReportedAndTheOthersAreSearched)
{
    WriteTable("Plants", { "tree.wmf" });
    // The category without a table comes first, so the hit from "Plants" shows that the search
    // went on past it.
    ASSERT_EQ(FindClips("tree", { "Gone", "Plants" }), FindOutcome::kSearched);
    EXPECT_EQ(Results().size(), 1u);
    ASSERT_EQ(messages.requests().size(), 1u);
    EXPECT_EQ(messages.requests()[0].text.str(), kCatalogMissingMessage);
}

TEST_F(FindTest, ResultsThatCannotBeWrittenAreReportedOnce)
{
    WriteTable("Plants", { "tree.wmf" });
    // A folder where the results table goes.
    QDir().mkpath(ToQString(GetSearchTablePath()));
    // A folder of that name cannot be opened as a file for writing, which makes the results table
    // fail while the clip table still reads.
    EXPECT_EQ(FindClips("tree", { "Plants" }), FindOutcome::kNoResultsFile);
    EXPECT_EQ(messages.requests().size(), 1u);
}

TEST(KeywordHistory, RecentLastAndTwentyAtMost)
{
    TextListBlock history;
    // An empty keyword is stored like any other, so the history has to be reset before the count
    // to twenty below.
    RememberKeyword(history, "");
    EXPECT_EQ(History(history), (std::vector<std::string> { "" }));
    history = TextListBlock();
    for (int i = 0; i < 20; ++i)
        RememberKeyword(history, CString(std::to_string(i)));
    EXPECT_EQ(history.count, 20);
    // The oldest, used again (in another case), becomes the newest.
    RememberKeyword(history, "0");
    // "0" is moved, not added: the count stays at 20 and "1" is now the oldest.
    EXPECT_EQ(History(history).front(), "0");
    EXPECT_EQ(History(history).back(), "1");
    EXPECT_EQ(history.count, 20);
    // A new keyword in a full history pushes out the oldest: "1" goes and "2" becomes the last.
    RememberKeyword(history, "new");
    EXPECT_EQ(History(history).front(), "new");
    EXPECT_EQ(History(history).back(), "2");
    // Keywords are compared without regard to case, and the latest spelling is kept: "NEW" takes
    // the place of "new", so "0" is still second.
    RememberKeyword(history, "NEW");
    EXPECT_EQ(History(history).front(), "NEW");
    EXPECT_EQ(History(history)[1], "0");
    EXPECT_EQ(history.count, 20);
    // A keyword longer than 255 characters is cut to 255, not refused.
    RememberKeyword(history, CString(std::string(300, 'k')));
    EXPECT_EQ(History(history).front().size(), 255u);
}
