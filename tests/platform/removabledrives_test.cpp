/*
 * Runs LinuxRemovableDrives against an imitation of a Linux machine, built from ordinary files and
 * symbolic links in a temporary directory. Before each data row init() replaces the directory and
 * the machine in it. The test then writes the row's mount table, passes the paths of table, sysfs
 * and device folder to LinuxRemovableDrives and compares the list from roots(). The tables name
 * devices as /dev/..., although the nodes lie below the temporary root.
 */
#include <memory>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "linuxremovabledrives.h"
#include "qtestregistry.h"

namespace
{

// Replaces earlier content. A failed mkpath needs no check of its own, because open() then fails
// for want of the folder. Empty bytes succeed too: write() returns 0, which equals the size, and
// an empty file is left.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A machine as the kernel shows it in sysfs and /dev:
//   sda  internal SATA disk (sda1, sda2), not removable
//   sdb  USB stick (sdb1), removable
//   sdc  USB disk (sdc1) that reports itself fixed, also /dev/disk/by-uuid/CAFE-0001
//   sdd  card in a PCI reader, removable, formatted without partitions
//   mmcblk0  card in the built-in slot (mmcblk0p1), removable
//   fd0  floppy, sr0 optical drive: removable, but not drives to write to
//   loop0  flagged removable so that only its kind can leave it out
//   dm-0  the decrypted root, /dev/mapper/cryptroot
class FakeMachine
{
public:
    explicit FakeMachine(const QString &root)
        : m_root(root)
    {
        const QString pci = QStringLiteral("devices/pci0000:00/");
        // The chain stops at the first failure, so m_ok becomes true only when each file and link
        // was made. The device paths matter as much as the flags: sda and sdc both report 0, and
        // what sets sdc apart is its path through usb2.
        m_ok = disk(QStringLiteral("sda"), pci + QStringLiteral("0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda"),
                    "0", {QStringLiteral("sda1"), QStringLiteral("sda2")})
               && disk(QStringLiteral("sdb"),
                       pci + QStringLiteral("0000:00:14.0/usb1/1-1/1-1:1.0/host6/target6:0:0/6:0:0:0/block/sdb"), "1",
                       {QStringLiteral("sdb1")})
               && disk(QStringLiteral("sdc"),
                       pci + QStringLiteral("0000:00:14.0/usb2/2-1/2-1:1.0/host7/target7:0:0/7:0:0:0/block/sdc"), "0",
                       {QStringLiteral("sdc1")})
               && disk(QStringLiteral("sdd"), pci + QStringLiteral("0000:00:1c.0/0000:02:00.0/host8/target8:0:0/8:0:0:0/block/sdd"),
                       "1", {})
               && disk(QStringLiteral("mmcblk0"),
                       pci + QStringLiteral("0000:00:1c.0/0000:03:00.0/mmc_host/mmc0/mmc0:aaaa/block/mmcblk0"), "1",
                       {QStringLiteral("mmcblk0p1")})
               && disk(QStringLiteral("fd0"), QStringLiteral("devices/platform/floppy.0/block/fd0"), "1", {})
               && disk(QStringLiteral("sr0"), pci + QStringLiteral("0000:00:17.0/ata2/host1/target1:0:0/1:0:0:0/block/sr0"),
                       "1", {})
               && disk(QStringLiteral("loop0"), QStringLiteral("devices/virtual/block/loop0"), "1", {})
               && disk(QStringLiteral("dm-0"), QStringLiteral("devices/virtual/block/dm-0"), "0", {})
               && link(QStringLiteral("../../sdc1"), dev(QStringLiteral("disk/by-uuid/CAFE-0001")))
               && link(QStringLiteral("../dm-0"), dev(QStringLiteral("mapper/cryptroot")));
    }

    // QVERIFY inside the constructor would only leave the constructor, so the outcome is kept for
    // init() to check.
    bool ok() const { return m_ok; }
    // Only a path: the table does not exist until a test writes it.
    QString mounts() const { return m_root + QStringLiteral("/mounts"); }
    QString sys() const { return m_root + QStringLiteral("/sys"); }
    // Without a name this gives the device folder itself, with its final slash.
    QString dev(const QString &name = QString()) const { return m_root + QStringLiteral("/dev/") + name; }

private:
    // The target is stored as given and resolved from the folder that holds the link, so it need
    // not exist yet: ../../sdc1 in dev/disk/by-uuid leads to dev/sdc1. If the path is already
    // taken, QFile::link fails and the machine is not ok.
    static bool link(const QString &target, const QString &path)
    {
        return QDir().mkpath(QFileInfo(path).path()) && QFile::link(target, path);
    }

