/*
 * Splits words into name and value pairs and stops at the first bad or repeated one; names are
 * compared in lower case, so Baud=1 and baud=2 collide.
 */
#include "device/Assignment.h"

AssignmentsResult parseAssignments(const QStringList& words)
{
    AssignmentsResult result;
    if (words.isEmpty()) {
        result.error = QStringLiteral("nothing to write: give PARAM=VALUE");
        return result;
    }
    for (const QString& word : words) {
        // Only the first = splits: a=b=c gives the value b=c. Without one, eq is -1 and is refused
        // below.
        const qsizetype eq = word.indexOf(QLatin1Char('='));
        const QString name = word.left(eq).trimmed().toLower();
        const QString value = word.mid(eq + 1).trimmed();
        if (eq < 0 || name.isEmpty() || value.isEmpty()) {
            result.error = QStringLiteral("\"%1\" is not PARAM=VALUE").arg(word);
            return result;
        }
        for (const Assignment& earlier : result.assignments) {
            if (earlier.name == name) {
                result.error = QStringLiteral("%1 is given twice").arg(name);
                return result;
            }
        }
        result.assignments << Assignment{name, value};
    }
    return result;
}
