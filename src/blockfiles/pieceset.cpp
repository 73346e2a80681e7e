#include "pieceset.h"

#include "blocksize.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

namespace teilomat {
namespace {

// More digits could overflow the 64-bit counter; no split writes so many.
constexpr int MaxCounterDigits = 18;
// The fewest digits of Numbered names, and letters or digits of the
// others: one is the ending of too many ordinary names (file1, log.1).
constexpr int FewestNumberedDigits = 3;
constexpr int FewestLetters = 2;
constexpr int FewestDigits = 2;
// The suffix length that other tools start with when given none, and widen.
constexpr int WideningLength = 2;

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool allDigits(QStringView text)
{
    return std::all_of(text.begin(), text.end(), isAsciiDigit);
}

// The characters of another tool's suffix, counted as the digits of a
// number in that base: letters or digits.
struct Alphabet {
    char16_t first;
    int base;

    char16_t last() const { return static_cast<char16_t>(first + base - 1); }
    bool holds(QChar c) const { return c.unicode() >= first && c.unicode() <= last(); }
};
constexpr Alphabet Letters{u'a', 26};
constexpr Alphabet Decimal{u'0', 10};

Alphabet alphabetOf(PieceScheme scheme)
{
    return scheme == PieceScheme::Lettered ? Letters : Decimal;
}

// The value of the text in the alphabet's base, or nothing when a character
// is not one of its own.
std::optional<std::int64_t> valueOf(QStringView text, Alphabet alphabet)
{
    std::int64_t value = 0;
    for (const QChar c : text) {
        if (!alphabet.holds(c))
            return std::nullopt;
        value = value * alphabet.base + (c.unicode() - alphabet.first);
    }
    return value;
}

// The value as so many characters of the alphabet, or nothing when it
// needs more.
std::optional<QString> charactersOf(std::int64_t value, int length, Alphabet alphabet)
{
    QString text(length, QChar(alphabet.first));
    for (int position = length - 1; position >= 0; --position) {
        text[position] = QChar(static_cast<char16_t>(alphabet.first + value % alphabet.base));
        value /= alphabet.base;
    }
    if (value > 0)
        return std::nullopt;
    return text;
}

// How many names a widening suffix of this start length has before it turns
// the first time: those whose first character is not the last one.
std::int64_t namesBeforeTheFirstTurn(int length, Alphabet alphabet)
{
    std::int64_t count = alphabet.base - 1;
    for (int i = 1; i < length; ++i)
        count *= alphabet.base;
    return count;
}

// The position of the suffix in the order of the names a split writes,
// from 0. A suffix of one length holds its characters' value. A widening
// one, after k turns, is k last characters, then length + k characters
// whose first is not the last: each turn adds one fixed last character and
// one more counting position, so the names keep sorting in order.
std::optional<std::int64_t> positionOfSuffix(QStringView suffix, int length, bool widens, Alphabet alphabet)
{
    if (!widens)
        return suffix.size() == length ? valueOf(suffix, alphabet) : std::nullopt;
    qsizetype turns = 0;
    while (turns < suffix.size() && suffix[turns] == QChar(alphabet.last()))
        ++turns;
    if (suffix.size() != length + 2 * turns || suffix.size() > MaxCounterDigits)
        return std::nullopt;
    std::optional<std::int64_t> position = valueOf(suffix.mid(turns), alphabet);
    std::int64_t namesOfTheTurn = namesBeforeTheFirstTurn(length, alphabet);
    for (qsizetype turn = 0; position && turn < turns; ++turn) {
        *position += namesOfTheTurn;
        namesOfTheTurn *= alphabet.base;
    }
    return position;
}

std::optional<QString> suffixAtPosition(std::int64_t position, int length, bool widens, Alphabet alphabet)
{
    if (position < 0)
        return std::nullopt;
    if (!widens)
        return charactersOf(position, length, alphabet);
    int turns = 0;
    for (std::int64_t namesOfTheTurn = namesBeforeTheFirstTurn(length, alphabet); position >= namesOfTheTurn;
         namesOfTheTurn *= alphabet.base) {
        position -= namesOfTheTurn;
        ++turns;
        if (length + 2 * turns > MaxCounterDigits)
            return std::nullopt;
    }
    return QString(turns, QChar(alphabet.last())) + *charactersOf(position, length + turns, alphabet);
}

// Why a piece of this size does not fit beside a first piece of firstSize,
// or nothing.
std::optional<SetProblem::Kind> sizeProblem(std::int64_t size, std::int64_t firstSize, bool isLast, SizeRule rule)
{
    // A split never writes an empty piece, and naming it tells more than
    // calling it short.
    if (rule == SizeRule::AsSplitWrites && size == 0)
        return SetProblem::Kind::Empty;
    if (size > firstSize)
        return SetProblem::Kind::TooLong;
    if (!isLast && size < firstSize)
        return SetProblem::Kind::TooShort;
    return std::nullopt;
}

std::int64_t powerOf10(int exponent)
{
    std::int64_t value = 1;
    for (int i = 0; i < exponent; ++i)
        value *= 10;
    return value;
}

// Whether our pieces of these sizes, all present from counter 0 on and each
// as a split writes it, can be the whole split: a split writes at least two
// pieces, and its counter width is the number of digits of size div fill
// limit + 1. The first piece's size fixes the fill limit to a step of
// ReadBlockSize: it lies above pieceSize − ReadBlockSize, up to pieceSize.
// So a width that even the smallest fill limit cannot have needed for the
// bytes present shows that pieces must follow.
bool countFitsAWholeSplit(const PieceSet& set, const QList<std::optional<std::int64_t>>& sizes)
{
    if (set.pieces.size() < 2)
        return false;
    std::int64_t total = 0;
    for (const std::optional<std::int64_t>& size : sizes)
        total += size.value_or(0);
    const std::int64_t pieceSize = sizes.first().value_or(0);
    const std::int64_t smallestFillLimit = std::max<std::int64_t>(1, pieceSize - ReadBlockSize + 1);
    if (set.counterWidth > MaxCounterDigits)
        return false;
    const std::int64_t widest = total / smallestFillLimit + 1;
    return widest >= powerOf10(set.counterWidth - 1);
}

PieceSet setOfStem(const QString& piece, PieceSet set, const QStringList& directoryNames)
{
    std::map<std::int64_t, QString> namesByCounter;
    if (const std::optional<std::int64_t> counter = set.counterOf(piece))
        namesByCounter.emplace(*counter, piece);
    for (const QString& name : directoryNames)
        if (const std::optional<std::int64_t> counter = set.counterOf(name))
            namesByCounter.emplace(*counter, name);
    for (const auto& [counter, name] : namesByCounter)
        set.pieces.append({name, counter});
    return set;
}

// Whether a name of two characters past the first turn lies beside the
// set's (x95, xzb): a tool writes such names only when it was given the
// length, and then never widens.
bool lengthWasGiven(const QString& prefix, Alphabet alphabet, const QString& piece, const QStringList& names)
{
    const auto pastTheTurn = [&](const QString& name) {
        return name.size() == prefix.size() + WideningLength && name.startsWith(prefix)
            && name[prefix.size()] == QChar(alphabet.last()) && alphabet.holds(name[prefix.size() + 1]);
    };
    return pastTheTurn(piece) || std::any_of(names.begin(), names.end(), pastTheTurn);
}

// The scheme of letters or digits of this prefix, length and first number,
// as the piece and the names beside it show it, without its pieces.
PieceSet suffixScheme(const QString& piece, const QStringList& names, PieceScheme scheme, const QString& prefix,
                      int length, int firstNumber)
{
    PieceSet set{prefix, length, {}, scheme, firstNumber};
    set.widens = length == WideningLength && !lengthWasGiven(prefix, alphabetOf(scheme), piece, names);
    return set;
}

// That set, with those of the names that belong to it.
PieceSet suffixSet(const QString& piece, const QStringList& names, PieceScheme scheme, const QString& prefix,
                   int length, int firstNumber)
{
    return setOfStem(piece, suffixScheme(piece, names, scheme, prefix, length, firstNumber), names);
}

// "big.bin.00", "urlaub.mkv.002", "big.bin.9000": digits after a ".",
// read as the first set of that prefix whose first piece is there, or as
// Numbered (findAnySet says in which order).
std::optional<PieceSet> dottedSetOf(const QString& piece, const QStringList& names)
{
    qsizetype start = piece.size();
    while (start > 0 && isAsciiDigit(piece[start - 1]))
        --start;
    const int length = static_cast<int>(piece.size() - start);
    if (length < FewestDigits || length > MaxCounterDigits || start < 2 || piece[start - 1] != u'.')
        return std::nullopt;
    const QString prefix = piece.left(start);
    const auto isThere = [&](const QString& suffix) {
        const QString name = prefix + suffix;
        return name == piece || names.contains(name);
    };
    const QString zeros(length, u'0');
    if (isThere(zeros))
        return suffixSet(piece, names, PieceScheme::Digits, prefix, length, 0);
    if (length > WideningLength) {
        for (const int firstNumber : {0, 1}) {
            if (!isThere(QString(WideningLength - 1, u'0') + QChar(u'0' + firstNumber)))
                continue;
            const PieceSet widening = suffixSet(piece, names, PieceScheme::Digits, prefix, WideningLength, firstNumber);
            if (widening.widens && widening.counterOf(piece))
                return widening;
        }
    }
    if (length >= FewestNumberedDigits)
        return setOfStem(piece, PieceSet{piece.left(start - 1), length, {}, PieceScheme::Numbered}, names);
    if (isThere(zeros.left(length - 1) + u'1'))
        return suffixSet(piece, names, PieceScheme::Digits, prefix, length, 1);
    return std::nullopt;
}

// How a first piece of letters or digits after any prefix reads: "xaa",
// "teil-aaa" (the trailing "a"s), "x00" (the trailing "0"s), "x01" (the
// "0"s before a final "1"). A name of "a"s only keeps one as its prefix.
// Digits after a digit tell no place where the prefix ends (file100,
// x9000), so such a name is the first of no set.
struct FirstPiece {
    PieceScheme scheme;
    qsizetype prefixLength;
    int length;
    int firstNumber;
};

std::optional<FirstPiece> firstPieceReading(QStringView piece)
{
    const auto runBefore = [&](qsizetype end, QChar c) {
        qsizetype start = end;
        while (start > 1 && piece[start - 1] == c)
            --start;
        return start;
    };
    const qsizetype letters = piece.size() - runBefore(piece.size(), u'a');
    if (letters >= FewestLetters && letters <= MaxCounterDigits / 2)
        return FirstPiece{PieceScheme::Lettered, piece.size() - letters, static_cast<int>(letters), 0};
    int firstNumber = 0;
    qsizetype end = piece.size();
    if (piece.endsWith(u'1') && piece.size() > 1) {
        firstNumber = 1;
        --end;
    }
    const qsizetype start = runBefore(end, u'0');
    const qsizetype length = piece.size() - start;
    if (length < FewestDigits || length > MaxCounterDigits || isAsciiDigit(piece[start - 1]))
        return std::nullopt;
    return FirstPiece{PieceScheme::Digits, start, static_cast<int>(length), firstNumber};
}

// The set of letters or digits after any prefix that the piece belongs to:
// that of a first piece among the names, or of the piece itself, of which
// the piece is a piece (xab, x05, x9001, big.bin.ac beside xaa, x00,
// big.bin.aa). Only a first piece tells where the prefix ends, so a later
// piece with no first piece beside it is none. The shortest prefix reads
// first, since the widened pieces of a set look like first pieces of a
// longer prefix (xzaaa of xaa); of one prefix, the set from 0 first.
std::optional<PieceSet> setOfAFirstPiece(const QString& piece, const QStringList& names)
{
    struct Candidate {
        FirstPiece reading;
        bool operator<(const Candidate& other) const
        {
            return std::tie(reading.prefixLength, reading.firstNumber, reading.length)
                < std::tie(other.reading.prefixLength, other.reading.firstNumber, other.reading.length);
        }
    };
    std::vector<Candidate> candidates;
    const auto consider = [&](const QString& name) {
        const std::optional<FirstPiece> reading = firstPieceReading(name);
        if (reading && reading->prefixLength < piece.size()
            && QStringView(piece).startsWith(QStringView(name).left(reading->prefixLength)))
            candidates.push_back({*reading});
    };
    consider(piece);
    for (const QString& name : names)
        consider(name);
    std::sort(candidates.begin(), candidates.end());
    for (const Candidate& candidate : candidates) {
        const FirstPiece& reading = candidate.reading;
        const PieceSet set = suffixScheme(piece, names, reading.scheme, piece.left(reading.prefixLength),
                                          reading.length, reading.firstNumber);
        if (set.counterOf(piece))
            return setOfStem(piece, set, names);
    }
    return std::nullopt;
}

} // namespace

std::optional<PieceNameParts> parsePieceName(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0 || name.size() - dot < 3 || name[dot + 1] != u's')
        return std::nullopt;
    const QStringView digits = QStringView(name).mid(dot + 2);
    if (digits.size() > MaxCounterDigits || !allDigits(digits))
        return std::nullopt;
    return PieceNameParts{name.left(dot), digits.toLongLong(), static_cast<int>(digits.size())};
}

