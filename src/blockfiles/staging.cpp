#include "staging.h"

#include "platform/directoryhandle.h"
#include "platform/directorylisting.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/filename.h"
#include "platform/filesystem.h"

#include <QMap>
#include <QRandomGenerator>

namespace teilomat {

namespace {

// A file a commit gives its final name, by the identity of its new file.
struct Given {
    QString finalName;
    FileIdentity identity;
};

const QString Marker = QStringLiteral(".teilomat-");
// The ends of the hidden names: no piece name ends so, in any scheme.
const QString WrittenEnding = QStringLiteral(".tmp");
const QString AsideEnding = QStringLiteral(".aside");
const QString LockEnding = QStringLiteral(".lock");

// A final name cut to this many bytes leaves room for the rest within the
// 255 bytes a file system takes for a name.
constexpr qsizetype LongestNamePart = 200;

// A lock's note is a few lines per file; one larger than this is none of ours.
constexpr std::int64_t LargestNote = std::int64_t(16) << 20;

// Tries of taking a lock of its own before a run gives up.
constexpr int LockAttempts = 5;

using Aside = std::pair<QString, QString>; // final name, hidden name

QString newRunId()
{
    return QString::number(QRandomGenerator::system()->generate64(), 36);
}

bool isRunId(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z')))
            return false;
    return true;
}

QString shortened(const QString& name)
{
    const QByteArray bytes = encodeFileName(name);
    return bytes.size() <= LongestNamePart ? name : decodeFileName(bytes.left(LongestNamePart));
}

QString writtenName(const QString& finalName, const QString& run)
{
    return u'.' + shortened(finalName) + Marker + run + WrittenEnding;
}

QString asideName(const QString& finalName, const QString& run)
{
    return u'.' + shortened(finalName) + Marker + run + AsideEnding;
}

QString lockName(const QString& run)
{
    return Marker + run + LockEnding;
}

enum class Kind { Written, Aside };

// A hidden name taken apart: its run, its kind and the final name as far as
// it tells it (cut when it was long).
struct HiddenParts {
    QString run;
    Kind kind;
    QString stem;
};

std::optional<HiddenParts> partsOf(const QString& name)
{
    if (!name.startsWith(u'.'))
        return std::nullopt;
    Kind kind;
    qsizetype ending;
    if (name.endsWith(WrittenEnding)) {
        kind = Kind::Written;
        ending = WrittenEnding.size();
    } else if (name.endsWith(AsideEnding)) {
        kind = Kind::Aside;
        ending = AsideEnding.size();
    } else {
        return std::nullopt;
    }
    const qsizetype marker = name.lastIndexOf(Marker);
    if (marker < 2)
        return std::nullopt;
    const qsizetype runStart = marker + Marker.size();
    const QString run = name.mid(runStart, name.size() - ending - runStart);
    if (!isRunId(run))
        return std::nullopt;
    return HiddenParts{run, kind, name.mid(1, marker - 1)};
}

std::optional<QString> runOfLock(const QString& name)
{
    if (!name.startsWith(Marker) || !name.endsWith(LockEnding))
        return std::nullopt;
    const QString run = name.mid(Marker.size(), name.size() - Marker.size() - LockEnding.size());
    return isRunId(run) ? std::optional(run) : std::nullopt;
}

// True unless the file is known to be gone; a name that cannot be looked
// at counts as there.
bool stillThere(const DirectoryHandle& directory, const QString& name) noexcept
{
    try {
        return fileExists(directory, name);
    } catch (...) {
        return true;
    }
}

// The note of a commit of several files, in the lock's file: one line per
// file to be renamed, with the identity of its new file ("N device inode
// name"), one per file to go aside ("A name"), in the order of the commit,
// and "D" once every file has its name. Names are percent-encoded bytes.
struct Note {
    QList<Given> given;
    QStringList aside;
    bool done = false;
};

QByteArray encodedName(const QString& name)
{
    return encodeFileName(name).toPercentEncoding();
}

QString decodedName(const QByteArray& text)
{
    return decodeFileName(QByteArray::fromPercentEncoding(text));
}

QByteArray noteLines(const QList<Given>& given, const QList<Aside>& aside)
{
    QByteArray lines;
    for (const Given& file : given)
        lines += "N " + QByteArray::number(quint64(file.identity.numbers().first)) + ' '
            + QByteArray::number(quint64(file.identity.numbers().second)) + ' ' + encodedName(file.finalName) + '\n';
    for (const Aside& file : aside)
        lines += "A " + encodedName(file.first) + '\n';
    return lines;
}

// Reads the note; lines it cannot read are passed over, and a note too
// large to be one of ours reads as none.
Note readNote(File& file)
{
    Note note;
    if (file.size() > LargestNote)
        return note;
    QByteArray text;
    char buffer[65536];
    while (const std::int64_t got = file.read(buffer, sizeof buffer)) {
        text.append(buffer, got);
        if (text.size() > LargestNote)
            return {};
    }
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        bool deviceOk = false;
        bool inodeOk = false;
        if (fields.size() == 4 && fields[0] == "N") {
            const FileIdentity identity =
                FileIdentity::fromNumbers(fields[1].toULongLong(&deviceOk), fields[2].toULongLong(&inodeOk));
            if (deviceOk && inodeOk && !fields[3].isEmpty())
                note.given.append({decodedName(fields[3]), identity});
        } else if (fields.size() == 2 && fields[0] == "A" && !fields[1].isEmpty()) {
            note.aside.append(decodedName(fields[1]));
        } else if (line == "D") {
            note.done = true;
        }
    }
    return note;
}

// What taking back a commit did: what it removed and put back, what stays.
struct TakenBack {
    QStringList removed;
    QStringList restored;
    QStringList left;
    QStringList notPutBack; // final names whose old files stay aside
};

// Removes the new files that still stand under their final names, the
// last one first, whatever mode they took (they are the run's own, known by
// their identity), then puts the moved-aside files back in the order given,
// up to the first that cannot go back. While a new file stays, nothing
// goes back: old files beside new ones could make a set of both.
TakenBack takeBack(const DirectoryHandle& directory, const QList<Given>& given, const QList<Aside>& aside)
{
    TakenBack result;
    bool newFileStays = false;
    for (auto it = given.crbegin(); it != given.crend(); ++it) {
        const DeletionResult deletion = deleteOwnFileIfStill(directory, it->finalName, it->identity);
        if (deletion == DeletionResult::Deleted) {
            result.removed.append(it->finalName);
        } else if (deletion != DeletionResult::Replaced) {
            std::optional<FileIdentity> there;
            try {
                there = fileIdentity(directory, it->finalName);
            } catch (const Error&) {
                // Cannot tell: as if it stayed.
                result.left.append(it->finalName);
                newFileStays = true;
                continue;
            }
            if (there == it->identity) {
                result.left.append(it->finalName);
                newFileStays = true;
            }
        }
    }
    bool puttingBack = !newFileStays;
    for (const auto& [finalName, hidden] : aside) {
        if (puttingBack) {
            try {
                moveFileNoReplace(directory, hidden, directory, finalName);
                result.restored.append(finalName);
                continue;
            } catch (const IoError&) {
                puttingBack = false;
            }
        }
        result.left.append(hidden);
        result.notPutBack.append(finalName);
    }
    return result;
}

// Clears away what one run left that no longer holds its lock, by its note
// where it left one: what it wrote goes whatever mode it took, what it moved
// aside is the user's and keeps the read-only rule. A run that still lives,
// or that another run clears away just now, is left alone.
void recoverRun(const DirectoryHandle& directory, const QString& run, const QStringList& written,
                const QStringList& aside, bool locked, Recovery& recovery)
{
    std::optional<File> lock;
    Note note;
    if (locked) {
        File file = File::openReadOnly(directory, lockName(run));
        if (!file.tryLock() || fileIdentity(directory, lockName(run)) != file.identity())
            return;
        note = readNote(file);
        lock.emplace(std::move(file));
    }
    QStringList left;
    for (const QString& hidden : written) {
        if (deleteOwnFile(directory, hidden))
            recovery.removed.append(hidden);
        else if (stillThere(directory, hidden))
            left.append(hidden);
    }
    // In the order of its commit; what the note does not name after it, by
    // the final name its hidden name tells, where that name was not cut.
    QList<Aside> movedAside;
    QStringList unnamed = aside;
    for (const QString& finalName : std::as_const(note.aside)) {
        const QString hidden = asideName(finalName, run);
        if (unnamed.removeOne(hidden))
            movedAside.append({finalName, hidden});
    }
    for (const QString& hidden : std::as_const(unnamed)) {
        const QString stem = partsOf(hidden)->stem;
        if (encodeFileName(stem).size() < LongestNamePart)
            movedAside.append({stem, hidden});
        else
            left.append(hidden);
    }
    if (note.done) {
        // Every new file had its name: only the old ones were still to go.
        for (const Aside& file : std::as_const(movedAside)) {
            if (deleteFile(directory, file.second))
                recovery.removed.append(file.second);
            else if (stillThere(directory, file.second))
                left.append(file.second);
        }
    } else {
        const TakenBack result = takeBack(directory, note.given, movedAside);
        recovery.removed += result.removed;
        recovery.restored += result.restored;
        left += result.left;
    }
    recovery.left += left;
    if (lock && left.isEmpty())
        deleteOwnFile(directory, lockName(run));
}

} // namespace