    // The device folder with its removable flag, its partitions below it,
    // each name linked from class/block the way the kernel does, and a node
    // in /dev.
    bool disk(const QString &name, const QString &devicePath, const QByteArray &removable,
              const QStringList &partitions)
    {
        const QString folder = sys() + u'/' + devicePath;
        // Only the disk's folder gets the flag. For a partition such as sdb1 it has to be found
        // one level up, in the folder of sdb.
        bool ok = writeBytes(folder + QStringLiteral("/removable"), removable + '\n');
        for (const QString &node : QStringList{name} + partitions) {
            // A partition's folder lies inside that of its disk: sdb1 ends in block/sdb/sdb1,
            // while sdb itself ends in block/sdb.
            const QString nodePath = node == name ? devicePath : devicePath + u'/' + node;
            if (node != name)
                ok = ok && writeBytes(sys() + u'/' + nodePath + QStringLiteral("/partition"), "1\n");
            // Two steps up from class/block is the sys folder, where nodePath starts. The node is
            // an empty ordinary file, since creating real block devices takes root rights.
            ok = ok && link(QStringLiteral("../../") + nodePath, sys() + QStringLiteral("/class/block/") + node)
                 && writeBytes(dev(node), QByteArray());
        }
        return ok;
    }

    QString m_root;
    bool m_ok = false;
};

}  // namespace

class RemovableDrivesTest final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RemovableDrivesTest)

public:
    // Q_DISABLE_COPY_MOVE declares a copy constructor, which suppresses the implicit default
    // constructor, so it has to be asked for here.
    RemovableDrivesTest() = default;

private:
    // QTemporaryDir deletes its folder when destroyed, so it must outlive init(). The machine
    // keeps only the path and would not hold the folder open.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeMachine> m_machine;

