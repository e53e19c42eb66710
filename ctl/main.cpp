// kt70ctl: the KT70 from a shell. `kt70ctl --help` lists the commands and the exit codes.
#include "ctl/CommandLine.h"
#include "ctl/EnglishMessages.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kt70ctl"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KT70_VERSION));
    EnglishMessages english;
    QCoreApplication::installTranslator(&english);
    return toInt(CommandLine::run(QCoreApplication::arguments()));
}
