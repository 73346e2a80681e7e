#pragma once

#include "blockfiles/piecenames.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

namespace teilomat {

// The pieces of one split, found by their names: the window and the command
// line decide with these rules alone whether names form a whole set.

// A name in the exact form that a split writes (PieceNameOfStem): the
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
std::optional<PieceNameParts> ParsePieceName(const QString& name);

// The pieces of one set that are present: the same stem and counter width,
// in counter order. Counters that are absent are gaps; FirstSetProblem
// names them.
struct PieceSet {
    struct Piece {
        QString name;
        std::int64_t counter = 0;
        bool operator==(const Piece&) const = default;
    };
    QString stem;
    int counterWidth = 0;
    QList<Piece> pieces;

    QStringList names() const;
    // The counter of the name when it is a piece name of this set (its stem
    // and counter width), whether that piece is present or not; nothing for
    // any other name.
    std::optional<std::int64_t> counterOf(const QString& name) const;
};

// The set that the piece belongs to, made of those directory names that
// share its stem and counter width; the piece itself counts even when the
// names lack it. Nothing when the piece's name is not in the form a split
// writes.
std::optional<PieceSet> FindPieceSet(const QString& piece, const QStringList& directoryNames);

// What stops a set from joining back into a whole file, as a value; the
// window and the command line each make their own words of it.
struct SetProblem {
    enum class Kind { Missing, TooShort, TooLong, Empty };
    Kind kind;
    QString name; // the piece that is missing or does not fit
    bool operator==(const SetProblem&) const = default;
};

// How closely the sizes of the pieces are held to those a split writes:
// every piece but the last as large as the first, the last 1 byte up to
// that size.
enum class SizeRule {
    // Only a piece other than the last that is smaller than the first: the
    // window asks about that and nothing more.
    NoneShorterThanFirst,
    // Exactly the sizes a split writes: an empty piece, a piece other than
    // the last of another size than the first, or a last piece larger than
    // the first does not fit.
    AsSplitWrites,
};

// The first problem in counter order: a counter from 0 up to the highest
// one that has no piece, or a piece whose size breaks the rule. sizes goes
// with set.pieces, one entry per piece; an empty entry (the file went away)
// makes that piece missing. Nothing when the set is whole as far as its
// names and sizes tell.
std::optional<SetProblem> FirstSetProblem(const PieceSet& set, const QList<std::optional<std::int64_t>>& sizes,
                                          SizeRule rule);

// The size of a file, or nothing when it is gone.
using FileSizeLookup = std::function<std::optional<std::int64_t>(const QString& name)>;

struct SelectionVerdict {
    std::optional<PieceSet> set;       // when every name is a piece of one stem and counter width
    std::optional<SetProblem> problem; // only for one piece set: its first problem

    bool isOnePieceSet() const { return set.has_value(); }
};

// Whether the selected names are the pieces of one set and, if so, whether
// they form it whole. Only then is sizeOf asked, once for each piece. A
// counter that is not selected counts as missing.
SelectionVerdict CheckSelectedPieces(const QStringList& names, const FileSizeLookup& sizeOf, SizeRule rule);

} // namespace teilomat
