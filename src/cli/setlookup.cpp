#include "setlookup.h"

#include "inputs.h"

#include "checksums/checksumfile.h"
#include "platform/directoryhandle.h"
#include "platform/directorylisting.h"

namespace teilomat {
namespace {

// Reads the checksum file beside our set, if there is one, and takes its
// word on the set's members; the first problem of names, sizes and listing
// in counter order.
void readChecksumFile(const DirectoryHandle& directory, Joining& joining)
{
    const PieceSet& set = *joining.set;
    if (set.scheme != PieceScheme::Teilomat)
        return;
    const QString name = ChecksumFileName(set.stem);
    if (!directory.lookAt(name, Links::Keep))
        return;
    InputSize(directory, name, name);
    joining.checksumFileName = name;
    const qsizetype listedAtMost = set.pieces.isEmpty() ? 0 : set.pieces.last().counter + 1;
    joining.checksums = ChecksumsOfSet(set, ReadChecksumFile(directory, name, LargestChecksumFileSize(listedAtMost)));
    if (!joining.checksums->ofThisSet())
        return;
    joining.problem = EarlierProblem(set, FirstListingProblem(set, joining.checksums->listed), joining.problem);
}

// Measures every piece present, each once; a piece gone meanwhile is
// missing.
QList<std::optional<std::int64_t>> measure(const DirectoryHandle& directory, const QStringList& names,
                                           std::int64_t& bytes)
{
    QList<std::optional<std::int64_t>> sizes;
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
    const QList<std::optional<std::int64_t>> sizes = measure(directory, joining.names, joining.bytes);
    joining.problem = FirstSetProblem(*joining.set, sizes, SizeRule::AsSplitWrites);
    readChecksumFile(directory, joining);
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
    joining.problem = verdict.problem;
    readChecksumFile(directory, joining);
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

} // namespace teilomat