StagedFiles::StagedFiles(const DirectoryHandle& directory, Durability durability)
    : directory_(directory), durability_(durability), run_(newRunId())
{
}

StagedFiles::~StagedFiles()
{
    try {
        discard();
    } catch (...) {
        // Only what cannot be said is left: the run has ended already.
    }
}

QString StagedFiles::directoryPath() const
{
    return directory_.path();
}

std::optional<NotEnoughRoom> StagedFiles::roomMissing(const QList<std::int64_t>& fileSizes) const
{
    const std::int64_t bytes = directory_.bytesTaken(fileSizes);
    const std::int64_t available = directory_.availableBytes();
    if (bytes > available)
        return NotEnoughRoom{directory_.path(), bytes, available};
    return std::nullopt;
}

// The lock's file is created new and then locked; another run that took
// the lock of a file without a live run in between (and removed it) is seen
// by the name leading elsewhere, and the run starts again under a new name.
void StagedFiles::lock()
{
    for (int attempt = 1;; ++attempt) {
        const QString name = lockName(run_);
        try {
            File file = File::createNew(directory_, name);
            try {
                if (file.tryLock() && fileIdentity(directory_, name) == file.identity()) {
                    lock_.emplace(std::move(file));
                    return;
                }
            } catch (const IoError&) {
                deleteOwnFile(directory_, name);
                throw;
            }
        } catch (const IoError& error) {
            if (error.kind() != IoErrorKind::AlreadyExists || attempt == LockAttempts)
                throw;
        }
        if (attempt == LockAttempts)
            throw IoError(IoErrorKind::AccessDenied);
        run_ = newRunId();
    }
}

