/*
 * Words an outcome, a unit's failure or a line's settings in the window's language. For an
 * outcome, kindWords() picks the text by its kind, from a switch where a name or figure belongs in
 * it and otherwise from a table; ofOutcome() then adds the parameter in front and the skipped
 * bytes behind. of() hands ofOutcome() to describe(), so outcomes inside a failure get the same
 * words.
 */
#include "batch/window/UnitFailureText.h"

#include "device/ModbusException.h"
#include "device/RegisterMap.h"

#include <array>

namespace {

// The words are source texts that kindWords() translates when they are shown; their context must
// stay UnitFailureText, the one its tr() uses.
struct KindWords {
    Outcome::Kind kind;
    const char* words;
};

// The outcomes that need no figures; the others are worded in ofOutcome().
constexpr std::array kKindWords{
    KindWords{Outcome::Kind::Ok, QT_TRANSLATE_NOOP("UnitFailureText", "成功")},
    KindWords{Outcome::Kind::PortMissing, QT_TRANSLATE_NOOP("UnitFailureText", "没有这个串口")},
    KindWords{Outcome::Kind::PermissionDenied,
              QT_TRANSLATE_NOOP("UnitFailureText", "无权打开串口 (用户是否在 dialout 组?)")},
    KindWords{Outcome::Kind::PortBusy, QT_TRANSLATE_NOOP("UnitFailureText", "串口被其他程序占用")},
    KindWords{Outcome::Kind::NotSerialPort, QT_TRANSLATE_NOOP("UnitFailureText", "不是串口")},
    KindWords{Outcome::Kind::UnsupportedRate, QT_TRANSLATE_NOOP("UnitFailureText", "串口不支持这些线路设置")},
    KindWords{Outcome::Kind::OpenFailed, QT_TRANSLATE_NOOP("UnitFailureText", "无法打开串口")},
    KindWords{Outcome::Kind::NotOpen, QT_TRANSLATE_NOOP("UnitFailureText", "串口未打开")},
    KindWords{Outcome::Kind::WriteFailed, QT_TRANSLATE_NOOP("UnitFailureText", "请求未能发出")},
    KindWords{Outcome::Kind::PortLost, QT_TRANSLATE_NOOP("UnitFailureText", "串口已断开")},
    KindWords{Outcome::Kind::GatewayClosed, QT_TRANSLATE_NOOP("UnitFailureText", "网关关闭了连接")},
    KindWords{Outcome::Kind::GatewayFrame, QT_TRANSLATE_NOOP("UnitFailureText", "网关的应答已丢弃")},
    KindWords{Outcome::Kind::NoReply, QT_TRANSLATE_NOOP("UnitFailureText", "无应答")},
    KindWords{Outcome::Kind::CheckFailed, QT_TRANSLATE_NOOP("UnitFailureText", "应答CRC校验错误")},
    KindWords{Outcome::Kind::EchoMismatch, QT_TRANSLATE_NOOP("UnitFailureText", "应答与请求不符")},
    KindWords{Outcome::Kind::Cancelled, QT_TRANSLATE_NOOP("UnitFailureText", "已取消")},
    KindWords{Outcome::Kind::ReadOnly, QT_TRANSLATE_NOOP("UnitFailureText", "只读")},
    KindWords{Outcome::Kind::Sent, QT_TRANSLATE_NOOP("UnitFailureText", "已发送")},
    KindWords{Outcome::Kind::Replaced, QT_TRANSLATE_NOOP("UnitFailureText", "应答未到就发送了新的请求")},
    KindWords{Outcome::Kind::Late, QT_TRANSLATE_NOOP("UnitFailureText", "迟到的应答, 已丢弃")},
    KindWords{Outcome::Kind::WaitingForLine,
              QT_TRANSLATE_NOOP("UnitFailureText", "等待线路安静: 上一请求的应答可能迟到")},
};

QString name(Param p)
{
    return QString::fromLatin1(info(p).name);
}

// Up to ten significant digits without trailing zeros: 9600.0 gives 9600 and 0.1 stays 0.1, while
// 12345678901 turns into 1.23456789e+10.
QString number(double value)
{
    return QString::number(value, 'g', 10);
}

QString exceptionWords(quint8 code)
{
    // Two hex digits, padded with a zero: code 2 gives 02 and code 11 gives 0B.
    const QString hex = QStringLiteral("%1").arg(code, 2, 16, QLatin1Char('0')).toUpper();
    // These words are translated in the context ExceptionReply, not in this class's own. A code
    // without words shows its number alone.
    if (const char* words = exceptionWordsSource(code))
        return UnitFailureText::tr("异常码 %1 (%2)")
            .arg(hex, QCoreApplication::translate("ExceptionReply", words));
    return UnitFailureText::tr("异常码 %1").arg(hex);
}

QString kindWords(const Outcome& o)
{
    using K = Outcome::Kind;
    switch (o.kind) {
    case K::HostNotFound:
        return UnitFailureText::tr("找不到主机 %1").arg(o.name);
    case K::ConnectionRefused:
        return UnitFailureText::tr("%1 拒绝连接").arg(o.name);
    case K::NoGateway:
        return UnitFailureText::tr("3 秒内 %1 没有网关应答").arg(o.name);
    case K::Exception:
        return exceptionWords(o.exceptionCode);
    case K::UnknownParameter:
        return UnitFailureText::tr("没有参数 \"%1\"").arg(o.name);
    case K::BadValue:
        // A name, when there is one, is quoted as it stands; only without it is the numeric value
        // shown.
        return o.name.isEmpty() ? UnitFailureText::tr("%1 不是此参数可取的值").arg(number(o.value))
                                : UnitFailureText::tr("\"%1\" 不是此参数可取的值").arg(o.name);
    case K::ReadBackDiffers:
        return UnitFailureText::tr("写入 %1, 读回 %2").arg(number(o.value), number(o.readBack));
    default:
        break;
    }
    // Reached by the kinds the switch does not handle; a kind belongs in one of the two places, as
    // the switch wins over a row here.
    for (const KindWords& w : kKindWords) {
        if (w.kind == o.kind)
            return UnitFailureText::tr(w.words);
    }
    return describe(o); // a kind added to the core before its words were
}

} // namespace

QString UnitFailureText::ofOutcome(const Outcome& o)
{
    QString text = kindWords(o);
    // The parameter goes in front of the finished words, and the byte count is added last: with 3
    // skipped bytes the text ends in "跳过 3 个杂散字节".
    if (o.param)
        text = QStringLiteral("%1: %2").arg(name(*o.param), text);
    if (o.skippedBytes > 0)
        text += tr(", 跳过 %1 个杂散字节").arg(o.skippedBytes);
    return text;
}

QString UnitFailureText::ofLine(const PortSettings& line)
{
    return describeLine(line, Speech::Voice::Current);
}

QString UnitFailureText::of(const UnitFailure& f)
{
    return describe(f, Speech::Voice::Current, &UnitFailureText::ofOutcome);
}
