#include "ctl/CertificateModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace {

constexpr char kFileName[] = "kt70ctl-certificate.so";

// Where kt70ctl is: the module is looked for beside it and where the package installs it, so that an
// unpacked package runs from any root. The application may not exist yet (makeApplication).
QString programDir()
{
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    return self.isEmpty() ? QCoreApplication::applicationDirPath() : self;
}

QLibrary* module(QString* error)
{
    static QLibrary library;
    if (library.isLoaded())
        return &library;
    const QDir dir(programDir());
    const QStringList candidates = {
        dir.filePath(QLatin1String(kFileName)),
        QDir::cleanPath(dir.filePath(QStringLiteral(KT70_CTL_MODULE_DIR "/") + QLatin1String(kFileName)))};
    for (const QString& path : candidates) {
        if (!QFileInfo::exists(path))
            continue;
        library.setFileName(path);
        // Qt Gui's objects must outlive the library object: the module stays until the process ends.
        library.setLoadHints(QLibrary::PreventUnloadHint);
        if (library.load())
            return &library;
        *error = library.errorString();
        return nullptr;
    }
    *error = QStringLiteral("%1 not found in %2")
                 .arg(QLatin1String(kFileName), candidates.join(QStringLiteral(", ")));
    return nullptr;
}

template <typename Entry> Entry entry(const char* name, QString* error)
{
    QLibrary* library = module(error);
    if (!library)
        return nullptr;
    const auto found = reinterpret_cast<Entry>(library->resolve(name));
    if (!found)
        *error = library->errorString();
    return found;
}

} // namespace

namespace CertificateModule {

std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv, QString* error)
{
    const auto make = entry<MakeApplication>(kMakeApplicationName, error);
    return std::unique_ptr<QCoreApplication>(make ? make(&argc, argv) : nullptr);
}

bool write(const CalibrationRecord& record, const QString& path, QString* error)
{
    QString reason;
    const auto draw = entry<Write>(kWriteName, &reason);
    if (!draw) {
        if (error)
            *error = reason;
        return false;
    }
    return draw(&record, &path, error);
}

} // namespace CertificateModule
