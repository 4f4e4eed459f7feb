// Drawing settings read from ZTDEF.INI and the program profile.
#include "document/app_settings.h"
#include "document/krd_doc.h"
#include "platform/profile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>

namespace {

// The fixture profile and defaults, copied so that the documents may write.
class SettingsTest : public ::testing::Test {
protected:
    SettingsTest()
    {
        const QString data = QString(TESSALY_TEST_DATA) + "/document/";
        profile = dir.path() + "/profile.ini";
        QFile::copy(data + "profile.ini", profile);
        QFile::setPermissions(profile, QFile::ReadOwner | QFile::WriteOwner);
        SetProfilePath(profile.toUtf8().constData());
        settings.currentColor = 0x02000033;
        settings.screenPixelsPerInch = 96.0;
        settings.defaultsPath = QString(data + "ZTDEF.INI").toUtf8().constData();
        SetAppSettings(&settings);
    }
    ~SettingsTest() override
    {
        SetAppSettings(nullptr);
        SetProfilePath(QString(dir.path() + "/empty.ini").toUtf8().constData());
    }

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
    CKrdAppSettings settings;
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
    EXPECT_EQ(doc.GetLineTypeScale(19), 1.0 / 2.5);
}

TEST_F(SettingsTest, ScaleOutOfRangeIsIgnored)
{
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

TEST_F(SettingsTest, FillWideLineIsWrittenBack)
{
    {
        CKrdDoc doc;
        doc.SetFillWideLine(TRUE);
    }
    EXPECT_EQ(GetProfileInt("Drawing Options", "FillWideLine", 5), 1u);
}

TEST_F(SettingsTest, LandscapePaperTurnsThePage)
{
    settings.paperOrientation = 2;
    CKrdDoc doc;
    EXPECT_EQ(doc.GetPageWidth(), 11.0);
    EXPECT_EQ(doc.GetPageHeight(), 8.5);
}