void StagedFiles::endLock(bool removeItsFile) noexcept
{
    if (!lock_)
        return;
    // Removed while it is held, so no other run takes the name's lock for a
    // file that is about to go.
    if (removeItsFile)
        deleteOwnFile(directory_, lockName(run_));
    lock_.reset();
}

File StagedFiles::create(const QString& finalName)
{
    if (!lock_) {
        try {
            lock();
        } catch (const IoError& error) {
            // Told as the file that was to be created, which the user knows.
            throw error.concerning(finalName);
        }
    }
    const QString hidden = writtenName(finalName, run_);
    finalOf_.insert(hidden, finalName);
    File file = File::createNew(directory_, hidden);
    hiddenOf_.insert(finalName, hidden);
    if (durability_ == Durability::FlushToDisk)
        file.writeBehind();
    return file;
}

void StagedFiles::rename(const QString& finalName, const QString& newFinalName)
{
    if (finalName == newFinalName)
        return;
    Q_ASSERT(hiddenOf_.contains(finalName) && !hiddenOf_.contains(newFinalName));
    const QString hidden = hiddenOf_.take(finalName);
    hiddenOf_.insert(newFinalName, hidden);
    finalOf_.insert(hidden, newFinalName);
}

void StagedFiles::flushBeforeRenaming(const QStringList& finalNames) const
{
    if (durability_ != Durability::FlushToDisk)
        return;
    // All before anything moves: a flush that fails then changes nothing.
    QStringList hidden;
    for (const QString& finalName : finalNames)
        hidden.append(hiddenOf_.value(finalName));
    try {
        flushFilesToDisk(directory_, hidden);
    } catch (const IoError& error) {
        throw error.concerning(finalOf_.value(error.file(), finalNames.value(0)));
    }
}

