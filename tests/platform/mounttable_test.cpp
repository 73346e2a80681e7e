// The kernel's mount table, read back to the bytes of each path.
#include "platform/filename.h"
#include "platform/mounttable.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace teilomat {
namespace {

TEST(MountTable, ReadsPathSourceAndTypeOfEachWellFormedLine)
{
    const QByteArray table = "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
                             // Optional fields stand before the "-".
                             "28 1 254:0 / / rw,relatime shared:1 master:2 - ext4 /dev/vda rw,discard\n"
                             // Blank, tab and backslash come escaped; a byte that is no UTF-8 comes as it is.
                             "40 28 8:17 / /media/anna/USB\\040STICK\\011a\\134b rw - vfat /dev/sdb1 rw\n"
                             "41 28 8:18 / /media/M\xFCll rw - exfat /dev/sdb2 rw\n"
                             "42 28 0:40 / /net/daten rw - nfs4 server:/export\\040x rw\n"
                             // A "\" that does not lead three octal digits is just a backslash.
                             "43 28 0:41 / /mnt/a\\8b\\04 rw - tmpfs tmpfs rw\n"
                             "bad line\n"
                             "44 28 0:42 / /mnt/no-separator rw shared:3 ext4 /dev/sdc1 rw\n"
                             "45 28 0:43 / /mnt/last rw - xfs /dev/sdd1 rw";
    const QList<MountEntry> entries = parseMountInfo(table);
    const QList<MountEntry> expected{
        {"/proc", "proc", "proc"},
        {"/", "/dev/vda", "ext4"},
        {"/media/anna/USB STICK\ta\\b", "/dev/sdb1", "vfat"},
        {decodeFileName("/media/M\xFCll"), "/dev/sdb2", "exfat"},
        {"/net/daten", "server:/export x", "nfs4"},
        {"/mnt/a\\8b\\04", "tmpfs", "tmpfs"},
        {"/mnt/last", "/dev/sdd1", "xfs"},
    };
    EXPECT_EQ(entries, expected);
    ASSERT_EQ(entries.size(), expected.size());
    EXPECT_EQ(encodeFileName(entries[3].mountPath), QByteArray("/media/M\xFCll"));
}

TEST(MountTable, ThisProcessHasARootAndItsSize)
{
    const QList<MountEntry> entries = readMountTable();
    ASSERT_FALSE(entries.isEmpty());
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const MountEntry& e) { return e.mountPath == "/"; }));
    EXPECT_GT(volumeBytesTotal(QStringLiteral("/")), 0);
    EXPECT_EQ(volumeBytesTotal(QStringLiteral("/surely/not/mounted/here")), 0);
}

} // namespace
} // namespace teilomat
