#include "cutting.h"

#include "blocksize.h"
#include "pieceset.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/filesystem.h"
#include "platform/readahead.h"

#include <algorithm>
#include <span>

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
            throw IoError(IoErrorKind::DiskFull).concerning(piece.name());
        if (step.copied == 0)
            throw IoError(IoErrorKind::ReadPastEnd).concerning(source.name());
        if (observer)
            observer->bytesCopied(step.bytes, step.copied);
        filled += step.copied;
    }
}

// A stream is read ahead on a thread of its own, in blocks of this size,
// so that the writer at the pipe's other end and the writing of the pieces
// overlap; a few of them fit the processor's caches.
constexpr std::int64_t StreamBlockBytes = std::int64_t(256) << 10;
constexpr int StreamBlocksAhead = 8;

} // namespace

std::int64_t SplitPlan::bytesOf(std::int64_t counter) const
{
    return std::min(pieceSize, sourceSize - counter * pieceSize);
}

SplitPlan planSplit(const QString& sourceName, std::int64_t sourceSize, std::int64_t blockSize)
{
    return {blockSize, sourceSize, pieceSize(blockSize), pieceNamesOfSplit(sourceName, sourceSize, blockSize)};
}

QStringList piecesLeftOver(const SplitPlan& plan, const QStringList& directoryNames)
{
    QStringList leftOver;
    const std::optional<PieceSet> present = findPieceSet(plan.pieces.name(0), directoryNames);
    for (const PieceSet::Piece& piece : present->pieces)
        if (piece.counter >= plan.pieces.count)
            leftOver.append(piece.name);
    return leftOver;
}

std::optional<File> PiecesInDirectory::createPiece(std::int64_t, const QString& name)
{
    File piece = File::create(directory_, name);
    created_.append(name);
    return piece;
}

void PiecesInDirectory::flushToDisk() const
{
    // Their write-back has started as each was cut, so the wait mostly
    // finds it done.
    flushFilesToDisk(directory_, created_);
    directory_.flushToDisk();
}

CutResult cutIntoPieces(File& source, const SplitPlan& plan, PieceSink& sink, Durability durability,
                        CopyObserver* observer)
{
    for (std::int64_t counter = 0; counter < plan.pieces.count; ++counter) {
        const QString name = plan.pieces.name(counter);
        std::optional<File> piece = sink.createPiece(counter, name);
        if (!piece)
            return CutResult::Stopped;
        if (observer)
            observer->pieceStarted(name);
        const std::int64_t bytes = plan.bytesOf(counter);
        piece->reserve(bytes);
        copyPiece(source, *piece, bytes, observer);
        if (durability == Durability::FlushToDisk)
            piece->startWriteBack();
        piece->close();
        if (observer)
            observer->pieceFinished();
    }
    // The pieces hold the size taken at the start; a source that grew
    // meanwhile has more, and its pieces are not the whole file.
    return source.size() == plan.sourceSize ? CutResult::Complete : CutResult::SourceChanged;
}

QString provisionalPieceName(const QString& stem, std::int64_t counter)
{
    return pieceNameOfStem(stem, counter, 1);
}

StreamCut cutStreamIntoPieces(File& source, const QString& sourceName, std::int64_t blockSize, PieceSink& sink,
                              Durability durability, CopyObserver* observer)
{
    const std::int64_t pieceBytes = pieceSize(blockSize);
    const QString stem = PieceBaseName(sourceName);
    ReadAhead stream(source, StreamBlockBytes, StreamBlocksAhead);
    const auto waiting = [observer] {
        if (observer)
            observer->waitingForBytes();
    };
    std::span<const char> block = stream.next(waiting);
    std::int64_t total = 0;
    const auto planOfWhatWasRead = [&] { return planSplit(sourceName, total, blockSize); };
    // A piece is made only for bytes that came.
    for (std::int64_t counter = 0; !block.empty(); ++counter) {
        const QString name = provisionalPieceName(stem, counter);
        std::optional<File> piece = sink.createPiece(counter, name);
        if (!piece)
            return {CutResult::Stopped, planOfWhatWasRead()};
        if (observer)
            observer->pieceStarted(name);
        // Set aside as for a piece of a file; the last one gives back what
        // it did not take.
        piece->reserve(pieceBytes);
        std::int64_t filled = 0;
        while (filled < pieceBytes && !block.empty()) {
            const auto bytes = std::min(std::ssize(block), pieceBytes - filled);
            if (piece->write(block.data(), bytes) != bytes)
                throw IoError(IoErrorKind::DiskFull).concerning(piece->name());
            if (observer)
                observer->bytesCopied(block.data(), bytes);
            filled += bytes;
            total += bytes;
            block = block.subspan(static_cast<std::size_t>(bytes));
            if (block.empty())
                block = stream.next(waiting);
        }
        if (filled < pieceBytes)
            piece->releaseReserved();
        if (durability == Durability::FlushToDisk)
            piece->flushToDisk();
        piece->close();
        if (observer)
            observer->pieceFinished();
    }
    return {CutResult::Complete, planOfWhatWasRead()};
}

} // namespace teilomat
