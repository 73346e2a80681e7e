#include "clirun.h"

#include "cli/exitstatus.h"

#include "support/testkit.h"

#include <QFile>
#include <QStorageInfo>

#include <gtest/gtest.h>

#include <algorithm>

namespace teilomat {
namespace {

using namespace testkit;

constexpr std::int64_t GiB = std::int64_t(1) << 30;

// In the system's temporary directory, on the disk: the pieces are staged
// whole before they take their names, more than 4 GiB at once, which a
// small memory file system would not hold.
class LargeSplitTest : public TempDirTest {};

// A sparse source beyond 4 GiB split at fat32: a first piece of the
// largest multiple of 1024 a FAT32 file holds, beyond 32 bits, and the rest;
// the bytes at the ends of each range where they belong.
TEST_F(LargeSplitTest, Fat32CutsPiecesOfFourGiBLess1024)
{
    const std::int64_t size = 4 * GiB + 3 * 1024 * 1024 + 5;
    const std::int64_t firstPiece = 4 * GiB - 1024;
    const std::int64_t room = QStorageInfo(dirPath()).bytesAvailable();
    if (room < size + GiB)
        GTEST_SKIP() << "the temporary directory has " << room << " bytes free, too few for " << size;

    const ByteMarks marks =
        writeSparseFile(u8("gross.img"), size, {0, firstPiece - 8, firstPiece + 8, 4 * GiB - 8, size - 16});

    const clitest::Result split = clitest::runCommandLine({"split", "gross.img", "fat32"});
    ASSERT_EQ(split.status, exitstatus::Success) << split.err.toStdString();
    EXPECT_EQ(split.out, u8("gross.img -> gross-img.s0 bis gross-img.s1 (2 Teile)\n"));
    EXPECT_EQ(QFile(u8("gross-img.s0")).size(), firstPiece);
    EXPECT_EQ(QFile(u8("gross-img.s1")).size(), size - firstPiece);
    // The bytes at the offset of the source, read from the pieces; the mark
    // before the cut lies in both.
    const auto piecesAt = [&](std::int64_t offset, std::int64_t bytes) {
        const std::int64_t inFirst = std::clamp<std::int64_t>(firstPiece - offset, 0, bytes);
        return readAt(u8("gross-img.s0"), offset, inFirst)
            + readAt(u8("gross-img.s1"), std::max<std::int64_t>(offset - firstPiece, 0), bytes - inFirst);
    };
    for (const auto& [offset, bytes] : marks)
        EXPECT_EQ(piecesAt(offset, bytes.size()), bytes) << offset;
    EXPECT_EQ(readAt(u8("gross-img.s0"), 2 * GiB, 4), QByteArray(4, '\0'));
}

} // namespace
} // namespace teilomat
