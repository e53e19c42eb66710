#include "protocol/panels/GuardedComboBox.h"

GuardedComboBox::GuardedComboBox(QWidget* parent) : QComboBox(parent)
{
    connect(this, &QComboBox::currentIndexChanged, this, &GuardedComboBox::enforce);
}

void GuardedComboBox::setGuard(int forbidden, int replacement)
{
    m_forbidden = forbidden;
    m_replacement = replacement;
    enforce();
}

void GuardedComboBox::focusOutEvent(QFocusEvent* event)
{
    enforce();
    QComboBox::focusOutEvent(event);
}

void GuardedComboBox::enforce()
{
    if (m_forbidden >= 0 && currentIndex() == m_forbidden)
        setCurrentIndex(m_replacement);
}
