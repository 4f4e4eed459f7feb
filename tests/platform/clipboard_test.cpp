// The clipboard: registered formats, text and pictures going out to the
// desktop's clipboard and coming back, and the calls it refuses.
#include "platform/clipboard.h"
#include "platform/dib.h"

#include "wnd_test_support.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QPdfWriter>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Copies the bytes into a fresh movable block and hands back its handle unlocked. The size is the
// string's own, so NULs inside it are kept and no terminator is added. The caller owns the block
// until SetClipboardData accepts it.
HGLOBAL BlockWith(const std::string& bytes)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    void* p = GlobalLock(h);
    std::memcpy(p, bytes.data(), bytes.size());
    GlobalUnlock(h);
    return h;
}

// Copies out as many bytes as GlobalSize reports instead of stopping at a NUL, so terminators and
// stray tails count in the comparisons. The block stays allocated and keeps its owner.
std::string BytesOf(HGLOBAL h)
{
    const void* p = GlobalLock(h);
    std::string bytes(static_cast<const char*>(p), GlobalSize(h));
    GlobalUnlock(h);
    return bytes;
}

// Whatever a test leaves open is closed, so that one failure does not hide
// the clipboard from the next test.
class ClipboardTest : public ::testing::Test {
protected:
    // The desktop's clipboard is shared by the whole program, so data from an earlier test would
    // otherwise make a format look available.
    void SetUp() override { QGuiApplication::clipboard()->clear(); }
    // The result is ignored because a test that has already closed the clipboard makes this call
    // fail, which is fine.
    void TearDown() override { CloseClipboard(); }
};

TEST_F(ClipboardTest, ARegisteredFormatRoundTripsUnderItsOwnType)
{
    const UINT format = RegisterClipboardFormat("Tessaly Fragments");
    EXPECT_GE(format, kFirstRegisteredFormat);
    // Names are matched without regard to case, so this spelling finds the same number, while a
    // name that is only the beginning of another is a format of its own.
    EXPECT_EQ(RegisterClipboardFormat("tessaly fragments"), format);
    EXPECT_NE(RegisterClipboardFormat("Tessaly"), format);
    char name[8];
    // Eight chars hold seven letters and the NUL, so the 17-character name is cut to "Tessaly",
    // and the count returned leaves out the terminator.
    EXPECT_EQ(GetClipboardFormatName(format, name, sizeof name), 7);
    EXPECT_STREQ(name, "Tessaly");

    // Bytes with NULs in them, as an archive writes.
    const std::string record("\x01\x00\xff\x7f\x00records", 12);
    // The order is fixed: open, empty, set, close. Setting data before emptying is refused, as the
    // test of calls out of turn shows.
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    HGLOBAL given = BlockWith(record);
    // Success gives back the same handle and passes ownership to the clipboard, so the test must
    // not free the block after this line.
    EXPECT_EQ(SetClipboardData(format, given), given);
    ASSERT_TRUE(CloseClipboard());
    // The clipboard owned the block and let it go.
    EXPECT_EQ(GlobalFlags(given), GMEM_INVALID_HANDLE);

    const QMimeData* desktop = QGuiApplication::clipboard()->mimeData();
    // The type is a fixed prefix followed by the name in lower case and percent-encoded, so the
    // space becomes %20.
    const QString type = "application/x-tessaly-format.tessaly%20fragments";
    ASSERT_TRUE(desktop);
    ASSERT_TRUE(desktop->hasFormat(type)) << desktop->formats().join(", ").toStdString();
    EXPECT_EQ(desktop->data(type).toStdString(), record);

    EXPECT_TRUE(IsClipboardFormatAvailable(format));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    ASSERT_TRUE(OpenClipboard(nullptr));
    // This handle belongs to the clipboard as well. Its bytes have to be copied before
    // CloseClipboard, which frees it, as the last check confirms.
    HGLOBAL got = GetClipboardData(format);
    ASSERT_TRUE(got);
    EXPECT_EQ(BytesOf(got), record);
    EXPECT_FALSE(GetClipboardData(CF_TEXT));
    ASSERT_TRUE(CloseClipboard());
    EXPECT_EQ(GlobalFlags(got), GMEM_INVALID_HANDLE);
}

