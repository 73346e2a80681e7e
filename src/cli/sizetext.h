#pragma once

#include <QString>

#include <cstdint>

namespace teilomat {

// The block size of a command line: whole bytes ("1457644") or a whole
// number with a unit, in upper or lower case: K, M, G (also KiB, MiB, GiB)
// count 1024, 1024² and 1024³ bytes; KB, MB, GB count 1000, 1000² and
// 1000³. Fractions ("1.5M") are refused rather than rounded; 1536K says the
// same exactly. The size must lie above 1024 and may reach 2G, which is
// taken as 2147483647, the window's limit: both give the same pieces.
// Raises UsageError with a German message for every other text.
std::int32_t ParseSizeText(const QString& text);

} // namespace teilomat
