#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <cstdint>

namespace teilomat {

// One mount of the kernel's mount table.
struct MountEntry {
    QString mountPath;         // decoded as every file name, so no byte is lost
    QByteArray device;         // the mount's source: a device, "server:/export", "tmpfs", ...
    QByteArray fileSystemType; // "ext4", "vfat", "nfs4", ...
    bool operator==(const MountEntry&) const = default;
};

// The mounts of a table in the format of /proc/self/mountinfo, in its order
// (a later mount at the same path lies over the earlier one). The kernel
// writes a blank, tab, line end or backslash in a path as "\" and three
// octal digits; these are read back to their bytes. Lines that do not have
// the format are left out.
QList<MountEntry> parseMountInfo(QByteArrayView text);

// The mounts of this process; empty when the table cannot be read.
QList<MountEntry> readMountTable();

// The size in bytes of the file system mounted at the path, or 0 when the
// system cannot tell it (the kernel's pseudo file systems have none).
std::int64_t volumeBytesTotal(const QString& mountPath);

} // namespace teilomat
