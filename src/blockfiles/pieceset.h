#pragma once

#include "blockfiles/piecenames.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace teilomat {

// The pieces of one split, found by their names: the window and the command
// line decide with these rules alone whether names form a whole set.

// A name in the exact form that a split writes (pieceNameOfStem): the
// counter in the digits 0 to 9, with leading zeros up to the width of its
// split. Narrower than IsPieceName, which also takes "S", signs and hex.
struct PieceNameParts {
    QString stem;
    std::int64_t counter = 0;
    int counterWidth = 0; // number of digits, leading zeros included
    bool operator==(const PieceNameParts&) const = default;
};

// The parts of the name, or nothing when a split cannot have written it
// (no stem, no digits, more digits than a 64-bit counter holds).
std::optional<PieceNameParts> parsePieceName(const QString& name);

// How the pieces of a set are named. Ours, and the schemes of other tools
// that the command line joins as well.
enum class PieceScheme {
    Teilomat, // <stem>.s<counter>, counting from 0, the counter padded to one width
    Numbered, // <name>.001, <name>.002, ...: three or more digits of one width, counting from 1
    Lettered, // <prefix>aa, <prefix>ab, ...: lower-case letters of one width, two or more, from aa
    Digits,   // <prefix>00, <prefix>01, ...: digits of one width, two or more, from 0 or from 1
};

// The pieces of one set that are present, in counter order. The counter
// counts from 0 in every scheme (Numbered, and Digits from 1: the number
// less 1). Counters that are absent are gaps; firstSetProblem names them.
struct PieceSet {
    struct Piece {
        QString name;
        std::int64_t counter = 0;
        bool operator==(const Piece&) const = default;
    };
    QString stem; // the stem, the name before ".001", or the prefix before the letters or digits
    int counterWidth = 0;
    QList<Piece> pieces;
    PieceScheme scheme = PieceScheme::Teilomat;
    // Digits: the number of the first piece, 0 or 1.
    int firstNumber = 0;
    // Lettered and Digits of two characters, the length other tools
    // start with when given none: where the first character would reach
    // the last letter or digit, the suffix grows by two instead, and again
    // at each further such turn: x00 to x89, x9000 to x9899, x990000 ...;
    // xaa to xyz, xzaaa to xzyzz, xzzaaaa ... Such a set is never cut off
    // at the turn.
    bool widens = false;

    QStringList names() const;
    // The counter of the name when it is a piece name of this set (its stem
    // and counter width), whether that piece is present or not; nothing for
    // any other name.
    std::optional<std::int64_t> counterOf(const QString& name) const;
    // The name of the piece of this counter, present or not; nothing beyond
    // the counters the scheme's width can write (a width that does not
    // widen runs out).
    std::optional<QString> nameOf(std::int64_t counter) const;
    // The file a join of the set writes: the source's name for our pieces,
    // the name before ".001", the prefix without its "." where it ends in
    // one (big.bin. of big.bin.aa or big.bin.00); nothing for a bare prefix
    // such as x, which tells no name.
    std::optional<QString> targetName() const;
};

// The set that the piece belongs to, made of those directory names that
// share its stem and counter width; the piece itself counts even when the
// names lack it. Nothing when the piece's name is not in the form a split
// writes.
std::optional<PieceSet> findPieceSet(const QString& piece, const QStringList& directoryNames);

