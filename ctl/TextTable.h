#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Columns padded to their widest cell, two blanks apart, for a terminal; the last column is not padded.
class TextTable {
public:
    explicit TextTable(QStringList header) : m_header(std::move(header)) {}

    void addRow(QStringList cells) { m_rows << std::move(cells); }
    QString text() const;

private:
    QStringList m_header;
    QList<QStringList> m_rows;
};
