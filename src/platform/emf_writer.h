// An enhanced-metafile recorder: a paint device whose QPainter calls become
// EMF records (polylines, polygons, paths, pens, brushes, device-independent
// bitmaps; text as its glyph outlines). The metafile device context of the
// exporters draws through it, as the printer context draws into a PDF.
#pragma once

#include <QByteArray>
#include <QPaintDevice>
#include <QRect>
#include <QSize>

#include <memory>

namespace gdi {

class EmfEngine;

class EmfDevice : public QPaintDevice {
public:
    // A picture of `size` device units at `dpi` units per inch.
    EmfDevice(QSize size, int dpi);
    ~EmfDevice() override;
    EmfDevice(const EmfDevice&) = delete;
    EmfDevice& operator=(const EmfDevice&) = delete;

    QPaintEngine* paintEngine() const override;
    // The whole metafile: header (bounds of what was drawn, the picture's
    // frame, byte and record counts), the records, the end record. Call
    // once the painter has ended.
    QByteArray Finish();
    // The device box of everything drawn so far (empty when nothing was).
    QRect DrawnBounds() const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    QSize m_size;
    int m_dpi;
    std::unique_ptr<EmfEngine> m_engine;
};

} // namespace gdi
