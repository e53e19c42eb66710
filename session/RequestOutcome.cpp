#include "session/RequestOutcome.h"

#include "protocol/ExceptionReply.h"
#include "protocol/FrameCodec.h"
#include "serial/SioStatusText.h"

#include <QCoreApplication>

namespace {

const QString kLineBreak = QStringLiteral("\r\n");

QString joined(const QStringList& lines)
{
    return lines.join(kLineBreak);
}

QString exceptionWords(const RequestOutcome& o)
{
    return QCoreApplication::translate("RequestOutcome", "异常码 %1 %2")
        .arg(o.exceptionCode, 2, 16, QLatin1Char('0'))
        .arg(o.detail)
        .toUpper();
}

// What the technician selects next after a write that changes how the module answers.
QString settingHint(const RequestOutcome& o)
{
    using S = RequestOutcome::Setting;
    switch (o.setting) {
    case S::None:
        return {};
    case S::StationAddress: {
        const QString hint =
            QCoreApplication::translate("RequestOutcome", "; 模块此后只应答站地址 %1").arg(o.settingValue);
        return o.addressFilledIn
                   ? hint + QCoreApplication::translate("RequestOutcome", ", 已把 %1 填入“地址”框")
                                .arg(o.settingValue)
                   : hint + QCoreApplication::translate("RequestOutcome", ", 请在“地址”框填入 %1")
                                .arg(o.settingValue);
    }
    case S::Baud:
        if (o.settingValue <= 0)
            return QCoreApplication::translate("RequestOutcome", "; 模块发出本应答后改用新的波特率");
        return QCoreApplication::translate(
                   "RequestOutcome",
                   "; 模块发出本应答后改用 %1 bit/s: 请关闭串口, 在“通迅口”选择 %1 后重新打开")
            .arg(o.settingValue);
    }
    return {};
}

} // namespace

RequestOutcome::Direction RequestOutcome::direction() const
{
    switch (kind) {
    case Kind::Sent:
    case Kind::WriteFailed:
        return Direction::Sent;
    case Kind::NoReply:
    case Kind::Replaced:
    case Kind::WaitingForLine:
        return Direction::None;
    default:
        return Direction::Received;
    }
}

QString requestText(const RequestOutcome& o)
{
    return QCoreApplication::translate("RequestOutcome", "%1 (地址 %2, %3)")
        .arg(o.label)
        .arg(o.station)
        .arg(o.baud);
}

QString describe(const RequestOutcome& o)
{
    using K = Outcome::Kind;
    switch (o.kind) {
    case K::Sent:
        return QCoreApplication::translate("RequestOutcome", "发送: \r\n") + GetHEXString(o.frame);
    case K::WriteFailed:
        return QCoreApplication::translate("RequestOutcome", "发送失败: %1: %2, 未发出: %3")
            .arg(requestText(o), o.detail, GetHEXString(o.frame));
    case K::Ok:
        if (!o.isWrite)
            return joined(o.lines);
        return joined(o.lines + QStringList{QCoreApplication::translate("RequestOutcome", "写入成功: %1%2")
                                                .arg(o.label, settingHint(o))});
    case K::EchoMismatch:
        if (o.writeRefused())
            return joined(o.lines +
                          QStringList{QCoreApplication::translate("RequestOutcome", "写入失败: %1: %2")
                                          .arg(o.label, o.detail)});
        return joined(o.lines +
                      QStringList{QCoreApplication::translate("RequestOutcome", "应答不符, 未解码: %1: %2")
                                      .arg(requestText(o), o.detail)});
    case K::Exception: {
        QStringList lines = o.lines;
        if (o.isWrite)
            lines << QCoreApplication::translate("RequestOutcome", "写入失败: %1: 模块拒绝 (%2)")
                         .arg(o.label, exceptionWords(o));
        return joined(lines);
    }
    case K::NoReply:
        return QCoreApplication::translate("RequestOutcome", "无应答: ") + requestText(o);
    case K::Replaced:
        return QCoreApplication::translate("RequestOutcome", "已取消: %1: 应答未到就发送了新的请求")
            .arg(requestText(o));
    case K::CheckFailed:
        return QCoreApplication::translate(
                   "RequestOutcome", "校验错误: 收到 %1 字节, 未解码 (波特率或校验位不对, 或线路有干扰): %2")
            .arg(o.frame.size())
            .arg(GetHEXString(o.frame));
    case K::Late:
        return QCoreApplication::translate("RequestOutcome", "迟到的应答, 已丢弃: ") + GetHEXString(o.frame);
    case K::WaitingForLine:
        return QCoreApplication::translate("RequestOutcome", "等待线路安静: %1: 上一请求的应答可能迟到")
            .arg(requestText(o));
    default:
        break; // the window reports no other kind
    }
    return {};
}

