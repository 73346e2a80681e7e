#include "splitcommand.h"

#include "blockfiles/blocksize.h"
#include "blockfiles/cutting.h"
#include "blockfiles/earlierrecovery.h"
#include "blockfiles/pieceset.h"
#include "blockfiles/staging.h"
#include "checksums/checksumfile.h"
#include "checksums/setchecksums.h"
#include "checksums/sha256.h"
#include "cli/commandline.h"
#include "cli/copywatch.h"
#include "cli/inputs.h"
#include "cli/messages.h"
#include "cli/output.h"
#include "cli/refusal.h"
#include "cli/streams.h"
#include "platform/directorylisting.h"
#include "platform/file.h"
#include "platform/filesystem.h"
#include "platform/machine.h"
#include "platform/stopsignals.h"
#include "recovery/par2encoder.h"

#include <algorithm>
#include <optional>

namespace teilomat {
namespace {

// The PAR2 files of a split with --recovery: the names, and the slice,
// which is the whole piece rounded up to the format's 4 bytes.
struct RecoveryFiles {
    QString index;
    QString volume;
    std::int64_t sliceSize = 0;
    int blocks = 0;

    QStringList names() const { return {index, volume}; }
};

// Sees the bytes of the copy for the watch and the encoder alike.
class RecoveryWatch : public CopyObserver {
public:
    RecoveryWatch(CopyObserver& watch, Par2Encoder& encoder) : watch_(watch), encoder_(encoder) {}
    void pieceStarted(const QString& name) override { watch_.pieceStarted(name); }
    void bytesCopied(const char* data, std::int64_t count) override
    {
        watch_.bytesCopied(data, count);
        encoder_.add(data, count);
    }
    void pieceFinished() override { watch_.pieceFinished(); }

private:
    CopyObserver& watch_;
    Par2Encoder& encoder_;
};

// The pieces a split writes, under their hidden names.
class StagedPieces : public PieceSink {
public:
    explicit StagedPieces(StagedFiles& staged) : staged_(staged) {}
    std::optional<File> createPiece(std::int64_t, const QString& name) override { return staged_.create(name); }

private:
    StagedFiles& staged_;
};

class SplitCommand {
public:
    SplitCommand(const Invocation& invocation, CommandOutput& output, StandardStreams& streams)
        : invocation_(invocation), output_(output), streams_(streams),
          failed_(invocation.operands[0] == StandardStreamOperand
                      ? QStringLiteral("Splitten der Standardeingabe")
                      : QStringLiteral("Splitten von ") + invocation.operands[0])
    {
    }

    void run();

private:
    void runOnFile();
    void runOnStream();
    template <typename Work>
    void takingBackOnFailure(StagedFiles& staged, Work&& work);
    void recoverAbandoned(StagedFiles& staged);
    void checkBeforeStream(const DirectoryHandle& directory, const QString& stem, const QString& checksumFileName);
    void checkOutputs(const DirectoryHandle& directory, const SplitPlan& plan, const QString& checksumFileName);
    void checkPar2Files(const DirectoryHandle& directory, const QStringList& present, const SplitPlan& plan);
    std::optional<RecoveryFiles> planRecovery(const SplitPlan& plan) const;
    std::optional<Par2Encoder> startEncoder(const File& source, const SplitPlan& plan) const;
    void encodeWritten(const StagedFiles& staged, const SplitPlan& plan, std::optional<Par2Encoder>& encoder) const;
    static void writePar2Files(StagedFiles& staged, const Par2Encoder& encoder, const RecoveryFiles& files);
    void checkChecksumFile(const DirectoryHandle& directory, const PieceSet& present, std::int64_t newPieces,
                           const QString& checksumFileName);
    void finish(StagedFiles& staged, const SplitPlan& plan, const QString& checksumFileName, CopyWatch& watch,
                const QString& sourceName, const QString& shownSource, const Par2Encoder* encoder = nullptr);
    QList<std::int64_t> outputSizes(const SplitPlan& plan, const QString& sourceName) const;
    static void writeChecksumFile(File& file, const SplitPlan& plan, const Checksummer::Digests& digests,
                                  const QString& sourceName);
    void commit(StagedFiles& staged, const SplitPlan& plan, const QString& checksumFileName);

