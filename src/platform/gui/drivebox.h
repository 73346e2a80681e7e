#pragma once

#include <QComboBox>
#include <QString>
#include <QStringList>

namespace teilomat {

// True for the kernel's pseudo file systems (proc, sysfs, cgroup, ...),
// which hold no user files and stay out of the drive box.
bool isPseudoFileSystem(const QByteArray& fileSystemType);

// The drive box: one entry per mounted storage volume, the root first, each
// shown as its mount path with its label (or device) in square brackets.
// Choosing an entry, with the mouse or the keyboard, emits driveChosen with
// the volume's mount path.
class DriveBox : public QComboBox {
    Q_OBJECT
public:
    explicit DriveBox(QWidget* parent = nullptr);

    // Rereads the mounted volumes.
    void reload();
    // Shows the volume that holds the directory, without emitting driveChosen.
    void showDriveOf(const QString& directory);
    // Mount path of each entry, in the order shown.
    QStringList mountPaths() const;

signals:
    void driveChosen(const QString& mountPath);
};

} // namespace teilomat
