// The desktop's default program for a file or a web address.
#include "platform/desktop_open.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include <utility>

namespace {

// Hands an address to a replaceable function or, while that is empty, to QDesktopServices; the
// setter swaps the one static opener that both calls share.
DefaultProgramOpener& Opener()
{
    static DefaultProgramOpener opener;
    return opener;
}

} // namespace

bool OpenWithDefaultProgram(const std::string& url)
{
    if (const DefaultProgramOpener& opener = Opener())
        return opener(url);
    // Strict parsing leaves a malformed address invalid, and it is refused before the desktop is
    // asked.
    const QUrl address(QString::fromStdString(url), QUrl::StrictMode);
    return address.isValid() && QDesktopServices::openUrl(address);
}

DefaultProgramOpener SetDefaultProgramOpener(DefaultProgramOpener opener)
{
    return std::exchange(Opener(), std::move(opener));
}
