#include "blockfiles/pieceset.h"

#include "blockfiles/blocksize.h"
#include "blockfiles/piecenames.h"
#include "support/printers.h"
#include "support/texts.h"

#include <gtest/gtest.h>

namespace teilomat {
namespace {

using testkit::u8;
using testkit::u8List;

TEST(PieceSetTest, ParsesOnlyTheFormThatASplitWrites)
{
    const struct {
        const char* name;
        const char* stem;
        std::int64_t counter;
        int width;
    } pieces[] = {
        {"Video-mpg.s0", "Video-mpg", 0, 1},
        {"Video-mpg.s007", "Video-mpg", 7, 3},
        {"archiv.tar-gz.s12", "archiv.tar-gz", 12, 2},
        {"README..s0", "README.", 0, 1},
        {"README-.s00", "README-", 0, 2},
        {"-profile.s3", "-profile", 3, 1},
        {"Ölbild-jpg.s1", "Ölbild-jpg", 1, 1},
        {"x.s999999999999999999", "x", 999999999999999999, 18},
    };
    for (const auto& p : pieces) {
        const std::optional<PieceNameParts> parts = parsePieceName(u8(p.name));
        ASSERT_TRUE(parts) << p.name;
        EXPECT_EQ(*parts, (PieceNameParts{u8(p.stem), p.counter, p.width})) << p.name;
        EXPECT_EQ(pieceNameOfStem(parts->stem, parts->counter, parts->counterWidth), u8(p.name));
    }
    // IsPieceName takes several of these; a split writes none of them.
    const char* const others[] = {
        "Video-mpg.S01", "a.s",       "a.s-1",  "a.s+2", "a.s$1f",    "a.sx1F",
        "a.s0x10",       "a.s 5",     ".s5",    "a.s5x", "a.s5 ",     "a.ss5",
        "a.s5.txt",      "Video.mpg", "README", "s5",    "a.s\u0661", "x.s1234567890123456789"};
    for (const char* name : others)
        EXPECT_FALSE(parsePieceName(u8(name))) << name;
}

TEST(PieceSetTest, ReadsBackEveryNameThatASplitForms)
{
    const char* const sources[] = {"Video.mpg", "archiv.tar.gz", ".profile", "README", "x.s0", "a.b.", "名前.テキスト"};
    const struct {
        std::int64_t counter;
        int width;
    } counters[] = {{0, 1}, {9, 1}, {3, 4}, {1234, 4}};
    for (const char* source : sources) {
        for (const auto& c : counters) {
            const QString piece = PieceName(u8(source), c.counter, c.width);
            EXPECT_EQ(parsePieceName(piece), (PieceNameParts{PieceBaseName(u8(source)), c.counter, c.width}))
                << piece.toStdString();
        }
    }
}

TEST(PieceSetTest, FindsTheSetOfOneStemAndWidthInCounterOrder)
{
    const QStringList directory = u8List({"x-bin.s3", "x-bin.s1", "x-bin.sha256", "x-bin.s00", "x-bin.S2", "y-bin.s2",
                                          "x-bin.s0", "x-bin.s2", "x-bin", "xx-bin.s4", "x-bin.s5.txt"});
    for (const char* from : {"x-bin.s0", "x-bin.s2"}) {
        const std::optional<PieceSet> set = findPieceSet(u8(from), directory);
        ASSERT_TRUE(set) << from;
        EXPECT_EQ(set->stem, u8("x-bin"));
        EXPECT_EQ(set->counterWidth, 1);
        EXPECT_EQ(set->names(), u8List({"x-bin.s0", "x-bin.s1", "x-bin.s2", "x-bin.s3"})) << from;
    }
    // The piece counts also when the listing lacks it; the other width is another set.
    const std::optional<PieceSet> wide = findPieceSet(u8("x-bin.s01"), directory);
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->names(), u8List({"x-bin.s00", "x-bin.s01"}));
    EXPECT_EQ(wide->pieces.last(), (PieceSet::Piece{u8("x-bin.s01"), 1}));