// findPieceSet, and the sets of the other schemes for the command line.
// Which scheme a name belongs to is decided here alone, in this order:
//  1. Ours, <stem>.s<digits>, whatever else the name could be (x.s00).
//  2. Digits after a "." (big.bin.00, urlaub.mkv.002, big.bin.9000), found
//     from any piece of the set: the prefix is the name up to and with that
//     ".". The name reads as the first of these that fits:
//     - the set from 0 of the name's width, where its piece of zeros is
//       there or is the name (big.bin.001 beside big.bin.000);
//     - the widening set of two digits from 0 or from 1 whose first piece
//       is there and of which the name is a widened piece (big.bin.9000
//       beside big.bin.00);
//     - of three digits or more, Numbered, counting from 1, its first piece
//       there or not (urlaub.mkv.002; digits from 1 after the prefix
//       urlaub.mkv. would be the very same names);
//     - of two digits, the set from 1 whose first piece is there
//       (big.bin.02 beside big.bin.01).
//     A name that none of these fits goes on to 3.
//  3. Letters or digits after any prefix, as the set of a first piece: the
//     name's own or one beside it, since only a first piece tells where
//     the prefix ends. A first piece is the trailing "a"s of a Lettered set
//     (xaa, teil-aaa, big.bin.aa), the trailing "0"s of a Digits set from
//     0 (x00), or "0"s and a final "1" of one from 1 (x01); a name of "a"s
//     only keeps one as its prefix. The name reads as a piece of the set of
//     the first piece with the shortest prefix of which it is a piece (xab,
//     x05, x9001, xzaaa beside xaa or x00; xzaaa is a widened piece of xaa,
//     not the first of xz), of one prefix the set from 0 first. Digits
//     after a digit tell no place where the prefix ends (file100, x9000):
//     such a name is no first piece, and a later piece with no first piece
//     beside it (x05 alone, file05, part2) is no piece.
// One letter or digit is no suffix: it ends too many ordinary names (file1,
// log.1).
// A set of two letters or digits widens (PieceSet::widens) unless a name of
// two beyond the turn lies beside it (x95, xzb), which shows that the
// length was given. A piece of another scheme with no other piece of its
// set beside it is no set.
std::optional<PieceSet> findAnySet(const QString& piece, const QStringList& directoryNames);

// Finds the set of a piece among names: findPieceSet or findAnySet.
using SetFinder = std::optional<PieceSet> (*)(const QString& piece, const QStringList& names);

// What stops a set from joining back into a whole file, as a value; the
// window and the command line each make their own words of it.
struct SetProblem {
    enum class Kind {
        Missing,       // no piece of that counter, though the names or sizes show there must be one
        TooShort,      // a piece before the last, shorter than the first
        TooLong,       // a piece longer than the first
        Empty,         // a split writes no empty piece
        Unlisted,      // present, but the set's checksum file does not list it: it does not belong
        ListedMissing, // the checksum file lists it, but it is not there
    };
    Kind kind;
    QString name; // the piece that is missing or does not fit
    bool operator==(const SetProblem&) const = default;
};

// How closely the sizes of the pieces are held to those a split writes:
// every piece but the last as large as the first, the last 1 byte up to
// that size.
enum class SizeRule {
    // A piece other than the last that is smaller than the first, and a
    // piece larger than the first: the window asks about these and nothing
    // more.
    AsLargeAsTheFirst,
    // Exactly what a split writes: an empty piece, a piece other than the
    // last of another size than the first, or a last piece larger than the
    // first does not fit. For our pieces also the count: a split writes at
    // least two pieces, and a counter width that the size of the pieces
    // present cannot have needed shows that more must follow.
    AsSplitWrites,
};

// The first problem in counter order: a counter from 0 up to the highest
// one that has no piece, or a piece whose size breaks the rule. sizes goes
// with set.pieces, one entry per piece; an empty entry (the file went away)
// makes that piece missing. Nothing when the set is whole as far as its
// names and sizes tell.
std::optional<SetProblem> firstSetProblem(const PieceSet& set, const QList<std::optional<std::int64_t>>& sizes,
                                          SizeRule rule);

// The members of a set as its checksum file lists them, by counter.
using ListedCounters = QSet<std::int64_t>;

// The first counter at which the present pieces and the listed ones differ:
// a listed piece that is not there, or a present one that is not listed.
// Nothing when both agree.
std::optional<SetProblem> firstListingProblem(const PieceSet& set, const ListedCounters& listed);

// Of two problems of the set, the one at the lower counter (the first on a
// tie); either may be nothing.
std::optional<SetProblem> earlierProblem(const PieceSet& set, const std::optional<SetProblem>& first,
                                         const std::optional<SetProblem>& second);

} // namespace teilomat
