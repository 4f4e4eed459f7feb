// What the metafile fuzz targets check of every input the player accepts:
// the kept bytes lie within the input, and playing it plainly, turned, and
// with a hook that stops at the second figure never reads outside a record.
#pragma once

#include "platform/dc.h"
#include "raster/metafile_player.h"

#include <QGuiApplication>
#include <QImage>

#include <cstdlib>

namespace fuzz_support {

class StopAtSecond : public MetafileHook {
public:
    Action OnFigure(MetafileFigure, const std::vector<POINT>& points,
        const std::vector<int>& counts, const MetafilePen&, const MetafileBrush&) override
    {
        std::size_t sum = 0;
        for (const int count : counts)
            sum += std::size_t(count);
        // The parts never claim more points than there are.
        if (sum > points.size())
            std::abort();
        return ++m_seen >= 2 ? kStop : kDraw;
    }

private:
    int m_seen = 0;
};

// Text records need the fonts of a GUI application: one on the offscreen
// platform, made at the first input.
inline void EnsureFonts()
{
    if (QGuiApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_metafile";
    static char* argv[] = { name, nullptr };
    static QGuiApplication* application = new QGuiApplication(argc, argv);
    (void)application;
}

inline void PlayEveryWay(const CMetafile& metafile, std::size_t inputSize)
{
    if (metafile.IsNull())
        return;
    EnsureFonts();
    if (metafile.GetBits().size() > inputSize)
        std::abort();
    QImage canvas(48, 36, QImage::Format_RGB32);
    canvas.fill(0xFFFFFFFF);
    CDC dc;
    dc.AttachImage(&canvas);
    metafile.Play(&dc, RECT { 0, 0, 48, 36 });
    MetafilePlayOptions turned;
    turned.angle = 0.7;
    turned.centre = POINT { 24, 18 };
    metafile.Play(&dc, RECT { 4, 30, 40, 2 }, turned);
    StopAtSecond hook;
    MetafilePlayOptions hooked;
    hooked.hook = &hook;
    metafile.Play(&dc, RECT { 0, 0, 48, 36 }, hooked);
}

} // namespace fuzz_support
