// Arbitrary bytes as a clip-art catalogue's clip table: the count is what the
// first line reads as, every further line is one clip, and a table read back
// after writing its clips holds them again.
#include "clipart/clip_catalog.h"
#include "platform/resources.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

// Messages go nowhere: a table that does not read is said once, in a box.
class Silent : public MessageHandler {
public:
    int ShowMessage(const CString&, const CString&, UINT type) override
    {
        return MessageBoxDefaultResult(type);
    }
    void Beep(UINT) override { }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Silent silent;
    SetMessageHandler(&silent);
    static QTemporaryDir dir;
    const QString path = dir.filePath("Fuzz.tbl");
    {
        QFile file(path);
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    ClipTable table;
    check(ReadClipTableFile(path.toUtf8().constData(), table));
    check(table.manyPages == (table.count > kClipsPerPage));
    for (const CString& clip : table.clips)
        check(clip.Find('\n') < 0 && clip.Find('\r') < 0);
    // Names with no line ends of their own come back as they went.
    const QString copy = dir.filePath("Copy.tbl");
    check(WriteClipTableFile(table.clips, copy.toUtf8().constData()));
    ClipTable again;
    check(ReadClipTableFile(copy.toUtf8().constData(), again));
    std::vector<CString> expected;
    for (const CString& clip : table.clips)
        expected.push_back(clip);
    // A last empty name leaves no line of its own.
    while (!expected.empty() && expected.back().IsEmpty())
        expected.pop_back();
    std::vector<CString> read = again.clips;
    while (!read.empty() && read.back().IsEmpty())
        read.pop_back();
    check(again.count == int(table.clips.size()));
    check(read == expected);
    return 0;
}
