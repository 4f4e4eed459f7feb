// Pens and brushes kept for the colours they were made with, for drawing
// done many times a second (a repaint's page, the selection's handles): a
// pen or brush made for each use costs a good share of a small repaint.
#pragma once

#include "platform/types.h"

#include <cstddef>

// Up to N objects of type T, each for the colour it was made with; a new
// colour replaces the oldest. A caller takes one a drawing for each part
// whose object may still be selected while it takes another; the objects
// are never left selected in a context, and kept to the end of the process.
template <class T, std::size_t N> struct KeptInk {
    T* made[N] = {};
    COLORREF colours[N] = {};
    std::size_t next = 0;

    template <class Make> T& For(COLORREF colour, Make make)
    {
        for (std::size_t i = 0; i < N; ++i)
            if (made[i] && colours[i] == colour)
                return *made[i];
        delete made[next];
        made[next] = make(colour);
        colours[next] = colour;
        T& kept = *made[next];
        next = (next + 1) % N;
        return kept;
    }
};
