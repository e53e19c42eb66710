#include "base/Framing.h"

#include <QStringView>

namespace {

constexpr char16_t kLetters[] = u"NOE"; // in the order of Parity's values

} // namespace

QChar parityLetter(Parity parity)
{
    return QChar(kLetters[int(parity)]);
}

std::optional<Parity> parityFromLetter(QChar letter)
{
    const qsizetype at = QStringView(kLetters).indexOf(letter);
    return at < 0 ? std::nullopt : std::optional(Parity(at));
}

QString framingText(Parity parity, double stopBits)
{
    return QStringLiteral("8%1%2").arg(parityLetter(parity)).arg(stopBits);
}
