/*
 * Fills a combo box with the mounted volumes and keeps each mount path as the entry's item data,
 * which the signal, the selection by directory and the list of paths all read back. A reload
 * filters, sorts and thins out the volumes, then turns each into plain facts from which its kind
 * and so its icon follow. The kind is decided from those facts alone; the one look into sysfs
 * happens while they are gathered.
 */
#include "drivebox.h"

#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QSignalBlocker>
#include <QStorageInfo>
#include <QStyle>

#include <algorithm>
#include <initializer_list>

namespace teilomat {

namespace {

// A volume without a label shows its device instead, as in "/ [/dev/sda1]".
QString entryText(const QStorageInfo& volume)
{
    QString name = volume.name();
    if (name.isEmpty())
        name = QString::fromLocal8Bit(volume.device());
    return volume.rootPath() + QStringLiteral(" [") + name + QLatin1Char(']');
}

// True when the path lies on the volume mounted at the mount path: it is
// that path itself or below it. Of several, the longest mount path wins.
bool holds(const QString& mountPath, const QString& path)
{
    // The root is a case of its own: with a slash added it would become "//", which "/home" does
    // not start with.
    if (mountPath == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    // The added slash keeps /mnt/data from claiming /mnt/database.
    return path == mountPath || path.startsWith(mountPath + QLatin1Char('/'));
}

bool isAnyOf(const QByteArray& text, std::initializer_list<const char*> candidates)
{
    return std::any_of(candidates.begin(), candidates.end(), [&](const char* candidate) { return text == candidate; });
}

bool isBelow(const QString& path, const QString& directory)
{
    return path.startsWith(directory + QLatin1Char('/'));
}

QIcon driveIcon(DriveKind kind, const QStyle* style)
{
    // Theme names of the freedesktop icon naming, with the style's own
    // pictures where the desktop has no theme.
    switch (kind) {
    case DriveKind::Fixed:
        return QIcon::fromTheme(QStringLiteral("drive-harddisk"), style->standardIcon(QStyle::SP_DriveHDIcon));
    case DriveKind::Removable:
        return QIcon::fromTheme(QStringLiteral("drive-removable-media"), style->standardIcon(QStyle::SP_DriveFDIcon));
    case DriveKind::Optical:
        return QIcon::fromTheme(QStringLiteral("drive-optical"), style->standardIcon(QStyle::SP_DriveCDIcon));
    case DriveKind::Network:
        return QIcon::fromTheme(QStringLiteral("network-server"), style->standardIcon(QStyle::SP_DriveNetIcon));
    case DriveKind::RamDisk:
        // Memory chips; the style has no RAM drive, its computer stands in.
        return QIcon::fromTheme(QStringLiteral("media-flash"), style->standardIcon(QStyle::SP_ComputerIcon));
    }
    return QIcon();
}

VolumeFacts factsOf(const QStorageInfo& volume)
{
    return {volume.fileSystemType(), volume.device(), volume.rootPath(), isRemovableDisk(volume.device())};
}

} // namespace

// The first match wins, so the order of the tests matters: a disc of type iso9660 mounted under
// /media is Optical, and an sshfs mount there is Network, since the mount path is tested last.
DriveKind driveKind(const VolumeFacts& volume)
{
    const QByteArray& type = volume.fileSystemType;
    const QByteArray& device = volume.device;
    if (isAnyOf(type, {"tmpfs", "ramfs"}) || device.startsWith("/dev/zram") || device.startsWith("/dev/ram"))
        return DriveKind::RamDisk;
    // A colon counts only in a device without a leading slash, so "host:/export" is a network
    // drive while a /dev path containing a colon is not.
    if (isAnyOf(type, {"nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "ceph", "glusterfs", "9p", "davfs",
                       "fuse.sshfs", "fuse.glusterfs", "fuse.rclone"})
        || device.startsWith("//") || (!device.startsWith('/') && device.contains(':')))
        return DriveKind::Network;
    if (isAnyOf(type, {"iso9660", "udf"}))
        return DriveKind::Optical;
    if (volume.removableDisk || isBelow(volume.mountPath, QStringLiteral("/media"))
        || isBelow(volume.mountPath, QStringLiteral("/run/media")))
        return DriveKind::Removable;
    return DriveKind::Fixed;
}

bool isRemovableDisk(const QByteArray& device, const QString& sysfsRoot)
{
    // Device links (/dev/mapper/..., /dev/disk/by-...) lead to the kernel's name.
    QString path = QFileInfo(QString::fromLocal8Bit(device)).canonicalFilePath();
    // The canonical path is empty when the device node does not exist; the name as given then
    // still serves for the sysfs lookup.
    if (path.isEmpty())
        path = QString::fromLocal8Bit(device);
    if (!path.startsWith(QLatin1String("/dev/")))
        return false;
    const QString kernelName = path.mid(5);
    // Only a plain name fits below class/block; a rest that still has a slash is not looked up.
    if (kernelName.isEmpty() || kernelName.contains(QLatin1Char('/')))
        return false;
    // The block class links to the device's directory; a partition's
    // directory lies inside its disk's, which holds the flag.
    QString directory = QFileInfo(sysfsRoot + QStringLiteral("/class/block/") + kernelName).canonicalFilePath();
    if (directory.isEmpty())
        return false;
    // For a partition such as sdb1 the directory ends in sdb/sdb1 and holds a "partition" entry,
    // so the flag is read one level up, in sdb.
    if (QFile::exists(directory + QStringLiteral("/partition")))
        directory = QFileInfo(directory).path();
    QFile flag(directory + QStringLiteral("/removable"));
    // The value is trimmed because sysfs ends it with a newline. A flag that cannot be opened
    // counts as not removable.
    return flag.open(QIODevice::ReadOnly) && flag.readAll().trimmed() == "1";
}

bool isPseudoFileSystem(const QByteArray& fileSystemType)
{
    return isAnyOf(fileSystemType, {"proc", "sysfs", "cgroup", "cgroup2", "devpts", "mqueue", "debugfs", "tracefs",
                                    "securityfs", "pstore", "bpf", "configfs", "fusectl", "hugetlbfs", "autofs",
                                    "binfmt_misc", "devtmpfs", "efivarfs", "rpc_pipefs", "nsfs", "selinuxfs",
                                    "rootfs"});
}

DriveBox::DriveBox(QWidget* parent) : QComboBox(parent)
{
    reload();
    // Qt sends activated only for a choice by the user, so an index set from code does not emit
    // driveChosen.
    connect(this, &QComboBox::activated, this, [this](int index) {
        emit driveChosen(itemData(index).toString());
    });
}

void DriveBox::reload()
{
    QList<QStorageInfo> volumes;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady() && !isPseudoFileSystem(volume.fileSystemType()))
            volumes.append(volume);
    }
    // Sorting by path also puts equal mount paths side by side, which std::unique below needs, as
    // it compares neighbours only.
    std::sort(volumes.begin(), volumes.end(), [](const QStorageInfo& a, const QStorageInfo& b) {
        if (a.isRoot() != b.isRoot())
            return a.isRoot();
        return a.rootPath() < b.rootPath();
    });
    // A volume mounted over another at the same path shows once.
    volumes.erase(std::unique(volumes.begin(), volumes.end(),
                              [](const QStorageInfo& a, const QStorageInfo& b) { return a.rootPath() == b.rootPath(); }),
                  volumes.end());
    // The root may have been dropped by the filter above; it is put back in front, so the box has
    // at least one entry.
    if (volumes.isEmpty() || !volumes.front().isRoot())
        volumes.prepend(QStorageInfo::root());

    // Clearing and refilling change the current index, which listeners should not see. The earlier
    // selection is not restored; showDriveOf sets it again.
    const QSignalBlocker blocker(this);
    clear();
    for (const QStorageInfo& volume : volumes)
        addItem(driveIcon(driveKind(factsOf(volume)), style()), entryText(volume), volume.rootPath());
}

void DriveBox::showDriveOf(const QString& directory)
{
    // The index stays -1, which leaves no entry selected, when no mount path holds the directory,
    // as with a relative path. For /home/user with "/" and "/home" listed, lengths 1 and 5 make
    // "/home" win.
    int best = -1;
    qsizetype bestLength = -1;
    for (int i = 0; i < count(); ++i) {
        const QString mountPath = itemData(i).toString();
        if (holds(mountPath, directory) && mountPath.size() > bestLength) {
            best = i;
            bestLength = mountPath.size();
        }
    }
    const QSignalBlocker blocker(this);
    setCurrentIndex(best);
}

QStringList DriveBox::mountPaths() const
{
    QStringList paths;
    for (int i = 0; i < count(); ++i)
        paths.append(itemData(i).toString());
    return paths;
}

} // namespace teilomat
