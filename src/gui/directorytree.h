#pragma once

#include <QListWidget>
#include <QString>

namespace teilomat {

// The path as the tree shows it: absolute and clean, without a trailing
// "/" except for the root "/". A relative path is taken from the current
// directory; raises IoError when the system cannot tell that one.
QString directoryText(const QString& path);

// The directory tree: the directories from the root down to the current
// one, one per line and indented by depth, then the subdirectories of the
// current one in sorted order (dot directories hidden). A single click only
// marks a line; a double click or Enter on it emits lineEntered with that
// line's directory, and the owner decides whether to change to it.
class DirectoryTree : public QListWidget {
    Q_OBJECT
public:
    static constexpr int LineHeight = 16;

    explicit DirectoryTree(QWidget* parent = nullptr);

    QString directory() const { return directory_; }

    // Makes the directory the tree's and the process's current directory.
    // A directory equal to the tree's own does nothing at all and gives
    // false. One that cannot be entered or whose entries cannot be read
    // raises IoError and leaves the tree and the current directory as they
    // were. On a change, shows it and emits directoryChanged.
    bool setDirectory(const QString& path);

    // Shows the directory without entering it (the start directory, which
    // already is the current one).
    void showDirectory(const QString& path);

    // The directory of each line, in the order shown.
    QStringList lineDirectories() const;

signals:
    void lineEntered(const QString& directory);
    void directoryChanged(const QString& directory);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void rebuildLines();
    void addLine(const QString& directory, const QString& caption, int depth, bool open);

    QString directory_;
};

} // namespace teilomat