private slots:
    // Qt Test calls this before every data row, not just once per test function, so no table from
    // one row is left for the next. If a check fails here, the test function is not run for that
    // row.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_machine = std::make_unique<FakeMachine>(m_dir->path());
        QVERIFY(m_machine->ok());
    }

    void roots_data()
    {
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<QStringList>("expected");

        // The doubled backslash puts the characters \040 into the table, the octal escape for a
        // space (4 * 8 = 32). A bare space would end the field.
        QTest::newRow("usb stick, space in mount point")
            << QByteArray("/dev/sdb1 /media/user/MY\\040STICK vfat rw,nosuid,nodev 0 0\n")
            << QStringList{QStringLiteral("/media/user/MY STICK")};
        // Three things at once: the removable flag is 0, the device name is a link to sdc1, and a
        // read-only mount must still be listed.
        QTest::newRow("usb disk reporting fixed, read-only, named by uuid")
            << QByteArray("/dev/disk/by-uuid/CAFE-0001 /media/user/BACKUP ext4 ro,relatime 0 0\n")
            << QStringList{QStringLiteral("/media/user/BACKUP")};
        QTest::newRow("removable disk without partitions")
            << QByteArray("/dev/sdd /media/user/CARD exfat rw 0 0\n") << QStringList{QStringLiteral("/media/user/CARD")};
        QTest::newRow("partition of a removable card")
            << QByteArray("/dev/mmcblk0p1 /media/user/SDCARD vfat rw 0 0\n")
            << QStringList{QStringLiteral("/media/user/SDCARD")};
        QTest::newRow("internal disk") << QByteArray("/dev/sda2 / ext4 rw 0 0\n/dev/sda1 /boot/efi vfat rw 0 0\n")
                                       << QStringList();
        // The name is a link to dm-0, which has a virtual device path and a removable flag of 0.
        QTest::newRow("device mapper") << QByteArray("/dev/mapper/cryptroot / ext4 rw 0 0\n") << QStringList();
        // The flag is 1 for the floppy, the optical drive and the loop device, so a test of the
        // flag alone would wrongly list them.
        QTest::newRow("floppy") << QByteArray("/dev/fd0 /media/floppy vfat rw 0 0\n") << QStringList();
        QTest::newRow("optical disc") << QByteArray("/dev/sr0 /media/user/CD iso9660 ro 0 0\n") << QStringList();
        QTest::newRow("loop device") << QByteArray("/dev/loop0 /snap/core/1 squashfs ro 0 0\n") << QStringList();
        QTest::newRow("pseudo file systems")
            << QByteArray("proc /proc proc rw 0 0\ntmpfs /run tmpfs rw 0 0\nsysfs /sys sysfs rw 0 0\n")
            << QStringList();
        // sdz1 has neither an entry in class/block nor a node in the device folder.
        QTest::newRow("device unknown to the kernel") << QByteArray("/dev/sdz1 /media/ghost vfat rw 0 0\n")
                                                      << QStringList();
        // Both lines name the same device, and the mount point listed first is the one kept.
        QTest::newRow("bind mount of a stick")
            << QByteArray("/dev/sdb1 /media/user/STICK vfat rw 0 0\n/dev/sdb1 /srv/share vfat rw 0 0\n")
            << QStringList{QStringLiteral("/media/user/STICK")};
        // The second name resolves to sdc1, so duplicates have to be found by device and not by
        // the text in the table.
        QTest::newRow("one device under two names")
            << QByteArray("/dev/sdc1 /media/a ext4 rw 0 0\n/dev/disk/by-uuid/CAFE-0001 /media/b ext4 rw 0 0\n")
            << QStringList{QStringLiteral("/media/a")};
        // Here the devices differ and the mount point is the duplicate: it may appear once only.
        QTest::newRow("mount point listed twice")
            << QByteArray("/dev/sdb1 /media/x vfat rw 0 0\n/dev/sdd /media/x exfat rw 0 0\n")
            << QStringList{QStringLiteral("/media/x")};
        // Octal again: 011 is 9, a tab, 012 is 10, a newline, and 134 is 92, a backslash.
        QTest::newRow("escaped tab, newline, backslash")
            << QByteArray("/dev/sdb1 /media/a\\011b\\012c\\134d vfat rw 0 0\n")
            << QStringList{QStringLiteral("/media/a\tb\nc\\d")};
        // The first four lines lack fields; the fourth has a device and a mount point but no file
        // system type. The last line has no line break and must still count.
        QTest::newRow("broken lines skipped")
            << QByteArray("garbage\n\n/dev/sdb1\n/dev/sdb1 /media/half\n/dev/sdd /media/user/CARD exfat rw 0 0")
            << QStringList{QStringLiteral("/media/user/CARD")};
        // Mount order, not device order: the USB disk came first.
        QTest::newRow("whole table")
            << QByteArray("/dev/mapper/cryptroot / ext4 rw,relatime 0 0\n"
                          "proc /proc proc rw,nosuid,nodev,noexec,relatime 0 0\n"
                          "sysfs /sys sysfs rw,nosuid,nodev,noexec,relatime 0 0\n"
                          "tmpfs /run tmpfs rw,nosuid,nodev,size=1620000k,mode=755 0 0\n"
                          "/dev/sda1 /boot/efi vfat rw,relatime 0 0\n"
                          "/dev/loop0 /snap/core/1 squashfs ro,nodev,relatime 0 0\n"
                          "/dev/disk/by-uuid/CAFE-0001 /media/user/BACKUP ext4 ro,relatime 0 0\n"
                          "/dev/fd0 /media/floppy vfat rw 0 0\n"
                          "/dev/sr0 /media/user/CD iso9660 ro 0 0\n"
                          "/dev/sdb1 /media/user/MY\\040STICK vfat rw,nosuid,nodev 0 0\n"
                          "/dev/sdb1 /srv/share vfat rw,nosuid,nodev 0 0\n"
                          "/dev/sdd /media/user/CARD exfat rw 0 0\n"
                          "/dev/sdc1 /media/user/BACKUP ext4 rw 0 0\n")
            << QStringList{QStringLiteral("/media/user/BACKUP"), QStringLiteral("/media/user/MY STICK"),
                           QStringLiteral("/media/user/CARD")};
    }

    void roots()
    {
        QFETCH(QByteArray, table);
        QFETCH(QStringList, expected);
        QVERIFY(writeBytes(m_machine->mounts(), table));
        const LinuxRemovableDrives drives(m_machine->mounts(), m_machine->sys(), m_machine->dev());
        // The comparison includes the order. In the whole table 13 lines come down to three: the
        // second mount of sdb1 and the repeated BACKUP line drop out along with the devices that
        // do not qualify.
        QCOMPARE(drives.roots(), expected);
    }

    // Nothing to read gives no drives, not an error.
    void unreadableSystem_data()
    {
        QTest::addColumn<bool>("withMounts");
        QTest::addColumn<bool>("withSys");
        QTest::newRow("no mount table") << false << true;
        QTest::newRow("no sysfs") << true << false;
    }

    void unreadableSystem()
    {
        QFETCH(bool, withMounts);
        QFETCH(bool, withSys);
        // With both table and sysfs present this stick would be listed, as the rows of roots()
        // show, so an empty result comes from the part that is absent.
        const QByteArray stick("/dev/sdb1 /media/user/STICK vfat rw 0 0\n");
        // Nothing creates this path, and it lies in the fresh temporary directory, so it cannot
        // exist by chance.
        const QString missing = m_dir->filePath(QStringLiteral("missing"));
        if (withMounts)
            QVERIFY(writeBytes(m_machine->mounts(), stick));
        const LinuxRemovableDrives drives(withMounts ? m_machine->mounts() : missing,
                                          withSys ? m_machine->sys() : missing, m_machine->dev());
        QCOMPARE(drives.roots(), QStringList());
    }
};

VANTREL_QTEST(RemovableDrivesTest);

#include "removabledrives_test.moc"
