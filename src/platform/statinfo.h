#pragma once

// What the file layer's own sources read from a struct stat. Only they
// include this header: it brings <sys/stat.h>, which code outside the file
// layer never sees.

#include "fileidentity.h"

#include <sys/stat.h>

namespace teilomat {

// The file layer's read-only rule: a file whose owner write bit is clear is
// read-only, also for root, who could write it anyway. Every write, delete
// and settings save asks this one rule.
inline bool ownerMayWrite(const struct stat& info) noexcept
{
    return (info.st_mode & S_IWUSR) != 0;
}

inline FileIdentity identityOf(const struct stat& info) noexcept
{
    return FileIdentity{info.st_dev, info.st_ino};
}

} // namespace teilomat
