// The drive box: the mounted volumes, their kinds, labels and pictures.
#include "gui/drivebox.h"
#include "platform/filename.h"
#include "support/testkit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace teilomat {
namespace {

using namespace testkit;

TEST(DriveBox, PseudoFileSystemsStayOut)
{
    for (const char* type : {"proc", "sysfs", "cgroup", "cgroup2", "devpts", "mqueue", "debugfs"})
        EXPECT_TRUE(isPseudoFileSystem(type)) << type;
    // overlay and tmpfs have no disk of their own behind them either, yet they hold users' files
    // and stay in the list.
    for (const char* type : {"ext4", "xfs", "btrfs", "vfat", "overlay", "nfs", "tmpfs"})
        EXPECT_FALSE(isPseudoFileSystem(type)) << type;
}

TEST(DriveBox, ListsTheRootFirstWithItsDevice)
{
    // Without a reader of its own the box lists the volumes of the machine that runs the test.
    // Only what holds on each such machine is checked: the root is mounted, and its entry has the
    // form "/ [...]".
    DriveBox drives;
    ASSERT_GT(drives.count(), 0);
    EXPECT_EQ(drives.mountPaths().front(), QStringLiteral("/"));
    EXPECT_TRUE(drives.itemText(0).startsWith(QStringLiteral("/ [")));
    EXPECT_TRUE(drives.itemText(0).endsWith(QLatin1Char(']')));
    // The mount table can name the root more than once when mounts are stacked on it; the list
    // shows it once.
    EXPECT_EQ(drives.mountPaths().count(QStringLiteral("/")), 1);
    drives.showDriveOf(QStringLiteral("/"));
    EXPECT_EQ(drives.currentIndex(), 0);
}

TEST(DriveBox, TellsTheKindOfEachVolume)
{
    // The cases also fix which fact wins. The file system type beats the mount folder, so a tmpfs
    // under /media is a RAM disk, and iso9660 is optical even on a removable disk. A zram device
    // makes a RAM disk of an ext2 volume. A place below /media or /run/media makes a volume
    // removable without the disk's flag, but "/mediathek" only shares the first letters and stays
    // fixed.
    const struct {
        const char* type;
        const char* device;
        const char* mountPath;
        bool removableDisk;
        DriveKind kind;
    } cases[] = {
        {"ext4", "/dev/vda", "/", false, DriveKind::Fixed},
        {"overlay", "overlay", "/", false, DriveKind::Fixed},
        {"xfs", "/dev/mapper/vg-home", "/home", false, DriveKind::Fixed},
        {"btrfs", "/dev/nvme0n1p2", "/mediathek", false, DriveKind::Fixed},
        {"vfat", "/dev/sdb1", "/mnt/stick", true, DriveKind::Removable},
        {"exfat", "/dev/sdc1", "/media/anna/KAMERA", false, DriveKind::Removable},
        {"ext4", "/dev/sdd1", "/run/media/anna/Sicherung", false, DriveKind::Removable},
        {"iso9660", "/dev/sr0", "/media/cdrom", true, DriveKind::Optical},
        {"udf", "/dev/sr1", "/mnt/dvd", false, DriveKind::Optical},
        {"nfs4", "server:/export/daten", "/net/daten", false, DriveKind::Network},
        {"cifs", "//server/freigabe", "/mnt/freigabe", false, DriveKind::Network},
        {"fuse.sshfs", "anna@host:", "/home/anna/fern", false, DriveKind::Network},
        {"tmpfs", "tmpfs", "/tmp", false, DriveKind::RamDisk},
        {"ramfs", "none", "/mnt/ram", false, DriveKind::RamDisk},
        {"ext2", "/dev/zram1", "/var/cache", false, DriveKind::RamDisk},
        {"tmpfs", "tmpfs", "/media/ram", false, DriveKind::RamDisk},
    };
    for (const auto& c : cases) {
        const VolumeFacts volume{c.type, c.device, QLatin1String(c.mountPath), c.removableDisk, {}};
        EXPECT_EQ(driveKind(volume), c.kind) << c.type << " " << c.device << " " << c.mountPath;
    }
}

TEST(DriveBox, RemovableFlagComesFromTheDiskOfAPartition)
{
    // A sysfs tree as the kernel builds it: the block class links to the
    // devices' directories, and a partition's lies inside its disk's.
    QTemporaryDir sysfs;
    ASSERT_TRUE(sysfs.isValid());
    const QString root = sysfs.path();
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("class/block")));
    // Builds one disk with its partitions. For "sdb" with "sdb1" and "sdb2" it makes
    // devices/pci0/block/sdb with the removable file, sdb1 and sdb2 inside it, and three links in
    // class/block. Only the disk's directory gets the flag, so a lookup for a partition has to go
    // on to its parent.
    const auto disk = [&](const char* name, const char* removable, QStringList partitions) {
        const QString directory = root + QStringLiteral("/devices/pci0/block/") + QLatin1String(name);
        ASSERT_TRUE(QDir().mkpath(directory));
        writeFile(directory + QStringLiteral("/removable"), QByteArray(removable) + '\n');
        // The empty name stands for the disk itself, which goes through the loop first and gets
        // its link like its partitions.
        partitions.prepend(QString());
        for (const QString& partition : partitions) {
            const QString own = partition.isEmpty() ? directory : directory + '/' + partition;
            if (!partition.isEmpty()) {
                ASSERT_TRUE(QDir().mkpath(own));
                writeFile(own + QStringLiteral("/partition"), "1\n");
            }
            const QString link = root + QStringLiteral("/class/block/") + QFileInfo(own).fileName();
            ASSERT_TRUE(QFile::link(own, link));
        }
    };
    disk("sda", "0", {"sda1"});
    disk("sdb", "1", {"sdb1", "sdb2"});
    // "/dev/sdb2" is found by its link, which leads into the directory of sdb, whose flag is 1.
    // "/dev/sdz9" has no entry in the tree, and "tmpfs" and "server:/export" are no device paths;
    // these count as not removable instead of failing.
    const struct {
        const char* device;
        bool removable;
    } cases[] = {{"/dev/sda", false},  {"/dev/sda1", false}, {"/dev/sdb", true},       {"/dev/sdb2", true},
                 {"/dev/sdz9", false}, {"tmpfs", false},     {"server:/export", false}};
    for (const auto& c : cases)
        EXPECT_EQ(isRemovableDisk(c.device, root), c.removable) << c.device;
}

