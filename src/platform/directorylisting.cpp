#include "directorylisting.h"

#include "error.h"
#include "faultinjection.h"
#include "filesystem.h"

#include <QFile>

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

// The entry type mostly comes with the directory entry itself; only links
// and file systems that do not report it cost a stat.
bool isRegularFile(DIR* stream, const dirent& entry)
{
    if (entry.d_type == DT_REG)
        return true;
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN)
        return false;
    struct stat info {};
    return ::fstatat(::dirfd(stream), entry.d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
}

struct SortEntry {
    QString foldedName;
    QString name;
};

} // namespace

QStringList listPlainFiles(const QString& directory)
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
        if (entry->d_name[0] == '.' || !isRegularFile(stream.get(), *entry))
            continue;
        QString name = QFile::decodeName(entry->d_name);
        QString folded = name.toCaseFolded();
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

} // namespace teilomat
