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

namespace {

// A private folder for the files of one run, removed when the run ends (the
// corpus replay runs as a test, again and again).
class ScratchFolder {
public:
    ScratchFolder()
    {
        char pattern[] = "/tmp/tsy-fuzz-XXXXXX";
        if (const char* made = mkdtemp(pattern))
            m_path = made;
    }
    ~ScratchFolder()
    {
        if (m_path.empty())
            return;
        std::remove(File("input.tsy").c_str());
        std::remove(File("saved.tsy").c_str());
        rmdir(m_path.c_str());
    }
    std::string File(const char* name) const
    {
        return (m_path.empty() ? std::string("/tmp") : m_path) + "/" + name;
    }

private:
    std::string m_path;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const ScratchFolder folder;
    const std::string path = folder.File("input.tsy");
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
    const std::string saved = folder.File("saved.tsy");
    CKrdDoc again;
    if (!doc.SaveDrawingFile(saved.c_str()) || !again.LoadDrawingFile(saved.c_str())
        || again.GetNextEntityID() > count)
        std::abort();
    return 0;
}