TEST(DriveBox, EntryShowsTheLabelOrElseTheDevice)
{
    const struct {
        const char* device;
        QString mountPath;
        QString label;
        QString text;
    } cases[] = {
        {"/dev/sdb1", "/media/x", "USBSTICK", "/media/x [USBSTICK]"},
        {"/dev/sdb1", "/media/x", "", "/media/x [/dev/sdb1]"},
        {"/dev/vda", "/", "", "/ [/dev/vda]"},
        {"/dev/sdc1", "/media/anna/Fotos 2024", "Fotos 2024", "/media/anna/Fotos 2024 [Fotos 2024]"},
        {"server:/export", "/net/daten", "", "/net/daten [server:/export]"},
        {"tmpfs", "/tmp", "", "/tmp [tmpfs]"},
        {"/dev/sdd1", decodeFileName("/media/M\xFCll"), decodeFileName("M\xFCll"),
         decodeFileName("/media/M\xFCll [M\xFCll]")},
    };
    for (const auto& c : cases) {
        const VolumeFacts volume{"vfat", c.device, c.mountPath, false, c.label};
        // Compared as file name bytes, so that a name that is not UTF-8 is checked by its original
        // bytes.
        EXPECT_EQ(encodeFileName(driveEntryText(volume)), encodeFileName(c.text)) << c.device;
    }
}

