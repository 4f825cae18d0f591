#include "linuxremovabledrives.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace
{

const QLatin1String devFolder("/dev/");

// The mount table writes space, tab, newline and backslash in a field as
// three octal digits after a backslash (\040, \011, \012, \134).
QString decodeField(const QByteArray &field)
{
    QByteArray bytes;
    bytes.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const auto isOctal = [&](qsizetype at) {
            return at < field.size() && field[at] >= '0' && field[at] <= '7';
        };
        if (field[i] == '\\' && isOctal(i + 1) && isOctal(i + 2) && isOctal(i + 3)) {
            const int value = (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
            bytes.append(static_cast<char>(value));
            i += 3;
        } else {
            bytes.append(field[i]);
        }
    }
    return QFile::decodeName(bytes);
}

// Devices that are removable to the kernel but are not drives one writes a
// file to: floppies (A: had no item on Windows either), optical discs, and
// loop devices, which are files of some other drive.
bool isExcludedDevice(const QString &name)
{
    return name.startsWith(QLatin1String("fd")) || name.startsWith(QLatin1String("sr"))
           || name.startsWith(QLatin1String("loop"));
}

bool readsOne(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(16).trimmed() == "1";
}

}  // namespace

LinuxRemovableDrives::LinuxRemovableDrives(const QString &mountTable, const QString &sysRoot,
                                           const QString &devRoot)
    : m_mountTable(mountTable)
    , m_sysRoot(sysRoot)
    , m_devRoot(devRoot)
{
}

QStringList LinuxRemovableDrives::roots() const
{
    try {
        QFile file(m_mountTable);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // The kernel's table reports no size, so it is read to its end.
        const QByteArray table = file.readAll();

        QStringList roots;
        QSet<QString> devices;
        for (const QByteArray &line : table.split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() < 3)
                continue;
            const QString device = decodeField(fields[0]);
            const QString mountPoint = decodeField(fields[1]);
            if (!device.startsWith(devFolder) || mountPoint.isEmpty())
                continue;
            const QString name = blockName(device);
            if (name.isEmpty() || isExcludedDevice(name) || devices.contains(name)
                || roots.contains(mountPoint) || !isRemovable(name))
                continue;
            devices.insert(name);
            roots.append(mountPoint);
        }
        return roots;
    } catch (...) {
        return {};
    }
}

// The kernel's name of device ("sdb1" for /dev/sdb1 and for a
// /dev/disk/by-uuid/... link to it), or an empty string.
QString LinuxRemovableDrives::blockName(const QString &device) const
{
    const QString local = QDir(m_devRoot).filePath(device.mid(devFolder.size()));
    QString resolved = QFileInfo(local).canonicalFilePath();
    // A device node missing from the /dev we can see still has its own name.
    if (resolved.isEmpty())
        resolved = QDir::cleanPath(local);
    return QFileInfo(resolved).fileName();
}

bool LinuxRemovableDrives::isRemovable(const QString &name) const
{
    const QString sys = QFileInfo(m_sysRoot).canonicalFilePath();
    const QString node = QFileInfo(m_sysRoot + QStringLiteral("/class/block/") + name).canonicalFilePath();
    if (sys.isEmpty() || node.isEmpty() || !node.startsWith(sys + u'/'))
        return false;
    // USB sticks and card readers often report a fixed disk; where the device
    // hangs in the tree tells the truth.
    if (node.mid(sys.size()).contains(QLatin1String("/usb")))
        return true;
    // A partition carries no flag of its own; its disk, the folder above, does.
    const QString own = node + QStringLiteral("/removable");
    return QFileInfo::exists(own) ? readsOne(own) : readsOne(QFileInfo(node).path() + QStringLiteral("/removable"));
}
