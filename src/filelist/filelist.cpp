#include "filelist.h"

#include "blockfiles/piecenames.h"
#include "platform/directoryhandle.h"
#include "platform/error.h"
#include "platform/file.h"

#include <optional>

namespace teilomat {
namespace {

QString pathOf(const QString& directory, const QString& name)
{
    return directory + u'/' + name;
}

// The size of the file, opened as every file of the list is: for reading
// and writing, so a read-only file is refused.
std::int64_t measure(const QString& path)
{
    File file = File::openExisting(path);
    const std::int64_t size = file.size();
    file.close();
    return size;
}

// True when the entry could be opened for writing and be larger than the
// block size: it exists, it is not read-only and its size now exceeds the
// block size. Every other entry cannot be a candidate.
bool mayBeSplitCandidate(const DirectoryHandle& directory, const QString& name, std::int32_t blockSize)
{
    const std::optional<FileFacts> facts = directory.lookAt(name);
    return facts && !facts->readOnly && facts->size > blockSize;
}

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
    // only the others are opened, and the open decides as for any file. The
    // directory is held open, so that each stat needs no walk along the
    // whole path; one that cannot be opened holds no candidate.
    QStringList kept;
    try {
        const DirectoryHandle handle(directory);
        for (const QString& name : listing)
            if (mayBeSplitCandidate(handle, name, blockSize) && isSplitCandidate(pathOf(directory, name), blockSize))
                kept.push_back(name);
    } catch (const IoError&) {
        return {};
    }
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
