#include "directorylisting.h"

#include "error.h"
#include "faultinjection.h"
#include "filename.h"
#include "filesystem.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

namespace teilomat {
namespace {

// Owns the open directory stream, so every way out closes it.
class DirectoryStream {
public:
    explicit DirectoryStream(const QString& directory) : stream_(::opendir(nativePath(directory).constData()))
    {
        if (!stream_)
            throw IoError::fromErrno(errno);
    }
    DirectoryStream(const DirectoryStream&) = delete;
    DirectoryStream& operator=(const DirectoryStream&) = delete;
    ~DirectoryStream() { ::closedir(stream_); }

    DIR* get() const { return stream_; }

private:
    DIR* stream_;
};

// The entry's file type (S_IFREG, S_IFDIR, ...), that of a link's target
// for a link, 0 when it cannot be told. The type mostly comes with the
// directory entry itself; only links and file systems that do not report
// it cost a stat.
mode_t fileTypeOf(DIR* stream, const dirent& entry)
{
    switch (entry.d_type) {
    case DT_REG:
        return S_IFREG;
    case DT_DIR:
        return S_IFDIR;
    case DT_LNK:
    case DT_UNKNOWN:
        break;
    default:
        return 0;
    }
    struct stat info {};
    return ::fstatat(::dirfd(stream), entry.d_name, &info, 0) == 0 ? (info.st_mode & S_IFMT) : 0;
}

struct SortEntry {
    QString foldedName;
    QString name;
};

enum class HiddenNames { LeftOut, Included };

// The entries of the directory whose file type is the given one, sorted by
// name without regard to case.
QStringList listEntriesOfType(const QString& directory, mode_t fileType, HiddenNames hidden)
{
    faultinjection::countStep();
    DirectoryStream stream(directory);
    std::vector<SortEntry> entries;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(stream.get());
        if (!entry) {
            if (errno != 0)
                throw IoError::fromErrno(errno);
            break;
        }
        if ((hidden == HiddenNames::LeftOut && entry->d_name[0] == '.') || fileTypeOf(stream.get(), *entry) != fileType)
            continue;
        QString name = decodeFileName(entry->d_name);
        QString folded = caseFoldedName(name);
        entries.push_back({std::move(folded), std::move(name)});
    }
    // Folding each name once and comparing the folded texts is much cheaper
    // than a case-insensitive comparison in every step of the sort.
    std::sort(entries.begin(), entries.end(), [](const SortEntry& a, const SortEntry& b) {
        if (const int order = a.foldedName.compare(b.foldedName))
            return order < 0;
        return a.name < b.name;
    });
    QStringList names;
    names.reserve(static_cast<qsizetype>(entries.size()));
    for (SortEntry& entry : entries)
        names.push_back(std::move(entry.name));
    return names;
}

} // namespace

QStringList listPlainFiles(const QString& directory)
{
    return listEntriesOfType(directory, S_IFREG, HiddenNames::LeftOut);
}

QStringList listAllFiles(const QString& directory)
{
    return listEntriesOfType(directory, S_IFREG, HiddenNames::Included);
}

QStringList listSubdirectories(const QString& directory)
{
    return listEntriesOfType(directory, S_IFDIR, HiddenNames::LeftOut);
}

} // namespace teilomat
