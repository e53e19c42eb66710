/*
 * Walks the given folders, picks a source for each file and stores the events it reads. The source
 * pushes events into a callback in importFile(), which counts them as new or known, while the
 * file's digest decides whether it is read at all. A file that fails is reported and the walk goes
 * on, with the failure remembered in run()'s result.
 */
#include "history/HistoryImport.h"

#include "history/FileDigest.h"
#include "history/HistoryStore.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr qint64 kHeadBytes = 4096;

QStringList filesUnder(const QString& folder)
{
    const QFileInfo info(folder);
    if (info.isFile())
        return {info.absoluteFilePath()};
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Readable, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort(); // the same order on every run, so that the report reads the same
    return files;
}

} // namespace

HistoryImport::HistoryImport(HistoryStore& store, std::vector<std::unique_ptr<HistorySource>> sources)
    : m_store(store), m_sources(std::move(sources))
{
}

const HistorySource* HistoryImport::sourceFor(const QString& path) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray head = file.read(kHeadBytes);
    // The first source to accept wins, so the order given to the constructor matters when two
    // would take the same file.
    for (const auto& source : m_sources) {
        if (source->accepts(path, head))
            return source.get();
    }
    return nullptr;
}

bool HistoryImport::run(const QStringList& folders, const std::function<void(const FileReport&)>& report)
{
    const QString self = QFileInfo(m_store.path()).canonicalFilePath();
    bool allRead = true;
    for (const QString& folder : folders) {
        for (const QString& path : filesUnder(folder)) {
            // The history itself, its WAL and its backup copies are not earlier files.
            const QString canonical = QFileInfo(path).canonicalFilePath();
            // For a history at h.sqlite this passes over h.sqlite-wal and h.sqlite.v0.bak as well
            // as the file itself.
            if (canonical == self || canonical.startsWith(self + QLatin1Char('-')) ||
                canonical.startsWith(self + QLatin1Char('.')))
                continue;
            const HistorySource* source = sourceFor(path);
            if (!source)
                continue;
            const FileReport r = importFile(path, *source);
            // The conjunction keeps an earlier failure, whatever later files give.
            allRead = allRead && r.problem.isEmpty();
            report(r);
        }
    }
    return allRead;
}

HistoryImport::FileReport HistoryImport::importFile(const QString& path, const HistorySource& source)
{
    FileReport r;
    r.path = path;
    r.source = source.name();
    const QString digest = fileSha256(path);
    if (digest.isEmpty()) {
        r.problem = QStringLiteral("cannot be read");
        return r;
    }
    // Asked before the source opens the file, so the same bytes under another name or path are
    // skipped too.
    if (m_store.wasImported(digest)) {
        r.alreadyTaken = true;
        return r;
    }
    QString storeProblem;
    const bool read = source.read(
        path, digest,
        [&](HistoryEvent& e) {
            // The callback returns nothing and cannot stop the source, so after the first refusal
            // the remaining events are dropped here. The first reason is the one kept.
            if (!storeProblem.isEmpty())
                return;
            switch (m_store.add(e)) {
            case HistoryStore::Added::New:
                ++r.added;
                break;
            case HistoryStore::Added::Known:
                ++r.known;
                break;
            case HistoryStore::Added::Failed:
                storeProblem = m_store.error();
                break;
            }
        },
        &r.problem);
    // A refusal by the store replaces the source's own problem. Only a file read to the end with
    // no refusal is marked; any other is read again on the next run, where events already stored
    // count as known.
    if (!storeProblem.isEmpty())
        r.problem = QStringLiteral("the history refused an event: %1").arg(storeProblem);
    else if (read)
        m_store.markImported(digest, path, r.added + r.known);
    return r;
}
