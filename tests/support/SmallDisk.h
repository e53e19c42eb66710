#pragma once

#include <QString>
#include <QTemporaryDir>

// A file system of a few kilobytes for disk-full tests: a tmpfs mounted on a temporary folder, when the
// test may mount (root), and unmounted when the object goes. Nothing outside the folder is touched, so
// no device node is ever written. Tests that cannot mount say so with why().
class SmallDisk {
public:
    explicit SmallDisk(qint64 bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool isMounted() const { return m_mounted; }
    const QString& why() const { return m_why; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

    // Takes all but about `left` bytes with a filler file; false when the disk could not be filled.
    bool fillLeaving(qint64 left = 0);
    // Gives the filler's room back.
    void empty();

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_why;
};
