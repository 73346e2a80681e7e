#include "setlookup.h"

#include "inputs.h"

#include "checksums/checksumfile.h"
#include "platform/directoryhandle.h"
#include "platform/directorylisting.h"

namespace teilomat {
namespace {

using PieceSizes = QList<std::optional<std::int64_t>>;

// The first problem of a set whose checksum file names its members: the
// sizes are judged among the pieces it lists, so that a piece after the
// last is named as the one that does not belong, and the first difference
// between the pieces listed and present counts where it stands.
std::optional<SetProblem> firstProblemAsListed(const PieceSet& set, const PieceSizes& sizes,
                                               const ListedCounters& listed)
{
    PieceSet members = set;
    members.pieces.clear();
    PieceSizes memberSizes;
    for (qsizetype i = 0; i < set.pieces.size(); ++i) {
        if (listed.contains(set.pieces[i].counter)) {
            members.pieces.append(set.pieces[i]);
            memberSizes.append(sizes.value(i));
        }
    }
    return EarlierProblem(set, FirstListingProblem(set, listed),
                          FirstSetProblem(members, memberSizes, SizeRule::AsSplitWrites));
}

// Reads the checksum file beside our set, if there is one, and takes its
// word on the set's members. sizes goes with the set's pieces.
void readChecksumFile(const DirectoryHandle& directory, Joining& joining, const PieceSizes& sizes)
{
    const PieceSet& set = *joining.set;
    const QString name = ChecksumFileName(set.stem);
    // Refused by name before it is read, as every input.
    if (set.scheme == PieceScheme::Teilomat && directory.lookAt(name, Links::Keep))
        InputSize(directory, name, name);
    joining.checksums = ReadChecksumsOfSet(directory, set);
    if (!joining.checksums)
        return;
    joining.checksumFileName = name;
    if (joining.checksums->ofThisSet())
        joining.problem = firstProblemAsListed(set, sizes, joining.checksums->listed);
}

// The first counter after the last piece named, when the directory holds
// pieces of the set beyond it: then the named pieces are not the whole set,
// just as when a piece between them is not named.
std::optional<SetProblem> firstUnnamedAfter(const DirectoryHandle& directory, const PieceSet& named)
{
    const std::optional<PieceSet> present = FindAnySet(named.pieces.first().name, listAllNames(directory));
    const std::int64_t last = named.pieces.last().counter;
    if (!present || present->pieces.last().counter <= last)
        return std::nullopt;
    return SetProblem{SetProblem::Kind::Missing, named.nameOf(last + 1).value_or(QString())};
}

// Measures every piece present, each once; a piece gone meanwhile is
// missing.
PieceSizes measure(const DirectoryHandle& directory, const QStringList& names, std::int64_t& bytes)
{
    PieceSizes sizes;
    for (const QString& name : names) {
        const std::int64_t size = InputSize(directory, name, name);
        bytes += size;
        sizes.append(size);
    }
    return sizes;
}

} // namespace

std::optional<Joining> WholeSetOf(const DirectoryHandle& directory, const QString& piece)
{
    Joining joining;
    joining.set = FindAnySet(piece, listAllNames(directory));
    if (!joining.set)
        return std::nullopt;
    joining.names = joining.set->names();
    const PieceSizes sizes = measure(directory, joining.names, joining.bytes);
    joining.problem = FirstSetProblem(*joining.set, sizes, SizeRule::AsSplitWrites);
    readChecksumFile(directory, joining, sizes);
    return joining;
}

Joining NamedFiles(const DirectoryHandle& directory, const QStringList& names, const QStringList& shownNames)
{
    Joining joining;
    joining.names = names;
    QHash<QString, std::int64_t> sizes;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const std::int64_t size = InputSize(directory, names[i], shownNames.value(i, names[i]));
        sizes.insert(names[i], size);
        joining.bytes += size;
    }
    const SelectionVerdict verdict = CheckSelectedPieces(
        names, [&](const QString& name) { return sizes.value(name); }, SizeRule::AsSplitWrites, FindAnySet);
    if (!verdict.set)
        return joining;
    joining.set = verdict.set;
    joining.names = verdict.set->names();
    joining.problem = verdict.problem ? verdict.problem : firstUnnamedAfter(directory, *joining.set);
    PieceSizes setSizes;
    for (const QString& name : joining.names)
        setSizes.append(sizes.value(name));
    readChecksumFile(directory, joining, setSizes);
    return joining;
}

QStringList DigestProblems(const Joining& joining, const QList<QByteArray>& pieceDigests, const QByteArray& whole)
{
    QStringList problems;
    for (qsizetype i = 0; i < joining.set->pieces.size(); ++i) {
        const PieceSet::Piece& piece = joining.set->pieces[i];
        if (pieceDigests.value(i) != joining.checksums->digests.value(piece.counter))
            problems.append(QStringLiteral("Prüfsumme von ") + piece.name + QStringLiteral(" stimmt nicht"));
    }
    const ChecksumLine* wholeLine = joining.checksums->wholeLine();
    if (problems.isEmpty() && wholeLine && whole != wholeLine->digest)
        problems.append(QStringLiteral("Prüfsumme der ganzen Datei ") + wholeLine->name
                        + QStringLiteral(" stimmt nicht"));
    return problems;
}

std::optional<QString> WholeLineProblem(const Joining& joining)
{
    const qsizetype lines = joining.checksums->wholeLines.size();
    if (lines == 1)
        return std::nullopt;
    return joining.checksumFileName
        + (lines == 0 ? QStringLiteral(" nennt keine ganze Datei")
                      : QStringLiteral(" nennt mehr als eine ganze Datei"));
}

} // namespace teilomat
