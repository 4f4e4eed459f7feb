// Picture list views: the shared painting, the symbol list's drag and the
// thumbnail list's pictures.
#include "ui/controls/picture_list.h"

#include "platform/clipboard.h"
#include "platform/cstring_qt.h"
#include "platform/drop_target.h"
#include "platform/global_memory.h"
#include "raster/dib_image.h"
#include "raster/pics.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <cstring>

namespace {

// The delegate's size hint and its painting both use this height, so a change here moves the label
// and the item's bottom edge together.
constexpr int kLabelHeight = 18;
// The icon rectangle starts this far below the item's top.
constexpr int kIconDrop = 4;

} // namespace

// The DIB goes through a temporary CPicture, which the deleter closes on every way out. RGB32 has
// no alpha, so what comes back paints opaque. An empty holder or a failed conversion gives a null
// image, which the painting code takes as nothing to draw.
QImage ImageOfDib(const CDibImage& image)
{
    if (image.IsEmpty())
        return QImage();
    std::unique_ptr<CPicture, void (*)(CPicture*)> picture(
        CPics::CreatePicture(image.GetDib()), &CPics::ClosePicture);
    return picture ? picture->image.convertToFormat(QImage::Format_RGB32) : QImage();
}

// Paints the items and is the one place that fixes their geometry. It is a child of the list, so
// Qt deletes it with the list and `m_list` stays valid as long as it lives.
class PictureListCtrl::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(PictureListCtrl* list)
        : QStyledItemDelegate(list)
        , m_list(list)
    {
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        // A 120 x 120 cell gives an item of 128 x 146: 8 more across, and 4 + 18 + 4 more down for
        // the drop, the label and a margin.
        return m_list->m_cell + QSize(8, kIconDrop + kLabelHeight + 4);
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override
    {
        // A row without an entry stays wholly blank: neither its label nor its selection frame is
        // painted.
        const CListImageEntry* entry = m_list->EntryOf(index.row());
        if (!entry)
            return;
        const bool selected = option.state & QStyle::State_Selected;
        const QRect icon = IconRectIn(option.rect);
        const QString text = index.data(Qt::DisplayRole).toString();
        painter->save();
        // A symbol preview is painted unscaled, so without this clip a large one would run into
        // the neighbouring items.
        painter->setClipRect(option.rect);
        m_list->PaintPicture(*painter, *entry, icon, text);
        const QPalette& palette = option.palette;
        if (selected) {
            // A 2-pixel pen straddles its line, so the frame is drawn 1 pixel inside the icon
            // rectangle and its outer edge falls just on the rectangle's border.
            painter->setPen(QPen(palette.color(QPalette::Highlight), 2));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(QRectF(icon).adjusted(1, 1, -1, -1));
        }
        // QRect's bottom() is the last row inside the rectangle. With the item at 0 and a
        // 120-pixel cell the icon covers rows 4 to 123 and the label starts at 126, which leaves
        // two rows between them.
        const QRect label(option.rect.left(), icon.bottom() + 3, option.rect.width(), kLabelHeight);
        const QString shown
            = painter->fontMetrics().elidedText(text, Qt::ElideRight, label.width());
        // The box is fitted to the elided text with 2 pixels to spare on each side, so the
        // highlight covers the words and not the item's whole width.
        const QRect textBox = painter->fontMetrics()
                                  .boundingRect(label, Qt::AlignHCenter | Qt::AlignTop, shown)
                                  .adjusted(-2, 0, 2, 0);
        painter->fillRect(
            textBox, selected ? palette.color(QPalette::Highlight) : palette.color(QPalette::Base));
        painter->setPen(
            selected ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::Text));
        painter->drawText(label, Qt::AlignHCenter | Qt::AlignTop, shown);
        painter->restore();
    }
    // Both paint and PictureListCtrl::IconRect take the rectangle from here, so what callers are
    // told agrees with what is drawn. The cell is centred across the item: 4 pixels in for a
    // 120-pixel cell in a 128-pixel item.
    QRect IconRectIn(const QRect& item) const
    {
        const QSize cell = m_list->m_cell;
        return QRect(item.left() + (item.width() - cell.width()) / 2, item.top() + kIconDrop,
            cell.width(), cell.height());
    }

private:
    PictureListCtrl* m_list;
};

