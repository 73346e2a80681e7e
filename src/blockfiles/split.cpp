#include "split.h"

#include "blocksize.h"
#include "overwrite.h"
#include "piecenames.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/filesystem.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

namespace teilomat {
namespace {

// Copies exactly `bytes` from the source's position into the piece. A
// source that ends before is an error: the piece would be shorter than the
// split has promised for it.
void copyPiece(File& source, File& piece, std::int64_t bytes, CopyObserver* observer)
{
    std::int64_t filled = 0;
    while (filled < bytes) {
        const CopyResult step = source.copyTo(piece, bytes - filled);
        if (step.targetFellShort)
            throw IoError(ioerror::DiskFull);
        if (step.copied == 0)
            throw IoError(ioerror::ReadBeyondEnd);
        if (observer)
            observer->bytesCopied(step.bytes, step.copied);
        filled += step.copied;
    }
}

// Why creating the pieces would destroy data, or nothing. A piece name
// that is another name (hard or symbolic link) of the source would empty
// the source; two piece names of one file would leave only the later piece
// in it, and the set would no longer join back. Checked before any piece
// is created.
std::optional<QString> sharedPieceFile(const SplitPieceNames& pieceNames, const FileIdentity& sourceIdentity)
{
    std::map<std::pair<std::uint64_t, std::uint64_t>, QString> existingPieces;
    for (std::int64_t counter = 0; counter < pieceNames.count; ++counter) {
        const QString pieceName = pieceNames.name(counter);
        const std::optional<FileIdentity> identity = fileIdentity(pieceName);
        if (!identity)
            continue;
        if (identity == sourceIdentity)
            return QStringLiteral("Datei ") + pieceName + QStringLiteral(" ist die Quelldatei selbst - Ende");
        const auto [earlier, isNew] = existingPieces.try_emplace({identity->device, identity->inode}, pieceName);
        if (!isNew)
            return QStringLiteral("Datei ") + pieceName + QStringLiteral(" ist dieselbe Datei wie ") + earlier->second
                + QStringLiteral(" - Ende");
    }
    return std::nullopt;
}

} // namespace

SplitOutcome SplitFile(const QString& name, SplitControls& controls, StatusLine& status, QuestionBox& questions,
                       Durability durability, CopyObserver* observer)
{
    const std::int32_t blockSize = controls.blockSize();
    if (blockSize <= ReadBlockSize) {
        status.setText(QStringLiteral("Blockgröße zu klein (<1024 Bytes) - Ende"));
        return {SplitResult::StoppedEarly, {}, {}};
    }

    File source = File::openExisting(name);
    SplitOutcome outcome{SplitResult::StoppedEarly, source.identity(), {}};
    const auto abortWith = [&](const QString& problem) {
        status.setText(problem);
        source.close();
        outcome.result = SplitResult::Aborted;
        outcome.problem = problem;
        return outcome;
    };
    const std::int64_t sourceSize = source.size();
    if (sourceSize < blockSize) {
        status.setText(QStringLiteral("Datei kleiner als Blockgröße - Ende"));
        source.close();
        return outcome;
    }

    const SplitPieceNames pieceNames = PieceNamesOfSplit(name, sourceSize, blockSize);
    const std::int64_t pieceSize = PieceSize(blockSize);
    if (const std::optional<QString> problem = sharedPieceFile(pieceNames, outcome.source))
        return abortWith(*problem);
    std::int64_t copied = 0;
    QString pieceName;
    for (std::int64_t counter = 0; copied < sourceSize; ++counter) {
        pieceName = pieceNames.name(counter);
        status.setText(QStringLiteral("Splitte ") + name + QStringLiteral(" -> ") + pieceName);
        status.repaintNow();
        if (controls.safetyChecksOn() && fileExists(pieceName) && !questions.askYesNo(OverwriteQuestion(pieceName))) {
            source.close();
            return outcome;
        }
        File piece = File::create(pieceName);
        if (observer)
            observer->pieceStarted(pieceName);
        const std::int64_t bytes = std::min(pieceSize, sourceSize - copied);
        piece.reserve(bytes);
        copyPiece(source, piece, bytes, observer);
        if (durability == Durability::FlushToDisk)
            piece.flushToDisk();
        piece.close();
        if (observer)
            observer->pieceFinished();
        copied += bytes;
    }

    // The pieces hold the size taken at the start; a source that grew
    // meanwhile has more, and its pieces are not the whole file.
    if (source.size() != sourceSize)
        return abortWith(QStringLiteral("Datei ") + name + QStringLiteral(" hat sich beim Splitten geändert - Ende"));
    source.close();
    if (durability == Durability::FlushToDisk)
        flushDirectoryOf(pieceName);
    outcome.result = SplitResult::Complete;
    return outcome;
}

} // namespace teilomat
