#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

// POSIX access ACLs as the kernel stores them in the extended attribute
// system.posix_acl_access, for the tests that give files one.
namespace posixacl
{

enum Tag : std::uint16_t
{
    kOwner = 0x01,
    kNamedUser = 0x02,
    kOwningGroup = 0x04,
    kNamedGroup = 0x08,
    kMask = 0x10,
    kOthers = 0x20,
};

constexpr std::uint32_t kNoId = 0xFFFFFFFFu;

struct Entry
{
    std::uint16_t tag;
    std::uint16_t permissions; // 4 read, 2 write, 1 execute
    std::uint32_t id = kNoId;  // for named users and groups
};

// The attribute's bytes: a version, then each entry.
inline std::string Encode(std::initializer_list<Entry> entries)
{
    const std::uint32_t version = 2;
    std::string acl(reinterpret_cast<const char*>(&version), 4);
    for (const Entry& entry : entries)
    {
        std::string bytes(8, '\0');
        std::memcpy(&bytes[0], &entry.tag, 2);
        std::memcpy(&bytes[2], &entry.permissions, 2);
        std::memcpy(&bytes[4], &entry.id, 4);
        acl += bytes;
    }
    return acl;
}

} // namespace posixacl
