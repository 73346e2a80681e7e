#include "blockfiles/blocksize.h"
#include "blockfiles/piecenames.h"
#include "blockfiles/split.h"
#include "platform/filesystem.h"

#include "support/testkit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace teilomat {
namespace {

using namespace testkit;

constexpr std::int64_t GiB = std::int64_t(1) << 30;

// Works in memory (/dev/shm) where there is one: the pieces are written in
// full, and memory takes 4 GiB of them several times faster than a disk.
QString memoryOrTemporaryDirectory()
{
    const QString memory = QStringLiteral("/dev/shm");
    return QFileInfo(memory).isWritable() ? memory : QDir::tempPath();
}

class LargeFileTest : public TempDirTest {
protected:
    LargeFileTest() : TempDirTest(memoryOrTemporaryDirectory()) {}
};

// A sparse source beyond 4 GiB, whose size in 32 bits would be a few MiB:
// every piece must have its full size and the bytes of its range. Each piece
// is checked and deleted as soon as the next one is announced, so the disk
// holds one piece at a time.
TEST_F(LargeFileTest, SourceBeyond4GiBIsSplitCompletely)
{
    const std::int64_t size = 4 * GiB + 3 * 1024 * 1024 + 5;
    const std::int32_t blockSize = 256 * 1024 * 1024 + 1024;
    const std::int64_t pieceSize = teilomat::pieceSize(blockSize);
    ASSERT_EQ(pieceSize, 256 * 1024 * 1024);

    // Marked bytes around the 2 GiB and 4 GiB marks and at both ends.
    const ByteMarks marks = writeSparseFile(u8("gross.iso"), size, {0, 2 * GiB - 8, 4 * GiB - 8, size - 16});

    const int width = PieceCounterWidth(size, blockSize);
    const std::int64_t pieceCount = (size + pieceSize - 1) / pieceSize;
    ASSERT_EQ(pieceCount, 17);
    std::int64_t checked = 0;
    auto checkAndDelete = [&](std::int64_t counter) {
        const QString piece = PieceName("gross.iso", counter, width);
        const std::int64_t start = counter * pieceSize;
        const std::int64_t expectedSize = std::min(pieceSize, size - start);
        EXPECT_EQ(QFile(piece).size(), expectedSize) << counter;
        for (const auto& [offset, bytes] : marks) {
            for (std::int64_t i = 0; i < bytes.size(); ++i) {
                const std::int64_t at = offset + i;
                if (at >= start && at < start + expectedSize) {
                    EXPECT_EQ(readAt(piece, at - start, 1), bytes.mid(i, 1)) << "offset " << at;
                }
            }
        }
        EXPECT_EQ(readAt(piece, expectedSize / 2, 4), QByteArray(4, '\0'));
        EXPECT_TRUE(deleteFile(piece));
        ++checked;
    };

    ScriptedFeedback feedback;
    feedback.onAnnounce = [&](const QString&) {
        const std::int64_t announced = feedback.announced.size();
        if (announced > 1)
            checkAndDelete(announced - 2);
    };
    EXPECT_TRUE(SplitFile(dirHandle(), {"gross.iso", blockSize, false}, feedback).complete());
    EXPECT_EQ(feedback.announced.size(), pieceCount);
    EXPECT_EQ(feedback.announced.last(), QStringLiteral("gross-iso.s16"));
    checkAndDelete(pieceCount - 1);
    EXPECT_EQ(checked, pieceCount);
    EXPECT_FALSE(fileExists(PieceName("gross.iso", pieceCount, width)));
}

} // namespace
} // namespace teilomat
