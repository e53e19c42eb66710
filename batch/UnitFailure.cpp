/*
 * Turns a UnitFailure into one line of text in the voice asked for. describe() switches on the
 * kind and reads just the fields that go with it, taking its pieces from describeLine(),
 * movedText() and batchValueText(). How a request's outcome is worded is left to the caller's
 * outcomeWords, so one switch serves both a window and the record; englishText() is that same call
 * with the English voice.
 */
#include "batch/UnitFailure.h"

#include "device/RegisterMap.h"

namespace {

// The context here must stay equal to the one in each QT_TRANSLATE_NOOP below: a translation is
// found by context and source text together.
QString say(Speech::Voice voice, const char* source)
{
    return Speech::say(voice, "UnitFailure", source);
}

QString name(Param p)
{
    return QString::fromLatin1(info(p).name);
}

QString movedText(const UnitFailure& f, Speech::Voice voice)
{
    return f.moved == Param::Address
               ? say(voice, QT_TRANSLATE_NOOP("UnitFailure", "站号 %1")).arg(f.movedRaw)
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

QString describeLine(const PortSettings& s, Speech::Voice voice)
{
    return say(voice, QT_TRANSLATE_NOOP("UnitFailure", "%1, %2, 站号 %3"))
        .arg(s.port, s.text())
        .arg(s.station);
}

QString batchLineText(const PortSettings& s)
{
    return describeLine(s, Speech::Voice::English);
}

QString batchValueText(Param p, double value)
{
    const QString unit = QString::fromUtf8(unitText(info(p).unit));
    // Fixed notation at the parameter's own places: with one decimal, 23.44 gives "23.4". A
    // parameter without a unit gets no trailing space.
    const QString number = QString::number(value, 'f', info(p).decimals);
    return unit.isEmpty() ? number : QStringLiteral("%1 %2").arg(number, unit);
}

QString englishText(const UnitFailure& f)
{
    // The lambda picks the one-argument describe(); the bare name is overloaded and would not
    // convert to std::function.
    return describe(f, Speech::Voice::English, [](const Outcome& o) { return describe(o); });
}

QString describe(const UnitFailure& f, Speech::Voice voice,
                 const std::function<QString(const Outcome&)>& outcomeWords)
{
    using K = UnitFailure::Kind;
    switch (f.kind) {
    case K::None:
        return QString();
    case K::Request:
        return outcomeWords(f.outcome);
    case K::NoModule:
        // Markers are numbered by argument, not by position, so the limit (%2) can come first here
        // and elsewhere in a translation.
        return say(voice, QT_TRANSLATE_NOOP("UnitFailure", "%2 秒内 %1 没有模块应答 (%3)"))
            .arg(describeLine(f.line, voice))
            .arg(f.limitSeconds)
            .arg(outcomeWords(f.outcome));
    case K::AnotherModule:
        return say(voice, QT_TRANSLATE_NOOP("UnitFailure", "重启后应答的是另一个模块 (ID %1)"))
            .arg(plainText(Param::Id, f.otherId));
    case K::SilentAfterMove: {
        // The parameter written is said before; the outcome says only what became of the request.
        Outcome silent = f.outcome;
        silent.param.reset();
        return say(voice, QT_TRANSLATE_NOOP("UnitFailure", "模块已确认 %1, 但在 %2 不应答: %3"))
            .arg(movedText(f, voice), describeLine(f.line, voice), outcomeWords(silent));
    }
    case K::CannotReopen:
        return say(voice, QT_TRANSLATE_NOOP("UnitFailure", "无法重新打开 %1"))
            .arg(describeLine(f.line, voice));
    case K::OutsideBand:
        return say(voice, QT_TRANSLATE_NOOP("UnitFailure", "%1 %2 超出 %3 ± %4"))
            .arg(name(f.param), batchValueText(f.param, f.measured), batchValueText(f.param, f.reference))
            .arg(f.band);
    case K::SensorFault:
        return say(voice, QT_TRANSLATE_NOOP("UnitFailure", "%1: 传感器故障")).arg(name(f.param));
    }
    return QString();
}
