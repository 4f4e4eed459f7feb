// Embedded objects in the drawing file: the "Embedding <n>" storages come
// back byte for byte (also what another program put there), the records of
// entity objects and rectangle items are read back, a description of
// another version is skipped, a bad marker fails the load, rectangle items
// follow their object's extent, and a failed insert leaves nothing behind.
#include "../support/qt_environment.h"

#include "document/krd_doc.h"
#include "entities/group.h"
#include "items/ole_draw_item.h"
#include "items/rect_item.h"
#include "platform/archive.h"
#include "platform/compound_file.h"
#include "platform/file.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Runs during static initialisation, so the Qt environment is registered before main starts any
// test; SetUp checks the result.
const bool kQt = test_support::RegisterQtEnvironment();

// The length comes from strlen: the closing zero is not part of the result, and the bytes end at
// the first zero in the text.
std::vector<BYTE> Bytes(const char* text)
{
    return std::vector<BYTE>(text, text + std::strlen(text));
}

// A picture of one colour, encoded as PNG in memory. The size is in pixels; tests that check
// extents count 96 of them to the inch.
std::vector<BYTE> PngBytes(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return std::vector<BYTE>(png.begin(), png.end());
}

// Walks the document's items until the position becomes 0 and keeps those the dynamic_cast
// accepts, in the document's order. Asking for a base class such as COleClientItem therefore also
// returns items of classes derived from it. The pointers still belong with the document and must
// not be used after it is gone.
template <class Item> std::vector<Item*> ItemsOf(const CKrdDoc& doc)
{
    std::vector<Item*> items;
    for (std::size_t position = doc.GetFirstDrawItemPosition(); position != 0;)
        if (auto* item = dynamic_cast<Item*>(doc.GetNextDrawItem(position)))
            items.push_back(item);
    return items;
}

// The flat form of one object: class tag and data as an archive writes them. The archive is closed
// before the bytes are detached, so nothing is still held back in it.
std::vector<BYTE> Record(const CObject* object)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    ar.WriteObject(object);
    ar.Close();
    return file.Detach();
}

// Reads back what Record wrote, into doc, which need not be the document the object came from. The
// bytes are taken by value, so a caller can read the same record again or alter it afterwards. A
// damaged record can leave here as a CArchiveException.
CObject* ReadRecord(std::vector<BYTE> bytes, CKrdDoc& doc)
{
    CMemFile file(std::move(bytes));
    CArchive ar(&file, CArchive::load);
    // Has to be set before ReadObject, since the items read are created for this document.
    ar.m_pDocument = &doc;
    return ar.ReadObject(nullptr);
}

// Each test gets a new document and a temporary folder of its own. The usual path is: Write puts a
// source file in the folder, InsertObjectFromFile takes it into doc, doc is saved, and a second
// CKrdDoc or a CCompoundFileReader looks at the result.
class EmbeddedObjects : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so the tests can rely on a valid
    // folder and on the root group of a new document.
    void SetUp() override
    {
        ASSERT_TRUE(kQt);
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(doc.OnNewDocument());
    }
    std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }
    // The file closes when the local QFile is destroyed, so the bytes are on disk before the
    // caller opens the path. EXPECT is used because ASSERT needs a function returning void.
    std::string Write(const char* name, const std::vector<BYTE>& bytes) const
    {
        const std::string path = Path(name);
        QFile file(QString::fromStdString(path));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
        return path;
    }
    // Declared before doc, so it is destroyed after it: the folder outlives the document that used
    // its files.
    QTemporaryDir dir;
    CKrdDoc doc;
};

