#pragma once

#include "ctl/Invocation.h"

#include <QCommandLineOption>
#include <QStringList>

#include <optional>

class Frame;

// kt70ctl raw "01 03 00 28 00 01": the frame with its check sequence appended, sent as it is; the
// reply printed as hex and decoded.
class RawCommand {
public:
    static QList<QCommandLineOption> options() { return {}; }
    explicit RawCommand(const Invocation& invocation) : m_invocation(invocation) {}
    ExitCode run();

    // "station 1, read 1 register from 0x0028: 0x0028 = 253 (ch1 25.3 °C)", "station 1, exception 02 (...)"
    static QString decode(const Frame& request, const Frame& reply);
    // The station, function and data bytes of "01 03 00 28 00 01"; nothing, with the reason in error,
    // for text that is not hex pairs or too long for a frame.
    static std::optional<QByteArray> parseFrame(const QStringList& arguments, QString* error);

    // What fits into the largest RTU frame beside its 2-byte check.
    static constexpr int kMaxMessageBytes = 256 - 2;

private:
    const Invocation& m_invocation;
};
