#include "chamber/ChamberFailure.h"

QString describe(const ChamberFailure& f)
{
    using C = ChamberFailure::Criterion;
    const QString column = f.column ? f.column->name() : QString();
    switch (f.criterion) {
    case C::StepError:
        return QStringLiteral("step %1 %2 error %3 °C, allowed ±%4 °C")
            .arg(f.step)
            .arg(column)
            .arg(QString::asprintf("%+.2f", f.found))
            .arg(f.limit, 0, 'f', 2);
    case C::StdDev:
        return QStringLiteral("step %1 %2 noise %3 °C, at most %4 °C allowed")
            .arg(f.step)
            .arg(column)
            .arg(f.found, 0, 'f', 3)
            .arg(f.limit, 0, 'f', 3);
    case C::Misses:
        return QStringLiteral("%1 polls missed, at most %2 allowed").arg(int(f.found)).arg(int(f.limit));
    case C::Faults:
        return QStringLiteral("%1 polls found a sensor fault, at most %2 allowed")
            .arg(int(f.found))
            .arg(int(f.limit));
    case C::NoAnswer:
        break;
    }
    return QStringLiteral("never answered");
}
