#pragma once

#include "blockfiles/durability.h"
#include "platform/error.h"
#include "platform/file.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

namespace teilomat {

class DirectoryHandle;

// Too little room for the bytes a run is about to write: the directory as
// it was opened, and both figures.
struct NotEnoughRoom {
    QString directory;
    std::int64_t needed = 0;
    std::int64_t available = 0;
};

// What a run cleared away of runs that ended without doing so themselves
// (killed, or the machine went down) in the directory it stages in.
struct Recovery {
    // What those runs wrote: hidden names, and the final names they had
    // given their files already; and what they had moved aside once their
    // new files all stood.
    QStringList removed;
    // The final names under which what they had moved aside stands again.
    QStringList restored;
    // What stays, for the user to see to: files that could not be removed,
    // and moved-aside files whose final name is taken (by a new file that
    // could not be removed, or by one made since), under their hidden names.
    QStringList left;

    bool isEmpty() const { return removed.isEmpty() && restored.isEmpty() && left.isEmpty(); }
};

// What a commit does with a file that stands under one of its final names.
enum class ExistingFiles {
    Refuse,    // it stays, and the commit is taken back (IoErrorKind::AlreadyExists)
    MoveAside, // it goes aside first and is deleted once the last new file has its name
};

enum class CommitOutcome { Done, Stopped };

// Asked before each rename of a commit: true stops it there.
using StopAsked = std::function<bool()>;

// The files a run writes, under hidden names of its own beside their final
// names (".Video-mpg.s0.teilomat-k3f9x2.tmp"), which they get only once the
// whole run is complete and checked. Until then nothing of the run stands
// under a final name, and the hidden names are never piece names, so no
// look at the directory takes them for a set. Whatever has not been given
// its final name is removed again when the staging ends, on every way out,
// whatever mode it took (File::setPermissions from a read-only file): the
// run's own files are not the user's, which the read-only rule keeps.
//
// From the first file it creates until it ends, the run holds the lock of
// a file of its own in the directory (".teilomat-k3f9x2.lock"), which also
// notes, while a commit of several files runs, what it renames and moves
// aside. A run that is killed leaves its hidden files with a lock that no
// process holds any more; recoverAbandoned() of the next run clears them
// away by that note, and never touches the files of a run that still lives.
//
// With Durability::FlushToDisk every file is on the device before it gets
// its final name, and the directory after the last rename, so that after a
// crash a final name holds the whole file or the old one. The files write
// behind (File::writeBehind), so those flushes find little left to wait for.
class StagedFiles {
public:
    explicit StagedFiles(const DirectoryHandle& directory, Durability durability = Durability::FlushToDisk);
    ~StagedFiles();
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;

    // The directory the files are written in, and its path as it was opened.
    const DirectoryHandle& directory() const { return directory_; }
    QString directoryPath() const;
    // What is missing when the directory's file system has less room left
    // for the user than new files of these sizes take there, in whole blocks
    // (DirectoryHandle::bytesTaken); nothing otherwise. One size: one file.
    std::optional<NotEnoughRoom> roomMissing(const QList<std::int64_t>& fileSizes) const;
    std::optional<NotEnoughRoom> roomMissing(std::int64_t bytes) const { return roomMissing(QList{bytes}); }

    // Clears away the hidden files of runs that no longer hold their lock:
    // what they wrote is removed (final names they gave already included,
    // unless their commit was complete), what they moved aside goes back
    // under its name, in their order, while nothing of theirs takes those
    // names, else it stays and is named. Called first, before the run looks
    // at the directory. Never raises: what cannot be looked at stays.
    Recovery recoverAbandoned();

    // Creates the new, empty hidden file that is to become finalName; the
    // first takes the run's lock.
    File create(const QString& finalName);

    // Gives a file of the run that has no final name yet another one, which
    // no other file of the run has: for files whose names are known only
    // once all are written (the pieces of a stream, whose counter width
    // comes from its size). Its hidden name stays.
    void rename(const QString& finalName, const QString& newFinalName);

    // Opens a file of the run that has no final name yet for reading: what
    // was written, read back before the commit (the recovery data of a
    // stream's pieces).
    File openWritten(const QString& finalName) const;

