#include "drivebox.h"

#include <QSignalBlocker>
#include <QStorageInfo>

#include <algorithm>
#include <array>

namespace teilomat {

namespace {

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
    if (mountPath == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == mountPath || path.startsWith(mountPath + QLatin1Char('/'));
}

} // namespace

bool isPseudoFileSystem(const QByteArray& fileSystemType)
{
    static constexpr std::array<const char*, 22> pseudo{
        "proc", "sysfs", "cgroup", "cgroup2", "devpts", "mqueue", "debugfs", "tracefs",
        "securityfs", "pstore", "bpf", "configfs", "fusectl", "hugetlbfs", "autofs",
        "binfmt_misc", "devtmpfs", "efivarfs", "rpc_pipefs", "nsfs", "selinuxfs", "rootfs"};
    return std::any_of(pseudo.begin(), pseudo.end(),
                       [&](const char* type) { return fileSystemType == type; });
}

DriveBox::DriveBox(QWidget* parent) : QComboBox(parent)
{
    reload();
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
    std::sort(volumes.begin(), volumes.end(), [](const QStorageInfo& a, const QStorageInfo& b) {
        if (a.isRoot() != b.isRoot())
            return a.isRoot();
        return a.rootPath() < b.rootPath();
    });
    // A volume mounted over another at the same path shows once.
    volumes.erase(std::unique(volumes.begin(), volumes.end(),
                              [](const QStorageInfo& a, const QStorageInfo& b) { return a.rootPath() == b.rootPath(); }),
                  volumes.end());
    if (volumes.isEmpty() || !volumes.front().isRoot())
        volumes.prepend(QStorageInfo::root());

    const QSignalBlocker blocker(this);
    clear();
    for (const QStorageInfo& volume : volumes)
        addItem(entryText(volume), volume.rootPath());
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