File StagedFiles::openWritten(const QString& finalName) const
{
    Q_ASSERT(hiddenOf_.contains(finalName));
    return File::openReadOnly(directory_, hiddenOf_.value(finalName));
}

QString StagedFiles::finalNameOf(const QString& name) const
{
    return finalOf_.value(name, name);
}

CommitOutcome StagedFiles::commit(const QStringList& finalNames, ExistingFiles existing, const StopAsked& stopAsked,
                                  const QStringList& retired)
{
    Q_ASSERT(existing == ExistingFiles::MoveAside || retired.isEmpty());
    flushBeforeRenaming(finalNames);
    QList<Aside> aside;
    if (existing == ExistingFiles::MoveAside) {
        const auto goesAside = [&](const QString& name) {
            const std::optional<FileFacts> facts = directory_.lookAt(name, Links::Keep);
            if (!facts)
                return;
            // It could not be deleted at the end: the file layer keeps it.
            if (facts->readOnly)
                throw IoError(IoErrorKind::AccessDenied).concerning(name);
            aside.append({name, asideName(name, run_)});
            finalOf_.insert(aside.last().second, name);
        };
        // In the order they go back: the last file's old one last, the
        // retired ones just before it, so they go aside right after it.
        for (qsizetype i = 0; i + 1 < finalNames.size(); ++i)
            goesAside(finalNames[i]);
        for (const QString& name : retired)
            if (!finalNames.contains(name))
                goesAside(name);
        if (!finalNames.isEmpty())
            goesAside(finalNames.last());
    }
    // One rename is all or nothing; several are noted first, so that the
    // next run can take them back when this one is killed half-way.
    const bool noted = finalNames.size() > 1 || !aside.isEmpty();
    QList<Given> planned;
    QString current = finalNames.value(0);
    try {
        if (noted) {
            for (const QString& finalName : finalNames) {
                current = finalName;
                const std::optional<FileIdentity> identity = fileIdentity(directory_, hiddenOf_.value(finalName));
                if (!identity)
                    throw IoError(IoErrorKind::FileNotFound);
                planned.append({finalName, *identity});
            }
            current = finalNames.first();
            Q_ASSERT(lock_);
            const QByteArray lines = noteLines(planned, aside);
            if (lock_->write(lines.constData(), lines.size()) != lines.size())
                throw IoError(IoErrorKind::DiskFull);
        }
    } catch (const IoError& error) {
        throw error.concerning(current);
    }

    QList<Aside> movedAside;
    QList<Given> renamed;
    const auto takeBackCommit = [&] {
        const TakenBack result = takeBack(directory_, renamed, movedAside);
        stranded_ += result.left;
        notPutBack_ += result.notPutBack;
    };
    const auto stopped = [&] { return stopAsked && stopAsked(); };
    try {
        // The last file's old one goes first, so that what stands is never
        // whole while the others go.
        for (auto it = aside.crbegin(); it != aside.crend(); ++it) {
            current = it->first;
            if (stopped()) {
                takeBackCommit();
                return CommitOutcome::Stopped;
            }
            moveFileNoReplace(directory_, it->first, directory_, it->second);
            movedAside.prepend(*it);
        }
        for (qsizetype i = 0; i < finalNames.size(); ++i) {
            current = finalNames[i];
            if (stopped()) {
                takeBackCommit();
                return CommitOutcome::Stopped;
            }
            // A single rename is all or nothing, but the flush after it may
            // still fail: then the file is taken back by its identity too.
            Given given = noted ? planned[i] : Given{current, {}};
            if (!noted && durability_ == Durability::FlushToDisk) {
                const std::optional<FileIdentity> identity = fileIdentity(directory_, hiddenOf_.value(current));
                if (!identity)
                    throw IoError(IoErrorKind::FileNotFound);
                given.identity = *identity;
            }
            moveFileNoReplace(directory_, hiddenOf_.value(current), directory_, current);
            hiddenOf_.remove(current);
            renamed.append(given);
        }
        // A stop that came with the last of several renames still finds
        // them undone; one rename alone is the whole commit.
        if (noted && stopped()) {
            takeBackCommit();
            return CommitOutcome::Stopped;
        }
        // The new names on the device before the old files go for good.
        current = directory_.path();
        if (durability_ == Durability::FlushToDisk)
            directory_.flushToDisk();
    } catch (const IoError& error) {
        takeBackCommit();
        throw error.concerning(current);
    }

    if (noted) {
        // The mark completes the commit: a run killed before it is taken
        // back by the next one, so one that cannot write it takes itself back.
        try {
            if (lock_->write("D\n", 2) != 2)
                throw IoError(IoErrorKind::DiskFull);
        } catch (const IoError& error) {
            takeBackCommit();
            throw error.concerning(finalNames.last());
        }
    }
    for (const Aside& file : std::as_const(movedAside))
        if (!deleteFile(directory_, file.second) && stillThere(directory_, file.second))
            stranded_.append(file.second);
    return CommitOutcome::Done;
}

