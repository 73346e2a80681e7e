#include "checksums/sha256.h"
#include "cli/checksummer.h"

#include "support/testkit.h"

#include <gtest/gtest.h>

#include <vector>

namespace teilomat {
namespace {

using namespace testkit;

// Feeds the pieces in chunks of the given size and compares every digest
// with one computed in a single stream.
void expectDigestsOf(const std::vector<qint64>& pieceSizes, qint64 chunk, int workers, int blocksInFlight,
                     qint64 blockBytes, bool endLastPiece = true)
{
    Checksummer checksummer(workers, blocksInFlight, blockBytes);
    QByteArray whole;
    QList<QByteArray> expected;
    unsigned seed = 1;
    for (std::size_t index = 0; index < pieceSizes.size(); ++index) {
        const QByteArray piece = randomBytes(pieceSizes[index], seed++);
        for (qint64 at = 0; at < piece.size(); at += chunk)
            checksummer.add(piece.constData() + at, std::min(chunk, piece.size() - at));
        if (endLastPiece || index + 1 < pieceSizes.size())
            checksummer.endPiece();
        expected.append(Sha256::of(piece));
        whole += piece;
    }
    const Checksummer::Digests digests = checksummer.finish();
    // Without piece threads the whole stream alone is hashed.
    EXPECT_EQ(digests.pieces, workers > 0 ? expected : QList<QByteArray>());
    EXPECT_EQ(digests.whole, Sha256::of(whole));
}

TEST(ChecksummerTest, DigestsMatchOneStreamWhateverTheBlocksAndThreads)
{
    const struct {
        const char* label;
        std::vector<qint64> pieces;
        qint64 chunk;
        int workers;
        int blocksInFlight;
        qint64 blockBytes;
    } cases[] = {
        {"pieces of whole blocks", {64, 64, 32}, 16, 2, 4, 16},
        {"chunks across block and piece ends", {100, 37, 250, 1}, 7, 2, 3, 16},
        {"more pieces than threads, one block in flight", {50, 40, 30, 20, 10, 5, 3}, 9, 3, 1, 8},
        {"one thread for the pieces", {1000, 1000, 999}, 333, 1, 2, 64},
        {"empty pieces", {0, 10, 0, 0, 5}, 4, 2, 2, 4},
        {"large blocks", {3'000'000, 3'000'000, 5}, 65536, 3, 4, 1 << 20},
        {"the whole stream alone", {100, 37, 250, 1}, 7, 0, 3, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        expectDigestsOf(c.pieces, c.chunk, c.workers, c.blocksInFlight, c.blockBytes);
    }
}

TEST(ChecksummerTest, FinishEndsAnOpenPieceAndCopesWithNoData)
{
    expectDigestsOf({30, 12}, 5, 2, 2, 8, /*endLastPiece=*/false);

    Checksummer nothing(2, 2, 8);
    const Checksummer::Digests digests = nothing.finish();
    EXPECT_TRUE(digests.pieces.isEmpty());
    EXPECT_EQ(digests.whole, Sha256::of(""));
}

} // namespace
} // namespace teilomat
