// CPictureItem: a raster picture placed on the drawing by a drawing-item
// entity. "Contents" keeps the bytes of the file the picture came from; the
// picture itself is read from them through the picture library.
#pragma once

#include "items/draw_item.h"

#include <memory>

struct CPicture;
struct CPoint3D;
class CViewPort;

class CPictureItem : public CDrawItem {
    DECLARE_SERIAL(CPictureItem)

public:
    explicit CPictureItem(const CString& path = CString(), CKrdDoc* document = nullptr);
    ~CPictureItem() override;

    // Header: the picture's 16-bit type code.
    void SerializeHeader(CArchive& ar) override;
    // Loading only: the picture from "Contents"; one that cannot be read
    // leaves the item without a picture (it draws nothing).
    void SerializeContent(CArchive& ar) override;
    // The base's number and storage, then the picture from the path and its
    // file's bytes as "Contents". 0, with nothing kept, when the file is no
    // picture or has no pixels.
    int CreateContents() override;
    // A second item for the same content: a copy of the picture, the same
    // number and type, the storage shared; in this item's document.
    CDrawItem* Clone() override;
    // The picture stretched into the frame's bounding rectangle; turned
    // with the frame (and clipped to it) when the frame is rotated, else
    // with a crop its part inside the margins into the visible rectangle.
    int Draw(CDrawItemEntity* entity, CDC* dc, CViewPort* view) override;
    void OnContentsChanged(CDrawItemEntity* entity, int update) override;

    // The base's number and storage for a picture made elsewhere (an
    // acquired one), which the item takes; its pixels go into "Contents" as
    // a PNG file. 0, with the picture freed, when it has no pixels.
    int CreateContentsFromPicture(CPicture* picture);
    // While the picture has been changed in place (brightness, filters, its
    // transparent colour), a save writes its pixels into "Contents" (a
    // transparent colour as transparent pixels); Reset Picture reads them
    // back.
    void WriteContents() override;
    BOOL IsModified() const { return m_bModified; }
    void SetModified(BOOL modified) { m_bModified = modified; }
    // Reads the picture again from "Contents" and clears the modified flag;
    // FALSE when the stored bytes make no picture.
    BOOL ReloadPicture();
    // Drops the turned copy and the picture's prepared pixels, so that the
    // next paint draws the picture as it is now.
    void DropCachedDrawing();

    CPicture* GetPicture() const { return m_pPicture.get(); }
    short GetPictureType() const { return m_nPictureType; }
    const CString& GetPath() const { return m_strPath; }
    // The colour of the picture under the device point of the view, or -1
    // outside the frame or without a picture.
    LONG GetPixelAt(CDrawItemEntity* entity, CPoint devicePoint, CViewPort* view);
    // Transparent color: the colour under the world point becomes the
    // picture's transparent colour (the paper shows through it). FALSE,
    // with nothing changed, outside the frame or without a picture.
    BOOL SetTransparentColorAt(CDrawItemEntity* entity, const CPoint3D& point, CViewPort* view);
    // Select Color: the colour under the world point becomes the current
    // drawing and fill colour. FALSE, with nothing changed, outside the
    // frame or without a picture.
    BOOL PickColorAt(CDrawItemEntity* entity, const CPoint3D& point, CViewPort* view);
    // The visible part of the frame rectangle by the entity's crop fractions.
    static CRect CropVisibleRect(const CDrawItemEntity* entity, const CRect& frame);

private:
    struct PictureClose {
        void operator()(CPicture* picture) const;
    };
    int DrawRotated(CDC* dc, const CRect& bounds, int angle, const POINT* corners);

    std::unique_ptr<CPicture, PictureClose> m_pPicture;
    std::unique_ptr<CPicture, PictureClose> m_picRotated;
    int m_bRotatedValid = 0;
    int m_nRotatedAngle = 0;
    short m_nPictureType = -1;
    BOOL m_bModified = FALSE;
    CString m_strPath;
};
