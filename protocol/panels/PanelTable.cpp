#include "protocol/panels/PanelTable.h"

#include <array>

namespace {

using K = PanelRow::Kind;

constexpr double kCaption = 10.5; // frame captions, lists and the "all" buttons
constexpr double kSmall = 9;      // the Reset buttons and the 0.01-degree check box
constexpr quint32 kRed = 0xFF0000;
// Buttons of 735 twips: the wording of their caption elsewhere does not fit them.
constexpr const char* kNarrowContext = "PanelTableNarrow";

constexpr const char* kOffsetTip = QT_TRANSLATE_NOOP("PanelTable", "设置范围为(-12.8~+12.7)");
constexpr const char* kBValueTip = QT_TRANSLATE_NOOP("PanelTable", "设置范围为(-32768~65535)");
constexpr const char* kBaudItems =
    QT_TRANSLATE_NOOP("PanelTable", "不支持|600|1200|2400|4800|9600|19200|38400|43000|56000|57600|115200");

// clang-format off
constexpr PanelRow kPanels[] = {
    {.kind = K::Frame, .name = "Frame3", .parent = nullptr, .x = 240, .y = 2025, .w = 2895, .h = 1860, .text = QT_TRANSLATE_NOOP("PanelTable", "实时温度(℃)"), .pointSize = kCaption},
    {.kind = K::TextBox, .name = "CH1", .parent = "Frame3", .x = 120, .y = 315, .w = 1215, .h = 375, .accessibleName = QT_TRANSLATE_NOOP("PanelTable", "CH1 温度")},
    {.kind = K::TextBox, .name = "CH2", .parent = "Frame3", .x = 105, .y = 765, .w = 1215, .h = 375, .accessibleName = QT_TRANSLATE_NOOP("PanelTable", "CH2 温度")},
    {.kind = K::Button, .name = "Command8", .parent = "Frame3", .x = 1455, .y = 315, .w = 1335, .h = 375, .text = QT_TRANSLATE_NOOP("PanelTable", "读取CH1")},
    {.kind = K::Button, .name = "Command9", .parent = "Frame3", .x = 1455, .y = 765, .w = 1335, .h = 375, .text = QT_TRANSLATE_NOOP("PanelTable", "读取CH2")},
    {.kind = K::Button, .name = "Command12", .parent = "Frame3", .x = 480, .y = 1320, .w = 1665, .h = 375, .text = QT_TRANSLATE_NOOP("PanelTable", "读取所有"), .pointSize = kCaption},
    {.kind = K::CheckBox, .name = "temp_High", .parent = "Frame3", .x = 1680, .y = 0, .w = 975, .h = 285, .text = QT_TRANSLATE_NOOP("PanelTable", "0.01度"), .accessibleName = QT_TRANSLATE_NOOP("PanelTable", "0.01度"), .pointSize = kSmall, .bold = true, .hidden = true, .textRgb = kRed},

    {.kind = K::Frame, .name = "Frame2", .parent = nullptr, .x = 3240, .y = 2025, .w = 3135, .h = 1860, .text = QT_TRANSLATE_NOOP("PanelTable", "偏移值设置"), .toolTip = "(-12.8-12.7)", .pointSize = kCaption},
    {.kind = K::TextBox, .name = "just1", .parent = "Frame2", .x = 1125, .y = 315, .w = 855, .h = 375, .text = "0", .toolTip = kOffsetTip, .accessibleName = QT_TRANSLATE_NOOP("PanelTable", "CH1 偏移值")},
    {.kind = K::TextBox, .name = "just2", .parent = "Frame2", .x = 1140, .y = 765, .w = 855, .h = 375, .text = "0", .toolTip = kOffsetTip, .accessibleName = QT_TRANSLATE_NOOP("PanelTable", "CH2 偏移值")},
    {.kind = K::Button, .name = "Command3", .parent = "Frame2", .x = 120, .y = 360, .w = 855, .h = 375, .text = QT_TRANSLATE_NOOP("PanelTable", "设置")},
    {.kind = K::Button, .name = "Command2", .parent = "Frame2", .x = 2160, .y = 360, .w = 855, .h = 375, .text = QT_TRANSLATE_NOOP("PanelTable", "读取")},
    {.kind = K::Button, .name = "Command13", .parent = "Frame2", .x = 135, .y = 810, .w = 855, .h = 375, .text = QT_TRANSLATE_NOOP("PanelTable", "设置")},
    {.kind = K::Button, .name = "Command14", .parent = "Frame2", .x = 2175, .y = 810, .w = 855, .h = 375, .text = QT_TRANSLATE_NOOP("PanelTable", "读取")},
    {.kind = K::Button, .name = "Command19", .parent = "Frame2", .x = 135, .y = 1320, .w = 1350, .h = 375, .text = QT_TRANSLATE_NOOP("PanelTable", "设置所有"), .pointSize = kCaption},
    {.kind = K::Button, .name = "Command22", .parent = "Frame2", .x = 1620, .y = 1320, .w = 1395, .h = 375, .text = QT_TRANSLATE_NOOP("PanelTable", "读取所有"), .pointSize = kCaption},
    {.kind = K::Button, .name = "Command24", .parent = "Frame2", .x = 2340, .y = 0, .w = 780, .h = 330, .text = "Reset", .pointSize = kSmall},

    {.kind = K::Frame, .name = "Frame4", .parent = nullptr, .x = 6480, .y = 2040, .w = 3630, .h = 1875, .text = QT_TRANSLATE_NOOP("PanelTable", "传感器B值设置"), .pointSize = kCaption},
    {.kind = K::TextBox, .name = "Array_type_CH1", .parent = "Frame4", .x = 1170, .y = 360, .w = 855, .h = 375, .text = "0", .toolTip = kBValueTip, .accessibleName = QT_TRANSLATE_NOOP("PanelTable", "CH1 B值")},
    {.kind = K::TextBox, .name = "Array_type_CH2", .parent = "Frame4", .x = 1185, .y = 810, .w = 855, .h = 375, .text = "0", .toolTip = kBValueTip, .accessibleName = QT_TRANSLATE_NOOP("PanelTable", "CH2 B值")},
    {.kind = K::Button, .name = "Command26", .parent = "Frame4", .x = 135, .y = 360, .w = 735, .h = 375, .text = QT_TRANSLATE_NOOP("PanelTableNarrow", "设置"), .context = kNarrowContext},
    {.kind = K::Button, .name = "Command41", .parent = "Frame4", .x = 135, .y = 855, .w = 735, .h = 375, .text = QT_TRANSLATE_NOOP("PanelTableNarrow", "设置"), .context = kNarrowContext},
    {.kind = K::Button, .name = "Command27", .parent = "Frame4", .x = 2295, .y = 360, .w = 1230, .h = 375, .text = QT_TRANSLATE_NOOP("PanelTable", "读取CH1")},
    {.kind = K::Button, .name = "Command40", .parent = "Frame4", .x = 2295, .y = 855, .w = 1230, .h = 375, .text = QT_TRANSLATE_NOOP("PanelTable", "读取CH2")},
    {.kind = K::Button, .name = "Command55", .parent = "Frame4", .x = 360, .y = 1290, .w = 1350, .h = 375, .text = QT_TRANSLATE_NOOP("PanelTable", "设置所有"), .pointSize = kCaption},
    {.kind = K::Button, .name = "Command54", .parent = "Frame4", .x = 1845, .y = 1290, .w = 1395, .h = 375, .text = QT_TRANSLATE_NOOP("PanelTable", "读取所有"), .pointSize = kCaption},
    {.kind = K::Button, .name = "Command56", .parent = "Frame4", .x = 2835, .y = 0, .w = 780, .h = 330, .text = "Reset", .pointSize = kSmall},

    {.kind = K::Frame, .name = "Frame5", .parent = nullptr, .x = 225, .y = 3975, .w = 2910, .h = 855, .text = QT_TRANSLATE_NOOP("PanelTable", "站地址设置"), .pointSize = kCaption},
    {.kind = K::TextBox, .name = "fhGPRSaddr", .parent = "Frame5", .x = 1035, .y = 360, .w = 855, .h = 375, .text = "1", .accessibleName = QT_TRANSLATE_NOOP("PanelTable", "模块站地址")},
    {.kind = K::Button, .name = "Command21", .parent = "Frame5", .x = 75, .y = 360, .w = 855, .h = 375, .text = QT_TRANSLATE_NOOP("PanelTable", "设置")},
    {.kind = K::Button, .name = "Command20", .parent = "Frame5", .x = 1935, .y = 360, .w = 855, .h = 375, .text = QT_TRANSLATE_NOOP("PanelTable", "读取")},

    {.kind = K::Frame, .name = "Frame7", .parent = nullptr, .x = 3240, .y = 3975, .w = 3105, .h = 855, .text = QT_TRANSLATE_NOOP("PanelTable", "波特率"), .pointSize = kCaption},
    {.kind = K::List, .name = "bt", .parent = "Frame7", .x = 945, .y = 360, .w = 1215, .h = 330, .toolTip = QT_TRANSLATE_NOOP("PanelTable", "不支持43000"), .accessibleName = QT_TRANSLATE_NOOP("PanelTable", "模块波特率"), .pointSize = kCaption, .items = kBaudItems},
    {.kind = K::Button, .name = "Command6", .parent = "Frame7", .x = 90, .y = 315, .w = 735, .h = 375, .text = QT_TRANSLATE_NOOP("PanelTableNarrow", "设置"), .context = kNarrowContext},
    {.kind = K::Button, .name = "Command7", .parent = "Frame7", .x = 2280, .y = 315, .w = 735, .h = 375, .text = QT_TRANSLATE_NOOP("PanelTable", "读取")},

    {.kind = K::Frame, .name = "Frame6", .parent = nullptr, .x = 6480, .y = 3975, .w = 3135, .h = 855, .text = QT_TRANSLATE_NOOP("PanelTable", "模块温度"), .pointSize = kCaption},
    {.kind = K::TextBox, .name = "NtcTemp", .parent = "Frame6", .x = 240, .y = 360, .w = 1695, .h = 375, .text = "1", .accessibleName = QT_TRANSLATE_NOOP("PanelTable", "模块温度")},
    {.kind = K::Button, .name = "Command25", .parent = "Frame6", .x = 2160, .y = 360, .w = 855, .h = 375, .text = QT_TRANSLATE_NOOP("PanelTable", "读取")},

    {.kind = K::Frame, .name = "Frame11", .parent = nullptr, .x = 240, .y = 4920, .w = 2895, .h = 810, .text = "ID", .pointSize = kCaption},
    {.kind = K::TextBox, .name = "random_ID", .parent = "Frame11", .x = 120, .y = 240, .w = 1575, .h = 375, .toolTip = QT_TRANSLATE_NOOP("PanelTable", "硬件随机编号"), .accessibleName = QT_TRANSLATE_NOOP("PanelTable", "硬件编号")},
    {.kind = K::Button, .name = "Command58", .parent = "Frame11", .x = 1800, .y = 315, .w = 855, .h = 375, .text = QT_TRANSLATE_NOOP("PanelTable", "读取")},

    // Panels beyond the window's right edge, created hidden.
    {.kind = K::Frame, .name = "Frame8", .parent = nullptr, .x = 10200, .y = 2040, .w = 2895, .h = 1860, .text = QT_TRANSLATE_NOOP("PanelTable", "NTC阻值(Ω)"), .pointSize = kCaption, .hidden = true},
    {.kind = K::TextBox, .name = "RES0", .parent = "Frame8", .x = 120, .y = 315, .w = 975, .h = 375, .accessibleName = QT_TRANSLATE_NOOP("PanelTable", "CH1 NTC阻值")},
    {.kind = K::TextBox, .name = "RES1", .parent = "Frame8", .x = 105, .y = 765, .w = 975, .h = 375, .accessibleName = QT_TRANSLATE_NOOP("PanelTable", "CH2 NTC阻值")},
    {.kind = K::Button, .name = "Command70", .parent = "Frame8", .x = 1215, .y = 315, .w = 1335, .h = 375, .text = QT_TRANSLATE_NOOP("PanelTable", "读取CH1")},
    {.kind = K::Button, .name = "Command69", .parent = "Frame8", .x = 1215, .y = 765, .w = 1335, .h = 375, .text = QT_TRANSLATE_NOOP("PanelTable", "读取CH2")},
    {.kind = K::Button, .name = "Command66", .parent = "Frame8", .x = 600, .y = 1200, .w = 1665, .h = 375, .text = QT_TRANSLATE_NOOP("PanelTable", "读取所有"), .pointSize = kCaption},

    {.kind = K::Frame, .name = "Frame23", .parent = nullptr, .x = 10200, .y = 4920, .w = 3135, .h = 885, .text = QT_TRANSLATE_NOOP("PanelTable", "校验"), .pointSize = kCaption, .hidden = true},
    {.kind = K::List, .name = "usart_PS", .parent = "Frame23", .x = 960, .y = 360, .w = 1095, .h = 330, .toolTip = QT_TRANSLATE_NOOP("PanelTable", "可设置为物理量或AD值显示"), .accessibleName = QT_TRANSLATE_NOOP("PanelTable", "模块校验位"), .pointSize = kCaption, .items = "NONE|ODD|EVEN"},
    {.kind = K::Button, .name = "Command60", .parent = "Frame23", .x = 120, .y = 360, .w = 735, .h = 375, .text = QT_TRANSLATE_NOOP("PanelTableNarrow", "设置"), .context = kNarrowContext},
    {.kind = K::Button, .name = "Command57", .parent = "Frame23", .x = 2160, .y = 360, .w = 855, .h = 375, .text = QT_TRANSLATE_NOOP("PanelTable", "读取")},

    {.kind = K::Frame, .name = "Frame24", .parent = nullptr, .x = 10200, .y = 3960, .w = 2895, .h = 855, .text = QT_TRANSLATE_NOOP("PanelTable", "停止位"), .pointSize = kCaption, .hidden = true},
    {.kind = K::List, .name = "usart_stop", .parent = "Frame24", .x = 960, .y = 360, .w = 975, .h = 330, .toolTip = QT_TRANSLATE_NOOP("PanelTable", "PC端不支持1.5，可使用2.0停止位测试"), .accessibleName = QT_TRANSLATE_NOOP("PanelTable", "模块停止位"), .pointSize = kCaption, .items = "1.0|1.5|2.0"},
    {.kind = K::Button, .name = "Command64", .parent = "Frame24", .x = 120, .y = 360, .w = 735, .h = 375, .text = QT_TRANSLATE_NOOP("PanelTableNarrow", "设置"), .context = kNarrowContext},
    {.kind = K::Button, .name = "Command65", .parent = "Frame24", .x = 2040, .y = 360, .w = 735, .h = 375, .text = QT_TRANSLATE_NOOP("PanelTable", "读取")},
};
// clang-format on

} // namespace

std::span<const PanelRow> panelTable()
{
    return kPanels;
}