TEST(DriveBox, LabelsComeFromTheLinksOfTheLabelDirectory)
{
    // A device directory and its label links as udev makes them: the name
    // of a link is the label, with what a name cannot hold escaped.
    QTemporaryDir dev;
    ASSERT_TRUE(dev.isValid());
    const QString root = dev.path();
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("disk/by-label")));
    writeFile(root + QStringLiteral("/sdb1"), "");
    writeFile(root + QStringLiteral("/sdc1"), "");
    ASSERT_TRUE(QFile::link(QStringLiteral("../../sdb1"), root + QStringLiteral("/disk/by-label/USBSTICK")));
    // The link's name holds a literal backslash and "x20". Just two hex digits belong to the
    // escape, so "Fotos\x202024" reads as "Fotos", a blank and "2024".
    ASSERT_TRUE(QFile::link(QStringLiteral("../../sdc1"), root + QStringLiteral("/disk/by-label/Fotos\\x202024")));
    // This link leads nowhere, and its label must be missing from the result.
    ASSERT_TRUE(QFile::link(QStringLiteral("../../weg"), root + QStringLiteral("/disk/by-label/WEG")));
    // The labels are keyed by the resolved path of the device. The temporary folder may itself lie
    // behind a link, so the expected keys are built from its canonical path.
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    const QHash<QString, QString> expected{{canonicalRoot + QStringLiteral("/sdb1"), QStringLiteral("USBSTICK")},
                                           {canonicalRoot + QStringLiteral("/sdc1"), QStringLiteral("Fotos 2024")}};
    EXPECT_EQ(volumeLabels(root + QStringLiteral("/disk/by-label")), expected);
    EXPECT_TRUE(volumeLabels(root + QStringLiteral("/missing")).isEmpty());
}