QString fieldNote(const RequestOutcome& o)
{
    using K = Outcome::Kind;
    if (o.kind == K::Exception && !o.lines.isEmpty())
        return o.lines.last(); // the exception in words, as the monitor has it
    if (o.kind == K::NoReply)
        return describe(o);
    return statusText(o);
}

QString statusText(const RequestOutcome& o)
{
    using K = Outcome::Kind;
    switch (o.kind) {
    case K::Sent:
        return QCoreApplication::translate("RequestOutcome", "%1: 已发送, 等待应答").arg(o.label);
    case K::WriteFailed:
        return QCoreApplication::translate("RequestOutcome", "%1: 发送失败, %2").arg(o.label, o.detail);
    case K::Ok:
        return (o.isWrite ? QCoreApplication::translate("RequestOutcome", "%1: 写入成功, 用时 %2 ms")
                          : QCoreApplication::translate("RequestOutcome", "%1: 已应答, 用时 %2 ms"))
            .arg(o.label)
            .arg(o.elapsedMs);
    case K::EchoMismatch:
        if (o.writeRefused())
            return QCoreApplication::translate("RequestOutcome", "%1: 写入失败, %2").arg(o.label, o.detail);
        return QCoreApplication::translate("RequestOutcome", "%1: 应答不符, 未解码").arg(o.label);
    case K::Exception:
        return QCoreApplication::translate("RequestOutcome", "%1: 异常应答, %2")
            .arg(o.label, exceptionWords(o));
    case K::NoReply:
        return QCoreApplication::translate("RequestOutcome", "%1: 无应答").arg(requestText(o));
    case K::Replaced:
        return QCoreApplication::translate("RequestOutcome", "%1: 已取消").arg(o.label);
    case K::CheckFailed:
        return QCoreApplication::translate("RequestOutcome", "%1: 校验错误, 应答未解码").arg(o.label);
    case K::Late:
        return QCoreApplication::translate("RequestOutcome", "迟到的应答已丢弃");
    case K::WaitingForLine:
        return QCoreApplication::translate("RequestOutcome", "%1: 等待线路安静后发送").arg(o.label);
    default:
        break; // the window reports no other kind
    }
    return {};
}

QString detailText(const RequestOutcome& o)
{
    using K = Outcome::Kind;
    if (o.kind == K::Exception && o.exceptionCode >= 0)
        return exceptionWords(quint8(o.exceptionCode));
    if (o.kind == K::WriteFailed)
        return describeSioStatus(o.sendStatus);
    if (o.writeRefused())
        return describeRefusal(o.refusal);
    return o.detail;
}

QString describeRefusal(RequestOutcome::Refusal refusal)
{
    switch (refusal) {
    case RequestOutcome::Refusal::None:
        return {};
    case RequestOutcome::Refusal::EchoDiffers:
        return QCoreApplication::translate("RequestSession", "回显与请求不同");
    case RequestOutcome::Refusal::AddressCountDiffer:
        return QCoreApplication::translate("RequestSession", "应答的寄存器地址或数量与请求不同");
    }
    return {};
}
