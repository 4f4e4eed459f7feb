// Helpers of the DXF tests: a drawing with the program's folder set to the
// resources (where DXFHEAD.SYS lives), files in a folder of their own, and
// a DXF file read back as group pairs and records.
#pragma once

#include "../support/test_app_context.h"

#include <QTemporaryDir>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace dxf_test {

struct Groups {
    std::vector<std::pair<int, std::string>> pairs;
};

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Group pairs with the code as a number and the value without its line end
// and without blanks around it.
inline Groups ParseGroups(const std::string& bytes)
{
    Groups groups;
    std::istringstream in(bytes);
    std::string code;
    std::string value;
    while (std::getline(in, code) && std::getline(in, value)) {
        if (!value.empty() && value.back() == '\r')
            value.pop_back();
        const auto first = value.find_first_not_of(' ');
        value = first == std::string::npos ? std::string() : value.substr(first);
        groups.pairs.emplace_back(std::stoi(code), value);
    }
    return groups;
}

// Every record of the name in the ENTITIES section, its groups in order.
using Record = std::vector<std::pair<int, std::string>>;
inline std::vector<Record> Records(const Groups& groups, const std::string& name)
{
    std::vector<Record> records;
    bool inEntities = false;
    Record* current = nullptr;
    for (const auto& [code, value] : groups.pairs) {
        if (code == 2 && value == "ENTITIES")
            inEntities = true;
        if (code == 0) {
            current = nullptr;
            if (inEntities && value == name) {
                records.emplace_back();
                current = &records.back();
            }
            continue;
        }
        if (current)
            current->emplace_back(code, value);
    }
    return records;
}

// The first value of a code in a record, empty when it has none.
inline std::string Value(const Record& record, int code)
{
    for (const auto& [c, v] : record)
        if (c == code)
            return v;
    return {};
}

class DxfAppContext : public TestAppContext {
public:
    DxfAppContext() { programDirectory = TESSALY_RESOURCES; }
};

} // namespace dxf_test
