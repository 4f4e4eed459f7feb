// A dynamic_cast for the look-ups made many times an event on objects of the
// same few classes (the active drawing window, the main window, the active
// drawing).
#pragma once

#include <cstddef>
#include <typeinfo>

// What dynamic_cast<To*>(from) gives, worked out by dynamic_cast once for
// each class `from` has at its most derived and then taken from the
// distance found for it: a complete object of one class lays its parts out
// the same way every time. The class is read from the object at each call,
// so an object that is being made or destroyed (whose class is then the one
// whose constructor or destructor runs) is cast as dynamic_cast would. One
// class is kept per call site (To, From and Site); From must appear once in
// every class cast.
template <class To, class From, int Site = 0> To* KnownCast(From* from)
{
    if (!from)
        return nullptr;
    struct Seen {
        const std::type_info* type = nullptr;
        std::ptrdiff_t offset = 0;
        bool cast = false;
    };
    static thread_local Seen seen;
    const std::type_info* type = &typeid(*from);
    if (type != seen.type) {
        To* to = dynamic_cast<To*>(from);
        seen.type = type;
        seen.cast = to != nullptr;
        seen.offset
            = to ? reinterpret_cast<const char*>(to) - reinterpret_cast<const char*>(from) : 0;
        return to;
    }
    return seen.cast ? reinterpret_cast<To*>(reinterpret_cast<char*>(from) + seen.offset) : nullptr;
}
