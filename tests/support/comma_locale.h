// The user's locale with a decimal comma, as Qt sets it at start-up from the
// environment (setlocale(LC_ALL, "")): tests of numbers in files, fields and
// typed commands run under it. tools/install-deps generates de_DE.UTF-8.
//
// Use: `const test_support::CommaLocale comma; ASSERT_TRUE(comma.IsSet());`
// at the start of a test; the locale before comes back at its end.
#pragma once

#include <clocale>
#include <cstring>
#include <string>

namespace test_support {

class CommaLocale {
public:
    static constexpr const char* kName = "de_DE.UTF-8";

    CommaLocale()
        : m_previous(std::setlocale(LC_ALL, nullptr))
    {
        m_set = std::setlocale(LC_ALL, kName) != nullptr
            && std::strcmp(std::localeconv()->decimal_point, ",") == 0;
    }
    ~CommaLocale() { std::setlocale(LC_ALL, m_previous.c_str()); }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    // False when the locale is not installed (run tools/install-deps).
    bool IsSet() const { return m_set; }

private:
    std::string m_previous;
    bool m_set = false;
};

} // namespace test_support