// The list is read each time it opens, with the mouse or the keyboard: a
// volume mounted since shows, one taken away goes; the entry shown stays
// (or falls to the volume that holds its path), and nothing is emitted.
TEST(DriveBox, OpeningTheListReadsTheVolumesAgain)
{
    const VolumeFacts rootVolume{"ext4", "/dev/vda", "/", false, {}};
    const VolumeFacts home{"ext4", "/dev/vdb", "/home", false, {}};
    const VolumeFacts stick{"vfat", "/dev/sdb1", "/media/x", true, "USBSTICK"};
    QList<VolumeFacts> volumes{rootVolume, home};
    int reads = 0;
    // The reader captures the list by reference, so a later change to it acts like a mount or
    // unmount that the box learns of at its next read.
    DriveBox drives(nullptr, [&] {
        ++reads;
        return volumes;
    });
    drives.show();
    // The popup is opened by real input events, which need the window on the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&drives));
    // Both "/" and "/home" hold this path; the longer mount path wins.
    drives.showDriveOf(QStringLiteral("/home/anna"));
    ASSERT_EQ(drives.currentText(), QStringLiteral("/home [/dev/vdb]"));
    // The spies start after the setup, so they see only what opening the list causes.
    QSignalSpy chosen(&drives, &DriveBox::driveChosen);
    QSignalSpy indexChanges(&drives, &QComboBox::currentIndexChanged);

    volumes.append(stick);
    QTest::mouseClick(&drives, Qt::LeftButton);
    ASSERT_TRUE(drives.view()->isVisible());
    EXPECT_EQ(drives.mountPaths(), QStringList({"/", "/home", "/media/x"}));
    EXPECT_EQ(drives.itemText(2), QStringLiteral("/media/x [USBSTICK]"));
    EXPECT_EQ(drives.currentText(), QStringLiteral("/home [/dev/vdb]"));
    // The list has to be closed again, or the key press below would not be a fresh opening.
    drives.hidePopup();

    // The volume of the shown entry goes away. Its path "/home" now lies on the root volume, so
    // the box falls back to "/".
    volumes = {rootVolume, stick};
    const int readsBefore = reads;
    QTest::keyClick(&drives, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(drives.view()->isVisible());
    // One opening costs exactly one read.
    EXPECT_EQ(reads, readsBefore + 1);
    EXPECT_EQ(drives.mountPaths(), QStringList({"/", "/media/x"}));
    EXPECT_EQ(drives.currentText(), QStringLiteral("/ [/dev/vda]"));
    drives.hidePopup();

    EXPECT_EQ(chosen.count(), 0);
    // The current entry moved from index 1 to index 0 when /home went, yet listeners must not take
    // this for a choice by the user.
    EXPECT_EQ(indexChanges.count(), 0);
}

TEST(DriveBox, EveryEntryHasAPictureOfItsKind)
{
    DriveBox drives;
    ASSERT_GT(drives.count(), 0);
    for (int i = 0; i < drives.count(); ++i)
        EXPECT_FALSE(drives.itemIcon(i).pixmap(drives.iconSize()).isNull()) << drives.itemText(i).toStdString();
}

// Each kind of drive shows the picture that the icon theme gives its kind,
// or the style's own where the theme has none, so no kind borrows
// another's picture.
TEST(DriveBox, EachKindShowsThePictureOfItsKind)
{
    const struct {
        VolumeFacts volume;
        DriveKind kind;
        const char* themeName;
        QStyle::StandardPixmap stylePicture;
    } cases[] = {
        {{"ext4", "/dev/vda", "/", false, {}}, DriveKind::Fixed, "drive-harddisk", QStyle::SP_DriveHDIcon},
        {{"vfat", "/dev/sdb1", "/media/x", true, {}},
         DriveKind::Removable,
         "drive-removable-media",
         QStyle::SP_DriveFDIcon},
        {{"iso9660", "/dev/sr0", "/mnt/cd", false, {}}, DriveKind::Optical, "drive-optical", QStyle::SP_DriveCDIcon},
        {{"nfs4", "server:/export", "/net/daten", false, {}},
         DriveKind::Network,
         "network-server",
         QStyle::SP_DriveNetIcon},
        {{"tmpfs", "tmpfs", "/tmp", false, {}}, DriveKind::RamDisk, "media-flash", QStyle::SP_ComputerIcon},
    };
    QList<VolumeFacts> volumes;
    for (const auto& c : cases)
        volumes.append(c.volume);
    DriveBox drives(nullptr, [&] { return volumes; });
    // The entries keep the order of the reader's list, so index i means the same volume in the
    // box, in the cases and in the expected pictures.
    ASSERT_EQ(drives.count(), int(std::size(cases)));
    // Icons cannot be compared directly, so they are drawn at the size the box uses and compared
    // as images.
    const auto picture = [&](const QIcon& icon) { return icon.pixmap(drives.iconSize()).toImage(); };

    QList<QImage> expected;
    for (int i = 0; i < drives.count(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.themeName);
        // Checks the premise first: if the volume were of another kind, a wrong picture would be
        // blamed on the box.
        ASSERT_EQ(driveKind(c.volume), c.kind);
        expected.append(
            picture(QIcon::fromTheme(QLatin1String(c.themeName), drives.style()->standardIcon(c.stylePicture))));
        // Two null images are equal, so without this a missing picture on both sides would pass as
        // a match.
        ASSERT_FALSE(expected.back().isNull());
        EXPECT_EQ(picture(drives.itemIcon(i)), expected.back());
    }
    // Where the theme (or style) has two pictures, their kinds show two.
    int differentPairs = 0;
    for (int i = 0; i < drives.count(); ++i) {
        for (int j = i + 1; j < drives.count(); ++j) {
            // A theme or style may give two kinds the same picture; such a pair can tell nothing
            // and is passed over.
            if (expected[i] == expected[j])
                continue;
            ++differentPairs;
            EXPECT_NE(picture(drives.itemIcon(i)), picture(drives.itemIcon(j)))
                << cases[i].themeName << " / " << cases[j].themeName;
        }
    }
    // If all ten pairs of the five kinds were passed over, the loop would have checked nothing;
    // the test then fails instead of passing empty.
    EXPECT_GT(differentPairs, 0) << "one picture for every kind: nothing here tells the kinds apart";
}

} // namespace
} // namespace teilomat
