#include "copywatch.h"

#include "exitstatus.h"
#include "messages.h"
#include "output.h"

#include "platform/directoryhandle.h"
#include "platform/file.h"
#include "platform/stopsignals.h"

#include <memory>

namespace teilomat {

Interrupted::Interrupted() : Error(QStringLiteral("Abgebrochen")), exitStatus_(exitstatus::stoppedBy(stopSignal())) {}

void throwIfInterrupted()
{
    if (stopRequested())
        throw Interrupted();
}

CopyWatch::CopyWatch(CommandOutput& output, std::int64_t totalBytes, Hashing hashing, Pieces pieces)
    : output_(output), doneWith_(pieces), progress_(output, totalBytes)
{
    if (hashing == Hashing::On)
        checksummer_.emplace();
    else if (hashing == Hashing::WholeStream)
        checksummer_.emplace(0);
}

void CopyWatch::pieceStarted(const QString& name)
{
    piece_ = name;
    pieceBytes_ = 0;
    throwIfInterrupted();
}

void CopyWatch::bytesCopied(const char* data, std::int64_t count)
{
    throwIfInterrupted();
    if (checksummer_)
        checksummer_->add(data, count);
    pieceBytes_ += count;
    progress_.advance(count);
}

void CopyWatch::pieceFinished()
{
    if (checksummer_)
        checksummer_->endPiece();
    if (doneWith_ == Pieces::WrittenUnderProvisionalNames)
        return;
    const QString done = doneWith_ == Pieces::Written ? QStringLiteral("geschrieben")
        : doneWith_ == Pieces::Appended               ? QStringLiteral("angefügt")
                                                      : QStringLiteral("gelesen");
    output_.detail(pieceDetail(piece_, done, pieceBytes_));
}

QString pieceDetail(const QString& name, const QString& done, std::int64_t bytes)
{
    return QStringLiteral("teilomat-cli: %1 %2 (%3 Bytes)").arg(name, done).arg(bytes);
}

void tellPar2Checked(const DirectoryHandle& directory, const JoinRecovery& recovery, const RecoveryCheck& found,
                     CommandOutput& output)
{
    for (const QString& piece : recovery.pieces) {
        if (found.stateOf(recovery, piece) == Par2FileState::Missing)
            continue;
        const std::optional<FileFacts> facts = directory.lookAt(piece);
        output.detail(pieceDetail(piece, QStringLiteral("geprüft mit ") + recovery.name, facts ? facts->size : 0));
    }
}

Checksummer::Digests CopyWatch::digests()
{
    Q_ASSERT(checksummer_);
    return checksummer_->finish();
}

void readFiles(const DirectoryHandle& directory, const QStringList& names, CopyWatch& watch)
{
    constexpr std::int64_t BufferBytes = Checksummer::DefaultBlockBytes;
    const std::unique_ptr<char[]> buffer(new char[BufferBytes]);
    for (const QString& name : names) {
        File file = File::openReadOnly(directory, name);
        watch.pieceStarted(name);
        while (const std::int64_t got = file.read(buffer.get(), BufferBytes))
            watch.bytesCopied(buffer.get(), got);
        file.close();
        watch.pieceFinished();
    }
}

QStringList readDigestProblems(const DirectoryHandle& directory, const JoinPlan& plan, CommandOutput& output)
{
    CopyWatch watch(output, plan.bytes(), CopyWatch::Hashing::On, CopyWatch::Pieces::Read);
    readFiles(directory, plan.sourceNames(), watch);
    const Checksummer::Digests digests = watch.digests();
    watch.endProgress();
    return digestProblems(plan, digests.pieces, digests.whole);
}

} // namespace teilomat
