// Measures the choices behind the checksums of teilomat-cli on one file:
// the speed of a single SHA-256 stream with Qt and with OpenSSL, the
// Checksummer fed from memory, and a split's copy loop without and with the
// Checksummer fed from it, for several numbers of piece threads.
//
//   teilomat-hash-bench FILE [REPETITIONS [PIECE-THREADS...]]
//
// The copies write pieces of the floppy size into the current directory and
// remove them again. Run it through bench/hashing/run.

#include "blockfiles/split.h"
#include "cli/checksummer.h"
#include "cli/sha256.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/filesystem.h"

#include <QCryptographicHash>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <new>
#include <unistd.h>
#include <vector>

namespace {

using namespace teilomat;

constexpr std::int64_t BlockBytes = std::int64_t(1) << 20;
const std::int64_t PieceBytes = PieceSize(1457644);

double secondsOf(const std::function<void()>& run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double medianOf(int repetitions, const std::function<void()>& prepare, const std::function<void()>& run)
{
    std::vector<double> times;
    for (int i = 0; i < repetitions; ++i) {
        prepare();
        times.push_back(secondsOf(run));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void report(const char* what, double seconds, std::int64_t bytes, double reference = 0)
{
    std::printf("  %-46s %7.3f s  %7.0f MB/s", what, seconds, double(bytes) / seconds / 1e6);
    if (reference > 0)
        std::printf("  %5.2f x copy", seconds / reference);
    std::printf("\n");
}

struct AlignedBuffer {
    explicit AlignedBuffer(std::int64_t bytes)
        : data(static_cast<char*>(::operator new[](static_cast<size_t>(bytes), std::align_val_t{4096})))
    {
    }
    ~AlignedBuffer() { ::operator delete[](data, std::align_val_t{4096}); }
    char* data;
};

QString pieceName(std::int64_t counter) { return QStringLiteral("hashbench.s%1").arg(counter, 4, 10, QChar(u'0')); }

void removePieces(std::int64_t size)
{
    for (std::int64_t counter = 0; counter * PieceBytes < size; ++counter)
        deleteFile(pieceName(counter));
    ::sync();
}

// The copy loop of a split: 1 MiB reads through one page-aligned buffer,
// written to pieces of the floppy size; each block also goes to the
// checksummer when there is one.
void copyIntoPieces(const QString& sourcePath, Checksummer* checksummer)
{
    static AlignedBuffer buffer(BlockBytes);
    File source = File::openExisting(sourcePath);
    const std::int64_t size = source.size();
    for (std::int64_t counter = 0, copied = 0; copied < size; ++counter) {
        File piece = File::create(pieceName(counter));
        const std::int64_t pieceBytes = std::min(PieceBytes, size - copied);
        for (std::int64_t filled = 0; filled < pieceBytes;) {
            const std::int64_t got = source.read(buffer.data, std::min(BlockBytes, pieceBytes - filled));
            if (got == 0 || piece.write(buffer.data, got) != got)
                throw IoError(ioerror::ReadBeyondEnd);
            if (checksummer)
                checksummer->add(buffer.data, got);
            filled += got;
        }
        if (checksummer)
            checksummer->endPiece();
        piece.close();
        copied += pieceBytes;
    }
    if (checksummer)
        checksummer->finish();
}

void feedFromMemory(const std::vector<char>& data, Checksummer& checksummer)
{
    const std::int64_t size = static_cast<std::int64_t>(data.size());
    for (std::int64_t at = 0; at < size;) {
        const std::int64_t pieceEnd = std::min(at + PieceBytes, size);
        for (; at < pieceEnd; at += std::min(BlockBytes, pieceEnd - at))
            checksummer.add(data.data() + at, std::min(BlockBytes, pieceEnd - at));
        checksummer.endPiece();
    }
    checksummer.finish();
}

std::vector<char> readWhole(const QString& path)
{
    File file = File::openExisting(path);
    std::vector<char> data(static_cast<size_t>(file.size()));
    for (std::int64_t at = 0; at < std::int64_t(data.size());) {
        const std::int64_t got = file.read(data.data() + at, std::int64_t(data.size()) - at);
        if (got == 0)
            throw IoError(ioerror::ReadBeyondEnd);
        at += got;
    }
    return data;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: teilomat-hash-bench FILE [REPETITIONS [PIECE-THREADS...]]\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int repetitions = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    std::vector<int> workerCounts;
    for (int i = 3; i < argc; ++i)
        workerCounts.push_back(std::max(1, std::atoi(argv[i])));
    if (workerCounts.empty())
        workerCounts = {1, 2, 3, 4};

    try {
        const std::vector<char> data = readWhole(path);
        const std::int64_t size = static_cast<std::int64_t>(data.size());
        std::printf("%.0f MiB, pieces of %lld bytes, median of %d runs (Qt: one run), default piece threads %d\n",
                    double(size) / (1 << 20), static_cast<long long>(PieceBytes), repetitions,
                    Checksummer::defaultPieceWorkers());

        std::printf("One SHA-256 stream over the data in memory, 1 MiB per call:\n");
        report("Qt QCryptographicHash::Sha256", secondsOf([&] {
                   QCryptographicHash hash(QCryptographicHash::Sha256);
                   for (std::int64_t at = 0; at < size; at += BlockBytes)
                       hash.addData(QByteArrayView(data.data() + at, std::min(BlockBytes, size - at)));
                   hash.result();
               }),
               size);
        const double evp = medianOf(repetitions, [] {}, [&] {
            Sha256 hash;
            for (std::int64_t at = 0; at < size; at += BlockBytes)
                hash.add(data.data() + at, std::min(BlockBytes, size - at));
            hash.finish();
        });
        report("OpenSSL EVP sha256", evp, size);

        std::printf("Checksummer (whole stream plus every piece) fed from memory:\n");
        for (int workers : workerCounts) {
            const double seconds = medianOf(repetitions, [] {}, [&] {
                Checksummer checksummer(workers);
                feedFromMemory(data, checksummer);
            });
            report(qPrintable(QStringLiteral("%1 piece thread(s)").arg(workers)), seconds, size);
        }

        std::printf("A split's copy loop, pieces written in the current directory:\n");
        const auto prepare = [&] { removePieces(size); };
        const double plain = medianOf(repetitions, prepare, [&] { copyIntoPieces(path, nullptr); });
        report("copy only", plain, size, plain);
        report("(one OpenSSL stream alone, from above)", evp, size, plain);
        for (int workers : workerCounts) {
            const double seconds = medianOf(repetitions, prepare, [&] {
                Checksummer checksummer(workers);
                copyIntoPieces(path, &checksummer);
            });
            report(qPrintable(QStringLiteral("copy + Checksummer, %1 piece thread(s)").arg(workers)), seconds, size,
                   plain);
        }
        removePieces(size);
    } catch (const Error& error) {
        std::fprintf(stderr, "teilomat-hash-bench: %s\n", qPrintable(error.message()));
        return 1;
    }
    return 0;
}
