// Arbitrary bytes as an INI file: the text must come back unchanged, every
// listed name must be found, and edits must read back after a round trip.
#include "platform/ini_document.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

// Each edit starts from its own copy of the document, so edits never build on one another. Results
// are looked up in a fresh parse of Text(), which tests what would be saved and not just the state
// in memory.
void checkEdits(const IniDocument& doc, const std::string& section)
{
    IniDocument added = doc;
    // A refused edit is let pass. An accepted one must read back without the outer blanks and
    // quotes, under a key in other case.
    if (added.SetValue(section, "fuzz key", "  'quoted value'  "))
        check(IniDocument(added.Text()).Value(section, "FUZZ KEY") == "quoted value");

    for (const std::string& key : doc.KeyNames(section)) {
        IniDocument changed = doc;
        if (changed.SetValue(section, key, "x"))
            check(IniDocument(changed.Text()).Value(section, key) == "x");
        IniDocument removed = doc;
        // A listed key must be deletable, and no second line of the same name may surface
        // afterwards.
        check(removed.DeleteKey(section, key));
        check(!IniDocument(removed.Text()).Value(section, key));
    }

    IniDocument removed = doc;
    check(removed.DeleteSection(section));
    check(IniDocument(removed.Text()).KeyNames(section).empty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    IniDocument doc(text);
    check(doc.Text() == text);
    for (const std::string& section : doc.SectionNames())
        for (const std::string& key : doc.KeyNames(section))
            check(doc.Value(section, key).has_value());

    std::vector<std::string> sections = doc.SectionNames();
    // Only the first section is edited, since every key costs two copies and two parses.
    if (!sections.empty())
        checkEdits(doc, sections.front());
    IniDocument fresh = doc;
    if (fresh.SetValue("Fuzz Section", "k", "v"))
        check(IniDocument(fresh.Text()).Value("fuzz section", "K") == "v");
    return 0;
}
