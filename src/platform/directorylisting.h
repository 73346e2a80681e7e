#pragma once

#include <QStringList>

namespace teilomat {

class DirectoryHandle;

// The plain files of a directory: regular files (and links to them) only, no
// names beginning with ".", sorted by name without regard to case (names
// that differ only in case keep a fixed order). Raises IoError when the
// directory cannot be read.
QStringList listPlainFiles(const DirectoryHandle& directory);

// Every regular file of a directory (and links to them), hidden ones
// included, sorted as listPlainFiles sorts. Raises IoError when the
// directory cannot be read.
QStringList listAllFiles(const DirectoryHandle& directory);

// Every name in a directory but "." and "..", whatever it leads to, sorted
// as listPlainFiles sorts. Raises IoError when the directory cannot be read.
QStringList listAllNames(const DirectoryHandle& directory);

// The subdirectories of a directory (and links to directories), no names
// beginning with ".", sorted as the plain files are. Raises IoError when the
// directory cannot be read.
QStringList listSubdirectories(const QString& directory);

} // namespace teilomat
