// Handing a file or a web address to the user's default program (the
// desktop's browser for a page): QDesktopServices::openUrl, which starts
// xdg-open and does not wait for the program. Tests replace the opener so
// that they see the address instead of starting a program.
#pragma once

#include <functional>
#include <string>

// Opens `url` (an absolute URL such as file:///tmp/page.htm) with the
// desktop's default program: true when the desktop took it.
bool OpenWithDefaultProgram(const std::string& url);

// Replaces the opener of OpenWithDefaultProgram; an empty function puts the
// desktop's back. Answers the opener it replaced (empty for the desktop's).
using DefaultProgramOpener = std::function<bool(const std::string& url)>;
DefaultProgramOpener SetDefaultProgramOpener(DefaultProgramOpener opener);
