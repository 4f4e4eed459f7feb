// Handing a file or a page to the user's default program for it (the
// desktop's own choice, as xdg-open makes it). Tests put a catcher in place
// of the desktop, which then receives the URL instead of a program starting.
#pragma once

#include <functional>

class QUrl;

// TRUE when the desktop (or the catcher) took the URL.
bool OpenUrlWithDefaultProgram(const QUrl& url);

// Replaces the desktop for the calls that follow; an empty function gives
// the desktop back. Returns the catcher that was in place.
using UrlOpener = std::function<bool(const QUrl&)>;
UrlOpener SetUrlOpener(UrlOpener opener);
