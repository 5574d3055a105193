#pragma once

#include <unistd.h>

#include <gtest/gtest.h>

#include "runner.h"

// Acts as an ordinary user for as long as it lives, inside the test's own
// process: under root, which ignores permissions, as the user 65534; an
// ordinary runner already is one. Only the effective ids change, so that
// root can take its own back.
class AsOrdinaryUser
{
public:
    AsOrdinaryUser()
    {
        if (runner::IsRoot())
        {
            EXPECT_TRUE(setegid(runner::kNogroup) == 0 && seteuid(runner::kNobody) == 0);
        }
    }
    ~AsOrdinaryUser()
    {
        if (getuid() == 0)
        {
            EXPECT_TRUE(seteuid(0) == 0 && setegid(0) == 0);
        }
    }
    AsOrdinaryUser(const AsOrdinaryUser&) = delete;
    AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;
};
