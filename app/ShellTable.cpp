/*
 * Holds the fixed description of the main window's own controls as constant data, which
 * shellTable() hands out as a view. The rate list is not typed in but computed from kPcBaudRates
 * at compile time, in two steps: pcRateTextSize() works out the exact length, then kPcRateItems
 * writes the characters. Both rely on digitCount(), so size and content agree. A row with a parent
 * names it by its name text and stands after the parent's row.
 */
#include "app/ShellTable.h"

#include "device/RegisterMap.h"

#include <array>

namespace {

using K = PanelRow::Kind;

// Starts at one, so 0 counts as one digit; 115200 is divided five times before it falls below 10
// and gives 6. A negative value would also give 1, so it is meant for rates of zero or more.
constexpr std::size_t digitCount(int value)
{
    std::size_t n = 1;
    for (; value >= 10; value /= 10)
        ++n;
    return n;
}

// For the rates 300 and 600 alone this gives (3 + 1) + (3 + 1) = 8: seven characters of "300|600"
// and the terminating zero.
constexpr std::size_t pcRateTextSize()
{
    std::size_t n = 0;
    for (int rate : kPcBaudRates)
        n += digitCount(rate) + 1; // a separator after each but the last, and the terminating zero
    return n;
}

// The port group's rate list, "300|600|...|115200", made from the PC rates at compile time.
constexpr std::array<char, pcRateTextSize()> kPcRateItems = [] {
    // The braces zero the whole array. The loop leaves the last element untouched, and that zero
    // ends the string, which the Combt row needs because it passes only a pointer.
    std::array<char, pcRateTextSize()> text{};
    std::size_t at = 0;
    for (int rate : kPcBaudRates) {
        // No separator before the first rate, so there is one fewer than there are rates.
        if (at > 0)
            text[at++] = '|';
        const std::size_t digits = digitCount(rate);
        // Digits are written from the right, since rate % 10 yields the last one first: 600 at
        // position 4 fills 6, 5 and then 4. The loop uses up rate, a copy, so the digit count has
        // to be taken beforehand.
        for (std::size_t i = digits; i > 0; --i, rate /= 10)
            text[at + i - 1] = char('0' + rate % 10);
        at += digits;
    }
    return text;
}();

// Only marked for translation here; the source text itself goes into the txtMonitor row.
constexpr const char* kMonitorStart = QT_TRANSLATE_NOOP("ShellTable", "本软件不支持43000波特率\n"
                                                                      "自动查找功能只能接一个设备\n"
                                                                      "传感器B值可随便设置正负温测量，\n"
                                                                      "温度精确到一位小数点\n");

// clang-format off
constexpr PanelRow kShell[] = {
    {.kind = K::Label, .name = "Label5", .parent = nullptr, .x = 240, .y = 120, .w = 9840, .h = 615, .text = QT_TRANSLATE_NOOP("ShellTable", "KT70 调试软件"), .pointSize = 27.75, .bold = true, .textRgb = 0x0000FF, .centred = true},
    {.kind = K::Frame, .name = "Frame1", .parent = nullptr, .x = 240, .y = 840, .w = 5250, .h = 1095, .text = QT_TRANSLATE_NOOP("ShellTable", "通迅口"), .pointSize = 9},
    {.kind = K::List, .name = "ComboPort", .parent = "Frame1", .x = 120, .y = 240, .w = 975, .h = 300, .accessibleName = QT_TRANSLATE_NOOP("ShellTable", "串口"), .pointSize = 9},
    {.kind = K::List, .name = "Combt", .parent = "Frame1", .x = 1200, .y = 240, .w = 1215, .h = 330, .toolTip = QT_TRANSLATE_NOOP("ShellTable", "不支持43000"), .accessibleName = QT_TRANSLATE_NOOP("ShellTable", "波特率"), .pointSize = 10.5, .items = kPcRateItems.data()},
    {.kind = K::List, .name = "StopBit", .parent = "Frame1", .x = 2520, .y = 240, .w = 1215, .h = 330, .toolTip = QT_TRANSLATE_NOOP("ShellTable", "本机串口的停止位 (不支持1.5位)"), .accessibleName = QT_TRANSLATE_NOOP("ShellTable", "串口停止位"), .pointSize = 10.5, .items = "1|2"},
    {.kind = K::List, .name = "Parity", .parent = "Frame1", .x = 2520, .y = 600, .w = 1215, .h = 330, .toolTip = QT_TRANSLATE_NOOP("ShellTable", "本机串口的校验位: None 无校验, Odd 奇校验, Even 偶校验"), .accessibleName = QT_TRANSLATE_NOOP("ShellTable", "串口校验位"), .pointSize = 10.5, .items = "None|Odd|Even"},
    {.kind = K::Button, .name = "cmdOpenPort", .parent = "Frame1", .x = 1440, .y = 585, .w = 585, .h = 345, .text = QT_TRANSLATE_NOOP("ShellTable", "打开"), .pointSize = 9},
    {.kind = K::Button, .name = "cmdClosePort", .parent = "Frame1", .x = 480, .y = 600, .w = 555, .h = 345, .text = QT_TRANSLATE_NOOP("ShellTable", "关闭"), .pointSize = 9},
    {.kind = K::Button, .name = "Command1", .parent = "Frame1", .x = 3840, .y = 240, .w = 1335, .h = 735, .text = QT_TRANSLATE_NOOP("ShellTable", "自动查找"), .toolTip = QT_TRANSLATE_NOOP("ShellTable", "请先关闭串口"), .hidden = true},
    {.kind = K::Frame, .name = "Frame15", .parent = nullptr, .x = 7680, .y = 960, .w = 975, .h = 810, .text = QT_TRANSLATE_NOOP("ShellTable", "地址"), .pointSize = 10.5},
    {.kind = K::TextBox, .name = "Slaveaddr", .parent = "Frame15", .x = 105, .y = 315, .w = 735, .h = 375, .text = "0", .toolTip = QT_TRANSLATE_NOOP("ShellTable", "需要配置的设备的站地址"), .accessibleName = QT_TRANSLATE_NOOP("ShellTable", "站地址")},
    {.kind = K::Monitor, .name = "txtMonitor", .parent = nullptr, .x = 180, .y = 5880, .w = 9795, .h = 1605, .text = kMonitorStart, .accessibleName = QT_TRANSLATE_NOOP("ShellTable", "监视窗口"), .pointSize = 9},
    {.kind = K::Button, .name = "Command23", .parent = nullptr, .x = 8760, .y = 5760, .w = 825, .h = 330, .text = "CLR"},
};
// clang-format on

} // namespace

// The span points into a constant with static lifetime, so callers may keep it.
std::span<const PanelRow> shellTable()
{
    return kShell;
}
