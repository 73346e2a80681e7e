#include "filelist.h"

#include "blockfiles/piecenames.h"
#include "platform/error.h"
#include "platform/file.h"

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

bool isSplitCandidate(const QString& path, std::int32_t blockSize)
{
    try {
        return measure(path) > blockSize;
    } catch (const IoError&) {
        return false; // not openable for writing: nothing the user could split
    }
}

} // namespace

QStringList filterFileNames(const QStringList& listing, const QString& directory, FilterMode mode,
                            std::int32_t blockSize)
{
    switch (mode) {
    case FilterMode::All:
        return listing;
    case FilterMode::SplitCandidates: {
        QStringList kept;
        for (const QString& name : listing)
            if (isSplitCandidate(pathOf(directory, name), blockSize))
                kept.push_back(name);
        return kept;
    }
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
