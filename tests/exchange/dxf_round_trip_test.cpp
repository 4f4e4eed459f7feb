// The round trip through an outside program: what we write, read by ezdxf
// (Debian's python3-ezdxf), written again by it as a drawing of a later
// release (UTF-8 texts from release 2007 on), and read back by us.
#include "dxf_test_support.h"

#include "document/krd_doc.h"
#include "entities/entity.h"
#include "exchange/exchange_text.h"
#include "exchange/export/kd_export.h"
#include "exchange/import/kd_import.h"
#include "geometry/type_codes.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Reads our file strictly, audits it and reports each entity (type, layer,
// colour number, plain text); then writes its entities into a new drawing of
// the release given, texts as their plain text, as a program of that
// release would.
constexpr const char* kThroughEzdxf = R"PY(
import sys
try:
    import ezdxf
except ImportError:
    print('NO-EZDXF'); sys.exit(0)
ours, back, release = sys.argv[1], sys.argv[2], sys.argv[3]
doc = ezdxf.readfile(ours)
auditor = doc.audit()
if auditor.has_errors:
    print('AUDIT-ERRORS', [str(e.message) for e in auditor.errors]); sys.exit(1)
print('ENCODING', doc.encoding)
new = ezdxf.new(release)
for layer in doc.layers:
    if layer.dxf.name not in new.layers:
        new.layers.new(layer.dxf.name)
for e in doc.modelspace():
    t = e.dxftype()
    text = e.plain_text() if t in ('TEXT', 'ATTDEF') else ''
    print(t, e.dxf.layer, e.dxf.get('color', 256), text)
    if t == 'ATTDEF':
        new.modelspace().add_text(text, dxfattribs={'layer': e.dxf.layer,
            'color': e.dxf.get('color', 256), 'insert': e.dxf.insert, 'height': e.dxf.height})
        continue
    if t == 'TEXT':
        e.dxf.text = text
    new.modelspace().add_foreign_entity(e, copy=True)
new.saveas(back)
)PY";

class DxfRoundTrip : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        doc.SetDrawingUnit(1.0);
    }

    int Add(int type, std::vector<CPoint3D> points, const char* text = "")
    {
        const int id = doc.GetNextEntityID();
        EXPECT_EQ(doc.AddEntity(type, points.data(), int(points.size()), text), 1);
        return id;
    }

    std::string Path(const char* name) const { return (dir.path() + "/" + name).toStdString(); }

    // Exports the drawing, sends it through ezdxf into a drawing of
    // `release` and imports that into a new drawing, `back`. ezdxf's report, one line an
    // entity after the ENCODING line; empty (and `skipped`) without ezdxf.
    std::string RoundTrip(const char* release, bool* skipped)
    {
        *skipped = false;
        CKdExport exporter(&doc);
        EXPECT_EQ(exporter.WriteDxfFile(Path("ours.dxf").c_str()), 1);
        if (!std::filesystem::exists("/usr/bin/python3")) {
            *skipped = true;
            return {};
        }
        QProcess python;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PYTHONIOENCODING", "utf-8");
        python.setProcessEnvironment(environment);
        python.start("/usr/bin/python3",
            { "-c", kThroughEzdxf, QString::fromStdString(Path("ours.dxf")),
                QString::fromStdString(Path("back.dxf")), release });
        EXPECT_TRUE(python.waitForFinished(60000));
        const std::string out = python.readAllStandardOutput().toStdString();
        if (out.rfind("NO-EZDXF", 0) == 0) {
            *skipped = true;
            return {};
        }
        EXPECT_EQ(python.exitCode(), 0) << out << python.readAllStandardError().toStdString();
        back = std::make_unique<CKrdDoc>();
        back->SetDrawingUnit(1.0);
        CKdImport importer(back.get());
        EXPECT_EQ(importer.ImportDxfBytes(dxf_test::ReadBytes(Path("back.dxf"))), 1);
        return out;
    }

    // The texts and colours of the entities `back` holds.
    struct Made {
        int type;
        std::string text;
        COLORREF color;
    };
    std::vector<Made> BackEntities()
    {
        std::vector<Made> made;
        for (int id = 1; back && id < back->GetNextEntityID(); ++id) {
            CEntity* e = back->GetEntity(id);
            if (!e || e->GetID() != id || e->GetTypeCode() > kGroupedTypeOffset)
                continue;
            CString text;
            back->GetEntityText(text, id);
            std::string plain = text.str();
            plain = plain.substr(0, plain.find('\x14'));
            made.push_back({ e->GetTypeCode(), plain, e->GetColor() });
        }
        return made;
    }

    dxf_test::DxfAppContext app;
    CKrdDoc doc;
    std::unique_ptr<CKrdDoc> back;
    QTemporaryDir dir;
};

