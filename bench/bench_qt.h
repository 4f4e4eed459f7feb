// The benchmark programs' Qt side: one application object for the whole
// program, on the offscreen platform unless another is asked for. It is made
// on the first call and never destroyed: an application object destroyed at
// exit, after Qt's own globals had gone, crashed the program at its end.
#pragma once

#include <QApplication>
#include <QByteArray>
#include <QImage>

#include <benchmark/benchmark.h>

inline QApplication& BenchApplication()
{
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return *existing;
    static int argc = 1;
    static char name[] = "tessaly_bench";
    static char* argv[] = { name, nullptr };
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return *new QApplication(argc, argv);
}

// The pixels of `image` that are not white: what a redraw onto white drew.
// A benchmark checks it, so that a pass that drew nothing cannot look fast.
inline qsizetype InkedPixels(const QImage& image)
{
    const QImage rgb = image.format() == QImage::Format_RGB32
        ? image
        : image.convertToFormat(QImage::Format_RGB32);
    qsizetype ink = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            ink += (row[x] & 0xFFFFFFu) != 0xFFFFFFu;
    }
    return ink;
}

// Reports the benchmark as failed when `image` holds fewer than `least`
// pixels of ink.
inline void RequireInk(benchmark::State& state, const QImage& image, qsizetype least)
{
    const qsizetype ink = InkedPixels(image);
    state.counters["ink"] = double(ink);
    if (ink < least)
        state.SkipWithError("the pass drew (almost) nothing");
}
