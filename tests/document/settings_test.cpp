// Drawing settings read from ZTDEF.INI and the program profile.
#include "document/krd_doc.h"
#include "document/length_text.h"
#include "document/material_table.h"
#include "platform/profile.h"
#include "platform/resources.h"

#include "../support/comma_locale.h"
#include "../support/test_app_context.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The fixture profile and defaults, copied so that the documents may write.
class SettingsTest : public ::testing::Test {
protected:
    // Runs before each test, so each has its own directory and profile. Documents read these
    // settings while they are constructed; a test that changes one must do so before it makes its
    // document.
    SettingsTest()
    {
        const QString data = QString(TESSALY_TEST_DATA) + "/document/";
        profile = dir.path() + "/profile.ini";
        QFile::copy(data + "profile.ini", profile);
        // QFile::copy carries the source's permissions over, so a read-only fixture would give a
        // copy that cannot be written.
        QFile::setPermissions(profile, QFile::ReadOwner | QFile::WriteOwner);
        SetProfilePath(profile.toUtf8().constData());
        // A value no colour in the tests' files is expected to give, so a refused colour shows up
        // as this fallback.
        settings.currentColor = 0x02000033;
        settings.screenPixelsPerInch = 96.0;
        settings.defaultsPath = QString(data + "ZTDEF.INI").toUtf8().constData();
    }
    // The profile path outlives the fixture, so it is turned to a file the fixture does not
    // create. The directory itself goes afterwards, when the members are destroyed.
    ~SettingsTest() override
    {
        SetProfilePath(QString(dir.path() + "/empty.ini").toUtf8().constData());
    }

    // Replaces the defaults file on each call, so a loop may use it repeatedly. A failed ASSERT
    // leaves just this helper, and the calling test carries on.
    void UseDefaults(const char* text)
    {
        const QString path = dir.path() + "/ZTDEF.INI";
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        settings.defaultsPath = path.toUtf8().constData();
    }

    QTemporaryDir dir;
    QString profile;
    TestAppContext settings;
};

} // namespace

TEST_F(SettingsTest, DefaultsFileThenProfile)
{
    CKrdDoc doc;
    EXPECT_EQ(doc.GetDrawingUnit(), 2.5);
    EXPECT_EQ(doc.GetFileDrawingUnit(), 2.5);
    // "255 0 0" is red as a palette-relative colour.
    EXPECT_EQ(doc.GetDimensionColor(), 0x020000FFu);
    // A component of 256 or only two numbers leave the current colour.
    EXPECT_EQ(doc.GetTextColor(), 0x02000033u);
    // The profile's colour wins over a refused default.
    EXPECT_EQ(doc.GetAttrColor(), 0x02FF8000u);
    EXPECT_EQ(doc.GetDimensionLayer(), 5);
    EXPECT_EQ(doc.GetTextLayer(), 7);
    EXPECT_EQ(doc.GetAttrLayer(), 1);
    EXPECT_EQ(doc.GetDimColorCurrent(), 1);
    EXPECT_TRUE(doc.GetShowAttribute());
    EXPECT_EQ(doc.GetGridType(), 3);
    // An empty profile text leaves the value of the defaults file.
    EXPECT_EQ(doc.GetGridSpacing(), 120.0);
    EXPECT_EQ(doc.GetSnapGridSpacing(), 30.0);
    EXPECT_EQ(doc.GetSnapGridPixels(), 12);
    EXPECT_EQ(doc.GetGridSpaceType(), 1);
    EXPECT_EQ(doc.GetGridDerivedType(), 0);
    EXPECT_FALSE(doc.GetFillWideLine());
    EXPECT_EQ(doc.GetMemoryReady(), CKrdDoc::kMemoryReady);
    EXPECT_EQ(doc.GetCurrentCommand(), CKrdDoc::kIdleCommand);
    // The line scale is divided by the drawing unit read above, 2.5.
    EXPECT_EQ(doc.GetLineTypeScale(19), settings.GetLineScale() / 2.5);
}

TEST_F(SettingsTest, ScaleOutOfRangeIsIgnored)
{
    // A refused scale falls back to the 96 pixels per inch set by the fixture. Zero, a negative
    // number, text and values far too small or large are all refused; the last row shows that a
    // good one gets through the same path.
    const struct {
        const char* text;
        double unit;
    } cases[] = {
        { "0", 96.0 },
        { "1e-6", 96.0 },
        { "1e10", 96.0 },
        { "-4", 96.0 },
        { "wide", 96.0 },
        { "2.5", 2.5 },
    };
    for (const auto& c : cases) {
        UseDefaults((std::string("[Drawing Scale]\nScale=") + c.text + "\n").c_str());
        CKrdDoc doc;
        EXPECT_EQ(doc.GetDrawingUnit(), c.unit) << c.text;
    }
}

// The settings files write a decimal point whatever the user's locale.
TEST_F(SettingsTest, UnderADecimalCommaTheFilesNumbersReadWhole)
{
    // Held for the whole test, so the document is constructed under the comma locale. A parser
    // that followed the locale would stop at the point and read 2 and 12. If the locale cannot be
    // set the test fails, since it would otherwise pass without testing anything.
    const test_support::CommaLocale comma;
    ASSERT_TRUE(comma.IsSet()) << "no de_DE.UTF-8: run tools/install-deps";
    UseDefaults("[Drawing Scale]\nScale=2.5\n[Grid Options]\nDisplayGridSize=12.5\n");
    CKrdDoc doc;
    EXPECT_EQ(doc.GetDrawingUnit(), 2.5);
    EXPECT_EQ(doc.GetGridSpacing(), 12.5);
}

