// Feeds arbitrary bytes to the .tsy reader, as a whole file: a refused file
// must leave the document as it was (empty), an accepted one must save and
// open again.
#include "document/krd_doc.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string folder = [] {
        char pattern[] = "/tmp/tsy-fuzz-XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made ? made : "/tmp");
    }();
    const std::string path = folder + "/input.tsy";
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    CKrdDoc doc;
    if (!doc.LoadDrawingFile(path.c_str())) {
        if (doc.GetNextEntityID() != 1)
            std::abort();
        return 0;
    }
    const int count = doc.GetNextEntityID();
    const std::string saved = folder + "/saved.tsy";
    CKrdDoc again;
    if (!doc.SaveDrawingFile(saved.c_str()) || !again.LoadDrawingFile(saved.c_str())
        || again.GetNextEntityID() > count)
        std::abort();
    return 0;
}
