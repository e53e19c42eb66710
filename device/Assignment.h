#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// PARAM=VALUE as `kt70ctl write` takes it, and a profile's entries: still text, checked against the
// register map before anything is written.
struct Assignment {
    QString name;
    QString value;

    friend bool operator==(const Assignment&, const Assignment&) = default;
};

struct AssignmentsResult {
    QList<Assignment> assignments;
    QString error; // empty when every word was PARAM=VALUE and no parameter came twice
    // A profile's list positions that the module documents no value for ("baud": "position 0", as
    // dump writes one): read, and left as they are rather than written back.
    QStringList leftAlone;
    bool ok() const { return error.isEmpty(); }
};

AssignmentsResult parseAssignments(const QStringList& words);
