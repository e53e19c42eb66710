#pragma once

#include "ctl/Invocation.h"

#include "device/Param.h"

#include <QCommandLineOption>
#include <QVector>

#include <optional>

// kt70ctl read [PARAM...]: parameters in their units (all when none is named), as a table, JSON or CSV.
class ReadCommand {
public:
    static QList<QCommandLineOption> options();
    explicit ReadCommand(const Invocation& invocation) : m_invocation(invocation) {}
    ExitCode run();

    // The parameters named, every one when none is; nothing (with the message said) for an unknown name.
    static std::optional<QVector<Param>> paramsNamed(const QStringList& names);

private:
    const Invocation& m_invocation;
};
