#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace teilomat {

// The one place where the command line turns file names between the bytes
// of the system and the texts of the engine.

// The arguments after the program's name.
QStringList CommandLineArguments(int argc, char* argv[]);
QByteArray FileNameBytes(const QString& name);
QString FileNameFromBytes(const QByteArray& bytes);

// The names of the regular files (and links to them) in the directory,
// hidden ones included, in no particular order. Raises IoError when the
// directory cannot be read.
QStringList NamesInDirectory(const QString& directory);

// A path taken apart: the engine works on bare names in the current
// directory.
struct PathParts {
    QString directory; // "." for a bare name
    QString name;
};
PathParts SplitPath(const QString& path);

// Makes the directory the current one while it lives and goes back to the
// previous one afterwards. Raises Error, naming the directory, when it
// cannot be entered.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const QString& directory);
    ~WorkingDirectory();
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

private:
    int previous_;
};

} // namespace teilomat
