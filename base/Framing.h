#pragma once

#include <QChar>
#include <QString>

#include <optional>

// How a character crosses a serial line: always 8 data bits, a parity and one or more stop bits.

// The values are the positions of the module's parity register, which the simulator keeps as they are.
enum class Parity { None = 0, Odd = 1, Even = 2 };

// 'N', 'O', 'E', as the framing text writes them.
QChar parityLetter(Parity parity);
std::optional<Parity> parityFromLetter(QChar letter);

// "8N1", "8E2", "8O1.5": the data bits, the parity's letter and the stop bits, the one form in which
// the tool, kt70ctl, the simulator, the traffic log and the poll record name a framing.
QString framingText(Parity parity, double stopBits);
