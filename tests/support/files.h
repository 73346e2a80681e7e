#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>

namespace teilomat::testkit {

// Writes the bytes to the file, replacing it; throws on failure.
void writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);
// Deterministic pseudo-random bytes.
QByteArray randomBytes(qint64 size, unsigned seed = 1);
// The bytes of a large file at each of a few offsets, by offset.
using ByteMarks = std::map<std::int64_t, QByteArray>;
// A sparse file of `size` bytes, zero but for 16 pseudo-random bytes at each
// of the offsets (seeded by it), which it returns; throws on failure. For
// sources beyond 4 GiB that the disk need not hold.
ByteMarks writeSparseFile(const QString& path, std::int64_t size, const QList<std::int64_t>& offsets);
// Up to `bytes` bytes of the file from the offset; empty when it cannot be
// read there.
QByteArray readAt(const QString& path, std::int64_t offset, std::int64_t bytes);
// Clears (or sets) the owner write bit, the read-only attribute here.
void setReadOnly(const QString& path, bool readOnly = true);
// Number of descriptors this process has open.
int openDescriptorCount();
// The regular files of the current directory (links followed), hidden ones
// included, sorted bytewise by name.
QStringList filesInCurrentDirectory();
// Every file below the directory, hidden ones included, by its path from
// it, with its bytes: a folder as a value, to compare before and after.
using FileTree = QMap<QString, QByteArray>;
FileTree fileTreeOf(const QString& directory = QStringLiteral("."));

// For names that are not valid UTF-8: paths as bytes, handed to the system
// unchanged, so no decoding stands between a test and the disk. Each
// throws on failure.
void writeRawFile(const QByteArray& path, const QByteArray& bytes);
QByteArray readRawFile(const QByteArray& path);
void makeRawDirectory(const QByteArray& path);
// The bytes of each name, as the system holds them.
QList<QByteArray> encoded(const QStringList& names);
// The entries of the directory, "." and ".." left out, sorted bytewise.
QList<QByteArray> rawEntries(const QByteArray& directory = ".");

// The system's own operations on names, on paths as bytes, for what a test
// sets up around the code it tests. Each is true when it succeeded.
// A symbolic link at `link` whose text is `target`, taken as it is.
bool makeSymlink(const QByteArray& target, const QByteArray& link);
bool makeHardLink(const QByteArray& existing, const QByteArray& link);
// Copies a file, its permissions included.
bool copyRawFile(const QByteArray& from, const QByteArray& to);
// Renames, replacing what `to` names.
bool renameReplacing(const QByteArray& from, const QByteArray& to);
// Removes a file, a link (not what it leads to) or an empty directory.
bool removeName(const QByteArray& path);
// Makes the path the current directory.
bool enterRawDirectory(const QByteArray& path);

} // namespace teilomat::testkit
