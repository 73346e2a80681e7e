// Times the window's Merge path on the pieces of one file: the plan of the
// join and the engine's merge, without and with a checksum file beside the
// set (each piece then hashed while it is joined, on the same thread),
// against a plain copy of the whole file into the same directory. Prints
// the median of several runs of each, taking turns, and the ratios to the
// copy.
//
//   teilomat_mergepath_bench DIRECTORY [MIB [REPETITIONS]]

#include "benchkit/timing.h"
#include "blockfiles/blocksize.h"
#include "blockfiles/cutting.h"
#include "blockfiles/joinplan.h"
#include "blockfiles/merge.h"
#include "checksums/checksumfile.h"
#include "checksums/piecedigests.h"
#include "checksums/sha256.h"
#include "platform/directoryhandle.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/filesystem.h"

#include <cstdio>

namespace {

using namespace teilomat;

const QString Source = QStringLiteral("Film.avi");
const QString Copy = QStringLiteral("Kopie.avi");

// Cuts the source into floppy pieces and returns their names; with a
// checksum file of the pieces and the whole file beside them.
QStringList cutSource(const DirectoryHandle& directory)
{
    File source = File::openReadOnly(directory, Source);
    const SplitPlan plan = planSplit(Source, source.size(), FloppyBlockSize);
    PiecesInDirectory pieces(directory);
    PieceDigests digests;
    if (cutIntoPieces(source, plan, pieces, Durability::Normal, &digests) != CutResult::Complete)
        throw Error(QStringLiteral("the split stopped"));
    QStringList names;
    QList<ChecksumLine> lines;
    for (std::int64_t counter = 0; counter < plan.pieces.count; ++counter) {
        names.append(plan.pieces.name(counter));
        lines.append({digests.digests().value(names.last()), names.last()});
    }
    lines.append({QByteArray(Sha256::DigestBytes, '\0'), Source});
    const QByteArray text = formatChecksumLines(lines);
    File checksumFile = File::create(directory, checksumFileName(plan.pieces.stem));
    checksumFile.write(text.constData(), text.size());
    checksumFile.close();
    return names;
}

class Yes : public OverwriteConsent {
public:
    bool mayOverwrite(const QString&) override { return true; }
};

// The Merge button's work, less the questions: the plan of the join, then
// the staged merge, with each piece hashed and compared when the set has
// its checksum file.
void windowMerge(const DirectoryHandle& directory, const QStringList& names)
{
    JoinPlan plan = planJoin(directory, {names, JoinNames::Selection, SizeRule::AsLargeAsTheFirst, false});
    aimJoin(plan, directory, directory, *defaultTargetName(plan));
    if (!plan.problems.isEmpty())
        throw Error(QStringLiteral("the plan has problems"));
    Yes yes;
    // As the window does: each piece hashed while it is joined, and the
    // joined file takes its name only when every sum agrees.
    PieceDigests read;
    const auto agrees = [&] {
        for (const PieceSet::Piece& piece : plan.set->pieces)
            if (plan.checksums->digests.value(piece.counter) != read.digests().value(piece.name))
                return false;
        return true;
    };
    const MergeOutcome outcome = plan.checksums ? mergePlanned(directory, plan, yes, Durability::Normal, &read, agrees)
                                                : mergePlanned(directory, plan, yes);
    if (!outcome.completed())
        throw Error(QStringLiteral("the merge stopped or a checksum differs"));
}

void plainCopy(const DirectoryHandle& directory)
{
    File source = File::openReadOnly(directory, Source);
    File target = File::create(directory, Copy);
    source.copyRestTo(target);
    target.close();
}

} // namespace

int main(int argc, char* argv[])
{
    const std::optional<benchkit::Arguments> arguments = benchkit::argumentsOf(argc, argv, "teilomat_mergepath_bench");
    if (!arguments)
        return 2;
    try {
        const DirectoryHandle directory(arguments->directory);
        benchkit::writeRandomFile(directory, Source, arguments->mebibytes);
        const QStringList pieces = cutSource(directory);
        // The source stands again as the merge target: it is deleted before
        // each merge, so the merges write a new file, as they do in the
        // window.
        const QString checksumFile = checksumFileName(QStringLiteral("Film-avi"));
        const QString checksumAside = QStringLiteral("aside.sha256");
        benchkit::timeInTurns(
            {
                {"copy", "plain copy", [&] { deleteFile(directory, Copy); }, [&] { plainCopy(directory); }},
                {"merge", "window merge",
                 [&] {
                     deleteFile(directory, Source);
                     moveFileNoReplace(directory, checksumFile, directory, checksumAside);
                 },
                 [&] { windowMerge(directory, pieces); }},
                {"merge with checksums", "window merge, pieces checked",
                 [&] {
                     deleteFile(directory, Source);
                     moveFileNoReplace(directory, checksumAside, directory, checksumFile);
                 },
                 [&] { windowMerge(directory, pieces); }},
            },
            arguments->repetitions, QStringLiteral("%1 MiB, %2 pieces").arg(arguments->mebibytes).arg(pieces.size()),
            "copy");
        for (const QString& name : pieces)
            deleteFile(directory, name);
        deleteFile(directory, checksumFile);
        deleteFile(directory, Source);
        deleteFile(directory, Copy);
    } catch (const Error& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
