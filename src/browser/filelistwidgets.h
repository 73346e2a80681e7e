#pragma once

#include "platform/directoryhandle.h"

#include <QListWidget>
#include <QString>
#include <QStringList>

#include <optional>

namespace teilomat {

// The directory listing: the plain files of one directory, never seen by
// the user (it lies behind the visible list). It is read for the first
// time when its window comes into being, and reread by reread(); before
// that, reread() does nothing, so refreshes during start-up read nothing.
class FileListing : public QListWidget {
    Q_OBJECT
public:
    explicit FileListing(QWidget* parent = nullptr);

    QString directory() const { return directory_; }
    // Takes over the directory; reading it is left to reread().
    void setDirectory(const QString& directory) { directory_ = directory; }
    QStringList names() const { return names_; }
    bool isCreated() const { return created_; }
    // The directory as the last reading opened it, where the file actions
    // work on the names listed; before the first reading, the directory
    // opened now. A directory renamed since the reading is still this one,
    // as it still is the current directory. Raises IoError when there is
    // none and the directory cannot be opened.
    const DirectoryHandle& handle();

    // Enters the directory (it becomes the process's current directory
    // again), opens it and reads the names anew, then emits changed. Raises
    // IoError and keeps the old names when the directory cannot be entered
    // or read.
    void reread();

signals:
    // The listing has been read.
    void changed();
    // A first reading failed; the message is for the error report.
    void readFailed(const QString& message);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString directory_;
    std::optional<DirectoryHandle> handle_;
    QStringList names_;
    bool created_ = false;
};

// The visible file list. Tells changes of the selection that the user makes
// (mouse or keyboard) apart from those the program makes, and reports every
// mouse button released over it. Only the left button selects.
class SelectionList : public QListWidget {
    Q_OBJECT
public:
    explicit SelectionList(QWidget* parent = nullptr);

    // The selected names in list order.
    QStringList selectedNames() const;
    // Every line this many pixels high, whatever the font.
    void setLineHeight(int pixels);

signals:
    void userChangedSelection();
    void mouseReleased();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    template <typename Handler>
    void asUser(Handler&& handler);

    bool userActing_ = false;
};

} // namespace teilomat