TEST_F(EmbeddedObjects, APictureShowsItselfAndAnyOtherFileItsIcon)
{
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
        int aspect;
        CSize extent;
    };
    // Extents are in HIMETRIC, 2540 to the inch. At 96 pixels per inch the 96 x 48 picture is 1 x
    // 0.5 inch, thus 2540 x 1270; an icon counts as one inch square whatever the file holds.
    const Case cases[] = {
        { "square.png", PngBytes(96, 48, qRgb(10, 20, 30)), DVASPECT_CONTENT, CSize(2540, 1270) },
        { "notes.txt", Bytes("plain words"), DVASPECT_ICON, CSize(2540, 2540) },
        // Named as a picture but none: shown by its icon all the same.
        { "fake.png", Bytes("no picture here"), DVASPECT_ICON, CSize(2540, 2540) },
    };
    for (const Case& c : cases) {
        COleDrawEntity* entity = InsertObjectFromFile(doc, nullptr, Write(c.name, c.bytes).c_str());
        ASSERT_TRUE(entity) << c.name;
        const COleDrawItem* item = entity->GetOleItem();
        ASSERT_TRUE(item) << c.name;
        EXPECT_EQ(item->GetDrawAspect(), c.aspect) << c.name;
        EXPECT_EQ(item->GetExtent(), c.extent) << c.name;
        // The whole source file is kept, also when only its icon is shown.
        EXPECT_EQ(*item->GetContents(), c.bytes) << c.name;
        EXPECT_EQ(std::string(item->GetDisplayName().GetString()), c.name);
    }
}

TEST_F(EmbeddedObjects, StoragesComeBackByteForByteWithWhatAnotherProgramPutThere)
{
    const std::vector<BYTE> source = PngBytes(40, 30, qRgb(200, 0, 0));
    COleDrawEntity* entity = InsertObjectFromFile(doc, nullptr, Write("red.png", source).c_str());
    ASSERT_TRUE(entity);
    // Made after the entity's object, so it gets the second storage, "Embedding 2", while the
    // entity's object has "Embedding 1".
    auto* rect = new CRectItem(&doc, CPoint(0, 0), CPoint(300, 200));
    ASSERT_TRUE(rect->CreateFromData(Bytes("pasted words"), CString("words.txt")));
    ASSERT_TRUE(rect->UpdateExtent());
    const std::string first = Path("first.tsy");
    ASSERT_TRUE(doc.SaveDrawingFile(first.c_str()));

    // The same file with more in the object's storage: a sub-storage with a
    // stream, a storage holding nothing and a stream of another program.
    const std::vector<BYTE> native = { 0, 1, 2, 250, 251, 252 };
    const std::vector<BYTE> compObj = Bytes("\x01\xfe\x00\x00 another program's class");
    const std::string foreign = Path("foreign.tsy");
    {
        CCompoundFileReader reader;
        ASSERT_TRUE(reader.Open(first.c_str()));
        // With nullptr the whole file is read, not one object's storage. The streams are keyed by
        // their path from the root, such as "Embedding 1/Contents", and can be handed to AddStream
        // as they are.
        const auto all = ReadObjectStorage(reader, nullptr);
        ASSERT_TRUE(all);
        CCompoundFileWriter writer;
        ASSERT_TRUE(writer.Create(foreign.c_str()));
        for (const auto& [name, data] : all->streams)
            ASSERT_TRUE(writer.AddStream(name.c_str(), data)) << name;
        ASSERT_TRUE(writer.AddStream("Embedding 1/Native/Data", native));
        ASSERT_TRUE(writer.AddStream("Embedding 1/\x01CompObj", compObj));
        // A storage without streams does not show up in any stream's path, so it must be added by
        // itself here and asked for with HasStorage at the end.
        ASSERT_TRUE(writer.AddStorage("Embedding 1/Empty"));
        ASSERT_TRUE(writer.Commit());
    }

    // A second document, so that what is compared below can only have come from the file; rect in
    // the first one still serves as the expected value.
    CKrdDoc reopened;
    ASSERT_TRUE(reopened.OnNewDocument());
    ASSERT_TRUE(reopened.LoadDrawingFile(foreign.c_str()));
    const auto objects = ItemsOf<COleDrawItem>(reopened);
    const auto rects = ItemsOf<CRectItem>(reopened);
    ASSERT_EQ(objects.size(), 1u);
    ASSERT_EQ(rects.size(), 1u);
    // The entity and its object name each other.
    COleDrawEntity* owner = objects[0]->GetOwner();
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->GetOleItem(), objects[0]);
    EXPECT_EQ(reopened.GetEntity(owner->GetID()), owner);
    EXPECT_EQ(*objects[0]->GetContents(), source);
    EXPECT_EQ(std::string(objects[0]->GetDisplayName().GetString()), "red.png");
    EXPECT_EQ(rects[0]->m_ptPos, rect->m_ptPos);
    EXPECT_EQ(rects[0]->GetRect(), rect->GetRect());
    EXPECT_EQ(rects[0]->m_sizeIconExtent, rect->m_sizeIconExtent);
    EXPECT_EQ(*rects[0]->GetContents(), Bytes("pasted words"));

    // Saved again from the loaded document, not copied: the foreign streams can only be in this
    // file if loading kept them and saving wrote them out.
    const std::string again = Path("again.tsy");
    ASSERT_TRUE(reopened.SaveDrawingFile(again.c_str()));
    CCompoundFileReader reader;
    ASSERT_TRUE(reader.Open(again.c_str()));
    const std::vector<std::pair<const char*, std::vector<BYTE>>> kept = {
        { "Embedding 1/Contents", source },
        { "Embedding 1/Native/Data", native },
        { "Embedding 1/\x01CompObj", compObj },
        { "Embedding 2/Contents", Bytes("pasted words") },
    };
    for (const auto& [name, bytes] : kept) {
        std::vector<BYTE> stored;
        EXPECT_TRUE(reader.ReadStream(name, stored)) << name;
        EXPECT_EQ(stored, bytes) << name;
    }
    EXPECT_TRUE(reader.HasStorage("Embedding 1/Empty"));
}