PictureListCtrl::PictureListCtrl(QSize cell, QWidget* parent)
    : QListWidget(parent)
    , m_cell(cell)
{
    // Icon mode brings free movement and dragging with it, so it is set first and the calls below
    // turn both off again.
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Holds because the delegate's size hint depends on the cell alone, never on the item; a hint
    // that varied by item would break the layout.
    setUniformItemSizes(true);
    setDragEnabled(false);
    setItemDelegate(new Delegate(this));
    // An item repaints as its state changes.
    connect(this, &QListWidget::currentItemChanged, this, [this] { viewport()->update(); });
}

// Defined here, where CDibImage is a complete type: the header only declares it, and the entries'
// unique_ptr needs the full type to delete it.
PictureListCtrl::~PictureListCtrl() = default;

void PictureListCtrl::AddEntry(std::unique_ptr<CDibImage> image, int row)
{
    CListImageEntry entry;
    // The painted image is made before the move below, which leaves `image` null. Making it once
    // here spares a conversion at every repaint.
    if (image)
        entry.shown = ImageOfDib(*image);
    entry.image = std::move(image);
    entry.index = row;
    m_entries.push_back(std::move(entry));
    viewport()->update();
}

// Entries and items go together. An entry left behind would be matched by its row to whatever item
// came to stand there next.
void PictureListCtrl::RemoveAll()
{
    m_entries.clear();
    clear();
}

// A linear search in which the first entry of a row wins. The pointer leads into the vector, so it
// holds only until the next AddEntry or RemoveAll.
const CListImageEntry* PictureListCtrl::EntryOf(int row) const
{
    for (const CListImageEntry& entry : m_entries) {
        // The test for a negative index keeps entries that belong to no item from matching a row
        // of -1.
        if (entry.index >= 0 && entry.index == row)
            return &entry;
    }
    return nullptr;
}

// The cast relies on the delegate the constructor installed; a list given another kind of delegate
// could not use this method. A row without an item gives an empty rectangle.
QRect PictureListCtrl::IconRect(int row) const
{
    const QListWidgetItem* it = item(row);
    if (!it)
        return QRect();
    return static_cast<const Delegate*>(itemDelegate())->IconRectIn(visualItemRect(it));
}

void PictureListCtrl::PaintPicture(
    QPainter& painter, const CListImageEntry& entry, const QRect& icon, const QString&) const
{
    // At the picture's own size from the icon rectangle's top-left corner.
    if (!entry.shown.isNull())
        painter.drawImage(icon.topLeft(), entry.shown);
}

// A drawing's stored preview is 120 pixels square.
CSymbolListCtrl::CSymbolListCtrl(QWidget* parent)
    : PictureListCtrl(QSize(120, 120), parent)
{
}

CString CSymbolListCtrl::ItemPath(int row) const
{
    const QListWidgetItem* it = item(row);
    if (!it)
        return CString();
    return FromQString(it->data(kFolderRole).toString() + "/" + it->text());
}

// A right click with a handler set ends here, so the base class never sees it and the selection
// stays as it was.
void CSymbolListCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton && m_onRightClick) {
        m_onRightClick(event->position().toPoint());
        return;
    }
    // The base class goes first because it makes the pressed item current, and the path below is
    // read from the current row.
    QListWidget::mousePressEvent(event);
    // A press on empty space can leave an earlier item current, so the position is tested too;
    // otherwise that item would be dragged.
    if (event->button() != Qt::LeftButton || !itemAt(event->position().toPoint()))
        return;
    const CString path = ItemPath(currentRow());
    if (path.IsEmpty())
        return;
    // The extra byte, zeroed by the allocation, ends the string as CF_TEXT requires; the copy
    // below moves only the characters.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, std::size_t(path.GetLength()) + 1);
    if (!block)
        return;
    std::memcpy(GlobalLock(block), path.GetString(), std::size_t(path.GetLength()));
    GlobalUnlock(block);
    COleDataSource source;
    source.CacheGlobalData(CF_TEXT, block);
    // The call returns only when the drag has ended, so a data source on the stack lives long
    // enough.
    source.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE);
    // The drag took the button's release: the list gets one at the press.
    QMouseEvent release(QEvent::MouseButtonRelease, event->position(), event->globalPosition(),
        Qt::LeftButton, Qt::NoButton, event->modifiers());
    QListWidget::mouseReleaseEvent(&release);
}

