#pragma once

#include <QComboBox>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace teilomat {

// True for the kernel's pseudo file systems (proc, sysfs, cgroup, ...),
// which hold no user files and stay out of the drive box.
bool isPseudoFileSystem(const QByteArray& fileSystemType);

// The kinds of drive that the drive box shows with a picture of their own.
enum class DriveKind { Fixed, Removable, Optical, Network, RamDisk };

// What the drive box knows of a mounted volume to show it.
struct VolumeFacts {
    QByteArray fileSystemType;
    QByteArray device;
    QString mountPath;
    // The kernel marks the volume's disk as one whose medium can be taken out.
    bool removableDisk = false;
    // The file system's name for itself, empty when it has none.
    QString label;
};

// The text of the volume's entry: its mount path and, in square brackets,
// its label, or its device where it has no label ("/media/x [USBSTICK]",
// "/ [/dev/sda1]").
QString driveEntryText(const VolumeFacts& volume);

// The labels of the block devices, by each device's canonical path, as
// the links of the label directory name them (udev writes a character
// that a file name cannot hold as "\x" and two hex digits).
QHash<QString, QString> volumeLabels(const QString& labelDirectory = QStringLiteral("/dev/disk/by-label"));

// The storage volumes mounted now, the root first and then by mount path,
// each mount path once. The kernel's pseudo file systems and what is
// mounted below /dev, /proc, /sys, /var/run and /var/lock stay out.
QList<VolumeFacts> mountedVolumes();

// Where the drive box takes its volumes from each time it reads them.
using VolumeSource = std::function<QList<VolumeFacts>()>;

// The kind of the volume: a RAM disk by its file system (tmpfs, ramfs) or
// device (zram, ram), a network drive by its file system or a device naming
// a host ("host:/export", "//host/share"), an optical disc by its file
// system, a removable medium by its disk or a mount path under /media or
// /run/media; any other, the root included, is a fixed disk.
DriveKind driveKind(const VolumeFacts& volume);

// Whether the kernel marks the block device, or the disk whose partition
// it is, as removable, looked up in the sysfs tree at sysfsRoot.
bool isRemovableDisk(const QByteArray& device, const QString& sysfsRoot = QStringLiteral("/sys"));

// The drive box: one entry per volume of its source, in the source's order,
// each shown as driveEntryText gives it, with a picture of its kind from the
// desktop's icon theme (or the style's). The volumes are read again each
// time the list opens, so a medium mounted meanwhile is there. Choosing an
// entry, with the mouse or the keyboard, emits driveChosen with the
// volume's mount path.
class DriveBox : public QComboBox {
    Q_OBJECT
public:
    explicit DriveBox(QWidget* parent = nullptr, VolumeSource volumes = mountedVolumes);

    // Rereads the volumes. The entry shown stays (or, when its volume has
    // gone, the one that now holds its path); nothing is emitted.
    void reload();
    // Opens the list on the volumes mounted now.
    void showPopup() override;
    // Shows the volume that holds the directory, without emitting driveChosen.
    void showDriveOf(const QString& directory);
    // Mount path of each entry, in the order shown.
    QStringList mountPaths() const;

signals:
    void driveChosen(const QString& mountPath);

private:
    VolumeSource volumes_;
};

} // namespace teilomat
