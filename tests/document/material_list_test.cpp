// Material List: attribute texts counted by name, in byte order, and the
// ".lst" file of the counts.
#include "document/krd_doc.h"
#include "document/krd_mat.h"
#include "geometry/type_codes.h"
#include "platform/resources.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <utility>
#include <vector>

namespace {

using Counts = std::vector<std::pair<std::string, int>>;

Counts CountsOf(const CKrdMat& mat)
{
    Counts counts;
    for (const MaterialCount& entry : mat.GetList())
        counts.emplace_back(entry.name, entry.count);
    return counts;
}

void AddAttribute(CKrdDoc& doc, const std::string& text,
    std::vector<CPoint3D> points = { { 0, 0, 0 }, { 1, 0, 0 } })
{
    const int id = doc.GetNextEntityID();
    ASSERT_TRUE(doc.AddEntity(kAttributeType, points.data(), int(points.size()), text.c_str()));
    ASSERT_EQ(doc.GetEntityType(id), kAttributeType);
}

TEST(MaterialListTest, NamesAreCountedTrimmedAndInByteOrder)
{
    CKrdDoc doc;
    for (const char* text : { "Steel", "steel", " Steel ",
             "Oak\x14"
             "0004000000000Arial",
             "Oak" })
        AddAttribute(doc, text);
    // Not an attribute: not counted.
    std::vector<CPoint3D> line { { 0, 0, 0 }, { 1, 1, 0 } };
    doc.AddEntity(kLineType, line.data(), 2, "Steel");
    CKrdMat mat(&doc);
    ASSERT_EQ(mat.BuildList(), 1);
    EXPECT_EQ(CountsOf(mat), (Counts { { "Oak", 2 }, { "Steel", 2 }, { "steel", 1 } }));
}

TEST(MaterialListTest, TheTableGrowsByFiftyPastTwoHundredNames)
{
    CKrdMat mat(nullptr);
    for (int i = 0; i < 200; ++i)
        mat.AddName("Name " + std::to_string(1000 + i));
    EXPECT_EQ(mat.GetCapacity(), 200);
    mat.AddName("Name 0999");
    EXPECT_EQ(mat.GetCapacity(), 250);
    ASSERT_EQ(mat.GetList().size(), 201u);
    EXPECT_EQ(mat.GetList().front().name, "Name 0999");
}

TEST(MaterialListTest, FieldCodesAreFilledInAndALongNameIsKeptWhole)
{
    CKrdDoc doc;
    const std::string longName(300, 'x');
    // A square of side 2 after the attribute's own first point.
    const std::vector<CPoint3D> square { { 9, 9, 0 }, { 0, 0, 0 }, { 2, 0, 0 }, { 2, 2, 0 },
        { 0, 2, 0 }, { 0, 0, 0 } };
    AddAttribute(doc, longName + " {LENGTH}", square);
    AddAttribute(doc, longName + " {LENGTH}", { { 0, 0, 0 }, { 1, 0, 0 } });
    CKrdMat mat(&doc);
    ASSERT_EQ(mat.BuildList(), 1);
    ASSERT_EQ(mat.GetList().size(), 2u);
    for (const MaterialCount& entry : mat.GetList()) {
        EXPECT_EQ(entry.name.substr(0, 300), longName);
        EXPECT_GT(entry.name.size(), 300u);
    }
    EXPECT_NE(mat.GetList()[0].name, mat.GetList()[1].name);
}

TEST(MaterialListTest, TheListFileHasACountColumnOfSixAndCrLf)
{
    QTemporaryDir dir;
    CKrdMat mat(nullptr);
    mat.AddName("Oak");
    for (int i = 0; i < 12; ++i)
        mat.AddName("Pine");
    mat.AddName("Oak");
    const std::string path = (dir.path() + "/list.lst").toStdString();
    ASSERT_EQ(mat.WriteListFile(path), 1);
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), "     2,Oak\r\n    12,Pine\r\n");
}

TEST(MaterialListTest, AFileThatCannotBeWrittenIsReportedWithItsPath)
{
    RecordingMessageHandler messages;
    MessageHandler* previous = SetMessageHandler(&messages);
    QTemporaryDir dir;
    CKrdMat mat(nullptr);
    mat.AddName("Oak");
    // A folder where the file should be, and a folder that is not there.
    for (const QString& where : { dir.path(), dir.path() + "/missing/list.lst" }) {
        const std::string path = where.toStdString();
        EXPECT_EQ(mat.WriteListFile(path), 0);
        ASSERT_FALSE(messages.requests().empty());
        const std::string text = messages.requests().back().text.GetString();
        EXPECT_NE(text.find(path), std::string::npos) << text;
    }
    SetMessageHandler(previous);
}

} // namespace
