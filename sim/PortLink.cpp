#include "sim/PortLink.h"

#include "serial/ComPortMap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

// A link whose device no longer exists: what a simulator that was killed leaves behind.
bool isStaleLink(const QString& path)
{
    const QFileInfo info(path);
    return info.isSymLink() && !QFileInfo::exists(info.symLinkTarget());
}

} // namespace

PortLink::~PortLink()
{
    remove();
}

bool PortLink::create(const QString& linkPath, const QString& target, QString* error)
{
    const QFileInfo info(linkPath);
    if (!QDir().mkpath(info.absolutePath())) {
        *error = QStringLiteral("cannot create the directory %1").arg(info.absolutePath());
        return false;
    }
    if (isStaleLink(linkPath))
        QFile::remove(linkPath);
    // symlink() fails when the name exists, so two simulators never take the same name.
    if (::symlink(QFile::encodeName(target).constData(), QFile::encodeName(linkPath).constData()) != 0) {
        const int err = errno;
        *error = err == EEXIST ? QStringLiteral("%1 exists already").arg(linkPath)
                               : QStringLiteral("cannot link %1: %2")
                                     .arg(linkPath, QString::fromLocal8Bit(std::strerror(err)));
        return false;
    }
    m_path = linkPath;
    m_target = target;
    return true;
}

int PortLink::createFirstFree(const ComPortMap& map, int from, const QString& target, QString* error)
{
    for (int com = from; com <= ComPortMap::kLastPort; ++com) {
        const QString link = map.overrideLink(com);
        if (QFileInfo(link).isSymLink() && !isStaleLink(link))
            continue;
        if (QFileInfo::exists(link) && !QFileInfo(link).isSymLink())
            continue;
        // Leave a real adapter its number: the link would hide it from the tool.
        if (QFileInfo::exists(ComPortMap::defaultDevice(com)))
            continue;
        if (create(link, target, error))
            return com;
    }
    if (error->isEmpty())
        *error = QStringLiteral("no free COM number in %1").arg(map.overrideDir());
    return 0;
}

void PortLink::remove()
{
    if (m_path.isEmpty())
        return;
    const QFileInfo info(m_path);
    if (info.isSymLink() && info.symLinkTarget() == m_target)
        QFile::remove(m_path);
    m_path.clear();
}