// A name that is a MIME type travels as that type, so that other programs
// find it under the type they ask for; any other name gets a type of its own.
TEST_F(ClipboardTest, ANameThatIsAMimeTypeTravelsAsThatType)
{
    // The first three names have one slash with text on both sides and no space, and become the
    // type in lower case. The others each break that in one way: a second slash, a space, nothing
    // before the slash, nothing after it. They get the prefix, with the slash written as %2F and
    // the space as %20.
    const struct {
        const char* name;
        const char* type;
    } cases[] = {
        { "image/svg+xml", "image/svg+xml" },
        { "Image/PNG", "image/png" },
        { "application/x-tessaly", "application/x-tessaly" },
        { "a/b/c", "application/x-tessaly-format.a%2Fb%2Fc" },
        { "text/ plain", "application/x-tessaly-format.text%2F%20plain" },
        { "/svg", "application/x-tessaly-format.%2Fsvg" },
        { "image/", "application/x-tessaly-format.image%2F" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const UINT format = RegisterClipboardFormat(c.name);
        EXPECT_EQ(ClipboardFormatMimeType(format).str(), c.type);
    }

    const UINT svg = RegisterClipboardFormat("image/svg+xml");
    const std::string picture = "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    ASSERT_TRUE(SetClipboardData(svg, BlockWith(picture)));
    ASSERT_TRUE(CloseClipboard());
    const QMimeData* desktop = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(desktop);
    // The desktop finds the bytes under the plain MIME type, without the prefix that other
    // registered names get.
    EXPECT_EQ(desktop->data("image/svg+xml").toStdString(), picture);
    EXPECT_TRUE(IsClipboardFormatAvailable(svg));
}
TEST_F(ClipboardTest, TextGoesOutAsUtf8AndComesBackTerminated)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    // The 13 bytes are ten of text, a NUL and "ju". Text ends at the first NUL, so the two letters
    // must not reach the desktop. The literal is split before the "e" because it would otherwise
    // be read as one more digit of the hex escape.
    ASSERT_TRUE(SetClipboardData(CF_TEXT,
        BlockWith(std::string("Gr\xc3\xb6\xc3\x9f"
                              "e 12\0junk",
            13))));
    ASSERT_TRUE(CloseClipboard());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("Größe 12"));

    // Text another program copied.
    QGuiApplication::clipboard()->setText(QString::fromUtf8("x = 3 µm"));
    // Registering a name puts no data on the clipboard, so the format stays unavailable while the
    // text is offered.
    const UINT own = RegisterClipboardFormat("Tessaly");
    EXPECT_FALSE(IsClipboardFormatAvailable(own));
    ASSERT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    ASSERT_TRUE(OpenClipboard(nullptr));
    HGLOBAL text = GetClipboardData(CF_TEXT);
    ASSERT_TRUE(text);
    // Nine bytes of UTF-8, with two for the micro sign, and the terminator that was added on the
    // way in. The length 10 is passed because the string would otherwise stop before the NUL. The
    // clipboard is left open for TearDown to close.
    EXPECT_EQ(BytesOf(text), std::string("x = 3 \xc2\xb5m\0", 10));
    EXPECT_FALSE(GetClipboardData(own));
}

TEST_F(ClipboardTest, PicturesTravelAsPackedBitmaps)
{
    // Three pixels of 24 bits take nine bytes, and bitmap rows are padded to a multiple of four,
    // so this width makes each row carry three bytes of padding.
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(Qt::white);
    // Red in the top left corner and blue in the bottom right make a picture turned upside down,
    // or one with red and blue swapped, compare unequal.
    picture.setPixel(0, 0, qRgb(255, 0, 0));
    picture.setPixel(2, 1, qRgb(0, 0, 255));
    const std::vector<BYTE> dib = PackedDibFromImage(picture, 24);
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    ASSERT_TRUE(SetClipboardData(
        CF_DIB, BlockWith(std::string(reinterpret_cast<const char*>(dib.data()), dib.size()))));
    ASSERT_TRUE(CloseClipboard());
    // QImage compares formats as well as pixels, so the result is brought to the format of the
    // original first.
    EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), picture);

    ASSERT_TRUE(OpenClipboard(nullptr));
    const std::string back = BytesOf(GetClipboardData(CF_DIB));
    EXPECT_EQ(PackedDibToImage(reinterpret_cast<const BYTE*>(back.data()), back.size())
                  .convertToFormat(QImage::Format_RGB32),
        picture);
}

