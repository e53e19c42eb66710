#include "protocol/panels/RetranslatedTexts.h"

#include <QCoreApplication>
#include <QObject>

void RetranslatedTexts::add(QObject* object, std::function<void(const QString&)> apply, const char* source)
{
    apply(translate(source));
    m_entries.append({object, std::move(apply), source});
}

void RetranslatedTexts::retranslate() const
{
    for (const Entry& entry : m_entries)
        if (entry.object) // a control that has gone keeps no text
            entry.apply(translate(entry.source));
}

QString RetranslatedTexts::translate(const char* source) const
{
    return QCoreApplication::translate(m_context, source);
}
