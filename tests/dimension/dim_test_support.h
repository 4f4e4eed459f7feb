// The dimension tests' world: an application object reading a profile and
// a defaults file of its own (both empty unless a test writes them), a
// drawing, and a view on which world and device coincide unless a test
// zooms it.
#pragma once

#include "../app/app_test_support.h"
#include "../support/test_view_port.h"
#include "document/krd_doc.h"

#include <string>
#include <vector>

namespace dim_test {

class DimTest : public app_test::AppTest {
protected:
    DimTest();
    // Writes the two files (empty text: no file) and loads the settings.
    void Load(const std::string& defaults, const std::string& profile);
    // The type codes of the entities made from id `first` on, in order.
    std::vector<int> TypesFrom(int first) const;
    // The stored points of entity `id`.
    std::vector<CPoint3D> PointsOf(int id);

    CKrdDoc doc;
    TestViewPort view;
};

// The font tag of the built-in current font: Arial, 400, upright.
inline const std::string kArialTag = std::string(1, '\x14') + "4000000034Arial";

} // namespace dim_test
