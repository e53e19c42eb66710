/*
 * Builds the text that tells a user why a port fails or answers slowly and which command helps.
 * describe() picks the sentence by the problem's kind and fills in port, process and fix from the
 * helpers above it. monitorText() and problemLine() are the same call with the voice fixed, so a
 * wording changed in describe() changes for both.
 */
#include "serial/PortProblem.h"

#include "translations/Speech.h"

#include <QCoreApplication>

namespace {

QString portName(const PortInfo& port)
{
    return port.com > 0 ? QStringLiteral("COM%1 (%2)").arg(port.com).arg(port.device) : port.device;
}

// Gives "812 brltty" for a known process, "812" when its command is empty, and nothing for a pid
// of 0 or less; the Busy case tests the pid itself to choose a sentence without a process.
QString processText(const PortProblem& p)
{
    if (p.pid <= 0)
        return {};
    return p.command.isEmpty() ? QString::number(p.pid) : QStringLiteral("%1 %2").arg(p.pid).arg(p.command);
}

const QString kModemManagerFix = QStringLiteral("sudo systemctl disable --now ModemManager");
const QString kModemManagerRule = QStringLiteral("ENV{ID_MM_DEVICE_IGNORE}=\"1\"");
const QString kBrailleFix = QStringLiteral("sudo apt remove brltty");

// The write goes through tee because a plain shell redirection would be opened with the user's own
// rights, not sudo's.
QString latencyFix(const PortProblem& p)
{
    return QStringLiteral("echo 1 | sudo tee %1").arg(p.latencyFile);
}

} // namespace

// The one text of a problem: the Chinese source here, its English in the translation file.
QString describe(const PortInfo& port, const PortProblem& p, Speech::Voice voice)
{
    // The context given here has to match the one in each QT_TRANSLATE_NOOP below, which only
    // marks the literal for extraction and translates nothing.
    const auto say = [voice](const char* source) { return Speech::say(voice, "PortProblem", source); };
    const QString name = portName(port);
    switch (p.kind) {
    case PortProblem::Kind::Busy:
        if (p.pid <= 0)
            return say(QT_TRANSLATE_NOOP("PortProblem", "串口 %1 被其他程序占用 (看不到是哪个进程)"))
                .arg(name);
        return say(QT_TRANSLATE_NOOP("PortProblem", "串口 %1 被其他程序占用: 进程 %2"))
            .arg(name, processText(p));
    case PortProblem::Kind::ModemManager:
        return say(QT_TRANSLATE_NOOP("PortProblem",
                                     "串口 %1 正被 ModemManager 当作调制解调器探测 (进程 %2); 解决: %3, "
                                     "或在 udev 规则中为此适配器设置 %4"))
            .arg(name, processText(p), kModemManagerFix, kModemManagerRule);
    case PortProblem::Kind::Braille:
        return say(QT_TRANSLATE_NOOP(
                       "PortProblem",
                       "串口 %1 被盲文显示器驱动 brltty 占用 (进程 %2); 不用盲文显示器时的解决办法: %3"))
            .arg(name, processText(p), kBrailleFix);
    // %2 stands twice in this sentence and one arg() fills both, so the fix is the third argument,
    // %3.
    case PortProblem::Kind::LatencyTimer:
        return say(QT_TRANSLATE_NOOP(
                       "PortProblem",
                       "串口 %1 的 FTDI 延迟计时器为 %2 ms: 每次请求的回复最多晚到 %2 ms; 降到 1 ms: %3"))
            .arg(name)
            .arg(p.latencyMs)
            .arg(latencyFix(p));
    case PortProblem::Kind::Permission:
        // The device alone: the group is what a user changes, whichever COM number the port has.
        return say(QT_TRANSLATE_NOOP("PortProblem",
                                     "无权打开串口 %1: 请把当前用户加入串口用户组 (如 dialout) 后重新登录"))
            .arg(port.device);
    }
    return {};
}

QString monitorText(const PortInfo& port, const PortProblem& p)
{
    return describe(port, p, Speech::Voice::Current);
}

QString problemLine(const PortInfo& port, const PortProblem& p)
{
    return describe(port, p, Speech::Voice::English);
}
