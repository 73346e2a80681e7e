#include "filelist.h"

#include "blockfiles/piecenames.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/filesystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace teilomat {
namespace {

QString pathOf(const QString& directory, const QString& name) { return directory + u'/' + name; }

// The size of the file, opened as every file of the list is: for reading
// and writing, so a read-only file is refused.
std::int64_t measure(const QString& path)
{
    File file = File::openExisting(path);
    const std::int64_t size = file.size();
    file.close();
    return size;
}

// The directory, held open while its files are looked at, so that each look
// needs no walk along the whole path.
class DirectoryHandle {
public:
    explicit DirectoryHandle(const QString& directory)
        : descriptor_(::open(nativePath(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
    }
    DirectoryHandle(const DirectoryHandle&) = delete;
    DirectoryHandle& operator=(const DirectoryHandle&) = delete;
    ~DirectoryHandle()
    {
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }

    // True when the entry could be opened for writing and be larger than the
    // block size: it exists, its owner write bit is set and its size now
    // exceeds the block size. Every other entry cannot be a candidate.
    bool mayBeSplitCandidate(const QString& name, std::int32_t blockSize) const
    {
        struct stat info {};
        if (descriptor_ < 0 || ::fstatat(descriptor_, nativePath(name).constData(), &info, 0) != 0)
            return false;
        return (info.st_mode & S_IWUSR) != 0 && info.st_size > blockSize;
    }

private:
    int descriptor_;
};

bool isSplitCandidate(const QString& path, std::int32_t blockSize)
{
    try {
        return measure(path) > blockSize;
    } catch (const IoError&) {
        return false; // not openable for writing: nothing the user could split
    }
}

QStringList splitCandidates(const QStringList& listing, const QString& directory, std::int32_t blockSize)
{
    // Opening a file costs several times a stat. A file that the stat shows
    // too small or read-only would be left out after the open as well, so
    // only the others are opened, and the open decides as for any file.
    const DirectoryHandle handle(directory);
    QStringList kept;
    for (const QString& name : listing)
        if (handle.mayBeSplitCandidate(name, blockSize) && isSplitCandidate(pathOf(directory, name), blockSize))
            kept.push_back(name);
    return kept;
}

} // namespace

QStringList filterFileNames(const QStringList& listing, const QString& directory, FilterMode mode,
                            std::int32_t blockSize)
{
    switch (mode) {
    case FilterMode::All:
        return listing;
    case FilterMode::SplitCandidates:
        return splitCandidates(listing, directory, blockSize);
    case FilterMode::Pieces: {
        QStringList kept;
        for (const QString& name : listing)
            if (IsPieceName(name))
                kept.push_back(name);
        return kept;
    }
    }
    return {};
}

QString selectionSummary(const QStringList& selectedNames, const QString& directory, std::int32_t blockSize)
{
    std::int64_t total = 0;
    std::int64_t blocks = 0;
    for (const QString& name : selectedNames) {
        const std::int64_t size = measure(pathOf(directory, name));
        total += size;
        if (blockSize > 0)
            blocks += (size + blockSize - 1) / blockSize;
    }
    if (selectedNames.size() != 1)
        return QStringLiteral(" Dateigrössen gesamt %1 Bytes").arg(total);
    if (blockSize <= 0)
        return QStringLiteral(" Dateigrösse %1 Bytes ==> Blockgröße ungültig").arg(total);
    return QStringLiteral(" Dateigrösse %1 Bytes ==> %2 Teile").arg(total).arg(blocks);
}

} // namespace teilomat
