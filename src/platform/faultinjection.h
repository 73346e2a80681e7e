#pragma once

#include "filesystem.h"

#include <vector>

namespace teilomat::faultinjection {

// Test seam of the file layer. Every file operation counts as one step:
// open, create, read, write, copy, size, position, close, flush of a file,
// flush of a directory, delete, existence and identity tests, move, reading
// a directory listing and changing the current directory. Replacing a
// file's content counts as one write, taken once its new file stands, and
// the flush of its directory. arm() makes one
// step, or every step from one on, fail as if the system had refused it, or
// makes one write store only part of its bytes.

enum class Fault {
    FailOnce,       // the armed step fails with the errno; later steps run normally
    FailFromThenOn, // the armed step and every later one fail with the errno
    ShortWrite,     // the armed step, if it writes, stores only part of its bytes and reports no error
};

// The failingStep-th step from now on (counted from 1) gets the fault.
void arm(long failingStep, int errnoValue, Fault fault = Fault::FailOnce);
void disarm();
// Steps counted since the last arm() or disarm().
long stepsCounted();

// Called by the file layer at the start of each operation; raises the
// injected IoError when this step fails.
void countStep();
// The same for operations that never raise: returns the errno with which
// this step fails, or 0.
int countQuietStep() noexcept;
// The same for a write (write or copy): raises like countStep, and returns
// true when this write is to store only part of its bytes.
bool countWriteStep();

// The ordered log of what made data durable or removed it, so that tests
// can check that no source goes before what replaces it is on the device.
struct Event {
    enum class Kind { FileFlushed, DirectoryFlushed, Deleted };
    Kind kind;
    FileIdentity file; // the file flushed or deleted, or the directory flushed
    bool operator==(const Event&) const = default;
};

// Empties the log and records from now on, until stopRecording().
void startRecording();
void stopRecording();
bool recording() noexcept;
// Adds an event while recording; called by the file layer.
void record(Event::Kind kind, const FileIdentity& file) noexcept;
const std::vector<Event>& recordedEvents();

} // namespace teilomat::faultinjection
