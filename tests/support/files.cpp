#include "files.h"

#include "platform/filename.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace teilomat::testkit {
namespace {

namespace fs = std::filesystem;

// The path of these bytes; on this system a path is its bytes, unconverted.
fs::path bytePath(const QByteArray& bytes)
{
    return fs::path(bytes.toStdString());
}

fs::path encodedPath(const QString& path)
{
    return bytePath(encodeFileName(path));
}

} // namespace

void writeFile(const QString& path, const QByteArray& bytes)
{
    writeRawFile(encodeFileName(path), bytes);
}

QByteArray readFile(const QString& path)
{
    return readRawFile(encodeFileName(path));
}

QByteArray randomBytes(qint64 size, unsigned seed)
{
    std::mt19937 generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(generator() & 0xff);
    return bytes;
}

ByteMarks writeSparseFile(const QString& path, std::int64_t size, const QList<std::int64_t>& offsets)
{
    ByteMarks marks;
    for (const std::int64_t offset : offsets)
        marks[offset] = randomBytes(16, static_cast<unsigned>(offset));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(size))
        throw std::runtime_error("cannot make the sparse file " + path.toStdString());
    for (const auto& [offset, bytes] : marks)
        if (!file.seek(offset) || file.write(bytes) != bytes.size())
            throw std::runtime_error("cannot write the marks of " + path.toStdString());
    return marks;
}

QByteArray readAt(const QString& path, std::int64_t offset, std::int64_t bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offset))
        return {};
    return file.read(bytes);
}

void setReadOnly(const QString& path, bool readOnly)
{
    if (readOnly)
        fs::permissions(encodedPath(path), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    else
        fs::permissions(encodedPath(path), fs::perms::owner_write, fs::perm_options::add);
}

int openDescriptorCount()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

QStringList filesInCurrentDirectory()
{
    QStringList files;
    for (const QByteArray& name : rawEntries()) {
        std::error_code failure;
        if (fs::is_regular_file(bytePath(name), failure))
            files.append(decodeFileName(name));
    }
    return files;
}

void writeRawFile(const QByteArray& path, const QByteArray& bytes)
{
    std::ofstream file(bytePath(path), std::ios::binary | std::ios::trunc);
    if (!file)
        throw std::runtime_error("cannot create " + path.toStdString());
    file.write(bytes.constData(), bytes.size());
    file.close();
    if (!file)
        throw std::runtime_error("cannot write " + path.toStdString());
}

QByteArray readRawFile(const QByteArray& path)
{
    // A directory opens as a stream too, and reads as empty.
    std::error_code failure;
    std::ifstream file(bytePath(path), std::ios::binary);
    if (!file || fs::is_directory(bytePath(path), failure))
        throw std::runtime_error("cannot read " + path.toStdString());
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad())
        throw std::runtime_error("cannot read " + path.toStdString());
    return QByteArray::fromStdString(bytes);
}

void makeRawDirectory(const QByteArray& path)
{
    std::error_code failure;
    if (!fs::create_directory(bytePath(path), failure))
        throw std::runtime_error("cannot make " + path.toStdString());
}

QList<QByteArray> encoded(const QStringList& names)
{
    QList<QByteArray> bytes;
    for (const QString& name : names)
        bytes.append(encodeFileName(name));
    return bytes;
}

QList<QByteArray> rawEntries(const QByteArray& directory)
{
    std::error_code failure;
    fs::directory_iterator entries(bytePath(directory), failure);
    if (failure)
        throw std::runtime_error("cannot list " + directory.toStdString());
    QList<QByteArray> names;
    for (const fs::directory_entry& entry : entries)
        names.append(QByteArray::fromStdString(entry.path().filename().native()));
    std::sort(names.begin(), names.end());
    return names;
}

bool makeSymlink(const QByteArray& target, const QByteArray& link)
{
    std::error_code failure;
    fs::create_symlink(bytePath(target), bytePath(link), failure);
    return !failure;
}

bool makeHardLink(const QByteArray& existing, const QByteArray& link)
{
    std::error_code failure;
    fs::create_hard_link(bytePath(existing), bytePath(link), failure);
    return !failure;
}

bool copyRawFile(const QByteArray& from, const QByteArray& to)
{
    std::error_code failure;
    return fs::copy_file(bytePath(from), bytePath(to), failure);
}

bool renameReplacing(const QByteArray& from, const QByteArray& to)
{
    std::error_code failure;
    fs::rename(bytePath(from), bytePath(to), failure);
    return !failure;
}

bool removeName(const QByteArray& path)
{
    std::error_code failure;
    return fs::remove(bytePath(path), failure);
}

bool enterRawDirectory(const QByteArray& path)
{
    std::error_code failure;
    fs::current_path(bytePath(path), failure);
    return !failure;
}

FileTree fileTreeOf(const QString& directory)
{
    FileTree tree;
    const QDir base(QDir(directory).absolutePath());
    QDirIterator it(base.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (it.fileInfo().isFile())
            tree.insert(base.relativeFilePath(path), readFile(path));
    }
    return tree;
}

} // namespace teilomat::testkit