    EXPECT_FALSE(findPieceSet(u8("x-bin.S2"), directory));
    EXPECT_FALSE(findPieceSet(u8("x-bin.sha256"), directory));
}

// Each case under both rules: the window's, which asks only about a gap, a
// short piece or a long one, and the one that holds the sizes to those a
// split writes.
TEST(PieceSetTest, FirstProblemInCounterOrder)
{
    using Sizes = QList<std::optional<std::int64_t>>;
    using Kind = SetProblem::Kind;
    const std::optional<std::int64_t> gone;
    const struct {
        const char* label;
        QStringList names;
        Sizes sizes;
        std::optional<SetProblem> problem;       // SizeRule::AsLargeAsTheFirst
        std::optional<SetProblem> asSplitWrites; // SizeRule::AsSplitWrites
    } cases[] = {
        {"whole", u8List({"v.s0", "v.s1", "v.s2"}), {100, 100, 7}, std::nullopt, std::nullopt},
        // A split writes at least two pieces.
        {"one piece", u8List({"v.s0"}), {5}, std::nullopt, SetProblem{Kind::Missing, u8("v.s1")}},
        {"last as long as the others", u8List({"v.s0", "v.s1"}), {100, 100}, std::nullopt, std::nullopt},
        {"last of one byte", u8List({"v.s0", "v.s1"}), {100, 1}, std::nullopt, std::nullopt},
        {"gap in the middle",
         u8List({"v.s0", "v.s1", "v.s3"}),
         {100, 100, 7},
         SetProblem{Kind::Missing, u8("v.s2")},
         SetProblem{Kind::Missing, u8("v.s2")}},
        {"first missing",
         u8List({"v.s01", "v.s02"}),
         {100, 7},
         SetProblem{Kind::Missing, u8("v.s00")},
         SetProblem{Kind::Missing, u8("v.s00")}},
        {"piece gone since the listing",
         u8List({"v.s0", "v.s1", "v.s2"}),
         {100, gone, 7},
         SetProblem{Kind::Missing, u8("v.s1")},
         SetProblem{Kind::Missing, u8("v.s1")}},
        {"short middle piece",
         u8List({"v.s0", "v.s1", "v.s2"}),
         {100, 99, 7},
         SetProblem{Kind::TooShort, u8("v.s1")},
         SetProblem{Kind::TooShort, u8("v.s1")}},
        {"short piece before a gap",
         u8List({"v.s0", "v.s1", "v.s3"}),
         {100, 50, 7},
         SetProblem{Kind::TooShort, u8("v.s1")},
         SetProblem{Kind::TooShort, u8("v.s1")}},
        {"gap before a short piece",
         u8List({"v.s0", "v.s2", "v.s3"}),
         {100, 50, 7},
         SetProblem{Kind::Missing, u8("v.s1")},
         SetProblem{Kind::Missing, u8("v.s1")}},
        {"long middle piece",
         u8List({"v.s0", "v.s1", "v.s2"}),
         {100, 101, 7},
         SetProblem{Kind::TooLong, u8("v.s1")},
         SetProblem{Kind::TooLong, u8("v.s1")}},
        {"long last piece",
         u8List({"v.s0", "v.s1", "v.s2"}),
         {100, 100, 101},
         SetProblem{Kind::TooLong, u8("v.s2")},
         SetProblem{Kind::TooLong, u8("v.s2")}},
        {"long first piece",
         u8List({"v.s0", "v.s1", "v.s2"}),
         {200, 100, 7},
         SetProblem{Kind::TooShort, u8("v.s1")},
         SetProblem{Kind::TooShort, u8("v.s1")}},
        {"long piece before a short one",
         u8List({"v.s0", "v.s1", "v.s2", "v.s3"}),
         {100, 101, 99, 7},
         SetProblem{Kind::TooLong, u8("v.s1")},
         SetProblem{Kind::TooLong, u8("v.s1")}},
        {"empty last piece",
         u8List({"v.s0", "v.s1", "v.s2"}),
         {100, 100, 0},
         std::nullopt,
         SetProblem{Kind::Empty, u8("v.s2")}},
        {"empty middle piece",
         u8List({"v.s0", "v.s1", "v.s2"}),
         {100, 0, 7},
         SetProblem{Kind::TooShort, u8("v.s1")},
         SetProblem{Kind::Empty, u8("v.s1")}},
        {"empty first piece",
         u8List({"v.s0", "v.s1"}),
         {0, 5},
         SetProblem{Kind::TooLong, u8("v.s1")},
         SetProblem{Kind::Empty, u8("v.s0")}},
        {"one empty piece", u8List({"v.s0"}), {0}, std::nullopt, SetProblem{Kind::Empty, u8("v.s0")}},
    };
    for (const auto& c : cases) {
        const std::optional<PieceSet> set = findPieceSet(c.names.first(), c.names);
        ASSERT_TRUE(set) << c.label;
        EXPECT_EQ(firstSetProblem(*set, c.sizes, SizeRule::AsLargeAsTheFirst), c.problem) << c.label;
        EXPECT_EQ(firstSetProblem(*set, c.sizes, SizeRule::AsSplitWrites), c.asSplitWrites) << c.label;
    }
}

// Where the names and sizes show that more of our pieces must follow: a
// split writes at least two, and its counter width is that of the count the
// size needs, so a width the pieces present cannot have needed names the
// first missing one. Width is not count: nine pieces at width 2 are whole.
TEST(PieceSetTest, CountOfASplitAsSplitWritesIt)
{
    const std::int64_t piece = pieceSize(FloppyBlockSize);
    // count pieces of the floppy size, the last one `last` bytes.
    const auto pieces = [&](int width, int count, std::int64_t last) {
        QStringList names;
        QList<std::optional<std::int64_t>> sizes;
        for (int counter = 0; counter < count; ++counter) {
            names.append(pieceNameOfStem(u8("Film-avi"), counter, width));
            sizes.append(counter == count - 1 ? last : piece);
        }
        return std::pair{names, sizes};
    };
    const struct {
        const char* label;
        int width;
        int count;
        std::int64_t last;
        const char* missing; // the first piece that must follow, or nothing
    } cases[] = {
        {"nine at width 2", 2, 9, 1457100, nullptr},    {"eight full at width 2", 2, 8, piece, "Film-avi.s08"},
        {"ten at width 2", 2, 10, 5, nullptr},          {"two at width 1", 1, 2, 5, nullptr},
        {"one at width 1", 1, 1, piece, "Film-avi.s1"}, {"ninety at width 3", 3, 90, piece, "Film-avi.s090"},
    };
    for (const auto& c : cases) {
        const auto [names, sizes] = pieces(c.width, c.count, c.last);
        const std::optional<PieceSet> set = findPieceSet(names.first(), names);
        ASSERT_TRUE(set) << c.label;
        const std::optional<SetProblem> expected =
            c.missing ? std::optional(SetProblem{SetProblem::Kind::Missing, u8(c.missing)}) : std::nullopt;
        EXPECT_EQ(firstSetProblem(*set, sizes, SizeRule::AsSplitWrites), expected) << c.label;
        // The window asks about the pieces it sees, not about the count.
        EXPECT_EQ(firstSetProblem(*set, sizes, SizeRule::AsLargeAsTheFirst), std::nullopt) << c.label;
    }
}

// The checksum file defines the members: a listed piece that is not there
// and a piece there that it does not list are named, in counter order.
TEST(PieceSetTest, ListingProblemsInCounterOrder)
{
    const QStringList present = u8List({"v.s0", "v.s1", "v.s3"});
    const PieceSet set = *findPieceSet(present.first(), present);
    using Kind = SetProblem::Kind;
    EXPECT_EQ(firstListingProblem(set, {0, 1, 3}), std::nullopt);
    EXPECT_EQ(firstListingProblem(set, {0, 1, 2, 3}), (SetProblem{Kind::ListedMissing, u8("v.s2")}));
    EXPECT_EQ(firstListingProblem(set, {0, 1, 3, 4}), (SetProblem{Kind::ListedMissing, u8("v.s4")}));
    EXPECT_EQ(firstListingProblem(set, {0, 1}), (SetProblem{Kind::Unlisted, u8("v.s3")}));
    EXPECT_EQ(firstListingProblem(set, {1, 3}), (SetProblem{Kind::Unlisted, u8("v.s0")}));
    // Counters far apart are not counted through: this returns at once.
    const QStringList far = u8List({"v.s000000000000000000", "v.s999999999999999999"});
    EXPECT_EQ(firstListingProblem(*findPieceSet(far.first(), far), {0, 999'999'999'999'999'998}),
              (SetProblem{Kind::ListedMissing, u8("v.s999999999999999998")}));
    EXPECT_EQ(earlierProblem(set, SetProblem{Kind::Missing, u8("v.s2")}, SetProblem{Kind::Unlisted, u8("v.s0")}),
              (SetProblem{Kind::Unlisted, u8("v.s0")}));
}

// The schemes of other tools: a numbered set from any of its pieces, a
// lettered one from any piece when its first is there; a name alone is no
// set.
TEST(PieceSetTest, SetsOfOtherToolsAreFoundByTheirNames)
{
    const QStringList directory = u8List({"urlaub.mkv.001", "urlaub.mkv.002", "urlaub.mkv.004", "urlaub.mkv.0001",
                                          "xaa", "xab", "xac", "yaa", "daten.123", "banana", "v.s0", "v.s1"});
    const struct {
        const char* piece;
        std::optional<PieceScheme> scheme;
        QStringList names;
        std::optional<QString> target;
    } cases[] = {
        {"urlaub.mkv.001", PieceScheme::Numbered, u8List({"urlaub.mkv.001", "urlaub.mkv.002", "urlaub.mkv.004"}),
         u8("urlaub.mkv")},
        {"urlaub.mkv.002", PieceScheme::Numbered, u8List({"urlaub.mkv.001", "urlaub.mkv.002", "urlaub.mkv.004"}),
         u8("urlaub.mkv")},
        {"xaa", PieceScheme::Lettered, u8List({"xaa", "xab", "xac"}), std::nullopt},
        {"v.s0", PieceScheme::Teilomat, u8List({"v.s0", "v.s1"}), u8("v")},
        {"yaa", std::nullopt, {}, std::nullopt},                                     // alone
        {"daten.123", std::nullopt, {}, std::nullopt},                               // alone
        {"urlaub.mkv.0001", std::nullopt, {}, std::nullopt},                         // another width, alone
        {"xab", PieceScheme::Lettered, u8List({"xaa", "xab", "xac"}), std::nullopt}, // its first piece beside it
        {"zab", std::nullopt, {}, std::nullopt}, // a later lettered name, no zaa beside it
        {"banana", std::nullopt, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<PieceSet> set = findAnySet(u8(c.piece), directory);
        ASSERT_EQ(set.has_value(), c.scheme.has_value()) << c.piece;
        if (!set)
            continue;
        EXPECT_EQ(set->scheme, *c.scheme) << c.piece;
        EXPECT_EQ(set->names(), c.names) << c.piece;
        EXPECT_EQ(set->targetName(), c.target) << c.piece;
    }
    // A gap is named in the set's own scheme; lettered names of a length
    // that was given run out, those of two letters widen.
    const PieceSet numbered = *findAnySet(u8("urlaub.mkv.001"), directory);
    EXPECT_EQ(firstSetProblem(numbered, {100, 100, 7}, SizeRule::AsSplitWrites),
              (SetProblem{SetProblem::Kind::Missing, u8("urlaub.mkv.003")}));
    const PieceSet lettered = *findAnySet(u8("xaa"), directory);
    EXPECT_EQ(lettered.nameOf(26), u8("xba"));
    EXPECT_EQ(lettered.nameOf(26 * 26), u8("xzaba"));
    EXPECT_EQ(lettered.counterOf(u8("xzz")), std::nullopt);
    const PieceSet given = *findAnySet(u8("xaa"), directory + u8List({"xzz"}));
    EXPECT_EQ(given.nameOf(26 * 26), std::nullopt);
    EXPECT_EQ(given.counterOf(u8("xzz")), 26 * 26 - 1);
    const PieceSet threeLetters = *findAnySet(u8("teil-aaa"), u8List({"teil-aaa", "teil-aab"}));
    EXPECT_EQ(threeLetters.nameOf(26 * 26 * 26), std::nullopt);
}

// Which scheme a name belongs to, and how the set of it reads: one rule in
// findAnySet, whose comment gives its order. Each row: the names of the
// directory, the name given, and the set found, or none. Names are
// separated by blanks; each piece found as name=counter, in counter order.
TEST(PieceSetTest, WhichSchemeANameBelongsTo)
{
    using Scheme = PieceScheme;
    struct Found {
        Scheme scheme;
        const char* stem;
        int width;
        int firstNumber;
        bool widens;
        const char* pieces;
        const char* target; // nothing: the names tell none
    };
    const struct {
        const char* label;
        const char* directory;
        const char* piece;
        std::optional<Found> set;
    } cases[] = {
        {"ours", "v.s0 v.s1", "v.s0", Found{Scheme::Teilomat, "v", 1, 0, false, "v.s0=0 v.s1=1", "v"}},
        {"ours, though also digits after the prefix x.s", "x.s00 x.s01", "x.s01",
         Found{Scheme::Teilomat, "x", 2, 0, false, "x.s00=0 x.s01=1", "x"}},
        {"numbered from 1, from any piece", "urlaub.mkv.001 urlaub.mkv.002 urlaub.mkv.004", "urlaub.mkv.002",
         Found{Scheme::Numbered, "urlaub.mkv", 3, 0, false, "urlaub.mkv.001=0 urlaub.mkv.002=1 urlaub.mkv.004=3",
               "urlaub.mkv"}},
        {"numbered, its first piece missing", "urlaub.mkv.002 urlaub.mkv.003", "urlaub.mkv.003",
         Found{Scheme::Numbered, "urlaub.mkv", 3, 0, false, "urlaub.mkv.002=1 urlaub.mkv.003=2", "urlaub.mkv"}},
        {"three digits from 0, where .000 is there", "big.bin.000 big.bin.001 big.bin.002", "big.bin.001",
         Found{Scheme::Digits, "big.bin.", 3, 0, false, "big.bin.000=0 big.bin.001=1 big.bin.002=2", "big.bin"}},
        {"two digits after a dot", "big.bin.00 big.bin.01 big.bin.02", "big.bin.00",
         Found{Scheme::Digits, "big.bin.", 2, 0, true, "big.bin.00=0 big.bin.01=1 big.bin.02=2", "big.bin"}},
        {"two digits after a dot, from a later piece", "big.bin.00 big.bin.01 big.bin.02", "big.bin.02",
         Found{Scheme::Digits, "big.bin.", 2, 0, true, "big.bin.00=0 big.bin.01=1 big.bin.02=2", "big.bin"}},
        {"two digits after a dot, from 1", "big.bin.01 big.bin.02", "big.bin.01",
         Found{Scheme::Digits, "big.bin.", 2, 1, true, "big.bin.01=0 big.bin.02=1", "big.bin"}},
        {"a widened piece after a dot", "big.bin.00 big.bin.89 big.bin.9000 big.bin.9001", "big.bin.9001",
         Found{Scheme::Digits, "big.bin.", 2, 0, true, "big.bin.00=0 big.bin.89=89 big.bin.9000=90 big.bin.9001=91",
               "big.bin"}},
        {"digits after a bare prefix", "x00 x01 x89 x9000 x9900 x0 x000", "x00",
         Found{Scheme::Digits, "x", 2, 0, true, "x00=0 x01=1 x89=89 x9000=90", nullptr}},
        {"a name of two digits past the turn: the length was given", "x00 x01 x95 x9000", "x00",
         Found{Scheme::Digits, "x", 2, 0, false, "x00=0 x01=1 x95=95", nullptr}},
        {"digits from 1", "x01 x02 x9000", "x01",
         Found{Scheme::Digits, "x", 2, 1, true, "x01=0 x02=1 x9000=89", nullptr}},
        {"three digits from 0", "x000 x001 x999", "x000",
         Found{Scheme::Digits, "x", 3, 0, false, "x000=0 x001=1 x999=999", nullptr}},
        {"three digits from 1 and no dot: not numbered", "x001 x002", "x001",
         Found{Scheme::Digits, "x", 3, 1, false, "x001=0 x002=1", nullptr}},
        {"letters", "xaa xab xyz xzaaa xzaaaa", "xaa",
         Found{Scheme::Lettered, "x", 2, 0, true, "xaa=0 xab=1 xyz=649 xzaaa=650", nullptr}},
        {"letters, the length given", "xaa xzb xzaaa", "xaa",
         Found{Scheme::Lettered, "x", 2, 0, false, "xaa=0 xzb=651", nullptr}},
        {"letters after a dot", "big.bin.aa big.bin.ab", "big.bin.aa",
         Found{Scheme::Lettered, "big.bin.", 2, 0, true, "big.bin.aa=0 big.bin.ab=1", "big.bin"}},
        {"three letters", "teil-aaa teil-aab", "teil-aaa",
         Found{Scheme::Lettered, "teil-", 3, 0, false, "teil-aaa=0 teil-aab=1", nullptr}},
        {"a prefix of dots names nothing", "..aa ..ab", "..aa",
         Found{Scheme::Lettered, "..", 2, 0, true, "..aa=0 ..ab=1", nullptr}},
        {"a first piece alone", "x00 y01", "x00", std::nullopt},
        // Every scheme of other tools from its first piece (above), a
        // middle piece and a piece past the widening: the first piece beside
        // it tells where the prefix ends.
        {"digits after a dot, a middle piece", "big.bin.00 big.bin.89 big.bin.9000 big.bin.9003", "big.bin.89",
         Found{Scheme::Digits, "big.bin.", 2, 0, true, "big.bin.00=0 big.bin.89=89 big.bin.9000=90 big.bin.9003=93",
               "big.bin"}},
        {"digits after a dot from 1, past the widening", "big.bin.01 big.bin.02 big.bin.9000", "big.bin.9000",
         Found{Scheme::Digits, "big.bin.", 2, 1, true, "big.bin.01=0 big.bin.02=1 big.bin.9000=89", "big.bin"}},
        {"digits after a bare prefix, a middle piece", "x00 x05 x50 x89 x9000 x9001", "x50",
         Found{Scheme::Digits, "x", 2, 0, true, "x00=0 x05=5 x50=50 x89=89 x9000=90 x9001=91", nullptr}},
        {"digits after a bare prefix, past the widening", "x00 x05 x50 x89 x9000 x9001", "x9001",
         Found{Scheme::Digits, "x", 2, 0, true, "x00=0 x05=5 x50=50 x89=89 x9000=90 x9001=91", nullptr}},
        {"a later piece beside x00 and x01: the set from 0", "x00 x01 x02", "x02",
         Found{Scheme::Digits, "x", 2, 0, true, "x00=0 x01=1 x02=2", nullptr}},
        {"x01 beside x00: a piece of the set from 0", "x00 x01", "x01",
         Found{Scheme::Digits, "x", 2, 0, true, "x00=0 x01=1", nullptr}},
        {"digits from 1, a middle piece and past the widening", "x01 x05 x89 x9000", "x05",
         Found{Scheme::Digits, "x", 2, 1, true, "x01=0 x05=4 x89=88 x9000=89", nullptr}},
        {"digits from 1, past the widening", "x01 x05 x89 x9000", "x9000",
         Found{Scheme::Digits, "x", 2, 1, true, "x01=0 x05=4 x89=88 x9000=89", nullptr}},
        {"three digits from 0, a middle piece", "x000 x005 x999", "x005",
         Found{Scheme::Digits, "x", 3, 0, false, "x000=0 x005=5 x999=999", nullptr}},
        {"four digits after a bare prefix, not two widened", "x00 x0000 x0001", "x0001",
         Found{Scheme::Digits, "x", 4, 0, false, "x0000=0 x0001=1", nullptr}},
        {"letters, a middle piece", "xaa xac xyz xzaaa xzaab", "xac",
         Found{Scheme::Lettered, "x", 2, 0, true, "xaa=0 xac=2 xyz=649 xzaaa=650 xzaab=651", nullptr}},
        {"letters past the widening, no first piece of xz", "xaa xac xyz xzaaa xzaab", "xzaab",
         Found{Scheme::Lettered, "x", 2, 0, true, "xaa=0 xac=2 xyz=649 xzaaa=650 xzaab=651", nullptr}},
        {"letters past the widening, as the first piece of xz would read", "xaa xab xzaaa", "xzaaa",
         Found{Scheme::Lettered, "x", 2, 0, true, "xaa=0 xab=1 xzaaa=650", nullptr}},
        {"letters after a dot, a middle piece", "big.bin.aa big.bin.ac big.bin.zaaa", "big.bin.ac",
         Found{Scheme::Lettered, "big.bin.", 2, 0, true, "big.bin.aa=0 big.bin.ac=2 big.bin.zaaa=650", "big.bin"}},
        {"letters after a dot, past the widening", "big.bin.aa big.bin.ac big.bin.zaaa", "big.bin.zaaa",
         Found{Scheme::Lettered, "big.bin.", 2, 0, true, "big.bin.aa=0 big.bin.ac=2 big.bin.zaaa=650", "big.bin"}},
        {"letters, the length given, a piece past the turn", "xaa xzb", "xzb",
         Found{Scheme::Lettered, "x", 2, 0, false, "xaa=0 xzb=651", nullptr}},
        {"three letters, a later piece", "teil-aaa teil-aab teil-abc", "teil-abc",
         Found{Scheme::Lettered, "teil-", 3, 0, false, "teil-aaa=0 teil-aab=1 teil-abc=28", nullptr}},
        // Without its first piece a later name is an ordinary one.
        {"a later lettered piece, xaa not there", "xab xac", "xab", std::nullopt},
        {"a later piece without a dot, x00 not there", "x05 x06", "x05", std::nullopt},
        {"a widened piece, the first piece not there", "x89 x9000 x9001", "x9001", std::nullopt},
        {"letters after a dot, the first piece not there", "big.bin.ab big.bin.ac", "big.bin.ac", std::nullopt},
        {"digits after a word", "file05 file06 file07", "file05", std::nullopt},
        {"a word beside a first piece of its prefix that it is no piece of", "baa banana", "banana", std::nullopt},
        {"a widened piece beside the first piece", "x00 x9000 x9001", "x9000",
         Found{Scheme::Digits, "x", 2, 0, true, "x00=0 x9000=90 x9001=91", nullptr}},
        {"a name of two digits past the turn hides the widened ones", "x00 x95 x9000", "x9000", std::nullopt},
        {"a numbered name alone", "daten.123", "daten.123", std::nullopt},
        {"two digits after a dot, the first piece not there", "big.bin.05 big.bin.06", "big.bin.05", std::nullopt},
        {"a word", "banana bananb", "banana", std::nullopt},
        {"one digit after a dot", "a.b.0 a.b.1", "a.b.0", std::nullopt},
        {"one digit", "teil1 teil2", "teil1", std::nullopt},
        {"digits after a digit", "file100 file101", "file100", std::nullopt},
    };
    const auto words = [](const char* text) { return u8(text).split(u' ', Qt::SkipEmptyParts); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::optional<PieceSet> set = findAnySet(u8(c.piece), words(c.directory));
        ASSERT_EQ(set.has_value(), c.set.has_value());
        if (!set)
            continue;
        EXPECT_EQ(set->scheme, c.set->scheme);
        EXPECT_EQ(set->stem, u8(c.set->stem));
        EXPECT_EQ(set->counterWidth, c.set->width);
        EXPECT_EQ(set->firstNumber, c.set->firstNumber);
        EXPECT_EQ(set->widens, c.set->widens);
        QStringList pieces;
        for (const PieceSet::Piece& piece : set->pieces)
            pieces.append(piece.name + u'=' + QString::number(piece.counter));
        EXPECT_EQ(pieces, words(c.set->pieces));
        EXPECT_EQ(set->targetName(), c.set->target ? std::optional(u8(c.set->target)) : std::nullopt);
    }
}

// Where a split given no length runs out of names of two characters, it
// widens the suffix by two and keeps the names sorting in order: the last
// character stands fixed in front, and one more counts (x89, x9000; xyz,
// xzaaa), again at each such turn.
TEST(PieceSetTest, GnuSplitWidensItsSuffixesWhereTheyRunOut)
{
    const PieceSet digits{u8("x"), 2, {}, PieceScheme::Digits, 0, true};
    const PieceSet digitsFrom1{u8("x"), 2, {}, PieceScheme::Digits, 1, true};
    const PieceSet letters{u8("x"), 2, {}, PieceScheme::Lettered, 0, true};
    const PieceSet givenDigits{u8("x"), 2, {}, PieceScheme::Digits, 0, false};
    const PieceSet givenLetters{u8("x"), 2, {}, PieceScheme::Lettered, 0, false};
    const struct {
        const PieceSet& set;
        std::int64_t counter;
        const char* name;
    } names[] = {
        {digits, 0, "x00"},
        {digits, 89, "x89"},
        {digits, 90, "x9000"},
        {digits, 90 + 899, "x9899"},
        {digits, 90 + 900, "x990000"},
        {digits, 90 + 900 + 8999, "x998999"},
        {digits, 90 + 900 + 9000, "x99900000"},
        {digitsFrom1, 0, "x01"},
        {digitsFrom1, 88, "x89"},
        {digitsFrom1, 89, "x9000"},
        {letters, 0, "xaa"},
        {letters, 25 * 26 - 1, "xyz"},
        {letters, 25 * 26, "xzaaa"},
        {letters, 25 * 26 + 25 * 26 * 26 - 1, "xzyzz"},
        {letters, 25 * 26 + 25 * 26 * 26, "xzzaaaa"},
        {givenDigits, 99, "x99"},
        {givenLetters, 26 * 26 - 1, "xzz"},
    };
    for (const auto& n : names) {
        EXPECT_EQ(n.set.nameOf(n.counter), u8(n.name)) << n.counter;
        EXPECT_EQ(n.set.counterOf(u8(n.name)), n.counter) << n.name;
    }
    // Names that such a set never writes.
    const struct {
        const PieceSet& set;
        const char* name;
    } others[] = {
        {digits, "x90"},   {digits, "x99"},     {digits, "x900"},     {digits, "x9900"},      {digits, "x99000"},
        {digits, "x9a00"}, {digits, "y00"},     {digitsFrom1, "x00"}, {letters, "xza"},       {letters, "xzz"},
        {letters, "xzaa"}, {letters, "xzzaaa"}, {letters, "xzAaa"},   {givenDigits, "x9000"}, {givenLetters, "xzaaa"},
    };
    for (const auto& o : others)
        EXPECT_EQ(o.set.counterOf(u8(o.name)), std::nullopt) << o.name;
    // A length that was given runs out; a widening one only where its
    // counter would grow too long to hold.
    EXPECT_EQ(givenDigits.nameOf(100), std::nullopt);
    EXPECT_EQ(givenLetters.nameOf(26 * 26), std::nullopt);
    const PieceSet numbered{u8("urlaub.mkv"), 3, {}, PieceScheme::Numbered};
    EXPECT_EQ(numbered.nameOf(998), u8("urlaub.mkv.999"));
    EXPECT_EQ(numbered.nameOf(999), std::nullopt);
    EXPECT_EQ(digits.nameOf(std::int64_t{1} << 62), std::nullopt);
    EXPECT_EQ(letters.nameOf(std::int64_t{1} << 62), std::nullopt);
    EXPECT_EQ(digits.counterOf(u8("x") + QString(20, u'9') + u8("0000")), std::nullopt);
    // Every name reads back as its counter, and the names sort as the
    // counters do, across the turns.
    for (const PieceSet* set : {&digits, &digitsFrom1, &letters}) {
        QString previous;
        for (std::int64_t counter = 0; counter < 20000; ++counter) {
            const std::optional<QString> name = set->nameOf(counter);
            ASSERT_TRUE(name) << counter;
            ASSERT_EQ(set->counterOf(*name), counter) << name->toStdString();
            ASSERT_LT(previous, *name) << counter;
            previous = *name;
        }
    }
}

} // namespace
} // namespace teilomat