TEST_F(EmbeddedObjects, ACutOffDrawingFailsToLoadAndLeavesNoObject)
{
    ASSERT_TRUE(
        InsertObjectFromFile(doc, nullptr, Write("o.png", PngBytes(8, 8, qRgb(5, 5, 5))).c_str()));
    auto* rect = new CRectItem(&doc);
    ASSERT_TRUE(rect->CreateFromData(Bytes("words"), CString("w.txt")));
    const std::string whole = Path("whole.tsy");
    ASSERT_TRUE(doc.SaveDrawingFile(whole.c_str()));
    CCompoundFileReader reader;
    ASSERT_TRUE(reader.Open(whole.c_str()));
    const auto all = ReadObjectStorage(reader, nullptr);
    ASSERT_TRUE(all && all->streams.count("Contents"));
    const std::vector<BYTE> contents = all->streams.at("Contents");
    // Every cut from the first object's record on.
    const std::vector<BYTE> name = Bytes("COleDrawItem");
    const auto at = std::search(contents.begin(), contents.end(), name.begin(), name.end());
    ASSERT_NE(at, contents.end());
    // If the name starts at byte 40 of 100, the cuts run from 40 to 99 bytes. The full length is
    // left out because that file loads.
    for (std::size_t cut = std::size_t(at - contents.begin()); cut < contents.size(); ++cut) {
        // A fresh copy for each cut, so only "Contents" is shortened and the embedding storages
        // stay whole.
        auto streams = *all;
        streams.streams["Contents"].resize(cut);
        const std::string file = Path("cut.tsy");
        {
            CCompoundFileWriter writer;
            ASSERT_TRUE(writer.Create(file.c_str()));
            for (const auto& [stream, data] : streams.streams)
                ASSERT_TRUE(writer.AddStream(stream.c_str(), data));
            ASSERT_TRUE(writer.Commit());
        }
        CKrdDoc reopened;
        ASSERT_TRUE(reopened.OnNewDocument());
        EXPECT_FALSE(reopened.LoadDrawingFile(file.c_str())) << cut;
        // Asked for by the base class, so neither an entity's object nor a rectangle item may
        // remain, even one read completely before the cut.
        EXPECT_TRUE(ItemsOf<COleClientItem>(reopened).empty()) << cut;
    }
}

