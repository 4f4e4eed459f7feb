// CEnhMetaItem: a vector picture from an enhanced metafile or a Windows
// metafile (plain or placeable), placed on the drawing by a drawing-item
// entity. "Contents" keeps the inserted file's bytes (a placeable header
// included); the metafile the program's player plays is read from them.
#pragma once

#include "items/draw_item.h"
#include "raster/metafile_player.h"

class CViewPort;

class CEnhMetaItem : public CDrawItem {
    DECLARE_SERIAL(CEnhMetaItem)

public:
    enum Kind { kEnhanced = 0, kWindows = 1 };

    // `kind`: 0 for an enhanced metafile, 1 for a Windows metafile.
    explicit CEnhMetaItem(
        const CString& path = CString(), CKrdDoc* document = nullptr, int kind = kEnhanced);
    ~CEnhMetaItem() override;

    // The kind a file makes: 0 when it opens as an enhanced metafile, 1 as
    // a Windows metafile (plain or placeable), -1 when it is neither.
    static int MetafileKindOfFile(const char* path);

    // Kind, placeable flag and natural size (the size from schema 5 on).
    void SerializeHeader(CArchive& ar) override;
    // Loading only: the metafile from "Contents"; bytes that make no
    // metafile fail the load (the item's owner deletes it).
    void SerializeContent(CArchive& ar) override;
    // The base's number and storage, the file's bytes as "Contents", then
    // the metafile from them. 0, with nothing kept, when the file cannot be
    // read or holds no metafile of the item's kind.
    int CreateContents() override;
    // A second item for the same content, sharing the storage.
    CDrawItem* Clone() override;
    // Plays the metafile into the frame: with a crop its part inside the
    // margins into the visible rectangle (clipped there), turned with the
    // entity when its angle is not a whole turn (a cropped metafile is
    // drawn unturned). 0 when nothing was drawn.
    int Draw(CDrawItemEntity* entity, CDC* dc, CViewPort* view) override;
    // Plays the metafile turned about the frame's centre by the entity's
    // angle.
    int DrawRotated(CDrawItemEntity* entity, CDC* dc, CViewPort* view);
    // Makes drawing entities of the metafile's figures as they lie in the
    // entity's frame in the view: a polygon becomes a filled line of the
    // brush's colour (outlined in the pen's, or without outline for a null
    // pen), a polyline a line, each part of a poly-polyline a line, and a
    // poly-polygon a cookie-cut group whose first part is the cut-out (fill
    // role 98) and the others the cutters (99). Curves, text and bitmaps
    // make nothing. The metafile entity stays as it is. 1.
    int Explode(CDrawItemEntity* entity, CViewPort* view);

    const CMetafile& GetMetafile() const { return m_metafile; }
    int IsWinMetafile() const { return m_bWinMetafile; }
    int IsPlaceable() const { return m_bPlaceable; }
    const CString& GetPath() const { return m_strPath; }

private:
    // Makes the metafile from bytes laid out as "Contents" holds them.
    bool MetafileFromContents(const BYTE* bytes, std::size_t size);
    // The unturned rectangle the frame's content plays into (device units
    // of the view), and the turn from it to the frame; false for a frame of
    // no size.
    struct Crop {
        CRect visible; // V, in device units
        RECT played {}; // P: V widened by the margins
        CSize natural; // the natural size, or the frame's
        CRect source; // S: the natural size less the margins
    };
    // The crop's rectangles; false when nothing of the content shows.
    bool CropOf(CDrawItemEntity* entity, const CRect& frame, Crop* crop) const;
    // Played into a picture of its own and copied, as the clipboard and
    // metafile exports take it.
    int DrawOffscreen(CDrawItemEntity* entity, CDC* dc, const CRect& frame);
    static bool PlayGeometry(
        CDrawItemEntity* entity, CViewPort* view, RECT* played, MetafilePlayOptions* options);

    CMetafile m_metafile;
    CString m_strPath;
    int m_bWinMetafile = kEnhanced;
    int m_bPlaceable = 0;
};
