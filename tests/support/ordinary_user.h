// For tests in which file permissions must bite: the tests may run as root,
// whom no permission stops. While an OrdinaryUser lives, a process that runs
// as root acts as the user "nobody" (its effective user id; the real one
// stays, so that it can come back). Whatever the test makes for that user
// must be open to others along the way: a QTemporaryDir is not.
#pragma once

#include <sys/types.h>
#include <unistd.h>

namespace test_support {

class OrdinaryUser {
public:
    static constexpr uid_t kNobody = 65534;

    OrdinaryUser()
        : m_wasRoot(geteuid() == 0)
        , m_active(!m_wasRoot || seteuid(kNobody) == 0)
    {
    }
    ~OrdinaryUser()
    {
        if (m_wasRoot && m_active && seteuid(0) != 0)
            _exit(3); // a test left as nobody would spoil every later one
    }
    OrdinaryUser(const OrdinaryUser&) = delete;
    OrdinaryUser& operator=(const OrdinaryUser&) = delete;

    // False when the process could not become an ordinary user.
    bool IsActive() const { return m_active; }

private:
    bool m_wasRoot;
    bool m_active;
};

} // namespace test_support
