#include "systemaids.h"

#include "platform/filename.h"
#include "platform/filesystem.h"
#include "platform/statinfo.h"

#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace teilomat::testkit {
namespace {

// Waits up to timeoutMs until the descriptor has something to read.
bool readable(int descriptor, int timeoutMs)
{
    pollfd waiting{descriptor, POLLIN, 0};
    return ::poll(&waiting, 1, timeoutMs) == 1 && (waiting.revents & POLLIN) != 0;
}

rlimit fileSizeLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0)
        throw std::runtime_error("cannot read the file-size limit");
    return limit;
}

void setFileSizeLimit(const rlimit& limit)
{
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
        throw std::runtime_error("cannot set the file-size limit");
}

} // namespace

void makeFifo(const QString& path)
{
    if (::mkfifo(nativePath(path).constData(), 0644) != 0)
        throw std::runtime_error("cannot make the pipe " + path.toStdString());
}

FifoEnd::FifoEnd(const QString& path) : descriptor_(::open(nativePath(path).constData(), O_RDWR | O_CLOEXEC))
{
    if (descriptor_ < 0)
        throw std::runtime_error("cannot open the pipe " + path.toStdString());
}

FifoEnd::~FifoEnd()
{
    ::close(descriptor_);
}

StandardInputFromFifo::StandardInputFromFifo(const QString& path) : saved_(::dup(STDIN_FILENO))
{
    const int reading = ::open(nativePath(path).constData(), O_RDONLY | O_CLOEXEC);
    const bool inPlace = reading >= 0 && ::dup2(reading, STDIN_FILENO) == STDIN_FILENO;
    if (reading >= 0)
        ::close(reading);
    if (saved_ < 0 || !inPlace)
        throw std::runtime_error("cannot read standard input from the pipe " + path.toStdString());
}

StandardInputFromFifo::~StandardInputFromFifo()
{
    ::dup2(saved_, STDIN_FILENO);
    ::close(saved_);
}

QByteArray FifoEnd::read(qint64 maxBytes, int timeoutMs)
{
    if (!readable(descriptor_, timeoutMs))
        return {};
    QByteArray bytes(maxBytes, Qt::Uninitialized);
    const ssize_t got = ::read(descriptor_, bytes.data(), size_t(maxBytes));
    if (got < 0)
        throw std::runtime_error("cannot read the pipe");
    bytes.truncate(got);
    return bytes;
}

void FifoEnd::write(const QByteArray& bytes)
{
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
    if (::openpty(&controller_, &terminal_, name, nullptr, nullptr) != 0)
        throw std::runtime_error("cannot open a pseudo-terminal");
    terminalPath_ = decodeFileName(name);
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

void interruptProcess(qint64 processId)
{
    if (::kill(pid_t(processId), SIGINT) != 0)
        throw std::runtime_error("cannot send the interrupt signal");
}

struct FileSizeLimit::Previous {
    rlimit limit{};
    struct sigaction action {};
};

FileSizeLimit::FileSizeLimit(qint64 bytes) : previous_(std::make_unique<Previous>())
{
    // The programs ignore the limit's signal as the platform layer sets it
    // up; past the limit a write then fails instead of ending the process.
    ::sigaction(SIGXFSZ, nullptr, &previous_->action);
    ignoreFileSizeLimitSignal();
    previous_->limit = fileSizeLimit();
    limitFileSizes(bytes);
}

FileSizeLimit::~FileSizeLimit()
{
    ::setrlimit(RLIMIT_FSIZE, &previous_->limit);
    ::sigaction(SIGXFSZ, &previous_->action, nullptr);
}

void restoreDefaultFileSizeLimitSignal()
{
    std::signal(SIGXFSZ, SIG_DFL);
}

void limitFileSizes(qint64 bytes)
{
    rlimit limit = fileSizeLimit();
    limit.rlim_cur = rlim_t(bytes);
    setFileSizeLimit(limit);
}

DescriptorsUsedUp::DescriptorsUsedUp()
{
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    previousLimit_ = qint64(limit.rlim_cur);
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_cur, 4096);
    ::setrlimit(RLIMIT_NOFILE, &limit);
    for (int descriptor; (descriptor = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        taken_.push_back(descriptor);
}

DescriptorsUsedUp::~DescriptorsUsedUp()
{
    for (const int descriptor : taken_)
        ::close(descriptor);
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = rlim_t(previousLimit_);
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

AlarmGuard::AlarmGuard(unsigned seconds)
{
    ::alarm(seconds);
}

AlarmGuard::~AlarmGuard()
{
    ::alarm(0);
}

QByteArray currentDirectoryOfProcess(qint64 processId)
{
    std::error_code failure;
    const std::filesystem::path directory =
        std::filesystem::read_symlink("/proc/" + std::to_string(processId) + "/cwd", failure);
    return failure ? QByteArray() : QByteArray::fromStdString(directory.native());
}

bool ignoresFileSizeLimitSignal(qint64 processId)
{
    // The status file lists the ignored signals as a mask in hexadecimal,
    // signal n at bit n - 1.
    std::ifstream status("/proc/" + std::to_string(processId) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigIgn:", 0) != 0)
            continue;
        unsigned long long ignored = 0;
        std::istringstream(line.substr(7)) >> std::hex >> ignored;
        return (ignored >> (SIGXFSZ - 1) & 1) != 0;
    }
    throw std::runtime_error("cannot read the signals of process " + std::to_string(processId));
}

bool onDifferentFileSystems(const QString& first, const QString& second)
{
    struct stat one {
    }, other{};
    return ::stat(nativePath(first).constData(), &one) == 0 && ::stat(nativePath(second).constData(), &other) == 0
        && one.st_dev != other.st_dev;
}

Permissions permissionsFor(std::uint32_t mode, std::uint32_t owner, std::uint32_t group)
{
    return SystemFileFacts::permissions(mode, owner, group);
}

bool runsAsRoot()
{
    return ::geteuid() == 0;
}

void changeOwner(const QString& path, std::uint32_t owner, std::uint32_t group)
{
    if (::chown(nativePath(path).constData(), owner, group) != 0)
        throw std::runtime_error("cannot change the owner of " + path.toStdString());
}

void becomeUser(std::uint32_t user, std::uint32_t group)
{
    // The group first: without root no group can be taken any more.
    if (::setgroups(0, nullptr) != 0 || ::setgid(group) != 0 || ::setuid(user) != 0)
        throw std::runtime_error("cannot become another user");
}

int openWritableFilesLargerThan(const QByteArray& directory, const QList<QByteArray>& names, std::int64_t size)
{
    const int handle = ::open(directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0)
        throw std::runtime_error("cannot open " + directory.toStdString());
    int opened = 0;
    for (const QByteArray& name : names) {
        struct stat info {};
        if (::fstatat(handle, name.constData(), &info, 0) != 0 || !S_ISREG(info.st_mode)
            || (info.st_mode & S_IWUSR) == 0 || info.st_size <= size)
            continue;
        const int file = ::openat(handle, name.constData(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (file < 0)
            continue;
        if (::fstat(file, &info) == 0)
            ++opened;
        ::close(file);
    }
    ::close(handle);
    return opened;
}

} // namespace teilomat::testkit
