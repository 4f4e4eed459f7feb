// The default program through QDesktopServices, or a catcher put in place.
#include "platform/open_url.h"

#include <QDesktopServices>
#include <QUrl>

#include <utility>

namespace {

UrlOpener& Opener()
{
    static UrlOpener opener;
    return opener;
}

} // namespace

bool OpenUrlWithDefaultProgram(const QUrl& url)
{
    if (!url.isValid())
        return false;
    if (const UrlOpener& opener = Opener())
        return opener(url);
    return QDesktopServices::openUrl(url);
}

UrlOpener SetUrlOpener(UrlOpener opener)
{
    return std::exchange(Opener(), std::move(opener));
}