TEST_F(EmbeddedObjects, ACopyHasAnObjectOfItsOwnWithTheSameData)
{
    const std::vector<BYTE> source = PngBytes(8, 8, qRgb(0, 0, 200));
    COleDrawEntity* entity = InsertObjectFromFile(doc, nullptr, Write("blue.png", source).c_str());
    ASSERT_TRUE(entity);
    // Through the flat form, as the clipboard carries it.
    const std::vector<BYTE> record = Record(entity->GetOleItem());
    // Read into the document that still holds the original, so the number in the record is already
    // taken and the copy must get another.
    auto* copy = dynamic_cast<COleDrawItem*>(ReadRecord(record, doc));
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->GetItemNumber(), entity->GetOleItem()->GetItemNumber());
    EXPECT_EQ(*copy->GetContents(), source);
    // As a duplicate of the entity.
    auto* clone = dynamic_cast<COleDrawEntity*>(
        entity->CloneIntoDocument(doc.GetRootGroup()->GetID(), &doc));
    ASSERT_TRUE(clone);
    ASSERT_TRUE(clone->GetOleItem());
    EXPECT_NE(clone->GetOleItem(), entity->GetOleItem());
    // The link has to lead back to the clone; an owner still naming the original would tie two
    // entities to one object.
    EXPECT_EQ(clone->GetOleItem()->GetOwner(), clone);
    EXPECT_EQ(*clone->GetOleItem()->GetContents(), source);
    // Each copy has a storage of its own in the file.
    auto* second = dynamic_cast<COleDrawEntity*>(
        entity->CloneIntoDocument(doc.GetRootGroup()->GetID(), &doc));
    ASSERT_TRUE(second && second->GetOleItem());
    const std::string file = Path("copies.tsy");
    ASSERT_TRUE(doc.SaveDrawingFile(file.c_str()));
    CCompoundFileReader reader;
    ASSERT_TRUE(reader.Open(file.c_str()));
    // Three entities with equal data: a shared storage name would go unnoticed in the bytes, hence
    // the item numbers and pointers compared above.
    for (const COleDrawEntity* holder : { entity, clone, second }) {
        const CString name = holder->GetOleItem()->GetStorageName() + "/Contents";
        std::vector<BYTE> stored;
        EXPECT_TRUE(reader.ReadStream(name, stored)) << name.GetString();
        EXPECT_EQ(stored, source) << name.GetString();
    }
}

TEST_F(EmbeddedObjects, AnObjectGivenToTwoEntitiesIsCopiedForTheSecond)
{
    const std::vector<BYTE> source = PngBytes(8, 8, qRgb(90, 0, 90));
    COleDrawEntity* first = InsertObjectFromFile(doc, nullptr, Write("p.png", source).c_str());
    ASSERT_TRUE(first);
    const CPoint3D corners[4] = { { 0, 0, 0 }, { 5, 0, 0 }, { 5, 5, 0 }, { 0, 5, 0 } };
    // Deliberately given the object that first already holds, so two entities point to one item
    // when they are written.
    auto* second = new COleDrawEntity(&doc, doc.GetRootGroup(), first->GetOleItem(), corners, 4);
    // Both records in one archive: the second names the object written with
    // the first.
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar.WriteObject(first);
        ar.WriteObject(second);
        ar.Close();
    }
    CKrdDoc other;
    ASSERT_TRUE(other.OnNewDocument());
    // Writing left the position at the end of the file; reading starts from the front.
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    ar.m_pDocument = &other;
    // Read in the order written: a brings the object itself, b only refers to it and so depends on
    // a having been read from the same archive.
    auto* a = dynamic_cast<COleDrawEntity*>(ar.ReadObject(nullptr));
    auto* b = dynamic_cast<COleDrawEntity*>(ar.ReadObject(nullptr));
    ar.Close();
    ASSERT_TRUE(a && b && a->GetOleItem() && b->GetOleItem());
    EXPECT_NE(a->GetOleItem(), b->GetOleItem());
    EXPECT_EQ(a->GetOleItem()->GetOwner(), a);
    EXPECT_EQ(b->GetOleItem()->GetOwner(), b);
    EXPECT_NE(a->GetOleItem()->GetItemNumber(), b->GetOleItem()->GetItemNumber());
    EXPECT_EQ(*b->GetOleItem()->GetContents(), source);
    // Entities read outside a drawing's store are the test's to delete.
    delete a;
    delete b;
}