    const Invocation& invocation_;
    std::optional<RecoveryFiles> recovery_;
    CommandOutput& output_;
    StandardStreams& streams_;
    const QString failed_; // what the messages of a failure begin with
};

void SplitCommand::run()
{
    if (invocation_.operands[0] == StandardStreamOperand)
        runOnStream();
    else
        runOnFile();
}

void SplitCommand::runOnFile()
{
    const std::int64_t blockSize = invocation_.blockSize;
    const QString& shownSource = invocation_.operands[0];
    const PathParts source = fileOperand(shownSource);
    const DirectoryHandle sourceDirectory = openDirectory(source.directory);
    inputSize(sourceDirectory, source.name, shownSource);
    const std::optional<DirectoryHandle> otherOutput =
        invocation_.output.isEmpty() ? std::nullopt : std::optional(openDirectory(invocation_.output));
    const DirectoryHandle& outputDirectory = otherOutput ? *otherOutput : sourceDirectory;
    StagedFiles staged(outputDirectory);
    takingBackOnFailure(staged, [&] {
        File file = File::openReadOnly(sourceDirectory, source.name);
        const std::int64_t sourceSize = file.size();
        if (sourceSize < blockSize)
            throw Refusal(stopMessage({StopReason::SourceSmallerThanBlock, shownSource, {}}));
        const SplitPlan plan = planSplit(source.name, sourceSize, blockSize);
        const QString checksumFileName = teilomat::checksumFileName(plan.pieces.stem);
        recovery_ = planRecovery(plan);
        recoverAbandoned(staged);
        checkOutputs(outputDirectory, plan, checksumFileName);
        // The old pieces stand until the new ones are complete, so they make
        // no room.
        if (const std::optional<NotEnoughRoom> missing = staged.roomMissing(outputSizes(plan, source.name)))
            throw Refusal(notEnoughRoomMessage(*missing));
        throwIfInterrupted();
        CopyWatch watch(output_, plan.sourceSize,
                        invocation_.checksum ? CopyWatch::Hashing::On : CopyWatch::Hashing::Off,
                        CopyWatch::Pieces::Written);
        StagedPieces pieces(staged);
        std::optional<Par2Encoder> encoder = startEncoder(file, plan);
        std::optional<RecoveryWatch> both;
        if (encoder)
            both.emplace(watch, *encoder);
        CopyObserver* observer = both ? static_cast<CopyObserver*>(&*both) : &watch;
        if (cutIntoPieces(file, plan, pieces, Durability::Normal, observer) == CutResult::SourceChanged
            || (encoder && !encoder->finish()))
            throw Refusal(stopMessage({StopReason::SourceChanged, shownSource, {}}));
        const QString sourceName = file.name();
        file.close();
        finish(staged, plan, checksumFileName, watch, sourceName, shownSource, encoder ? &*encoder : nullptr);
    });
}

// What split - reads comes once: it is not known how large it is, or how
// wide the counters are, until it has ended, so the pieces get their names
// and the checks of the outputs their plan only then. What surely stands
// in the way is refused before the stream is read.
void SplitCommand::runOnStream()
{
    const QString shownSource = QStringLiteral("Standardeingabe");
    const DirectoryHandle outputDirectory =
        openDirectory(invocation_.output.isEmpty() ? QStringLiteral(".") : invocation_.output);
    StagedFiles staged(outputDirectory);
    takingBackOnFailure(staged, [&] {
        const QString stem = PieceBaseName(invocation_.name);
        const QString checksumFileName = teilomat::checksumFileName(stem);
        recoverAbandoned(staged);
        checkBeforeStream(outputDirectory, stem, checksumFileName);
        throwIfInterrupted();
        File input = streams_.input();
        CopyWatch watch(output_, 0, invocation_.checksum ? CopyWatch::Hashing::On : CopyWatch::Hashing::Off,
                        CopyWatch::Pieces::WrittenUnderProvisionalNames);
        StagedPieces pieces(staged);
        const StreamCut cut =
            cutStreamIntoPieces(input, invocation_.name, invocation_.blockSize, pieces, Durability::Normal, &watch);
        input.close();
        const SplitPlan& plan = cut.plan;
        if (plan.sourceSize < invocation_.blockSize)
            throw Refusal(
                QStringLiteral("Die Standardeingabe (%1 Bytes) ist kleiner als die Blockgröße").arg(plan.sourceSize));
        for (std::int64_t counter = 0; counter < plan.pieces.count; ++counter) {
            staged.rename(provisionalPieceName(stem, counter), plan.pieces.name(counter));
            output_.detail(
                pieceDetail(plan.pieces.name(counter), QStringLiteral("geschrieben"), plan.bytesOf(counter)));
        }
        recovery_ = planRecovery(plan);
        checkOutputs(outputDirectory, plan, checksumFileName);
        std::optional<Par2Encoder> encoder;
        if (recovery_)
            encodeWritten(staged, plan, encoder);
        finish(staged, plan, checksumFileName, watch, invocation_.name, shownSource, encoder ? &*encoder : nullptr);
    });
}

// Every failure and every stop takes back what the run wrote, and says what
// could not be.
template <typename Work>
void SplitCommand::takingBackOnFailure(StagedFiles& staged, Work&& work)
{
    try {
        work();
    } catch (const Interrupted& stop) {
        const Inputs inputs = invocation_.operands[0] == StandardStreamOperand ? Inputs::Stream : Inputs::Files;
        throw Refusal(QStringList{failed_ + QStringLiteral(" abgebrochen: ") + takenBack(staged.discard(), inputs)}
                          + notPutBack(staged.notPutBack()),
                      stop.exitStatus());
    } catch (const Refusal& refusal) {
        throw Refusal(refusal.messages() + leftBehind(staged.discard()), refusal.status());
    } catch (const IoError& error) {
        // Told by the final name, which the hidden one has only until the discard.
        const QString message =
            failed_ + QStringLiteral(": ") + ioErrorWithFile(error, staged.finalNameOf(error.file()));
        throw Refusal(QStringList{message} + leftBehind(staged.discard()) + notPutBack(staged.notPutBack()),
                      exitstatus::Failed);
    }
}

// What a killed run left there would stand in the way of the checks.
void SplitCommand::recoverAbandoned(StagedFiles& staged)
{
    if (const Recovery recovery = staged.recoverAbandoned(); !recovery.isEmpty())
        output_.complain(QStringLiteral("teilomat-cli: ") + recoveryMessage(recovery, staged.directoryPath()));
}

// Without --force, a piece of the stem of any counter width, the checksum
// file that --checksum is to write or a PAR2 file of the stem may be one
// the stream's outputs would overwrite: refused before the stream is read,
// since it cannot be read again. With --force the checks of checkOutputs
// come after the cut, when the plan is known.
void SplitCommand::checkBeforeStream(const DirectoryHandle& directory, const QString& stem,
                                     const QString& checksumFileName)
{
    for (const QString& name : listAllFiles(directory)) {
        // PAR2 files of the stem stop the split without --recovery whatever
        // --force says.
        if (invocation_.recovery == 0 && isPar2NameOfStem(name, stem))
            throw Refusal(QStringLiteral("Datei ") + name
                          + QStringLiteral(" hält Wiederherstellungsdaten einer früheren Teilung; mit --recovery neu "
                                           "schreiben oder erst entfernen"));
        if (invocation_.force)
            continue;
        const std::optional<PieceNameParts> parts = parsePieceName(name);
        if ((parts && parts->stem == stem) || (invocation_.checksum && name == checksumFileName)
            || (invocation_.recovery > 0 && isPar2NameOfStem(name, stem)))
            throw Refusal(overwriteRefusal(name));
    }
}

// A piece of an earlier split that the new one does not overwrite would
// later join into the new set, and a checksum file of another split of the
// source would be lost: either stops the split whatever the options say,
// named first, since --force does not help. An output that exists is
// overwritten only with --force.
void SplitCommand::checkOutputs(const DirectoryHandle& directory, const SplitPlan& plan,
                                const QString& checksumFileName)
{
    const QStringList present = listAllFiles(directory);
    if (const QStringList leftOver = piecesLeftOver(plan, present); !leftOver.isEmpty())
        throw Refusal(QStringLiteral("Datei ") + leftOver.first()
                      + QStringLiteral(" stammt aus einer früheren Teilung und gehört nicht zum neuen Satz; erst "
                                       "entfernen"));
    checkPar2Files(directory, present, plan);
    const std::optional<PieceSet> found = findPieceSet(plan.pieces.name(0), present);
    if (directory.lookAt(checksumFileName, Links::Keep))
        checkChecksumFile(directory, *found, plan.pieces.count, checksumFileName);
    if (invocation_.force)
        return;
    for (std::int64_t counter = 0; counter < plan.pieces.count; ++counter)
        if (const QString piece = plan.pieces.name(counter); fileExists(directory, piece))
            throw Refusal(overwriteRefusal(piece));
}

// The set's recovery data as --recovery asks for it, refused before anything
// is written where PAR2 cannot describe the set, where there are more
// blocks than pieces (N blocks rebuild any N pieces, so more rebuild
// nothing more) or where the blocks would not fit in half of the machine's
// memory, where they are summed. Each refusal names the largest N that
// passes both. A stream's pieces are counted only at its end: it is
// refused there, taking back what it wrote, as for the memory.
std::optional<RecoveryFiles> SplitCommand::planRecovery(const SplitPlan& plan) const
{
    if (invocation_.recovery == 0)
        return std::nullopt;
    RecoveryFiles files;
    files.blocks = invocation_.recovery;
    files.sliceSize = (plan.pieceSize + 3) / 4 * 4;
    files.index = par2IndexName(plan.pieces.stem);
    files.volume = par2VolumeName(plan.pieces.stem, 0, static_cast<std::uint32_t>(files.blocks));
    if (plan.pieces.count > MostPar2InputSlices)
        throw Refusal(QStringLiteral("--recovery: %1 Teile sind mehr, als PAR2 beschreiben kann (höchstens %2); "
                                     "eine größere Blockgröße wählen")
                          .arg(plan.pieces.count)
                          .arg(MostPar2InputSlices));
    const std::int64_t memory = physicalMemoryBytes();
    const std::int64_t fitting = memory > 0 ? memory / 2 / files.sliceSize : plan.pieces.count;
    const std::int64_t largest = std::min(fitting, plan.pieces.count);
    if (files.blocks > plan.pieces.count)
        throw Refusal(QStringLiteral("--recovery %1: der Satz hat nur %2, mehr Wiederherstellungsblöcke als Teile "
                                     "stellen nichts mehr her; höchstens --recovery %3")
                          .arg(files.blocks)
                          .arg(piecesCounted(plan.pieces.count))
                          .arg(largest));
    if (files.blocks > fitting)
        throw Refusal(QStringLiteral("--recovery %1: die Wiederherstellungsdaten (%2 Bytes) passen nicht in die "
                                     "Hälfte des Arbeitsspeichers; höchstens --recovery %3")
                          .arg(files.blocks)
                          .arg(files.blocks * files.sliceSize)
                          .arg(largest));
    return files;
}

// PAR2 files of the stem beside the new pieces would describe the old set.
// Without --recovery they stop the split whatever --force says, as the
// checksum file of the old pieces does without --checksum: the user's
// recovery data go only for new data, or by the user's hand. With
// --recovery the new files replace them all with --force, their namesakes
// and old volumes of other counts alike (commit moves those aside), unless
// one is of another set of the stem, whose pieces stay (another counter
// width), or cannot be read, so that whose it is is unknown: that stops the
// split before anything is written. Without --force each is refused as a
// file that exists, unread.
void SplitCommand::checkPar2Files(const DirectoryHandle& directory, const QStringList& present, const SplitPlan& plan)
{
    if (recovery_ && invocation_.force) {
        if (const std::optional<EarlierPar2InTheWay> inTheWay = earlierPar2InTheWay(directory, plan.pieces, present)) {
            if (inTheWay->reason == EarlierPar2InTheWay::Reason::OfAnotherSet)
                throw Refusal(QStringLiteral("Datei ") + inTheWay->name
                              + QStringLiteral(" beschreibt einen anderen Satz (eine andere Stellenzahl der Zähler); "
                                               "erst entfernen"));
            throw Refusal(QStringLiteral("Datei ") + inTheWay->name
                          + QStringLiteral(" lässt sich nicht als PAR2-Datei lesen, welchen Satz sie beschreibt, ist "
                                           "nicht zu erkennen; erst entfernen"));
        }
    }
    for (const QString& name : present) {
        if (!isPar2NameOfStem(name, plan.pieces.stem))
            continue;
        if (!recovery_)
            throw Refusal(QStringLiteral("Datei ") + name
                          + QStringLiteral(" hält Wiederherstellungsdaten einer früheren Teilung; mit --recovery neu "
                                           "schreiben oder erst entfernen"));
        if (!invocation_.force)
            throw Refusal(overwriteRefusal(name));
    }
}

// The encoder, once the MD5 of each piece's first 16 KiB is known: PAR2
// orders its slices by the files' ids, which take it. Those heads are read
// from the source ahead of the copy, a few KiB a piece; every other byte
// the encoder sees as it is copied.
std::optional<Par2Encoder> SplitCommand::startEncoder(const File& source, const SplitPlan& plan) const
{
    if (!recovery_)
        return std::nullopt;
    std::vector<Par2Input> inputs;
    QByteArray head(Par2HeadBytes, Qt::Uninitialized);
    for (std::int64_t counter = 0; counter < plan.pieces.count; ++counter) {
        const std::int64_t bytes = plan.bytesOf(counter);
        const std::int64_t got =
            source.readAt(counter * plan.pieceSize, head.data(), std::min<std::int64_t>(bytes, Par2HeadBytes));
        inputs.push_back({plan.pieces.name(counter), bytes, Md5::of(head.constData(), got)});
    }
    return std::optional<Par2Encoder>(std::in_place, inputs, recovery_->sliceSize, recovery_->blocks);
}

// The encoder of a stream's pieces: it takes each piece's head before its
// bytes, which the stream gave only once, so the pieces written are read
// back, mostly from the cache, before they get their names.
void SplitCommand::encodeWritten(const StagedFiles& staged, const SplitPlan& plan,
                                 std::optional<Par2Encoder>& encoder) const
{
    std::vector<Par2Input> inputs;
    QByteArray head(Par2HeadBytes, Qt::Uninitialized);
    for (std::int64_t counter = 0; counter < plan.pieces.count; ++counter) {
        const QString name = plan.pieces.name(counter);
        File piece = staged.openWritten(name);
        const std::int64_t bytes = plan.bytesOf(counter);
        const std::int64_t got = piece.readAt(0, head.data(), std::min<std::int64_t>(bytes, Par2HeadBytes));
        inputs.push_back({name, bytes, Md5::of(head.constData(), got)});
    }
    encoder.emplace(inputs, recovery_->sliceSize, recovery_->blocks);
    constexpr std::int64_t BufferBytes = std::int64_t(1) << 20;
    QByteArray buffer(BufferBytes, Qt::Uninitialized);
    for (std::int64_t counter = 0; counter < plan.pieces.count; ++counter) {
        File piece = staged.openWritten(plan.pieces.name(counter));
        while (const std::int64_t got = piece.read(buffer.data(), BufferBytes)) {
            throwIfInterrupted();
            encoder->add(buffer.constData(), got);
        }
    }
    if (!encoder->finish())
        throw Refusal(failed_ + QStringLiteral(": die geschriebenen Teile haben sich inzwischen geändert"));
}

void SplitCommand::writePar2Files(StagedFiles& staged, const Par2Encoder& encoder, const RecoveryFiles& files)
{
    File index = staged.create(files.index);
    const QByteArray bytes = encoder.indexFile();
    if (index.write(bytes.constData(), bytes.size()) != bytes.size())
        throw IoError(IoErrorKind::DiskFull).concerning(index.name());
    index.close();
    File volume = staged.create(files.volume);
    encoder.writeVolume(volume);
    volume.close();
}

// A checksum file of another split of the source is never replaced; one of
// these pieces only with --force; and new pieces without new checksums
// would meet its old ones, which merge and verify take as the set's word,
// so that needs --checksum. A file there that cannot be read as a checksum
// file would stop every merge of the new set, so it stops the split, named;
// without --force it is simply a file that exists.
void SplitCommand::checkChecksumFile(const DirectoryHandle& directory, const PieceSet& present, std::int64_t newPieces,
                                     const QString& checksumFileName)
{
    const std::int64_t pieces = std::max<std::int64_t>(present.pieces.size(), newPieces);
    QList<ChecksumLine> lines;
    try {
        lines = readChecksumFile(directory, checksumFileName, largestChecksumFileSize(pieces));
    } catch (const Error&) {
        if (invocation_.checksum && !invocation_.force)
            throw Refusal(overwriteRefusal(checksumFileName));
        throw;
    }
    const SetChecksums checksums = checksumsOfSet(present, lines);
    if (invocation_.checksum && checksums.relation == SetChecksums::Relation::OfAnotherSet)
        throw Refusal(QStringLiteral("Datei ") + checksumFileName
                      + QStringLiteral(" beschreibt einen anderen Satz (eine andere Stellenzahl der Zähler); erst "
                                       "entfernen"));
    if (invocation_.checksum && !invocation_.force)
        throw Refusal(overwriteRefusal(checksumFileName));
    if (!invocation_.checksum && checksums.ofThisSet())
        throw Refusal(QStringLiteral("Datei ") + checksumFileName
                      + QStringLiteral(" nennt Teile dieses Namens; mit --checksum%1 neu schreiben oder erst entfernen")
                            .arg(invocation_.force ? QString() : QStringLiteral(" --force")));
}

void SplitCommand::finish(StagedFiles& staged, const SplitPlan& plan, const QString& checksumFileName, CopyWatch& watch,
                          const QString& sourceName, const QString& shownSource, const Par2Encoder* encoder)
{
    if (invocation_.checksum) {
        File file = staged.create(checksumFileName);
        writeChecksumFile(file, plan, watch.digests(), sourceName);
        file.close();
    }
    if (encoder)
        writePar2Files(staged, *encoder, *recovery_);
    // A stop that comes up to here still undoes the whole run.
    throwIfInterrupted();
    watch.endProgress();
    commit(staged, plan, checksumFileName);
    // The pieces as the user finds them: in the output directory.
    const auto where = [&staged](const QString& name) {
        return staged.directoryPath() == u"." ? name : pathIn(staged.directoryPath(), name);
    };
    QString summary = shownSource + QStringLiteral(" -> ") + where(plan.pieces.name(0)) + QStringLiteral(" bis ")
        + where(plan.pieces.name(plan.pieces.count - 1)) + QStringLiteral(" (") + piecesCounted(plan.pieces.count)
        + u')';
    if (invocation_.checksum)
        summary += QStringLiteral(", Prüfsummen in ") + where(checksumFileName);
    if (recovery_)
        summary += QStringLiteral(", Wiederherstellungsdaten für %1 in ").arg(piecesCounted(recovery_->blocks))
            + where(recovery_->index) + QStringLiteral(" und ") + where(recovery_->volume);
    output_.report(summary);
}

// The sizes of the files the split writes: each piece and, with
// --checksum, the checksum file, whose lines are as long whatever the sums.
QList<std::int64_t> SplitCommand::outputSizes(const SplitPlan& plan, const QString& sourceName) const
{
    QList<std::int64_t> sizes;
    QList<ChecksumLine> lines;
    const QByteArray anySum(Sha256::DigestBytes, '\0');
    for (std::int64_t counter = 0; counter < plan.pieces.count; ++counter) {
        sizes.append(plan.bytesOf(counter));
        lines.append({anySum, plan.pieces.name(counter)});
    }
    lines.append({anySum, sourceName});
    if (invocation_.checksum)
        sizes.append(formatChecksumLines(lines).size());
    if (recovery_) {
        // The descriptions of the pieces, in the index file and again in the
        // volume, beside the blocks.
        const std::int64_t descriptions = plan.pieces.count * 512 + 4096;
        sizes.append(descriptions);
        sizes.append(recovery_->blocks * (Par2HeaderBytes + 4 + recovery_->sliceSize) + descriptions);
    }
    return sizes;
}

// One line per piece, then the whole source's.
void SplitCommand::writeChecksumFile(File& file, const SplitPlan& plan, const Checksummer::Digests& digests,
                                     const QString& sourceName)
{
    QList<ChecksumLine> lines;
    for (std::int64_t counter = 0; counter < plan.pieces.count; ++counter)
        lines.append({digests.pieces[counter], plan.pieces.name(counter)});
    lines.append({digests.whole, sourceName});
    const QByteArray text = formatChecksumLines(lines);
    if (file.write(text.constData(), text.size()) != text.size())
        throw IoError(IoErrorKind::DiskFull).concerning(file.name());
}

// The first piece gets its name last: until then no set can be found from
// it. With --force the old files go aside first, the old first piece
// before the others, and are deleted only once every new file has its
// name; a failure or a stop before puts them back, so either set stands.
// The old PAR2 files of the stem that the new ones do not replace by name
// (another count of blocks) go and come back with them.
void SplitCommand::commit(StagedFiles& staged, const SplitPlan& plan, const QString& checksumFileName)
{
    QStringList order;
    for (std::int64_t counter = 1; counter < plan.pieces.count; ++counter)
        order.append(plan.pieces.name(counter));
    if (invocation_.checksum)
        order.append(checksumFileName);
    if (recovery_)
        order.append(recovery_->names());
    order.append(plan.pieces.name(0));
    const ExistingFiles existing = invocation_.force ? ExistingFiles::MoveAside : ExistingFiles::Refuse;
    QStringList retired;
    if (invocation_.force && recovery_)
        for (const QString& name : listAllFiles(staged.directory()))
            if (isPar2NameOfStem(name, plan.pieces.stem))
                retired.append(name);
    if (staged.commit(
            order, existing, [] { return stopRequested(); }, retired)
        == CommitOutcome::Stopped)
        throw Interrupted();
    if (const QStringList left = staged.discard(); !left.isEmpty())
        throw Refusal(QStringList{failed_
                                  + QStringLiteral(": die neuen Teile stehen, aber die früheren konnten nicht "
                                                   "entfernt werden")}
                          + leftBehind(left),
                      exitstatus::Failed);
}

} // namespace

void runSplitCommand(const Invocation& invocation, CommandOutput& output, StandardStreams& streams)
{
    SplitCommand(invocation, output, streams).run();
}

} // namespace teilomat