QStringList PieceSet::names() const
{
    QStringList result;
    result.reserve(pieces.size());
    for (const Piece& piece : pieces)
        result.append(piece.name);
    return result;
}

std::optional<std::int64_t> PieceSet::counterOf(const QString& name) const
{
    switch (scheme) {
    case PieceScheme::Teilomat: {
        const std::optional<PieceNameParts> parts = parsePieceName(name);
        if (!parts || parts->stem != stem || parts->counterWidth != counterWidth)
            return std::nullopt;
        return parts->counter;
    }
    case PieceScheme::Numbered: {
        if (name.size() != stem.size() + 1 + counterWidth || !name.startsWith(stem) || name[stem.size()] != u'.')
            return std::nullopt;
        const QStringView digits = QStringView(name).mid(stem.size() + 1);
        if (!allDigits(digits) || digits.toLongLong() == 0)
            return std::nullopt;
        return digits.toLongLong() - 1;
    }
    case PieceScheme::Lettered:
    case PieceScheme::Digits: {
        if (!name.startsWith(stem))
            return std::nullopt;
        const std::optional<std::int64_t> position =
            positionOfSuffix(QStringView(name).mid(stem.size()), counterWidth, widens, alphabetOf(scheme));
        if (!position || *position < firstNumber)
            return std::nullopt;
        return *position - firstNumber;
    }
    }
    return std::nullopt;
}

