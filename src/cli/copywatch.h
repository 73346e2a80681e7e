#pragma once

#include "blockfiles/copyobserver.h"
#include "blockfiles/joinplan.h"
#include "cli/checksummer.h"
#include "cli/progress.h"
#include "platform/error.h"

#include <QStringList>

#include <cstdint>
#include <optional>

namespace teilomat {

class CommandOutput;
class DirectoryHandle;

// Raised when Ctrl+C or SIGTERM has asked the work to stop.
class Interrupted : public Error {
public:
    Interrupted();
    // The exit status of a run ended by the signal that came.
    int exitStatus() const { return exitStatus_; }

private:
    int exitStatus_;
};

// Raises Interrupted once a stop signal has come.
void throwIfInterrupted();

// What the command line does with each block that the engine copies or a
// check reads: it stops when a signal asked it to, hashes the bytes when
// digests are wanted, shows the progress and, with -v, tells each piece
// done. What stopped work wrote is taken away by the staging of its
// writes, not here.
class CopyWatch : public CopyObserver {
public:
    // On: every piece and the whole stream; WholeStream: the whole alone,
    // which is all a check of the whole needs.
    enum class Hashing { Off, On, WholeStream };
    // What is done with each piece, as the line of -v tells it. A stream's
    // pieces are written under names they keep only until its end: their
    // lines come from the caller once the names are final (pieceDetail).
    enum class Pieces { Written, WrittenUnderProvisionalNames, Appended, Read };

    CopyWatch(CommandOutput& output, std::int64_t totalBytes, Hashing hashing, Pieces pieces);

    void pieceStarted(const QString& name) override;
    void bytesCopied(const char* data, std::int64_t count) override;
    void pieceFinished() override;
    // A stop signal ends the wait for a stream that sends nothing.
    void waitingForBytes() override { throwIfInterrupted(); }

    // The digests of the pieces and of their whole stream; with hashing on
    // only, once, after the last piece. Raises Error when a hash failed.
    Checksummer::Digests digests();
    // Takes the progress line away before the result is told.
    void endProgress() { progress_.end(); }

private:
    CommandOutput& output_;
    Pieces doneWith_;
    QString piece_;               // the piece under way
    std::int64_t pieceBytes_ = 0; // of the piece under way
    Progress progress_;
    std::optional<Checksummer> checksummer_;
};

// The line of -v for a piece written or read ("geschrieben", "gelesen").
QString pieceDetail(const QString& name, const QString& done, std::int64_t bytes);

// The lines of -v for the pieces a check against the set's PAR2 set read,
// in counter order: "teilomat-cli: <piece> geprüft mit <STEM.par2> (<n>
// Bytes)"; what it found of each is said apart.
void tellPar2Checked(const DirectoryHandle& directory, const JoinRecovery& recovery, const RecoveryCheck& found,
                     CommandOutput& output);

// Reads the files, each as one piece, and shows them to the watch. Reads
// only, so read-only files can be checked. Raises IoError or Interrupted.
void readFiles(const DirectoryHandle& directory, const QStringList& names, CopyWatch& watch);

// Reads the set's pieces, showing progress, and compares them and their
// whole stream with the set's checksum file: what digestProblems finds,
// none when all agree. The plan must have the checksums of its set.
// Raises IoError or Interrupted.
QStringList readDigestProblems(const DirectoryHandle& directory, const JoinPlan& plan, CommandOutput& output);

} // namespace teilomat
