#pragma once

#include <QComboBox>
#include <QString>
#include <QStringList>

namespace teilomat {

// True for the kernel's pseudo file systems (proc, sysfs, cgroup, ...),
// which hold no user files and stay out of the drive box.
bool isPseudoFileSystem(const QByteArray& fileSystemType);

// The kinds of drive that the drive box shows with a picture of their own.
enum class DriveKind { Fixed, Removable, Optical, Network, RamDisk };

// What the drive box knows of a mounted volume to tell its kind.
struct VolumeFacts {
    QByteArray fileSystemType;
    QByteArray device;
    QString mountPath;
    // The kernel marks the volume's disk as one whose medium can be taken out.
    bool removableDisk = false;
};

// The kind of the volume: a RAM disk by its file system (tmpfs, ramfs) or
// device (zram, ram), a network drive by its file system or a device naming
// a host ("host:/export", "//host/share"), an optical disc by its file
// system, a removable medium by its disk or a mount path under /media or
// /run/media; any other, the root included, is a fixed disk.
DriveKind driveKind(const VolumeFacts& volume);

// Whether the kernel marks the block device, or the disk whose partition
// it is, as removable, looked up in the sysfs tree at sysfsRoot.
bool isRemovableDisk(const QByteArray& device, const QString& sysfsRoot = QStringLiteral("/sys"));

// The drive box: one entry per mounted storage volume, the root first, each
// shown as its mount path with its label (or device) in square brackets and
// a picture of its kind from the desktop's icon theme (or the style's).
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
