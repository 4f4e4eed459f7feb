// Every reader asks before it makes more entities than the profile's
// [Import] MostEntities; for a command from another program (over the bus,
// where nobody can be asked) the file is refused with a message that says
// why, and the drawing stays as it was.
#include "../support/test_app_context.h"
#include "context/frame_context.h"
#include "document/krd_doc.h"
#include "exchange/import/kd_import.h"
#include "iges_test_support.h"
#include "platform/profile.h"
#include "wmf_test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace {

constexpr int kShapes = 12;

struct LimitCase {
    const char* name;
    std::function<std::string()> file;
    int (CKdImport::*import)(std::string_view);
};

void PrintTo(const LimitCase& c, std::ostream* out)
{
    *out << c.name;
}

std::string DxfLines()
{
    std::string out = "0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < kShapes; ++i)
        out += "0\nLINE\n8\n0\n10\n0\n20\n" + std::to_string(i) + "\n11\n5\n21\n"
            + std::to_string(i) + "\n";
    return out + "0\nENDSEC\n0\nEOF\n";
}

std::string IgesLines()
{
    iges_test::FileBuilder file;
    for (int i = 0; i < kShapes; ++i)
        file.Add(110, "110,0.," + std::to_string(i) + ".,0.,5.," + std::to_string(i) + ".,0.;");
    return file.Text();
}

std::string HpglLines()
{
    std::string out = "IN;SP1;";
    for (int i = 0; i < kShapes; ++i)
        out += "PU0," + std::to_string(100 * i) + ";PD500," + std::to_string(100 * i) + ";";
    return out + "PU;";
}

std::string WmfLines()
{
    wmf_test::Builder metafile;
    for (int i = 0; i < kShapes; ++i)
        metafile.Poly(0x0325, { 0, 50 * i, 500, 50 * i });
    return metafile.File();
}

std::string XyLines()
{
    std::string out;
    // One line of two points a run: a blank line ends each.
    for (int i = 0; i < kShapes; ++i)
        out += "0 " + std::to_string(i) + "\n5 " + std::to_string(i) + "\n\n";
    return out;
}

// The main frame while it runs a command another program sent.
class AutomationFrame : public CFrameContext {
public:
    AutomationFrame() { SetFrameContext(this); }
    ~AutomationFrame() override { SetFrameContext(nullptr); }
    int GetLastCommandCode() const override { return 0x80; }
};

class ImportLimitTest : public ::testing::TestWithParam<LimitCase> {
protected:
    void SetUp() override
    {
        // A profile of the test's own: other test programs write theirs at
        // the same time.
        ASSERT_TRUE(dir.isValid());
        SetProfilePath((dir.path() + "/tessaly.ini").toUtf8().constData());
        doc.SetDrawingUnit(1.0);
        app.xyImportCreateAs = 3; // connected by vectors
        ASSERT_TRUE(WriteProfileInt("Import", "MostEntities", kShapes - 1));
    }
    void TearDown() override { SetProfilePath(nullptr); }

    QTemporaryDir dir;
    TestAppContext app;
    AutomationFrame frame;
    CKrdDoc doc;
};

TEST_P(ImportLimitTest, MoreThanTheLimitIsRefusedForAnotherProgramAndSaysWhy)
{
    const LimitCase& c = GetParam();
    const std::string bytes = c.file();
    const int next = doc.GetNextEntityID();
    {
        CKdImport importer(&doc);
        EXPECT_EQ((importer.*c.import)(bytes), 0);
        EXPECT_TRUE(importer.WasRefused());
        const std::string& said = importer.GetReport();
        EXPECT_NE(said.find(" was not imported: it would make about "), std::string::npos) << said;
        EXPECT_NE(said.find("more than the " + std::to_string(kShapes - 1)), std::string::npos)
            << said;
        EXPECT_EQ(doc.GetNextEntityID(), next);
    }
    // At the limit the same file is made whole.
    ASSERT_TRUE(WriteProfileInt("Import", "MostEntities", kShapes));
    CKdImport importer(&doc);
    EXPECT_EQ((importer.*c.import)(bytes), 1) << importer.GetReport();
    EXPECT_EQ(doc.GetNextEntityID(), next + kShapes);
}

INSTANTIATE_TEST_SUITE_P(EveryReader, ImportLimitTest,
    ::testing::Values(LimitCase { "Dxf", DxfLines, &CKdImport::ImportDxfBytes },
        LimitCase { "Iges", IgesLines, &CKdImport::ImportIgesBytes },
        LimitCase { "Hpgl", HpglLines, &CKdImport::ImportHpglBytes },
        LimitCase { "Wmf", WmfLines, &CKdImport::ImportWmfBytes },
        LimitCase { "Xy", XyLines, &CKdImport::ImportXyzBytes }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
