// kt70ctl: the KT70 from a shell. `kt70ctl --help` lists the commands and the exit codes.
#include "ctl/CertificateModule.h"
#include "ctl/CommandLine.h"
#include "ctl/EnglishMessages.h"
#include "ctl/QtMessages.h"

#include <QCoreApplication>

#include <memory>

namespace {

// The calibration certificate is drawn with Qt's painter, which needs a GUI application. kt70ctl never
// shows a window, so the offscreen platform serves, with or without a display; the other commands keep
// the lighter core application and never load Qt Gui. Without the module calibrate still runs on the
// core application, and writing a certificate reports why it cannot.
std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const int at = CommandLine::findCommand(arguments);
    if (at < 0 || arguments.at(at) != QLatin1String("calibrate"))
        return std::make_unique<QCoreApplication>(argc, argv);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QString unused;
    if (std::unique_ptr<QCoreApplication> app = CertificateModule::makeApplication(argc, argv, &unused))
        return app;
    return std::make_unique<QCoreApplication>(argc, argv);
}

} // namespace

int main(int argc, char** argv)
{
    QtMessages::install();
    const std::unique_ptr<QCoreApplication> app = makeApplication(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kt70ctl"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KT70_VERSION));
    EnglishMessages english;
    QCoreApplication::installTranslator(&english);
    return toInt(CommandLine::run(QCoreApplication::arguments()));
}
