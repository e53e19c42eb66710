#pragma once

#include "ctl/ExitCode.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

// One run of a subcommand: its name, its positional arguments (PARAM..., a file, a frame) and the
// parser that holds its options, line options included.
struct Invocation {
    QString command;
    QStringList arguments;
    const QCommandLineParser* parser = nullptr;

    bool isSet(const QString& option) const { return parser->isSet(option); }
    QString value(const QString& option) const { return parser->value(option); }
};
