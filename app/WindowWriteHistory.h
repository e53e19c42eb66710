#pragma once

#include "history/HistoryEvent.h"
#include "trafficlog/SessionTraffic.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class RequestSession;
struct RequestOutcome;

// The main window's writes as events of the module's history. It watches the window's exchange:
// the frames a read brings back (the hardware ID and the values a write will replace, per port and
// station) and each write the module confirms, which becomes one "written" event with the values
// before and written. A confirmed write to a module whose ID the window has not read cannot be kept;
// that is said once, until an ID is read.
class WindowWriteHistory : public QObject {
    Q_OBJECT
public:
    struct Services {
        QString historyPath; // the history database; empty: nothing is kept and nothing said
        std::function<SessionTraffic::Line()> line;
        std::function<QDateTime()> now;          // the local wall time, with its offset
        std::function<void(const QString&)> say; // a line for the monitor
    };

    WindowWriteHistory(RequestSession& session, Services services, QObject* parent = nullptr);

private:
    // A module on the window's line: its port and station address.
    struct Station {
        QString port;
        int address = 0;
        friend bool operator==(const Station&, const Station&) = default;
        friend size_t qHash(const Station& s, size_t seed = 0) { return qHashMulti(seed, s.port, s.address); }
    };
    struct Known {
        std::optional<quint16> id;
        QHash<quint16, quint16> words; // register -> the word last read or written
    };

    void onOutcome(const RequestOutcome& outcome);
    void tookReply(const Station& at, const QByteArray& request, const QByteArray& reply);
    void wrote(const Station& at, const QByteArray& request, int baud);
    HistoryEvent eventOf(quint16 moduleId, const Known& known, quint16 first, const QVector<quint16>& words);
    QString lineText(const SessionTraffic::Line& line, int station) const;

    Services m_services;
    QByteArray m_sent; // the request whose outcome comes next
    QHash<Station, Known> m_known;
    bool m_saidUnknown = false;
};
