#include "drivebox.h"

#include "platform/filename.h"
#include "platform/mounttable.h"

#include <QDir>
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

// The device's path with every link resolved (/dev/disk/by-uuid/...,
// /dev/mapper/... lead to the kernel's name); the path itself where it
// leads nowhere.
QString canonicalDevicePath(const QByteArray& device)
{
    const QString path = decodeFileName(device);
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// udev's escaped name back to its bytes: "USB\x20STICK" is "USB STICK".
QString unescapedLabel(const QString& linkName)
{
    const QByteArray escaped = encodeFileName(linkName);
    QByteArray bytes;
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        if (escaped[i] == '\\' && i + 3 < escaped.size() && escaped[i + 1] == 'x') {
            const int high = hexDigitValue(escaped[i + 2]);
            const int low = hexDigitValue(escaped[i + 3]);
            if (high >= 0 && low >= 0) {
                bytes.append(char(high * 16 + low));
                i += 3;
                continue;
            }
        }
        bytes.append(escaped[i]);
    }
    return decodeFileName(bytes);
}

// The mounts of the kernel that no user would browse: its special file
// systems below /dev, /proc and /sys, and the old run and lock paths,
// which only repeat /run.
bool isSystemMountPath(const QString& mountPath)
{
    for (const char* directory : {"/dev", "/proc", "/sys", "/var/run", "/var/lock"}) {
        const QString system = QLatin1String(directory);
        if (mountPath == system || mountPath.startsWith(system + QLatin1Char('/')))
            return true;
    }
    return false;
}

// True when the path lies on the volume mounted at the mount path: it is
// that path itself or below it. Of several, the longest mount path wins.
bool holds(const QString& mountPath, const QString& path)
{
    if (mountPath == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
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

} // namespace

QString driveEntryText(const VolumeFacts& volume)
{
    const QString name = volume.label.isEmpty() ? decodeFileName(volume.device) : volume.label;
    return volume.mountPath + QStringLiteral(" [") + name + QLatin1Char(']');
}

QHash<QString, QString> volumeLabels(const QString& labelDirectory)
{
    QHash<QString, QString> labels;
    const QDir directory(labelDirectory);
    for (const QString& link : directory.entryList(QDir::System | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString device = QFileInfo(directory.filePath(link)).canonicalFilePath();
        if (!device.isEmpty())
            labels.insert(device, unescapedLabel(link));
    }
    return labels;
}

QList<VolumeFacts> mountedVolumes()
{
    const QHash<QString, QString> labels = volumeLabels();
    QList<VolumeFacts> volumes;
    for (const MountEntry& mount : readMountTable()) {
        if (isPseudoFileSystem(mount.fileSystemType) || isSystemMountPath(mount.mountPath))
            continue;
        // A file system that has no size holds no files (or cannot be
        // reached now); the root always shows.
        if (mount.mountPath != QLatin1String("/") && volumeBytesTotal(mount.mountPath) == 0)
            continue;
        // A later mount at the same path lies over the earlier one.
        volumes.removeIf([&](const VolumeFacts& volume) { return volume.mountPath == mount.mountPath; });
        volumes.append({mount.fileSystemType, mount.device, mount.mountPath, isRemovableDisk(mount.device),
                        labels.value(canonicalDevicePath(mount.device))});
    }
    std::stable_sort(volumes.begin(), volumes.end(), [](const VolumeFacts& a, const VolumeFacts& b) {
        const bool aIsRoot = a.mountPath == QLatin1String("/");
        const bool bIsRoot = b.mountPath == QLatin1String("/");
        if (aIsRoot != bIsRoot)
            return aIsRoot;
        return a.mountPath < b.mountPath;
    });
    if (volumes.isEmpty() || volumes.front().mountPath != QLatin1String("/")) {
        // No table to read, or a root that is only the start-up's rootfs:
        // the root as Qt finds it.
        const QStorageInfo root = QStorageInfo::root();
        volumes.prepend({root.fileSystemType(), root.device(), QStringLiteral("/"), false, root.name()});
    }
    return volumes;
}

DriveKind driveKind(const VolumeFacts& volume)
{
    const QByteArray& type = volume.fileSystemType;
    const QByteArray& device = volume.device;
    if (isAnyOf(type, {"tmpfs", "ramfs"}) || device.startsWith("/dev/zram") || device.startsWith("/dev/ram"))
        return DriveKind::RamDisk;
    if (isAnyOf(type,
                {"nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "ceph", "glusterfs", "9p", "davfs",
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
    const QString path = canonicalDevicePath(device);
    if (!path.startsWith(QLatin1String("/dev/")))
        return false;
    const QString kernelName = path.mid(5);
    if (kernelName.isEmpty() || kernelName.contains(QLatin1Char('/')))
        return false;
    // The block class links to the device's directory; a partition's
    // directory lies inside its disk's, which holds the flag.
    QString directory = QFileInfo(sysfsRoot + QStringLiteral("/class/block/") + kernelName).canonicalFilePath();
    if (directory.isEmpty())
        return false;
    if (QFile::exists(directory + QStringLiteral("/partition")))
        directory = QFileInfo(directory).path();
    QFile flag(directory + QStringLiteral("/removable"));
    return flag.open(QIODevice::ReadOnly) && flag.readAll().trimmed() == "1";
}

bool isPseudoFileSystem(const QByteArray& fileSystemType)
{
    return isAnyOf(fileSystemType, {"proc",       "sysfs",     "cgroup",     "cgroup2",     "devpts",   "mqueue",
                                    "debugfs",    "tracefs",   "securityfs", "pstore",      "bpf",      "configfs",
                                    "fusectl",    "hugetlbfs", "autofs",     "binfmt_misc", "devtmpfs", "efivarfs",
                                    "rpc_pipefs", "nsfs",      "selinuxfs",  "rootfs"});
}

DriveBox::DriveBox(QWidget* parent, VolumeSource volumes) : QComboBox(parent), volumes_(std::move(volumes))
{
    reload();
    connect(this, &QComboBox::activated, this, [this](int index) { emit driveChosen(itemData(index).toString()); });
}

void DriveBox::reload()
{
    const bool hadEntries = count() > 0;
    const QString shown = currentData().toString();
    const QSignalBlocker blocker(this);
    clear();
    for (const VolumeFacts& volume : volumes_())
        addItem(driveIcon(driveKind(volume), style()), driveEntryText(volume), volume.mountPath);
    if (hadEntries)
        showDriveOf(shown);
}

void DriveBox::showPopup()
{
    reload();
    QComboBox::showPopup();
}

void DriveBox::showDriveOf(const QString& directory)
{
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
