#pragma once

#include "record/PollCsvHeader.h"
#include "record/PollRow.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// One run of a poll record: its "# key: value" block, where its rows start, its verdict lines.
struct PollCsvRun {
    QList<QPair<QString, QString>> meta;
    std::size_t firstRow = 0;
    QStringList verdicts;

    QString value(const QString& key) const;
};

// A poll record read back: for tests and tools.
struct PollCsvContent {
    QList<PollCsvRun> runs;
    ReadingColumns columns;
    bool stationColumn = false;
    std::vector<PollRow> rows;
    QList<int> malformedLines; // 1-based numbers of lines that are not rows of the record

    // The typed header of a run, as far as its lines give it.
    PollCsvHeader header(int run = 0) const;
};

class PollCsvReader {
public:
    // Nothing when the text holds no column row or a column the record does not know; error says why.
    static std::optional<PollCsvContent> parse(const QString& text, QString* error = nullptr);
    static std::optional<PollCsvContent> readFile(const QString& path, QString* error = nullptr);

private:
    static bool parseColumns(const QString& line, PollCsvContent* content);
    static std::optional<PollRow> parseRow(const QString& line, const PollCsvContent& content);
};
