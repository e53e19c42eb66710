/*
 * Writes unit records as CSV text, a header line and then one line per unit, in the order given.
 * header() and row() build their fields separately but walk the same column lists, so a column
 * added to one must be added to the other at the same place. Quoting is left to line(), which both
 * kinds of line pass through.
 */
#include "batch/UnitCsv.h"

#include "device/RegisterMap.h"

#include <QStringList>

namespace {

// Fixed columns, whatever a profile checks, so units made with different profiles fit in one
// table.
constexpr Param kCheckColumns[] = {Param::Ch1, Param::Ch2, Param::ModuleTemp};

QString quoted(const QString& field)
{
    // A field is quoted only if it holds a comma, a quote or a line break. Quotes inside are
    // doubled: 5" pipe becomes "5"" pipe".
    if (!field.contains(QLatin1Char(',')) && !field.contains(QLatin1Char('"')) &&
        !field.contains(QLatin1Char('\n')) && !field.contains(QLatin1Char('\r')))
        return field;
    QString escaped = field;
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString number(const std::optional<double>& v, Param p)
{
    // A missing value gives an empty field, which keeps it apart from a real 0. With one decimal,
    // 25 is written as 25.0.
    return v ? QString::number(*v, 'f', info(p).decimals) : QString();
}

QVector<Param> valueColumns()
{
    QVector<Param> params;
    for (const ParamInfo& p : allParams()) {
        if (p.writable)
            params << p.param;
    }
    return params;
}

QStringList header()
{
    QStringList h{QStringLiteral("unit"),      QStringLiteral("time"),     QStringLiteral("operator"),
                  QStringLiteral("bench"),     QStringLiteral("profile"),  QStringLiteral("profile_sha256"),
                  QStringLiteral("module_id"), QStringLiteral("verdict"),  QStringLiteral("failed_step"),
                  QStringLiteral("reason"),    QStringLiteral("duplicate")};
    for (Param p : valueColumns()) {
        const QString n = QString::fromLatin1(info(p).name);
        h << n + QStringLiteral("_before") << n + QStringLiteral("_written")
          << n + QStringLiteral("_read_back");
    }
    for (Param p : kCheckColumns) {
        const QString n = QString::fromLatin1(info(p).name);
        h << n + QStringLiteral("_check") << n + QStringLiteral("_check_result");
    }
    return h;
}

QStringList row(const UnitRecord& u)
{
    // These fields must keep the order of the names in header(). A unit that failed before it was
    // identified has an empty module ID.
    QStringList r{QString::number(u.rowId),
                  u.time.toUTC().toString(Qt::ISODate),
                  u.operatorName,
                  u.bench,
                  u.profileName,
                  u.profileHash,
                  u.moduleId ? plainText(Param::Id, *u.moduleId) : QString(),
                  u.pass ? QStringLiteral("PASS") : QStringLiteral("FAIL"),
                  u.pass ? QString() : stepName(u.failedStep),
                  u.reason,
                  u.duplicate ? QStringLiteral("yes") : QStringLiteral("no")};
    for (Param p : valueColumns()) {
        // A unit that failed early may have no entry for a parameter; its three fields stay empty
        // so the later columns do not shift.
        const UnitValue* v = u.value(p);
        r << number(v ? v->before : std::nullopt, p) << number(v ? v->written : std::nullopt, p)
          << number(v ? v->readBack : std::nullopt, p);
    }
    for (Param p : kCheckColumns) {
        const auto it = std::find_if(u.checks.begin(), u.checks.end(),
                                     [p](const CheckResult& c) { return c.param == p; });
        // A check not made leaves both fields empty, while one without a usable reading has an
        // empty value and "fail".
        if (it == u.checks.end())
            r << QString() << QString();
        else
            r << number(it->measured, p) << (it->pass ? QStringLiteral("pass") : QStringLiteral("fail"));
    }
    return r;
}

QByteArray line(const QStringList& fields)
{
    QStringList out;
    for (const QString& f : fields)
        out << quoted(f);
    return out.join(QLatin1Char(',')).toUtf8() + "\r\n";
}

} // namespace

namespace UnitCsv {

QByteArray write(const QVector<UnitRecord>& units)
{
    QByteArray csv = line(header());
    for (const UnitRecord& u : units)
        csv += line(row(u));
    return csv;
}

} // namespace UnitCsv