CThumbnailListCtrl::CThumbnailListCtrl(QSize cell, QWidget* parent)
    : PictureListCtrl(cell, parent)
{
    setDragEnabled(false);
    // Refuses drops as well as drags.
    setDragDropMode(QAbstractItemView::NoDragDrop);
}

namespace {

// Never returns null. When a resource is not found or cannot be copied the holder stays empty, and
// the item then shows its label without a picture.
std::unique_ptr<CDibImage> PictureFor(const CString& text, const CString& folder)
{
    auto image = std::make_unique<CDibImage>();
    if (folder.IsEmpty()) {
        const QImage resource(QStringLiteral(":/tessaly/bitmaps/%1.png").arg(ToQString(text)));
        if (!resource.isNull()) {
            std::unique_ptr<CPicture, void (*)(CPicture*)> picture(
                new CPicture, &CPics::ClosePicture);
            picture->image = resource;
            picture->width = short(resource.width());
            picture->height = short(resource.height());
            const std::size_t bytes = CPics::GetDibSize(picture.get());
            HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE, bytes);
            // A null block stops the test before it is locked. If the copy fails the block is
            // already locked, so the other branch unlocks it before freeing it.
            if (dib && CPics::CopyDib(picture.get(), GlobalLock(dib))) {
                GlobalUnlock(dib);
                image->TakeDib(dib);
            } else if (dib) {
                GlobalUnlock(dib);
                GlobalFree(dib);
            }
        }
        return image;
    }
    CString path = folder;
    // The index is valid because an empty folder has returned above. "lib" and "lib/" both lead to
    // "lib/a.tsy".
    if (path[path.GetLength() - 1] != '/')
        path += '/';
    path += text;
    // The extension counts in any case, but needs a name before it: a file called just ".tsy" is
    // loaded as an ordinary picture.
    if (text.GetLength() > 4 && text.Right(4).CompareNoCase(".tsy") == 0)
        image->LoadPreview(path);
    else
        image->Load(path);
    return image;
}

} // namespace

bool CThumbnailListCtrl::AddItem(const CString& text, int position, const CString& folder)
{
    // A position equal to the count appends. The test comes before any change, so a refusal leaves
    // items and entries as they were.
    if (position < 0 || position > count())
        return false;
    insertItem(position, ToQString(text));
    AddEntry(PictureFor(text, folder), position);
    return true;
}

bool CThumbnailListCtrl::AddResourceItem(const CString& text, int position, UINT bitmap)
{
    if (position < 0 || position > count())
        return false;
    insertItem(position, ToQString(text));
    CString name;
    name.Format("%u", bitmap);
    // The empty folder selects the resource branch of PictureFor, with the number as the name: 205
    // reads 205.png. The item still shows `text`.
    AddEntry(PictureFor(name, CString()), position);
    return true;
}

// Loads the picture afresh at each call and uses no entry, so it can draw from another folder than
// the one the item was added with. The proportions of the picture are not kept.
void CThumbnailListCtrl::DrawItemPicture(
    int row, QPainter& painter, const QRect& rect, const CString& folder) const
{
    const QListWidgetItem* it = item(row);
    if (!it)
        return;
    const std::unique_ptr<CDibImage> image = PictureFor(FromQString(it->text()), folder);
    const QImage shown = ImageOfDib(*image);
    if (!shown.isNull())
        painter.drawImage(rect, shown);
}

void CThumbnailListCtrl::PaintPicture(
    QPainter& painter, const CListImageEntry& entry, const QRect& icon, const QString& text) const
{
    if (entry.shown.isNull())
        return;
    if (text.endsWith(".tsy")) {
        // A drawing's preview, unscaled, its top 35 pixels above the cell.
        painter.save();
        // This replaces the delegate's clip until the restore. With a 64-pixel cell it is 94 high,
        // so a 120-pixel preview shows its rows 35 to 119 and its left 64 columns; the label is
        // painted over it afterwards.
        painter.setClipRect(QRect(icon.left(), icon.top(), icon.width(), icon.height() + 30));
        painter.drawImage(QPoint(icon.left(), icon.top() - 35), entry.shown);
        painter.restore();
        return;
    }
    painter.drawImage(icon, entry.shown);
}