TEST_F(EmbeddedObjects, ADescriptionOfAnotherVersionIsSkipped)
{
    const std::vector<BYTE> source = PngBytes(8, 8, qRgb(0, 90, 0));
    COleDrawEntity* entity = InsertObjectFromFile(doc, nullptr, Write("green.png", source).c_str());
    ASSERT_TRUE(entity);
    std::vector<BYTE> record = Record(entity->GetOleItem());
    // Behind the class tag: number, aspect, the block's length, its version.
    const std::vector<BYTE> name = Bytes("COleDrawItem");
    const auto at = std::search(record.begin(), record.end(), name.begin(), name.end());
    ASSERT_NE(at, record.end());
    // The name is 12 bytes and three 4-byte fields follow, so the version lies 24 bytes after the
    // name's start: with the name at byte 6 it is byte 30.
    const std::size_t version = std::size_t(at - record.begin()) + name.size() + 4 + 4 + 4;
    // Confirms the computed offset before the byte is changed; if the record's layout changes, the
    // test stops here instead of damaging some other field.
    ASSERT_EQ(record[version], COleClientItem::kDescriptionVersion);
    record[version] = COleClientItem::kDescriptionVersion + 1;
    auto* read = dynamic_cast<COleDrawItem*>(ReadRecord(record, doc));
    ASSERT_TRUE(read);
    // The display name is part of the skipped block and stays empty. The contents come after it
    // and are still found, because the block's length tells where it ends.
    EXPECT_TRUE(read->GetDisplayName().IsEmpty());
    EXPECT_EQ(*read->GetContents(), source);
}

TEST_F(EmbeddedObjects, ARectangleItemWithoutItsMarkerFailsToLoad)
{
    auto* rect = new CRectItem(&doc);
    ASSERT_TRUE(rect->CreateFromData(Bytes("words"), CString("w.txt")));
    std::vector<BYTE> record = Record(rect);
    // The marker comes before the position and the four sizes.
    const std::size_t marker = record.size() - 10 * sizeof(int) - sizeof(WORD);
    // The WORD 0x5500 with its low byte first.
    ASSERT_EQ(record[marker], 0x00);
    ASSERT_EQ(record[marker + 1], 0x55);
    // The untouched record loads, so the exception below is due to the one changed byte.
    EXPECT_TRUE(dynamic_cast<CRectItem*>(ReadRecord(record, doc)));
    record[marker + 1] = 0x54;
    EXPECT_THROW(ReadRecord(record, doc), CArchiveException);
}

TEST_F(EmbeddedObjects, RectangleItemsStartBelowTheCentreAndFollowTheirExtent)
{
    // 96 pixels are an inch: 2540 HIMETRIC, 100 item units.
    auto* first = new CRectItem(&doc, CPoint(0, 0), CPoint(500, 200));
    EXPECT_EQ(first->m_ptPos, CPoint(10, 200));
    ASSERT_TRUE(first->CreateFromData(PngBytes(96, 96, qRgb(1, 2, 3)), CString("a.png")));
    EXPECT_TRUE(first->UpdateExtent());
    // One inch in each direction. The height is negative because the item extends downwards from
    // its position while y grows upwards.
    EXPECT_EQ(first->GetSize(), CSize(100, -100));
    // The extent has not changed since the last call, so there is nothing to update and the result
    // is false.
    EXPECT_FALSE(first->UpdateExtent());
    // The object grows to twice its extent: so does the item.
    ASSERT_TRUE(first->CreateFromData(PngBytes(192, 192, qRgb(1, 2, 3)), CString("a.png")));
    EXPECT_TRUE(first->UpdateExtent());
    EXPECT_EQ(first->GetSize(), CSize(200, -200));

    auto* second = new CRectItem(&doc, CPoint(0, 0), CPoint(500, 200));
    ASSERT_TRUE(second->CreateFromData(PngBytes(192, 192, qRgb(1, 2, 3)), CString("b.png")));
    second->UpdateExtent();
    // Same constructor arguments and same extent give the same place, which sets up the overlap
    // for the next step.
    EXPECT_EQ(second->GetRect(), first->GetRect());
    // Moves second 10 units right and 10 down, from (10, 200) to (20, 190), off the corner it
    // shared with first.
    AvoidItemOverlap(doc, *second);
    EXPECT_EQ(second->m_ptPos, CPoint(20, 190));
}

TEST_F(EmbeddedObjects, AFailedInsertLeavesNeitherEntityNorObject)
{
    // Taken before the attempt, to show that a failed insert does not use up an entity number
    // either.
    const int next = doc.GetNextEntityID();
    EXPECT_EQ(InsertObjectFromFile(doc, nullptr, Path("missing.bin").c_str()), nullptr);
    EXPECT_EQ(doc.GetNextEntityID(), next);
    EXPECT_TRUE(doc.GetRootGroup()->GetMemberIDs().empty());
    EXPECT_TRUE(ItemsOf<COleClientItem>(doc).empty());
}

} // namespace
