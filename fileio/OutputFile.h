#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <memory>

class QSaveFile;

// A file a user names for output (a CSV, a summary, an export). A regular file, or one not there yet,
// is written to a temporary file beside it and renamed over it at commit, so that a failed save leaves
// the old file whole. A character device, a FIFO or /dev/stdout is written directly: renaming over it
// would put a regular file where the device node was. A folder, a disk device or a socket is refused.
//
// open() never blocks: a FIFO with no program reading it is refused, and a zero-length write proves a
// device that takes nothing (/dev/full) without writing to it. A write to a FIFO whose reader stopped
// reading gives up after kStallLimit. Every failure names the file and the system's reason.
class OutputFile {
public:
    enum class Kind {
        Regular, // through a temporary file
        Stream,  // written in place
        Refused, // never written
    };
    // Where a save failed: the target could not be opened, or it took no bytes (a full disk, /dev/full,
    // whose refusal shows already at open()).
    enum class Failure { None, Open, Write };
    static constexpr std::chrono::milliseconds kStallLimit{5000};

    explicit OutputFile(QString path);
    ~OutputFile(); // an uncommitted regular save is discarded; a stream is closed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // What a save to path would do, without touching it; why, for Refused.
    static Kind kindOf(const QString& path, QString* why = nullptr);
    // The whole save in one call; false with error() in *error.
    static bool save(const QString& path, const QByteArray& bytes, QString* error);

    // For a file that grows as a run goes (a poll record, a traffic log): a descriptor that appends,
    // created when missing; a device or a FIFO opened as open() does, so without blocking and proven
    // by a zero-length write. -1, with the system's reason in *reason and where it failed in *failure,
    // when it cannot be had.
    static int openForAppend(const QString& path, QString* reason, Failure* failure = nullptr);

    // Opening proves the target writable before anything is written; false with error().
    bool open();
    bool write(const QByteArray& bytes);
    // The last step: renamed into place, or the stream closed; a failure of either is reported.
    bool commit();

    const QString& path() const { return m_path; }
    Kind kind() const { return m_kind; }
    bool isOpen() const { return m_open; }
    // "cannot write PATH: reason"
    const QString& error() const { return m_error; }
    // The system's reason alone: "no space left on device".
    const QString& reason() const { return m_reason; }
    Failure failure() const { return m_failure; }

private:
    bool openStream();
    bool writeStream(const QByteArray& bytes);
    bool fail(const QString& reason, Failure failure = Failure::Write);

    QString m_path;
    Kind m_kind = Kind::Refused;
    std::unique_ptr<QSaveFile> m_file;
    int m_fd = -1;
    bool m_open = false;
    Failure m_failure = Failure::None;
    QString m_error;
    QString m_reason;
};