std::optional<QString> PieceSet::nameOf(std::int64_t counter) const
{
    switch (scheme) {
    case PieceScheme::Teilomat:
        return pieceNameOfStem(stem, counter, counterWidth);
    case PieceScheme::Numbered: {
        const std::optional<QString> digits =
            counter < 0 ? std::nullopt : charactersOf(counter + 1, counterWidth, Decimal);
        if (!digits)
            return std::nullopt; // the digits have run out
        return stem + u'.' + *digits;
    }
    case PieceScheme::Lettered:
    case PieceScheme::Digits: {
        const std::optional<QString> suffix =
            suffixAtPosition(counter + firstNumber, counterWidth, widens, alphabetOf(scheme));
        if (!suffix)
            return std::nullopt; // the characters have run out
        return stem + *suffix;
    }
    }
    return std::nullopt;
}

std::optional<QString> PieceSet::targetName() const
{
    switch (scheme) {
    case PieceScheme::Teilomat:
        return MergeTargetName(pieceNameOfStem(stem, 0, counterWidth));
    case PieceScheme::Numbered:
        return stem;
    case PieceScheme::Lettered:
    case PieceScheme::Digits: {
        // A prefix that ends in "." was the file's name with that "."
        // added to it; a bare one tells no name.
        if (!stem.endsWith(u'.'))
            return std::nullopt;
        const QString name = stem.chopped(1);
        if (name.isEmpty() || name == u"." || name == u"..")
            return std::nullopt;
        return name;
    }
    }
    return std::nullopt;
}

