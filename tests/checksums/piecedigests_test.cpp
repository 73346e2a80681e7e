#include "checksums/piecedigests.h"

#include "checksums/sha256.h"
#include "support/testkit.h"

#include <gtest/gtest.h>

namespace teilomat {
namespace {

using namespace testkit;

// Each piece's digest comes from its own bytes, however they arrive, and
// a piece without bytes has the digest of nothing.
TEST(PieceDigestsTest, EachPieceIsHashedFromItsOwnBytes)
{
    const QByteArray first = randomBytes(5000, 1);
    const QByteArray second = randomBytes(1024, 2);
    PieceDigests digests;
    digests.pieceStarted(u8("v.s0"));
    digests.bytesCopied(first.constData(), 3000);
    digests.bytesCopied(first.constData() + 3000, 2000);
    digests.pieceFinished();
    digests.pieceStarted(u8("v.s1"));
    digests.bytesCopied(second.constData(), second.size());
    digests.pieceFinished();
    digests.pieceStarted(u8("leer"));
    digests.pieceFinished();
    EXPECT_EQ(digests.digests().value(u8("v.s0")), Sha256::of(first));
    EXPECT_EQ(digests.digests().value(u8("v.s1")), Sha256::of(second));
    EXPECT_EQ(digests.digests().value(u8("leer")), Sha256::of(""));
    EXPECT_EQ(digests.digests().size(), 3);
}

} // namespace
} // namespace teilomat
