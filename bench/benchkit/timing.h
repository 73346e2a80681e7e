#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace teilomat {

class DirectoryHandle;

namespace benchkit {

// A path benchmark's command line: DIRECTORY [MIB [REPETITIONS]].
struct Arguments {
    QString directory;
    std::int64_t mebibytes = 1024;
    int repetitions = 5;
};

// The arguments, or nothing after the usage line on the error stream when
// the directory is missing.
std::optional<Arguments> argumentsOf(int argc, char* argv[], const char* program);

// A file of random bytes, written 1 MiB at a time.
void writeRandomFile(const DirectoryHandle& directory, const QString& name, std::int64_t mebibytes);

// One thing timed: its name in each run's line and among the medians, what
// readies the directory for it (not timed), and the work itself.
struct TimedWork {
    const char* name;
    const char* medianName;
    std::function<void()> prepare;
    std::function<void()> work;
};

// Times the works in turns, each once a round, every file system flushed
// before each; prints each round's times, then the medians, the first
// work's alone and each other's with its ratio to the first ("1.20 x
// copy", the first being the copy). The medians' heading ends with `what`.
void timeInTurns(const std::vector<TimedWork>& works, int repetitions, const QString& what, const char* first);

} // namespace benchkit
} // namespace teilomat
