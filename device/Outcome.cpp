/*
 * Makes one line of English text from an Outcome. describe() sends a value with too many decimal
 * places to placesText() and everything else to kindText(), which picks a phrase by kind and
 * leaves echo, gateway, exception and bad-value details to helpers. The parameter's name is then
 * put in front and the count of skipped bytes behind. The texts draw on the fields that belong to
 * the kind, so whoever fills the Outcome must set those as well.
 */
#include "device/Outcome.h"

#include "device/ModbusException.h"
#include "device/RegisterMap.h"

#include <QStringList>

#include <cmath>

namespace {

QString echoText(Outcome::Echo echo)
{
    switch (echo) {
    case Outcome::Echo::Station:
        return QStringLiteral("station");
    case Outcome::Echo::Function:
        return QStringLiteral("function");
    case Outcome::Echo::Address:
        return QStringLiteral("register address");
    case Outcome::Echo::Count:
        return QStringLiteral("register count");
    case Outcome::Echo::Value:
        return QStringLiteral("value");
    case Outcome::Echo::Length:
        return QStringLiteral("length");
    case Outcome::Echo::None:
        break;
    }
    // Reached for Echo::None, so a mismatch without a named part still reads as a sentence: "reply
    // does not match the request (frame)".
    return QStringLiteral("frame");
}

QString gatewayText(Outcome::Gateway gateway)
{
    using G = Outcome::Gateway;
    switch (gateway) {
    case G::WrongProtocol:
        return QStringLiteral("protocol id not 0");
    case G::LengthZero:
        return QStringLiteral("length 0");
    case G::LengthBeyondFrame:
        return QStringLiteral("length beyond the frame");
    case G::OtherTransaction:
        return QStringLiteral("another transaction id, a late reply");
    case G::LengthMismatch:
        return QStringLiteral("length does not fit the function");
    case G::Incomplete:
        return QStringLiteral("incomplete header");
    case G::None:
        break;
    }
    // Gateway::None ends here and gets a general wording.
    return QStringLiteral("malformed header");
}

QString number(double value)
{
    // Ten significant digits without trailing zeros: 12.70 shows as 12.7, and the binary remainder
    // of 0.1 + 0.2 disappears into 0.3.
    return QString::number(value, 'g', 10);
}

QString prefixed(const Outcome& o, const QString& text)
{
    // Outcomes of the line itself carry no parameter, and info() may be asked only when there is
    // one.
    return o.param ? QStringLiteral("%1: %2").arg(QString::fromLatin1(info(*o.param).name), text) : text;
}

QString exceptionText(quint8 code)
{
    // Two upper-case hex digits: code 10 becomes "0a", then "0A". A code without a meaning, such
    // as 9, ends as plain "exception 09".
    const QString hex = QStringLiteral("%1").arg(code, 2, 16, QLatin1Char('0')).toUpper();
    const QString meaning = modbusExceptionMeaning(code);
    return meaning.isEmpty() ? QStringLiteral("exception %1").arg(hex)
                             : QStringLiteral("exception %1 (%2)").arg(hex, meaning);
}

// A list register takes the values of its documented positions.
QString choices(const ParamInfo& p)
{
    QStringList texts;
    // min and max serve as list positions here: 1 and 3 give the second to the fourth text. The
    // size check stops a max beyond the list from reading past its end; min must not be negative.
    for (int i = int(p.min); i <= int(p.max) && i < int(p.list.size()); ++i)
        texts << QString::fromLatin1(p.list[std::size_t(i)].text);
    return texts.join(QStringLiteral(", "));
}

// The refused text as typed when there is one, else the refused number.
QString badValueText(const Outcome& o)
{
    const QString shown = o.name.isEmpty() ? number(o.value) : QStringLiteral("\"%1\"").arg(o.name);
    // Tested first because a list parameter's range is one of positions, which would tell the user
    // nothing about the words accepted.
    if (o.param && !info(*o.param).list.empty())
        return QStringLiteral("%1 is not one of %2").arg(shown, choices(info(*o.param)));
    if (!o.name.isEmpty())
        return QStringLiteral("%1 is not a number in %2 .. %3").arg(shown, number(o.min), number(o.max));
    return QStringLiteral("%1 is outside %2 .. %3").arg(shown, number(o.min), number(o.max));
}

// "offset1 holds tenths: 0.0 or 0.1, not 0.05": the two values around the one refused.
QString placesText(const Outcome& o)
{
    // Reads param without a check; describe() calls this only when it is set.
    const ParamInfo& p = info(*o.param);
    // One decimal place gives a step of 0.1, none gives 1.
    const double step = std::pow(10.0, -p.decimals);
    // floor() rather than truncation keeps the lower neighbour below a negative value: -0.05 / 0.1
    // is -0.5, which goes down to -1 and gives -0.1, with 0.0 as the upper one.
    const double below = std::floor(o.value / step) * step;
    // Anything closer to zero than half a step is set to 0.0, since a tiny negative remainder
    // would print as "-0.0".
    auto shown = [&](double v) { return QString::number(std::abs(v) < step / 2 ? 0.0 : v, 'f', p.decimals); };
    return QStringLiteral("%1 holds %2: %3 or %4, not %5")
        .arg(QString::fromLatin1(p.name), resolutionText(p.decimals), shown(below), shown(below + step),
             number(o.value));
}

QString kindText(const Outcome& o)
{
    using K = Outcome::Kind;
    switch (o.kind) {
    case K::Ok:
        return QStringLiteral("ok");
    case K::PortMissing:
        return QStringLiteral("no such port");
    case K::PermissionDenied:
        return QStringLiteral("permission denied (is the user in the dialout group?)");
    case K::PortBusy:
        return QStringLiteral("port in use by another program");
    case K::NotSerialPort:
        return QStringLiteral("not a serial port");
    case K::UnsupportedRate:
        return QStringLiteral("the port does not support these line settings");
    case K::OpenFailed:
        return QStringLiteral("the port could not be opened");
    case K::HostNotFound:
        return QStringLiteral("host %1 not found").arg(o.name);
    case K::ConnectionRefused:
        return QStringLiteral("connection refused by %1").arg(o.name);
    case K::NoGateway:
        // The 3 s is fixed text, not a field of the Outcome, so it has to be kept in step with the
        // connection timeout by hand.
        return QStringLiteral("no gateway at %1 within 3 s").arg(o.name);
    case K::NotOpen:
        return QStringLiteral("port not open");
    case K::WriteFailed:
        return QStringLiteral("the request could not be sent");
    case K::PortLost:
        return QStringLiteral("port lost");
    case K::GatewayClosed:
        return QStringLiteral("gateway closed the connection");
    case K::GatewayFrame:
        return QStringLiteral("gateway reply dropped (%1)").arg(gatewayText(o.gateway));
    case K::NoReply:
        return QStringLiteral("no reply");
    case K::CheckFailed:
        return QStringLiteral("reply failed its CRC check");
    case K::EchoMismatch:
        return QStringLiteral("reply does not match the request (%1)").arg(echoText(o.echo));
    case K::Exception:
        return exceptionText(o.exceptionCode);
    case K::Cancelled:
        return QStringLiteral("cancelled");
    case K::UnknownParameter:
        return QStringLiteral("unknown parameter \"%1\"").arg(o.name);
    case K::ReadOnly:
        return QStringLiteral("read-only");
    case K::BadValue:
        // A too precise value with a known parameter does not get this far; describe() handles it
        // beforehand.
        return badValueText(o);
    case K::ReadBackDiffers:
        return QStringLiteral("wrote %1 but read back %2").arg(number(o.value), number(o.readBack));
    case K::Sent:
        return QStringLiteral("sent");
    case K::Replaced:
        return QStringLiteral("replaced by a newer request before its reply came");
    case K::Late:
        return QStringLiteral("late, dropped");
    case K::WaitingForLine:
        return QStringLiteral("waiting for the line to settle after a missed reply");
    }
    // Each Kind has its own case above, so only a value outside the enum arrives here. A new Kind
    // needs a case, or it will be reported as unknown.
    return QStringLiteral("unknown outcome");
}

} // namespace

QString describe(const Outcome& outcome)
{
    // placesText() names the parameter itself; going through prefixed() as well would print the
    // name twice.
    if (outcome.kind == Outcome::Kind::BadValue && outcome.tooPrecise && outcome.param)
        return placesText(outcome);
    QString text = prefixed(outcome, kindText(outcome));
    // Added for whatever kind was described, for example "no reply, 3 stray bytes skipped".
    if (outcome.skippedBytes > 0)
        text += QStringLiteral(", %1 stray bytes skipped").arg(outcome.skippedBytes);
    return text;
}
