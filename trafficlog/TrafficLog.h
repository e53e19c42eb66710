#pragma once

#include "trafficlog/LogError.h"
#include "trafficlog/TrafficEntry.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <set>

class Clock;
class Timer;

// Appends every entry to a file, one line each, flushed as it is written, so that a run that
// crashes leaves a file readable up to its last whole line.
//
// In folder form (the tool) the file is traffic-yyyy-MM-dd.log of the local date; daily files older
// than keepDays (today included) are deleted at start and at each day change. In file form
// (kt70ctl --log FILE) every entry goes to the one file and nothing is deleted.
//
// Size cap: a file never takes another entry once it would grow past maxFileBytes; one "log-full"
// line is written instead and the log stays quiet until the next day's file (folder form) or for
// good (file form). So the folder never holds more than about keepDays x maxFileBytes.
//
// Faults never stop the caller: a folder that cannot be written is reported once and logging is
// off for the run; a failed write (a full disk) is reported once and the log goes on trying.
class TrafficLog : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultKeepDays = 14;
    static constexpr qint64 kDefaultMaxFileBytes = 32 * 1024 * 1024;
    // How often the date is looked at while no traffic comes, for retention past midnight.
    static constexpr std::chrono::milliseconds kDayCheck{60'000};

    struct Options {
        QString folder; // folder form: the daily files go here
        QString file;   // file form, when set: every entry goes here
        int keepDays = kDefaultKeepDays;
        qint64 maxFileBytes = kDefaultMaxFileBytes;
        std::function<QDateTime()> now; // local wall time; the system's when empty
    };

    // The user's data folder + "/traffic".
    static QString defaultFolder();
    static QString fileNameFor(QDate day);

    TrafficLog(Clock& clock, Options options, QObject* parent = nullptr);
    ~TrafficLog() override;

    // Makes the folder, deletes old files and starts the day check; problems are reported through
    // problem(), so connect first. append() starts the log itself if nobody did.
    void start();
    // Stamps the entry with the log's time unless it has one, then writes it.
    void append(TrafficEntry entry);

    void setEnabled(bool on) { m_enabled = on; }
    bool isEnabled() const { return m_enabled; }
    void setKeepDays(int days);
    int keepDays() const { return m_options.keepDays; }
    QString folder() const { return m_options.folder; }
    // The file the next entry goes to.
    QString currentPath() const;
    QDateTime now() const;

signals:
    // Each kind at most once per run, LogFull once per file.
    void problem(LogError error, const QString& text);

private:
    void onDayCheck();
    void rollOver(QDate day);
    void deleteOldFiles();
    bool openFile();
    void write(const QByteArray& line);
    void report(LogError error, const QString& path);

    Clock& m_clock;
    Options m_options;
    std::unique_ptr<Timer> m_dayTimer;
    QFile m_file;
    QString m_path; // of m_file, which is opened on a descriptor
    QDate m_day;
    std::set<LogError> m_reported;
    bool m_started = false;
    bool m_enabled = true;
    bool m_folderOk = true;
    bool m_full = false;
    bool m_lineCut = false; // a failed write may have left part of a line
};