    // The final name of a file of the run, for messages: what an error of a
    // hidden file concerns; any other name as it is.
    QString finalNameOf(const QString& name) const;

    // Gives the files their final names in the order given, so the last one
    // is the one that completes what they make together. With MoveAside the
    // files standing under those names go aside first, under hidden names
    // of their own (".Video-mpg.s0.teilomat-k3f9x2.aside"), the last one's
    // first, and are deleted once every file has its name; a write-protected
    // one stops the commit before anything moves (code 5). On a failure, and
    // when stopAsked says so before a rename, the commit is taken back: the
    // renamed files are removed and what went aside comes back, in the order
    // given; the result is Stopped, or the IoError, concerning the final
    // name, is raised; so is a failed flush of the files or of the
    // directory after the renames. What cannot be taken back discard() names: then
    // nothing that went aside comes back while a new file stays, and only
    // up to the first that cannot, so the old files and the new never mix.
    // With MoveAside the files named in retired, old files that no new one
    // replaces (an earlier set's files under names the new set does not
    // take), go aside as well, right after the last file's old one, and are
    // deleted or put back with the others; names that lead to no file are
    // passed over.
    [[nodiscard]] CommitOutcome commit(const QStringList& finalNames, ExistingFiles existing,
                                       const StopAsked& stopAsked = {}, const QStringList& retired = {});
    // The same with Refuse, for a commit that is not stopped.
    void commitNew(const QStringList& finalNames);
    // Gives each file its final name by one rename over the file that
    // stands there, in the order given: for a single file, whose rename
    // leaves either file. Raises IoError at the first that fails; the files
    // given their names before it have replaced theirs. A flush of the
    // directory that fails after the renames does not raise, since nothing
    // can be taken back then: directoryNotFlushed() tells.
    void commitReplacing(const QStringList& finalNames);
    // Why the directory could not be flushed after commitReplacing's
    // renames: the files have their names, each of them on the device, but
    // a crash may take the names back.
    const std::optional<IoError>& directoryNotFlushed() const { return directoryNotFlushed_; }

    // The final names whose old files a taken-back commit could not put
    // back: they stay aside, so what they belonged to is no longer whole.
    const QStringList& notPutBack() const { return notPutBack_; }

    // Removes every hidden file that is left, ends the run's lock and
    // returns the names of what stays: hidden files that could not be
    // removed, files a failed commit left under their final names, and
    // moved-aside files; each with the directory's path before it, unless
    // that is ".", so that the user finds them. Where something stays, the
    // lock's file stays too, with its note, so that the next run can clear
    // it away.
    QStringList discard();

private:
    void lock();
    void endLock(bool removeItsFile) noexcept;
    void flushBeforeRenaming(const QStringList& finalNames) const;

    const DirectoryHandle& directory_;
    Durability durability_;
    std::optional<IoError> directoryNotFlushed_;
    QString run_;                      // the run's part of the hidden names
    QHash<QString, QString> hiddenOf_; // final name -> hidden name, until committed
    QHash<QString, QString> finalOf_;  // hidden name -> final name, for messages
    QStringList stranded_;             // what a failed commit could not take back, or delete
    QStringList notPutBack_;
    std::optional<File> lock_;
};

// The names among these whose files stand write-protected in the directory
// (owner write bit clear, also for root; a symbolic link itself never is):
// a commit with MoveAside refuses them, since the file layer would keep
// them, so a run that is to replace them asks first, before it writes.
QStringList writeProtectedFiles(const DirectoryHandle& directory, const QStringList& names);

// StagedFiles::recoverAbandoned for a run that has not begun to stage yet,
// in the directory it will write in.
Recovery recoverAbandonedRuns(const DirectoryHandle& directory);

// True for a hidden name that a staged run writes, or moves a file aside
// under, until it is done.
bool isStagedName(const QString& name);
// True for the hidden name of a file that a run has moved aside.
bool isMovedAsideName(const QString& name);
// True for the name of a run's lock file.
bool isRunLockName(const QString& name);

} // namespace teilomat
