/*
 * Gives tests a temporary working directory and direct system access to files, pipes, terminals,
 * signals and limits. Functions that take a QString path mostly encode it through QFile, while the
 * raw ones hand their bytes straight to the system calls. Both pipe and terminal reads first wait
 * in one shared poll helper, so a silent program costs a test its timeout and not a hang. The
 * classes hold their descriptors or the process-wide limit from constructor to destructor.
 */
#include "testsupport.h"

#include "platform/error.h"
#include "platform/filesystem.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <pty.h>
#include <random>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace teilomat::testing {

void TempDirTest::SetUp()
{
    ASSERT_TRUE(dir_.isValid());
    // QTemporaryDir reads the names inside as text and cannot remove those
    // that are not UTF-8; the directory is removed by its bytes instead.
    dir_.setAutoRemove(false);
    previous_ = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir_.path()));
}

// Leaves the directory first, then opens up the permissions inside, then removes the tree; the
// later steps rely on the earlier ones.
void TempDirTest::TearDown()
{
    QDir::setCurrent(previous_);
    const std::filesystem::path directory(QFile::encodeName(dir_.path()).toStdString());
    // Read-only files and directories must not keep the cleanup from working.
    // Links are left alone: a broken one has nothing to change.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
        // The iterator hands out a directory before it descends into it, so the rights added here
        // already apply when it opens that directory on the next step.
        if (!entry.is_symlink())
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add);
    }
    std::error_code failure;
    std::filesystem::remove_all(directory, failure);
    EXPECT_FALSE(failure) << "cannot remove " << directory << ": " << failure.message();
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
    // The standard fixes this generator's sequence, so a seed gives the same bytes on every run,
    // and a shorter size gives a prefix of a longer one.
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
    // Clearing takes the write bit from owner, group and others, but setting gives back only the
    // owner's: 0664 becomes 0444 and then 0644.
    const mode_t mode = readOnly ? (info.st_mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)) : (info.st_mode | S_IWUSR);
    if (::chmod(native.constData(), mode) != 0)
        throw std::runtime_error("cannot chmod " + path.toStdString());
}

// The listing itself holds a descriptor open while it counts, and that one is included; compare
// two calls rather than rely on a single number.
int openDescriptorCount()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

int ioErrorCodeOf(const std::function<void()>& operation)
{
    // Only an IoError is turned into a code; an exception of another type passes through to the
    // test.
    try {
        operation();
    } catch (const IoError& error) {
        return error.code();
    }
    return 0;
}

QStringList filesInCurrentDirectory() { return QDir().entryList(QDir::Files | QDir::Hidden, QDir::Name); }

void writeRawFile(const QByteArray& path, const QByteArray& bytes)
{
    const int descriptor = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0)
        throw std::runtime_error("cannot create " + path.toStdString());
    // One call must take all the bytes: a short count is a failure just as -1 is. The result is
    // kept so that the descriptor is closed before the throw.
    const bool written = ::write(descriptor, bytes.constData(), size_t(bytes.size())) == bytes.size();
    ::close(descriptor);
    if (!written)
        throw std::runtime_error("cannot write " + path.toStdString());
}