TEST_F(SettingsTest, FillWideLineIsWrittenBack)
{
    {
        CKrdDoc doc;
        doc.SetFillWideLine(TRUE);
    }
    // The document is destroyed before this read, so the value comes from the profile. The default
    // of 5 differs from both settings of the flag, so a missing entry cannot pass for a written
    // one.
    EXPECT_EQ(GetProfileInt("Drawing Options", "FillWideLine", 5), 1u);
}

TEST_F(SettingsTest, LandscapePaperTurnsThePage)
{
    const struct {
        int orientation;
        double width;
        double height;
    } cases[] = { { 1, 8.5, 11.0 }, { 2, 11.0, 8.5 } };
    for (const auto& c : cases) {
        // Orientation 2 swaps the sides of the 8.5 by 11 page. It is set ahead of the document,
        // which takes it over on construction.
        settings.paperOrientation = c.orientation;
        CKrdDoc doc;
        EXPECT_EQ(doc.GetPageWidth(), c.width) << c.orientation;
        EXPECT_EQ(doc.GetPageHeight(), c.height) << c.orientation;
        EXPECT_EQ(doc.GetPaperOrientation(), c.orientation);
    }
}

TEST(LayerNames, FromTheStringTableThenSetByLayer)
{
    // Entry 760 holds the number of names and 760 + n the name of layer n, so 762 names layer 2.
    AddStringTableText("760\t2\n761\tWalls\n762\tDoors\n");
    CKrdDoc doc;
    // Sets the shared table's count back to 0 so that later documents get no names. This document
    // keeps its own, as the next checks show.
    AddStringTableText("760\t0\n");
    EXPECT_STREQ(doc.GetLayerName(1), "Walls");
    EXPECT_STREQ(doc.GetLayerName(2), "Doors");
    EXPECT_TRUE(doc.GetLayerName(0).IsEmpty());
    EXPECT_TRUE(doc.GetLayerName(3).IsEmpty());

    // Layer 255 is the last that takes a name. The 300 characters are cut to one less than the
    // slot size, and the names given to 256 and -1 are dropped.
    doc.SetLayerName(255, std::string(300, 'a').c_str());
    EXPECT_EQ(doc.GetLayerName(255).GetLength(), CKrdDoc::kLayerNameSize - 1);
    doc.SetLayerName(256, "outside");
    doc.SetLayerName(-1, "outside");
    EXPECT_TRUE(doc.GetLayerName(256).IsEmpty());
    // Slot n lies at n * 255 of the block.
    EXPECT_STREQ(doc.LockLayerNames() + 2 * CKrdDoc::kLayerNameSize, "Doors");
    doc.UnlockLayerNames();
}

TEST(Materials, ANewDrawingTakesGeneralFromTheMaterialTable)
{
    const struct {
        const char* table;
        WORD expected;
    } cases[] = {
        { "Steel 2 85 125 25 149 158 173 68 12 0 20;\r\n"
          "general 2 100 15 64 0 0 0 100 30 0 20;\r\n"
          "General 2 100 15 64 0 0 0 100 30 0 20;\r\n",
            1 },
        { "Steel 2 85 125 25 149 158 173 68 12 0 20;\r\n"
          "Wood 2 100 130 22 177 102 25 69 12 3 20;\r\n",
            0 },
        { "", 0 },
    };
    for (const auto& c : cases) {
        // The table is global and must be loaded before the document, which looks up its material
        // on construction. In the first table "general" at index 1 wins over "General" at index 2:
        // case is ignored and the first match counts. Without a match the index is 0.
        LoadMaterialTableFromText(c.table);
        CKrdDoc doc;
        EXPECT_EQ(doc.GetCurrentMaterial(), c.expected) << c.table;
    }
    // The built-in table lists "General" eleventh.
    LoadMaterialTable();
    CKrdDoc doc;
    EXPECT_EQ(doc.GetCurrentMaterial(), 10);
    // Releases the global table, so the built-in materials do not carry over into later tests.
    FreeMaterialTable();
}

// A length carries the suffix of the application's active document's unit.
TEST(LengthWithUnit, ThreeDecimalsAndTheActiveDocumentsSuffix)
{
    // The number is not converted: 2.5 prints as 2.500 in every unit and just the suffix changes.
    // Unit 3 gets the inch mark like unit 0, and -1.23456 is rounded to -1.235.
    const struct {
        int unit;
        double length;
        const char* text;
    } cases[] = {
        { 2, 2.5, "2.500mm" },
        { 1, 2.5, "2.500cm" },
        { 0, 2.5, "2.500\"" },
        { 3, -1.23456, "-1.235\"" },
        { 1, 1234567.0, "1234567.000cm" },
    };
    TestAppContext app;
    CKrdDoc document;
    // The formatter takes no document, so it finds the unit through this pointer; without it each
    // row would end in the inch mark.
    app.activeDocument = &document;
    for (const auto& c : cases) {
        document.SetLengthUnit(c.unit);
        EXPECT_STREQ(FormatLengthWithUnit(c.length).GetString(), c.text) << "unit " << c.unit;
    }
}

TEST(LengthWithUnit, WithoutADocumentTheSuffixIsTheInchMark)
{
    TestAppContext app;
    EXPECT_STREQ(FormatLengthWithUnit(0.0).GetString(), "0.000\"");
}
