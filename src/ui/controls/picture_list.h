// List views that show pictures: icon views whose items the list paints
// itself from an entry list (a picture and the item it belongs to), with a
// 2-pixel highlight frame around the selected item's picture and its label
// below. CSymbolListCtrl drags its item's drawing file as plain text (the
// symbol library bar's lists); CThumbnailListCtrl shows picture files and
// drawing previews and drags nothing.
#pragma once

#include "platform/cstring.h"

#include <QImage>
#include <QListWidget>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class CDibImage;

// The picture entry of an item: the picture (owned by the list) and the
// item's row, -1 when it belongs to no item (it is then not painted).
struct CListImageEntry {
    std::unique_ptr<CDibImage> image;
    int index = -1;
    QImage shown; // the picture as painted, made once
};

class PictureListCtrl : public QListWidget {
public:
    // `cell`: the picture area of an item (its icon rectangle).
    explicit PictureListCtrl(QSize cell, QWidget* parent = nullptr);
    ~PictureListCtrl() override;

    // Appends the entry of `row` (the list owns `image`; null paints none).
    void AddEntry(std::unique_ptr<CDibImage> image, int row);
    // Deletes every entry and every item.
    void RemoveAll();
    const std::vector<CListImageEntry>& Entries() const { return m_entries; }
    QSize CellSize() const { return m_cell; }
    // The rectangle of an item's picture in the list's viewport.
    QRect IconRect(int row) const;

protected:
    // How an entry's picture goes into its icon rectangle.
    virtual void PaintPicture(QPainter& painter, const CListImageEntry& entry, const QRect& icon,
        const QString& text) const;

private:
    class Delegate;
    friend class Delegate;
    const CListImageEntry* EntryOf(int row) const;

    QSize m_cell;
    std::vector<CListImageEntry> m_entries;
};

// The symbol library's list: each item is a drawing file of one folder
// (item data: the folder), painted at its preview's own size. A press on an
// item drags its full path as plain text, for a drawing view to insert.
class CSymbolListCtrl : public PictureListCtrl {
public:
    static constexpr int kFolderRole = Qt::UserRole + 1;
    explicit CSymbolListCtrl(QWidget* parent = nullptr);
    // Folder + "/" + the item's text; empty for no item.
    CString ItemPath(int row) const;
    // What a right click on the list does, given the click's position in
    // the list; nothing without one.
    void SetRightClickHandler(std::function<void(QPoint)> handler)
    {
        m_onRightClick = std::move(handler);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::function<void(QPoint)> m_onRightClick;
};

// Pictures of a folder's files, or of the program's bitmap resources.
class CThumbnailListCtrl : public PictureListCtrl {
public:
    explicit CThumbnailListCtrl(QSize cell = QSize(64, 64), QWidget* parent = nullptr);
    // Inserts an item with `text` at `position` and its picture: the bitmap
    // resource named `text` when `folder` is empty, else the file folder +
    // text; a drawing file's stored preview for ".tsy". False, with no entry,
    // when the item cannot be inserted.
    bool AddItem(const CString& text, int position, const CString& folder);
    // The same with the picture of bitmap resource `bitmap`.
    bool AddResourceItem(const CString& text, int position, UINT bitmap);
    // Draws the file folder + the item's text stretched into `rect`.
    void DrawItemPicture(
        int row, QPainter& painter, const QRect& rect, const CString& folder) const;

protected:
    void PaintPicture(QPainter& painter, const CListImageEntry& entry, const QRect& icon,
        const QString& text) const override;
};

// The picture of a packed-DIB holder as Qt paints it; null when empty.
QImage ImageOfDib(const CDibImage& image);