QByteArray readRawFile(const QByteArray& path)
{
    const int descriptor = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        throw std::runtime_error("cannot read " + path.toStdString());
    QByteArray bytes;
    char buffer[65536];
    ssize_t got = 0;
    // Ends with 0 at the end of the file or -1 on an error; the value outlives the loop, so the
    // two are told apart after the close.
    while ((got = ::read(descriptor, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, got);
    ::close(descriptor);
    if (got < 0)
        throw std::runtime_error("cannot read " + path.toStdString());
    return bytes;
}

void makeRawDirectory(const QByteArray& path)
{
    // Makes one level only: a missing parent or a name that already exists throws.
    if (::mkdir(path.constData(), 0755) != 0)
        throw std::runtime_error("cannot make " + path.toStdString());
}

QList<QByteArray> rawEntries(const QByteArray& directory)
{
    DIR* stream = ::opendir(directory.constData());
    if (!stream)
        throw std::runtime_error("cannot list " + directory.toStdString());
    QList<QByteArray> names;
    while (const dirent* entry = ::readdir(stream)) {
        // Copies the name, since the next readdir may overwrite the entry.
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    ::closedir(stream);
    std::sort(names.begin(), names.end());
    return names;
}

void makeFifo(const QString& path)
{
    if (::mkfifo(QFile::encodeName(path).constData(), 0644) != 0)
        throw std::runtime_error("cannot make the pipe " + path.toStdString());
}

namespace {

// Waits up to timeoutMs until the descriptor has something to read.
bool readable(int descriptor, int timeoutMs)
{
    pollfd waiting{descriptor, POLLIN, 0};
    // A hang-up alone also makes poll return 1, so POLLIN is checked as well. A negative timeout
    // waits without end.
    return ::poll(&waiting, 1, timeoutMs) == 1 && (waiting.revents & POLLIN) != 0;
}

} // namespace

// This end counts as a writer too, so a read here doesn't meet the end of the file when the other
// side closes.
FifoEnd::FifoEnd(const QString& path) : descriptor_(::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC))
{
    if (descriptor_ < 0)
        throw std::runtime_error("cannot open the pipe " + path.toStdString());
}

FifoEnd::~FifoEnd() { ::close(descriptor_); }

QByteArray FifoEnd::read(qint64 maxBytes, int timeoutMs)
{
    if (!readable(descriptor_, timeoutMs))
        return {};
    QByteArray bytes(maxBytes, Qt::Uninitialized);
    const ssize_t got = ::read(descriptor_, bytes.data(), size_t(maxBytes));
    if (got < 0)
        throw std::runtime_error("cannot read the pipe");
    // Cuts the buffer to what came: with maxBytes 100 and 5 bytes waiting, 5 are returned.
    bytes.truncate(got);
    return bytes;
}

void FifoEnd::write(const QByteArray& bytes)
{
    // Goes on after a partial write: if 4 of 10 bytes are taken, the next call starts at offset 4
    // with 6 left. A full pipe blocks until something is read from it.
    for (qint64 written = 0; written < bytes.size();) {
        const ssize_t put = ::write(descriptor_, bytes.constData() + written, size_t(bytes.size() - written));
        if (put < 0)
            throw std::runtime_error("cannot write the pipe");
        written += put;
    }
}

PseudoTerminal::PseudoTerminal()
{
    char name[256] = {};
    // The terminal side stays open here as well, so the controller isn't hung up when the program
    // closes its own descriptor.
    if (::openpty(&controller_, &terminal_, name, nullptr, nullptr) != 0)
        throw std::runtime_error("cannot open a pseudo-terminal");
    terminalPath_ = QFile::decodeName(name);
}

PseudoTerminal::~PseudoTerminal()
{
    ::close(terminal_);
    ::close(controller_);
}

QByteArray PseudoTerminal::read(int timeoutMs)
{
    if (!readable(controller_, timeoutMs))
        return {};
    char buffer[4096];
    const ssize_t got = ::read(controller_, buffer, sizeof buffer);
    return got > 0 ? QByteArray(buffer, got) : QByteArray();
}

void sendSignal(qint64 processId, int signalNumber)
{
    if (::kill(pid_t(processId), signalNumber) != 0)
        throw std::runtime_error("cannot send the signal");
}

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    // The programs ignore the limit's signal as the platform layer sets it
    // up; past the limit a write then fails instead of ending the process.
    ::sigaction(SIGXFSZ, nullptr, &previousAction_);
    ignoreFileSizeLimitSignal();
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limit = previous_;
    // Lowers only the soft limit; the hard one stays, so the destructor may raise the soft limit
    // again without privileges.
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

// The limit goes back before the signal's action, so no write meets the low limit with the signal
// active again.
FileSizeLimit::~FileSizeLimit()
{
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    ::sigaction(SIGXFSZ, &previousAction_, nullptr);
}

} // namespace teilomat::testing
