#include "filenames.h"

#include "platform/error.h"
#include "platform/filename.h"
#include "platform/filesystem.h"


#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

namespace teilomat {

QStringList CommandLineArguments(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(FileNameFromBytes(QByteArray(argv[i])));
    return arguments;
}

QByteArray FileNameBytes(const QString& name) { return encodeFileName(name); }

QString FileNameFromBytes(const QByteArray& bytes) { return decodeFileName(bytes); }

QStringList NamesInDirectory(const QString& directory)
{
    DIR* stream = ::opendir(FileNameBytes(directory).constData());
    if (!stream)
        throw IoError::fromErrno(errno);
    QStringList names;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(stream);
        if (!entry)
            break;
        struct stat info {};
        const bool regular = entry->d_type == DT_REG
            || ((entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN)
                && ::fstatat(::dirfd(stream), entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode));
        if (regular)
            names.append(FileNameFromBytes(QByteArray(entry->d_name)));
    }
    const int readError = errno;
    ::closedir(stream);
    if (readError != 0)
        throw IoError::fromErrno(readError);
    return names;
}

PathParts SplitPath(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return {QStringLiteral("."), path};
    return {slash == 0 ? QStringLiteral("/") : path.left(slash), path.mid(slash + 1)};
}

// The previous directory is held open, so the way back works even when its
// path has changed meanwhile.
WorkingDirectory::WorkingDirectory(const QString& directory)
    : previous_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
    if (previous_ < 0)
        throw IoError::fromErrno(errno);
    try {
        setCurrentDirectory(directory);
    } catch (const IoError& error) {
        ::close(previous_);
        throw Error(QStringLiteral("Verzeichnis ") + directory + QStringLiteral(": ") + error.message());
    }
}

WorkingDirectory::~WorkingDirectory()
{
    // Nothing is left to do when the way back fails: the command has ended.
    [[maybe_unused]] const int back = ::fchdir(previous_);
    ::close(previous_);
}

} // namespace teilomat
