#include "checksums/sha256.h"

#include <gtest/gtest.h>

namespace teilomat {
namespace {

TEST(Sha256Test, KnownDigests)
{
    EXPECT_EQ(Sha256::of("").toHex(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256::of("abc").toHex(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // The stream starts anew after each digest.
    Sha256 hash;
    hash.add("a", 1);
    hash.add("bc", 2);
    EXPECT_EQ(hash.finish(), Sha256::of("abc"));
    EXPECT_EQ(hash.finish(), Sha256::of(""));
}

} // namespace
} // namespace teilomat
