// kt70ctl: the KT70 from a shell. `kt70ctl --help` lists the commands and the exit codes.
#include "ctl/CertificateModule.h"
#include "ctl/CommandLine.h"
#include "ctl/Console.h"
#include "ctl/QtMessages.h"

#include "device/ExclusiveUse.h"
#include "translations/Translator.h"

#include <QCoreApplication>

#include <algorithm>
#include <memory>

namespace {

// The calibration certificate is drawn with Qt's painter, which needs a GUI application. kt70ctl never
// shows a window, so the offscreen platform serves, with or without a display; the other commands keep
// the lighter core application and never load Qt Gui (`history --certificate` draws too). Without the module
// calibrate still runs on the core application, and writing a certificate reports why it cannot.
std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const int at = CommandLine::findCommand(arguments);
    const auto certificate = [&arguments] {
        return std::any_of(arguments.begin(), arguments.end(),
                           [](const QString& a) { return a.startsWith(QLatin1String("--certificate")); });
    };
    const bool draws = at >= 0 && (arguments.at(at) == QLatin1String("calibrate") ||
                                   (arguments.at(at) == QLatin1String("history") && certificate()));
    if (!draws)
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
    // A port left marked for exclusive use would refuse the next command of an ordinary user.
    ExclusiveUse::releaseOnEndingSignals();
    const std::unique_ptr<QCoreApplication> app = makeApplication(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kt70ctl"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KT70_VERSION));
    // kt70ctl speaks English: the shared libraries' texts (traffic log, calibration refusals, port
    // problems) come from the same compiled-in catalogue as the window's English.
    if (!Translator::apply(Translator::Language::English))
        Console::message(
            QStringLiteral("the English catalogue could not be loaded; some messages stay Chinese"));
    const ExitCode code = CommandLine::run(QCoreApplication::arguments());
    if (!Console::finish() && code == ExitCode::Success)
        return toInt(ExitCode::OutputFailed);
    return toInt(code);
}
