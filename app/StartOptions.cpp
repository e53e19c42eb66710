/*
 * Answers the help and version options on the console and tells the caller whether to go on. The
 * arguments are first scanned as plain strings, so on a normal start no application object is
 * created here.
 */
#include "app/StartOptions.h"

#include "app/AppInfo.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>
#include <cstring>

namespace {

// Compares whole arguments, starting after the program name.
bool asksForInfo(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        for (const char* option : {"--help", "-h", "--version", "-v"}) {
            if (std::strcmp(argv[i], option) == 0)
                return true;
        }
    }
    return false;
}

} // namespace

std::optional<int> answerInfoOptions(int argc, char** argv)
{
    if (!asksForInfo(argc, argv))
        return std::nullopt;
    // A core application needs no display, so the answers also work in a bare terminal; it is gone
    // again on return.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(AppInfo::kExecutableName);
    QCoreApplication::setApplicationVersion(QStringLiteral(KT70_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Configure and test the KT70 two-channel NTC temperature transmitter\n"
                       "over Modbus RTU.\n"
                       "Ports: COM1-COM8 /dev/ttyUSB0-7, COM9-COM16 /dev/ttyACM0-7, COM17-COM100\n"
                       "/dev/ttyS0-83; a link comN in $KT70_PORT_DIR (default\n"
                       "~/.config/kt70tool/ports) makes COM N any device."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    // Qt's own options (-platform, -style, ...) are not errors here.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    // parse() is used because process() would print and exit by itself, also on options it does
    // not know.
    parser.parse(QCoreApplication::arguments());
    // Version is tested first, so it wins when both are given.
    if (parser.isSet(version)) {
        std::printf("%s %s\n", qPrintable(QCoreApplication::applicationName()), KT70_VERSION);
        return 0;
    }
    std::printf("%s", qPrintable(parser.helpText()));
    return 0;
}
