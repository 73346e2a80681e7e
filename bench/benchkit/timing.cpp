#include "timing.h"

#include "platform/directoryhandle.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/filename.h"
#include "platform/filesystem.h"

#include <QRandomGenerator>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace teilomat::benchkit {
namespace {

using Clock = std::chrono::steady_clock;

double secondsOf(const std::function<void()>& work)
{
    flushAllFileSystems();
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

std::optional<Arguments> argumentsOf(int argc, char* argv[], const char* program)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY [MIB [REPETITIONS]]\n", program);
        return std::nullopt;
    }
    Arguments arguments;
    arguments.directory = decodeFileName(argv[1]);
    if (argc > 2)
        arguments.mebibytes = std::max(1, std::atoi(argv[2]));
    if (argc > 3)
        arguments.repetitions = std::max(1, std::atoi(argv[3]));
    return arguments;
}

void writeRandomFile(const DirectoryHandle& directory, const QString& name, std::int64_t mebibytes)
{
    File file = File::create(directory, name);
    std::vector<quint32> block(1 << 18);
    for (std::int64_t i = 0; i < mebibytes; ++i) {
        QRandomGenerator::global()->fillRange(block.data(), static_cast<qsizetype>(block.size()));
        const auto bytes = static_cast<std::int64_t>(block.size() * sizeof(quint32));
        if (file.write(reinterpret_cast<const char*>(block.data()), bytes) != bytes)
            throw IoError(IoErrorKind::DiskFull);
    }
    file.close();
}

void timeInTurns(const std::vector<TimedWork>& works, int repetitions, const QString& what, const char* first)
{
    std::vector<std::vector<double>> times(works.size());
    for (int round = 0; round < repetitions; ++round) {
        std::printf("run %d:", round + 1);
        for (std::size_t i = 0; i < works.size(); ++i) {
            works[i].prepare();
            times[i].push_back(secondsOf(works[i].work));
            std::printf("%s %s %.3f s", i == 0 ? "" : ",", works[i].name, times[i].back());
        }
        std::printf("\n");
    }
    std::printf("\nMedians of %d runs, %s:\n", repetitions, what.toUtf8().constData());
    const double base = median(times[0]);
    for (std::size_t i = 0; i < works.size(); ++i) {
        const double seconds = median(times[i]);
        std::printf("  %-37s %6.3f s", works[i].medianName, seconds);
        if (i > 0)
            std::printf("   %.2f x %s", seconds / base, first);
        std::printf("\n");
    }
}

} // namespace teilomat::benchkit