// Our Windows-1252 (declared as ANSI_1252) reaches ezdxf as the characters
// we meant; ezdxf's release 2018 file (UTF-8) and release 2000 file
// (Windows-1252) both come back as them.
TEST_F(DxfRoundTrip, TextsKeepTheirCharactersThroughEveryRelease)
{
    const char* kText = "\xC3\x98"
                        "25 90\xC2\xB0 \xE2\x82\xAC"
                        "5";
    Add(kTextType, { { 1, 2, 0 }, { 9, 2, 0 }, { 1, 3, 0 } }, kText);
    for (const char* release : { "R2018", "R2000" }) {
        bool skipped = false;
        const std::string report = RoundTrip(release, &skipped);
        if (skipped)
            GTEST_SKIP() << "python3-ezdxf is missing (tools/install-deps)";
        EXPECT_NE(report.find("ENCODING cp1252\n"), std::string::npos) << report;
        EXPECT_NE(report.find(std::string("TEXT LAYER1 250 ") + kText + "\n"), std::string::npos)
            << report;
        const auto made = BackEntities();
        ASSERT_EQ(made.size(), 1u) << release;
        EXPECT_EQ(made[0].text, kText) << release;
    }
}

// Colour 7 read from a file is written as 7 again, and ezdxf's copy of it
// comes back as the contrasting colour; the other numbers keep theirs.
TEST_F(DxfRoundTrip, ColourSevenStaysSeven)
{
    CKdImport importer(&doc);
    ASSERT_EQ(importer.ImportDxfBytes("0\nSECTION\n2\nENTITIES\n"
                                      "0\nLINE\n8\n0\n62\n7\n10\n0\n20\n0\n11\n5\n21\n0\n"
                                      "0\nLINE\n8\n0\n62\n3\n10\n0\n20\n1\n11\n5\n21\n1\n"
                                      "0\nENDSEC\n0\nEOF\n"),
        1);
    bool skipped = false;
    const std::string report = RoundTrip("R2018", &skipped);
    if (skipped)
        GTEST_SKIP() << "python3-ezdxf is missing (tools/install-deps)";
    EXPECT_NE(report.find("POLYLINE 0 7 \nPOLYLINE 0 3 \n"), std::string::npos) << report;
    const auto made = BackEntities();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].color, kDxfContrastColor);
    EXPECT_EQ(made[1].color, COLORREF(0x0200FF00));
}

// The attribute text an import makes (Text Art) goes out as a TEXT that
// ezdxf reads, and comes back as a text.
TEST_F(DxfRoundTrip, TextArtGoesOutAsAText)
{
    CKdImport importer(&doc);
    ASSERT_EQ(
        importer.ImportDxfBytes("0\nSECTION\n2\nENTITIES\n0\nATTRIB\n8\n0\n1\nDoor 12\n10\n30\n"
                                "20\n1\n40\n2\n0\nENDSEC\n0\nEOF\n"),
        1);
    bool skipped = false;
    const std::string report = RoundTrip("R2018", &skipped);
    if (skipped)
        GTEST_SKIP() << "python3-ezdxf is missing (tools/install-deps)";
    EXPECT_NE(report.find(" Door 12\n"), std::string::npos) << report;
    const auto made = BackEntities();
    ASSERT_EQ(made.size(), 1u) << report;
    EXPECT_EQ(made[0].type, kTextType);
    EXPECT_EQ(made[0].text, "Door 12");
}

// ezdxf writes a release 2018 drawing of kinds we read and kinds we do not:
// the lines arrive and the others are counted by kind.
constexpr const char* kEzdxfKinds = R"PY(
import sys
try:
    import ezdxf
except ImportError:
    print('NO-EZDXF'); sys.exit(0)
doc = ezdxf.new('R2018')
msp = doc.modelspace()
msp.add_line((0, 0), (4, 0))
msp.add_line((0, 1), (4, 1))
for i in range(3):
    msp.add_lwpolyline([(0, i), (2, i + 1), (3, i)])
msp.add_mtext('Notes')
msp.add_mtext('More')
msp.add_spline([(0, 0), (1, 2), (3, 1), (4, 4)])
hatch = msp.add_hatch()
hatch.paths.add_polyline_path([(0, 0), (1, 0), (1, 1)])
doc.saveas(sys.argv[1])
)PY";

TEST_F(DxfRoundTrip, EzdxfKindsWeDoNotReadAreCounted)
{
    if (!std::filesystem::exists("/usr/bin/python3"))
        GTEST_SKIP() << "no /usr/bin/python3";
    QProcess python;
    python.start(
        "/usr/bin/python3", { "-c", kEzdxfKinds, QString::fromStdString(Path("kinds.dxf")) });
    ASSERT_TRUE(python.waitForFinished(60000));
    if (python.readAllStandardOutput().startsWith("NO-EZDXF"))
        GTEST_SKIP() << "python3-ezdxf is missing (tools/install-deps)";
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    CKdImport importer(&doc);
    EXPECT_EQ(importer.ImportDxfBytes(dxf_test::ReadBytes(Path("kinds.dxf"))), 1);
    EXPECT_EQ(importer.GetReport(),
        "7 entities of kinds this program does not read were skipped (LWPOLYLINE 3, MTEXT 2, "
        "HATCH 1, SPLINE 1).");
    EXPECT_EQ(doc.GetEntityCount(), 2);
}

} // namespace
