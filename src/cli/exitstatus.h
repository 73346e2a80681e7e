#pragma once

namespace teilomat::exitstatus {

constexpr int Success = 0;
// A file could not be read or written, or the work was not done: a file of
// the output's name exists, the source is smaller than the block size, the
// target has too little room.
constexpr int Failed = 1;
constexpr int Usage = 2;
// The pieces are no whole set: one is missing or of a size that a split
// does not write, or a checksum differs; or --verify cannot check.
constexpr int NotWhole = 3;

// A stop signal ended the work; what it had written is removed. The shells'
// status for a program ended by the signal: 130 for SIGINT, 143 for SIGTERM.
constexpr int stoppedBy(int signalNumber)
{
    return 128 + signalNumber;
}

} // namespace teilomat::exitstatus
