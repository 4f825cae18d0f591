#pragma once

#include <QString>

#include "removabledrives.h"

// Removable drives as Linux sees them: the mounted file systems whose block
// device the kernel calls removable or which hangs off a USB bus (sticks and
// card readers often claim to be fixed disks). Floppy, optical and loop
// devices are left out, as the Windows program offers no item for them.
class LinuxRemovableDrives final : public RemovableDrives
{
public:
    // Reads the mount table from mountTable, the kernel's device tree from
    // sysRoot and resolves device names under devRoot; the defaults are the
    // running system's, and tests point them at a made-up tree.
    explicit LinuxRemovableDrives(const QString &mountTable = QStringLiteral("/proc/self/mounts"),
                                  const QString &sysRoot = QStringLiteral("/sys"),
                                  const QString &devRoot = QStringLiteral("/dev"));

    // The mount points of removable drives in mount-table order, a drive
    // mounted twice (bind mounts) and a mount point listed twice only the
    // first time. Read-only mounts are listed too. Empty when the table
    // cannot be read; never throws.
    QStringList roots() const override;

private:
    QString blockName(const QString &device) const;
    bool isRemovable(const QString &name) const;

    QString m_mountTable;
    QString m_sysRoot;
    QString m_devRoot;
};
