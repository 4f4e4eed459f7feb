// CKrdMat: Material List, the attribute texts of the drawing counted by name,
// and the ".lst" file of the counts.
#pragma once

#include "platform/object.h"

#include <string>
#include <vector>

class CKrdDoc;

struct MaterialCount {
    int count = 0;
    std::string name;
};

class CKrdMat : public CObject {
    DECLARE_DYNCREATE(CKrdMat)

public:
    // Dynamic creation: no document; the list stays empty.
    CKrdMat();
    explicit CKrdMat(CKrdDoc* document);
    ~CKrdMat() override;

    // Material List: counts the attributes and shows them in the dialog, from
    // which they are saved or printed. 0 when the list cannot be made.
    int Run();
    // Counts the texts of the drawing's attributes (type 15), field codes
    // filled in from the points of an attribute with more than two. 1.
    int BuildList();
    // One occurrence of a text: cut at the font tag's 0x14, blanks trimmed;
    // the list stays sorted by name, byte by byte.
    int AddName(const std::string& text);
    // One line a name: the count right-aligned in six columns, a comma, the
    // name, CR LF. 0 when the file cannot be written, which is said with its
    // path.
    int WriteListFile(const std::string& path);

    const std::vector<MaterialCount>& GetList() const { return m_list; }
    // Room for 200 names, 50 more each time it is full.
    int GetCapacity() const { return m_capacity; }

private:
    CKrdDoc* m_document = nullptr;
    std::vector<MaterialCount> m_list;
    int m_capacity = 200;
};
