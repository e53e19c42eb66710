#pragma once

#include "history/HistorySource.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class HistoryStore;

// Brings earlier files into the history: every file below the folders that one of the sources knows,
// each event written on its own (a kill loses at most the event being written), a file whose SHA-256
// was taken before skipped whole, and an event taken before (by its source key) skipped alone, so that
// a copy of a file, or a file that has grown since, gives only what is new.
class HistoryImport {
public:
    struct FileReport {
        QString path;
        QString source; // the source's name
        int added = 0;
        int known = 0;
        bool alreadyTaken = false; // the same bytes were imported before
        QString problem;           // why it could not be read (wholly or from some point on)
    };

    HistoryImport(HistoryStore& store, std::vector<std::unique_ptr<HistorySource>> sources);

    // Walks the folders (a file named instead of a folder is taken alone); calls report after each file
    // one of the sources took. Files no source knows are left alone. False when a file could not be read.
    bool run(const QStringList& folders, const std::function<void(const FileReport&)>& report);

private:
    FileReport importFile(const QString& path, const HistorySource& source);
    const HistorySource* sourceFor(const QString& path) const;

    HistoryStore& m_store;
    std::vector<std::unique_ptr<HistorySource>> m_sources;
};