TEST_F(ClipboardTest, RefusesCallsOutOfTurnAndDataItCannotCarry)
{
    const UINT format = RegisterClipboardFormat("Tessaly Fragments");
    // One block is offered again and again. It can be reused only because each refusal leaves it
    // with the caller, until the last SetClipboardData takes it.
    HGLOBAL block = BlockWith("abc");
    EXPECT_FALSE(SetClipboardData(format, block)); // not open
    EXPECT_FALSE(GetClipboardData(CF_TEXT));
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_FALSE(CloseClipboard());
    EXPECT_EQ(RegisterClipboardFormat(""), 0u);

    ASSERT_TRUE(OpenClipboard(nullptr));
    // The clipboard does not nest: a second open is refused even when it comes from the same
    // caller.
    EXPECT_FALSE(OpenClipboard(nullptr));
    EXPECT_FALSE(SetClipboardData(format, block)); // not emptied
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_FALSE(SetClipboardData(0xC7FF, block)); // never registered
    // Three bytes are too few for a bitmap header, so the contents are checked before the block is
    // taken.
    EXPECT_FALSE(SetClipboardData(CF_DIB, block)); // not a picture
    // A refused block is still the caller's.
    EXPECT_EQ(BytesOf(block), std::string("abc"));
    EXPECT_FALSE(IsClipboardFormatAvailable(format));
    ASSERT_TRUE(SetClipboardData(format, block));
    // Data counts as available as soon as it is set, while the clipboard is still open.
    EXPECT_TRUE(IsClipboardFormatAvailable(format));
    ASSERT_TRUE(CloseClipboard());
}

TEST_F(ClipboardTest, APictureGoesOutAsPdfBesideItsBitmapAndThePrivateFormat)
{
    QByteArray pdf;
    {
        // The scope ends the painter first, then the writer, then the buffer. The document is
        // finished on the way out, so the bytes are complete only after the closing brace.
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        painter.drawLine(0, 0, 400, 300);
    }
    ASSERT_TRUE(pdf.startsWith("%PDF-"));
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::green);
    const std::vector<BYTE> dib = PackedDibFromImage(picture, 24);
    const UINT own = RegisterClipboardFormat("Tessaly Drawing");

    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    // Blocks set under different formats within one opening add up; none replaces another.
    ASSERT_TRUE(SetClipboardData(
        CF_DIB, BlockWith(std::string(reinterpret_cast<const char*>(dib.data()), dib.size()))));
    ASSERT_TRUE(SetClipboardData(own, BlockWith("entities")));
    ASSERT_TRUE(SetClipboardData(CF_METAFILEPICT, BlockWith(pdf.toStdString())));
    // The two picture numbers are one format.
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_ENHMETAFILE));
    ASSERT_TRUE(CloseClipboard());

    const QMimeData* desktop = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(desktop);
    EXPECT_EQ(desktop->data("application/pdf"), pdf);
    EXPECT_TRUE(desktop->hasImage());
    EXPECT_TRUE(IsClipboardFormatAvailable(own));
    // The picture was set under one number only, yet both must return the same PDF bytes. Each
    // round opens and closes anew because closing frees the handle that was read.
    for (UINT format : { CF_METAFILEPICT, CF_ENHMETAFILE }) {
        EXPECT_TRUE(IsClipboardFormatAvailable(format)) << format;
        ASSERT_TRUE(OpenClipboard(nullptr));
        HGLOBAL back = GetClipboardData(format);
        ASSERT_TRUE(back) << format;
        EXPECT_EQ(BytesOf(back), pdf.toStdString());
        ASSERT_TRUE(CloseClipboard());
    }

    // What is not a picture is refused as one.
    ASSERT_TRUE(OpenClipboard(nullptr));
    // Without this call the junk would be refused for the missing EmptyClipboard, and the check of
    // its contents would prove nothing.
    ASSERT_TRUE(EmptyClipboard());
    HGLOBAL junk = BlockWith("not a picture");
    EXPECT_FALSE(SetClipboardData(CF_ENHMETAFILE, junk));
    EXPECT_EQ(BytesOf(junk), std::string("not a picture"));
    // The refused block never changed hands, so the test frees it.
    GlobalFree(junk);
    ASSERT_TRUE(CloseClipboard());
}

} // namespace
