#pragma once

#include <grp.h>
#include <sys/types.h>
#include <unistd.h>

// Who runs the tests. CI runs them as root, which ignores permissions, and a
// newcomer as an ordinary user. A case about an ordinary user runs, under
// root, in a child that becomes the user 65534, and otherwise as the runner
// itself. A case that needs root (another user's file, a mount) is skipped
// for an ordinary runner, with one line saying so.
namespace runner
{

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

inline bool IsRoot()
{
    return ::geteuid() == 0;
}

// The user that the permission cases are about, and their group.
inline uid_t OrdinaryUser()
{
    return IsRoot() ? kNobody : ::geteuid();
}
inline gid_t OrdinaryGroup()
{
    return IsRoot() ? kNogroup : ::getegid();
}

// In a forked child: becomes that user for good. True when it did, or when
// the runner is that user already.
inline bool BecomeOrdinaryUser()
{
    return !IsRoot() || (::setgroups(0, nullptr) == 0 && ::setgid(kNogroup) == 0 && ::setuid(kNobody) == 0);
}

} // namespace runner

// Skips the current test for an ordinary runner, saying why in one line.
#define SKIP_UNLESS_ROOT(why)                                                                                         \
    if (!runner::IsRoot())                                                                                            \
    GTEST_SKIP() << "needs root: " << (why)
