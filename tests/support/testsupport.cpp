#include "testsupport.h"

#include "platform/error.h"
#include "platform/filesystem.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <sys/stat.h>

namespace teilomat::testing {

void TempDirTest::SetUp()
{
    ASSERT_TRUE(dir_.isValid());
    previous_ = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir_.path()));
}

void TempDirTest::TearDown()
{
    QDir::setCurrent(previous_);
    // Read-only files and directories must not keep the cleanup from working.
    // Links are left alone: a broken one has nothing to change.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.path().toStdString())) {
        if (!entry.is_symlink())
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add);
    }
}

QString TempDirTest::path(const QString& name) const { return dir_.filePath(name); }

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

QByteArray randomBytes(qint64 size, unsigned seed)
{
    std::mt19937 generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(generator() & 0xff);
    return bytes;
}

void setReadOnly(const QString& path, bool readOnly)
{
    struct stat info {};
    const QByteArray native = QFile::encodeName(path);
    if (::stat(native.constData(), &info) != 0)
        throw std::runtime_error("cannot stat " + path.toStdString());
    const mode_t mode = readOnly ? (info.st_mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)) : (info.st_mode | S_IWUSR);
    if (::chmod(native.constData(), mode) != 0)
        throw std::runtime_error("cannot chmod " + path.toStdString());
}

int openDescriptorCount()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

int ioErrorCodeOf(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const IoError& error) {
        return error.code();
    }
    return 0;
}

QStringList filesInCurrentDirectory() { return QDir().entryList(QDir::Files | QDir::Hidden, QDir::Name); }

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    // The programs ignore the limit's signal as the platform layer sets it
    // up; past the limit a write then fails instead of ending the process.
    ::sigaction(SIGXFSZ, nullptr, &previousAction_);
    ignoreFileSizeLimitSignal();
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limit = previous_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    ::sigaction(SIGXFSZ, &previousAction_, nullptr);
}

} // namespace teilomat::testing
