#pragma once

#include "device/Line.h"

#include <QByteArray>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <vector>

class Timer;
class VirtualClock;

// A scripted byte line on the virtual clock. Each write takes the next script, if any, else asks the
// responder: a list of pieces that arrive that many milliseconds after the write. Bytes can also be
// delivered at set times, the line lost at a set time, opens refused and writes failed.
class FakeLine : public Line {
    Q_OBJECT
public:
    struct Piece {
        qint64 afterMs; // at least 1: bytes never arrive in the same instant as the write
        QByteArray bytes;
    };
    using Script = std::vector<Piece>;
    struct Write {
        qint64 at;
        QByteArray bytes;
    };

    explicit FakeLine(VirtualClock& clock, QObject* parent = nullptr);
    ~FakeLine() override;

    // Set-up.
    void refuseOpen(Outcome::Kind kind) { m_openRefusal = kind; }
    void failWrites(Outcome::Kind kind, int count = -1);
    void script(Script pieces) { m_scripts.push_back(std::move(pieces)); }
    std::function<Script(const QByteArray& written)> responder;
    void deliverAt(qint64 atMs, const QByteArray& bytes);
    void loseAt(qint64 atMs);
    // Bytes already in the input that readyRead() has not announced yet.
    void preload(const QByteArray& bytes) { m_input.append(bytes); }

    // Inspection.
    const std::vector<Write>& writes() const { return m_writes; }
    int discards() const { return m_discards; }
    // Bytes that arrived and were thrown away by discardInput().
    QByteArray discarded() const { return m_discarded; }

    // Line
    Outcome open(const PortSettings& settings) override;
    void close() override;
    bool isOpen() const override { return m_open; }
    Outcome write(const QByteArray& bytes) override;
    QByteArray readAll() override;
    void discardInput() override;
    PortSettings settings() const override { return m_settings; }

private:
    void at(qint64 atMs, std::function<void()> action);

    VirtualClock& m_clock;
    PortSettings m_settings;
    bool m_open = false;
    bool m_lost = false;
    std::optional<Outcome::Kind> m_openRefusal;
    Outcome::Kind m_writeFailure = Outcome::Kind::Ok;
    int m_writeFailures = 0;
    std::list<Script> m_scripts;
    std::vector<Write> m_writes;
    std::list<std::unique_ptr<Timer>> m_events;
    QByteArray m_input;
    QByteArray m_discarded;
    int m_discards = 0;
};
