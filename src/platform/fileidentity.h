#pragma once

#include <cstdint>

namespace teilomat {

// What makes a file the same file under every name: its device and inode.
// A hard link or a symbolic link to a file has that file's identity.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

} // namespace teilomat
