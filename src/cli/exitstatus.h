#pragma once

namespace teilomat::exitstatus {

constexpr int Success = 0;
// A file could not be read or written, or the work was stopped: a file of
// the output's name exists, the source is smaller than the block size.
constexpr int Failed = 1;
constexpr int Usage = 2;
// The pieces are no whole set: one is missing or of a size that a split
// does not write, or a checksum differs.
constexpr int NotWhole = 3;
// Ctrl+C or SIGTERM stopped the work; what it had written is removed. The
// shells' status for a program ended by SIGINT.
constexpr int Interrupted = 130;

} // namespace teilomat::exitstatus
