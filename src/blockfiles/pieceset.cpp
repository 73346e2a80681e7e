#include "pieceset.h"

#include <algorithm>
#include <map>

namespace teilomat {
namespace {

// More digits could overflow the 64-bit counter; no split writes so many.
constexpr int MaxCounterDigits = 18;

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Why a piece of this size does not fit beside a first piece of firstSize,
// or nothing.
std::optional<SetProblem::Kind> sizeProblem(std::int64_t size, std::int64_t firstSize, bool isLast, SizeRule rule)
{
    if (rule == SizeRule::AsSplitWrites) {
        // A split never writes an empty piece, and naming it tells more than
        // calling it short.
        if (size == 0)
            return SetProblem::Kind::Empty;
        if (size > firstSize)
            return SetProblem::Kind::TooLong;
    }
    if (!isLast && size < firstSize)
        return SetProblem::Kind::TooShort;
    return std::nullopt;
}

} // namespace

std::optional<PieceNameParts> ParsePieceName(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0 || name.size() - dot < 3 || name[dot + 1] != u's')
        return std::nullopt;
    const QStringView digits = QStringView(name).mid(dot + 2);
    if (digits.size() > MaxCounterDigits || !std::all_of(digits.begin(), digits.end(), isAsciiDigit))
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
    const std::optional<PieceNameParts> parts = ParsePieceName(name);
    if (!parts || parts->stem != stem || parts->counterWidth != counterWidth)
        return std::nullopt;
    return parts->counter;
}

std::optional<PieceSet> FindPieceSet(const QString& piece, const QStringList& directoryNames)
{
    const std::optional<PieceNameParts> parts = ParsePieceName(piece);
    if (!parts)
        return std::nullopt;
    PieceSet set{parts->stem, parts->counterWidth, {}};
    std::map<std::int64_t, QString> namesByCounter{{parts->counter, piece}};
    for (const QString& name : directoryNames)
        if (const std::optional<std::int64_t> counter = set.counterOf(name))
            namesByCounter.emplace(*counter, name);
    for (const auto& [counter, name] : namesByCounter)
        set.pieces.append({name, counter});
    return set;
}

std::optional<SetProblem> FirstSetProblem(const PieceSet& set, const QList<std::optional<std::int64_t>>& sizes,
                                          SizeRule rule)
{
    std::int64_t firstSize = 0;
    for (qsizetype index = 0; index < set.pieces.size(); ++index) {
        const PieceSet::Piece& piece = set.pieces[index];
        // The pieces are in counter order, so the first counter that is not
        // the expected one marks the first gap.
        if (piece.counter != index)
            return SetProblem{SetProblem::Kind::Missing, PieceNameOfStem(set.stem, index, set.counterWidth)};
        const std::optional<std::int64_t> size = index < sizes.size() ? sizes[index] : std::nullopt;
        if (!size)
            return SetProblem{SetProblem::Kind::Missing, piece.name};
        if (index == 0)
            firstSize = *size;
        const bool isLast = index == set.pieces.size() - 1;
        if (const std::optional<SetProblem::Kind> kind = sizeProblem(*size, firstSize, isLast, rule))
            return SetProblem{*kind, piece.name};
    }
    return std::nullopt;
}

SelectionVerdict CheckSelectedPieces(const QStringList& names, const FileSizeLookup& sizeOf, SizeRule rule)
{
    if (names.isEmpty())
        return {};
    // The set of the first name takes only the names of its stem and width;
    // any other name makes the selection more than one set.
    const std::optional<PieceSet> set = FindPieceSet(names.first(), names);
    if (!set)
        return {};
    for (const QString& name : names)
        if (!set->counterOf(name))
            return {};
    QList<std::optional<std::int64_t>> sizes;
    for (const PieceSet::Piece& piece : set->pieces)
        sizes.append(sizeOf(piece.name));
    return {set, FirstSetProblem(*set, sizes, rule)};
}

} // namespace teilomat