void StagedFiles::commitNew(const QStringList& finalNames)
{
    [[maybe_unused]] const CommitOutcome outcome = commit(finalNames, ExistingFiles::Refuse);
}

void StagedFiles::commitReplacing(const QStringList& finalNames)
{
    flushBeforeRenaming(finalNames);
    for (const QString& finalName : finalNames) {
        try {
            renameReplacing(directory_, hiddenOf_.value(finalName), directory_, finalName);
        } catch (const IoError& error) {
            throw error.concerning(finalName);
        }
        hiddenOf_.remove(finalName);
    }
    if (durability_ != Durability::FlushToDisk || finalNames.isEmpty())
        return;
    try {
        directory_.flushToDisk();
    } catch (const IoError& error) {
        directoryNotFlushed_ = error;
    }
}

QStringList StagedFiles::discard()
{
    QStringList staying;
    for (const QString& hidden : std::as_const(hiddenOf_))
        if (!deleteOwnFile(directory_, hidden) && stillThere(directory_, hidden))
            staying.append(hidden);
    hiddenOf_.clear();
    staying += stranded_;
    stranded_.clear();
    endLock(staying.isEmpty());
    if (directory_.path() != u".")
        for (QString& name : staying)
            name.prepend(directory_.path() + u'/');
    return staying;
}

Recovery StagedFiles::recoverAbandoned()
{
    return recoverAbandonedRuns(directory_);
}

Recovery recoverAbandonedRuns(const DirectoryHandle& directory)
{
    Recovery recovery;
    QStringList names;
    try {
        names = listAllFiles(directory);
    } catch (const Error&) {
        return recovery;
    }
    struct Found {
        bool locked = false;
        QStringList written;
        QStringList aside;
    };
    QMap<QString, Found> runs;
    for (const QString& name : std::as_const(names)) {
        if (const std::optional<QString> run = runOfLock(name)) {
            runs[*run].locked = true;
        } else if (const std::optional<HiddenParts> parts = partsOf(name)) {
            (parts->kind == Kind::Written ? runs[parts->run].written : runs[parts->run].aside).append(name);
        }
    }
    for (auto it = runs.constBegin(); it != runs.constEnd(); ++it) {
        try {
            recoverRun(directory, it.key(), it->written, it->aside, it->locked, recovery);
        } catch (const Error&) {
            // What cannot be looked at stays for a later run.
        }
    }
    return recovery;
}

QStringList writeProtectedFiles(const DirectoryHandle& directory, const QStringList& names)
{
    QStringList found;
    for (const QString& name : names)
        if (const std::optional<FileFacts> facts = directory.lookAt(name, Links::Keep); facts && facts->readOnly)
            found.append(name);
    return found;
}

bool isStagedName(const QString& name)
{
    return partsOf(name).has_value();
}

bool isMovedAsideName(const QString& name)
{
    const std::optional<HiddenParts> parts = partsOf(name);
    return parts && parts->kind == Kind::Aside;
}

bool isRunLockName(const QString& name)
{
    return runOfLock(name).has_value();
}

} // namespace teilomat
