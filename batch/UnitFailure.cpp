#include "batch/UnitFailure.h"

#include "device/RegisterMap.h"

namespace {

QString name(Param p)
{
    return QString::fromLatin1(info(p).name);
}

QString movedText(const UnitFailure& f)
{
    return f.moved == Param::Address
               ? QStringLiteral("station %1").arg(f.movedRaw)
               : QStringLiteral("%1 %2").arg(name(f.moved), plainText(f.moved, f.movedRaw));
}

} // namespace

UnitFailure UnitFailure::request(const Outcome& outcome)
{
    UnitFailure f;
    f.kind = Kind::Request;
    f.outcome = outcome;
    return f;
}

QString batchLineText(const PortSettings& s)
{
    return QStringLiteral("%1 at %2, station %3").arg(s.port, s.text()).arg(s.station);
}

QString batchValueText(Param p, double value)
{
    const QString unit = QString::fromUtf8(unitText(info(p).unit));
    const QString number = QString::number(value, 'f', info(p).decimals);
    return unit.isEmpty() ? number : QStringLiteral("%1 %2").arg(number, unit);
}

QString englishText(const UnitFailure& f)
{
    using K = UnitFailure::Kind;
    switch (f.kind) {
    case K::None:
        return QString();
    case K::Request:
        return describe(f.outcome);
    case K::NoModule:
        return QStringLiteral("no module answered at %1 within %2 s (%3)")
            .arg(batchLineText(f.line))
            .arg(f.limitSeconds)
            .arg(describe(f.outcome));
    case K::AnotherModule:
        return QStringLiteral("another module (ID %1) answered after the restart")
            .arg(plainText(Param::Id, f.otherId));
    case K::SilentAfterMove: {
        // The parameter written is said before; the outcome says only what became of the request.
        Outcome silent = f.outcome;
        silent.param.reset();
        return QStringLiteral("the module acknowledged %1 and did not answer there (%2): %3")
            .arg(movedText(f), batchLineText(f.line), describe(silent));
    }
    case K::CannotReopen:
        return QStringLiteral("cannot reopen %1").arg(batchLineText(f.line));
    case K::OutsideBand:
        return QStringLiteral("%1 %2 is outside %3 ± %4")
            .arg(name(f.param), batchValueText(f.param, f.measured), batchValueText(f.param, f.reference))
            .arg(f.band);
    case K::SensorFault:
        return QStringLiteral("%1: sensor fault").arg(name(f.param));
    }
    return QString();
}
