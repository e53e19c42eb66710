#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

class StationBus;

// The simulator's control commands, one line each (from stdin or the --control FIFO): bath temperature,
// drift, noise, sensor fault and sensor of a channel, hardware ID, muting, stuck registers; summary()
// lists them with their arguments. Without a `station A` prefix a command applies to every station.
// Each line gets one acknowledgement: "ok <command>" once it has taken effect, or
// "error <what is wrong>: <command>", and then nothing has changed.
class ControlInterpreter {
public:
    explicit ControlInterpreter(StationBus& bus);

    // Nothing for a blank line or a comment (#...).
    std::optional<QString> execute(const QString& line, std::chrono::milliseconds elapsed);

    // The command list above, for --help.
    static QString summary();

private:
    StationBus& m_bus;
};
