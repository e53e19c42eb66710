/*
 * Sends one frame typed as hex and prints the bytes sent, the reply and its meaning. run() parses
 * the text before it opens a session, so a typing mistake never reaches the port. The first two
 * bytes become station and function, the rest the data of the request. That request is kept for
 * decode(), because the reply to a read does not say which registers it holds.
 */
#include "ctl/RawCommand.h"

#include "ctl/Console.h"
#include "ctl/Session.h"

#include "device/Frame.h"
#include "device/RegisterMap.h"

#include "protocol/FrameCodec.h"

#include <algorithm>

namespace {

// Only the digits are upper-cased and padded, so 40 becomes 0x0028 with a small x.
QString hex4(quint16 v)
{
    return QStringLiteral("0x%1").arg(QString::number(v, 16).toUpper().rightJustified(4, u'0'));
}

// "253 (ch1 25.3 °C)" for a register the map knows, else the word.
QString wordText(quint16 reg, quint16 word)
{
    const std::optional<Param> p = paramAtRegister(reg);
    if (!p)
        return QString::number(word);
    const Reading r = Reading::of(*p, word);
    const QString unit = QString::fromUtf8(unitText(r.unit));
    const QString value = r.fault ? QStringLiteral("fault") : plainText(*p, word);
    // The three texts go in with a single arg() call, so a percent sign in one of them cannot be
    // mistaken for a place marker.
    return QStringLiteral("%1 (%2 %3%4)")
        .arg(word)
        .arg(QString::fromLatin1(info(*p).name), value,
             unit.isEmpty() || r.fault ? QString() : QLatin1Char(' ') + unit);
}

// Words are numbered upward from the first register: two words from 0x0028 are shown as 0x0028 and
// 0x0029.
QString registersText(quint16 first, const QVector<quint16>& words)
{
    QStringList parts;
    for (int i = 0; i < words.size(); ++i)
        parts << QStringLiteral("%1 = %2").arg(hex4(quint16(first + i)),
                                               wordText(quint16(first + i), words[i]));
    return parts.join(QStringLiteral(", "));
}

} // namespace

// Every byte as two hex digits: "1 3 0 28" or "0103" are more likely a slip than a frame.
std::optional<QByteArray> RawCommand::parseFrame(const QStringList& arguments, QString* error)
{
    // Joining first makes one quoted argument and several separate ones equal. simplified()
    // removes doubled blanks, which would otherwise turn into empty pieces below. Empty input
    // still leaves one empty piece, so it is refused as well.
    const QString text = arguments.join(QLatin1Char(' ')).simplified();
    const HexTextResult parsed = GetByteArrForHexString(text, QStringLiteral(" "));
    const QStringList pieces = text.split(QLatin1Char(' '));
    const auto notPair =
        std::find_if(pieces.begin(), pieces.end(), [](const QString& p) { return p.size() != 2; });
    // The hex parser's own complaint comes first, since it says more than a wrong length. The pair
    // check catches what the parser lets through: for "01 3 00" the second piece has one
    // character, so the message names byte 2 ("3").
    if (!parsed.ok() || notPair != pieces.end()) {
        const QString why = !parsed.ok() ? describe(parsed)
                                         : QStringLiteral("byte %1 (\"%2\") is not a pair of hex digits")
                                               .arg(notPair - pieces.begin() + 1)
                                               .arg(*notPair);
        *error = QStringLiteral("raw takes bytes as hex pairs such as \"01 03 00 28 00 01\": %1").arg(why);
        return std::nullopt;
    }
    // run() takes bytes 0 and 1 without a check of its own and relies on this minimum.
    if (parsed.bytes.size() < 2) {
        *error = QStringLiteral("raw needs at least a station and a function byte");
        return std::nullopt;
    }
    if (parsed.bytes.size() > kMaxMessageBytes) {
        *error =
            QStringLiteral("raw takes at most %1 bytes, not %2: with its 2-byte check an RTU frame is at "
                           "most %3 bytes")
                .arg(kMaxMessageBytes)
                .arg(parsed.bytes.size())
                .arg(Frame::kMaxLength);
        return std::nullopt;
    }
    return parsed.bytes;
}

QString RawCommand::decode(const Frame& request, const Frame& reply)
{
    const QString station = QStringLiteral("station %1").arg(reply.station());
    // Handled before the switch because an exception reply carries the function code with its top
    // bit set, which would match none of the cases. The mask takes that bit off again: 0x83 is
    // shown as function 03.
    if (reply.isException()) {
        Outcome o = Outcome::of(Outcome::Kind::Exception);
        o.exceptionCode = reply.exceptionCode();
        return QStringLiteral("%1, function %2: %3")
            .arg(station)
            .arg(reply.function() & 0x7F, 2, 16, QLatin1Char('0'))
            .arg(describe(o));
    }
    // The address of a read is taken from the request, while the replies to both writes repeat
    // theirs. A write of several registers is answered with address and count only, so no values
    // can be shown for it.
    switch (reply.function()) {
    case Frame::kReadHolding:
        return QStringLiteral("%1, read %2: %3")
            .arg(station)
            .arg(reply.registers().size() == 1 ? QStringLiteral("1 register")
                                               : QStringLiteral("%1 registers").arg(reply.registers().size()))
            .arg(registersText(request.address(), reply.registers()));
    case Frame::kWriteSingle:
        return QStringLiteral("%1, wrote %2").arg(station, registersText(reply.address(), {reply.value()}));
    case Frame::kWriteMultiple:
        return QStringLiteral("%1, wrote %2 registers from %3")
            .arg(station)
            .arg(reply.count())
            .arg(hex4(reply.address()));
    default:
        return QStringLiteral("%1, function %2").arg(station).arg(reply.function(), 2, 16, QLatin1Char('0'));
    }
}

ExitCode RawCommand::run()
{
    QString error;
    const std::optional<QByteArray> message = parseFrame(m_invocation.arguments, &error);
    if (!message) {
        Console::message(error);
        return ExitCode::UsageOrBadValue;
    }
    const Session::Opened opened = Session::openFrom(m_invocation);
    if (!opened.session)
        return opened.exit;
    Session& session = *opened.session;
    const Frame request = Frame::create(quint8(message->at(0)), quint8(message->at(1)), message->mid(2));
    Console::line(QStringLiteral("sent:  %1").arg(GetHEXString(request.bytes())));
    const TransactionResult result = session.engine().run(TransactionRequest{request, {}, {}});
    // Shown whatever the outcome, so that a reply which did not count as a good one can still be
    // inspected as hex.
    if (!result.reply.isEmpty())
        Console::line(QStringLiteral("reply: %1").arg(GetHEXString(result.reply.bytes())));
    if (result.outcome.ok() || result.outcome.kind == Outcome::Kind::Exception)
        Console::line(decode(request, result.reply));
    // An exception passes both this test and the one above: it is decoded as a result and also
    // reported as a message.
    if (!result.outcome.ok())
        Console::message(describe(result.outcome));
    return exitCodeFor(result.outcome);
}