std::optional<PieceSet> findPieceSet(const QString& piece, const QStringList& directoryNames)
{
    const std::optional<PieceNameParts> parts = parsePieceName(piece);
    if (!parts)
        return std::nullopt;
    return setOfStem(piece, PieceSet{parts->stem, parts->counterWidth, {}, PieceScheme::Teilomat}, directoryNames);
}

std::optional<PieceSet> findAnySet(const QString& piece, const QStringList& directoryNames)
{
    if (std::optional<PieceSet> ours = findPieceSet(piece, directoryNames))
        return ours;
    std::optional<PieceSet> set = dottedSetOf(piece, directoryNames);
    if (!set)
        set = setOfAFirstPiece(piece, directoryNames);
    // Other tools' names are common words too ("data.123", "banana"): a name
    // alone, with no other piece beside it, makes no set.
    if (!set || set->pieces.size() < 2)
        return std::nullopt;
    return set;
}

std::optional<SetProblem> firstSetProblem(const PieceSet& set, const QList<std::optional<std::int64_t>>& sizes,
                                          SizeRule rule)
{
    std::int64_t firstSize = 0;
    for (qsizetype index = 0; index < set.pieces.size(); ++index) {
        const PieceSet::Piece& piece = set.pieces[index];
        // The pieces are in counter order, so the first counter that is not
        // the expected one marks the first gap.
        if (piece.counter != index)
            return SetProblem{SetProblem::Kind::Missing, set.nameOf(index).value_or(QString())};
        const std::optional<std::int64_t> size = index < sizes.size() ? sizes[index] : std::nullopt;
        if (!size)
            return SetProblem{SetProblem::Kind::Missing, piece.name};
        if (index == 0)
            firstSize = *size;
        const bool isLast = index == set.pieces.size() - 1;
        if (const std::optional<SetProblem::Kind> kind = sizeProblem(*size, firstSize, isLast, rule))
            return SetProblem{*kind, piece.name};
    }
    if (rule == SizeRule::AsSplitWrites && set.scheme == PieceScheme::Teilomat && !set.pieces.isEmpty()
        && !countFitsAWholeSplit(set, sizes))
        return SetProblem{SetProblem::Kind::Missing, set.nameOf(set.pieces.size()).value_or(QString())};
    return std::nullopt;
}

std::optional<SetProblem> firstListingProblem(const PieceSet& set, const ListedCounters& listed)
{
    QSet<std::int64_t> present;
    for (const PieceSet::Piece& piece : set.pieces)
        present.insert(piece.counter);
    // The lowest counter on one side only; counters may be far apart, so
    // they are not counted through.
    std::optional<SetProblem> first;
    std::int64_t lowest = 0;
    const auto consider = [&](std::int64_t counter, SetProblem::Kind kind) {
        if (first && counter >= lowest)
            return;
        lowest = counter;
        first = SetProblem{kind, set.nameOf(counter).value_or(QString())};
    };
    for (const std::int64_t counter : listed)
        if (!present.contains(counter))
            consider(counter, SetProblem::Kind::ListedMissing);
    for (const std::int64_t counter : present)
        if (!listed.contains(counter))
            consider(counter, SetProblem::Kind::Unlisted);
    return first;
}

std::optional<SetProblem> earlierProblem(const PieceSet& set, const std::optional<SetProblem>& first,
                                         const std::optional<SetProblem>& second)
{
    if (!first || !second)
        return first ? first : second;
    return set.counterOf(second->name).value_or(0) < set.counterOf(first->name).value_or(0) ? second : first;
}

} // namespace teilomat
