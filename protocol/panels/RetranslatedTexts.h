#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <functional>

class QObject;

// Texts of menus, actions and other controls that no layout table holds: each is set from its
// source text (marked with QT_TRANSLATE_NOOP in the context given here) and set again by
// retranslate() when the language changes. A window adding a menu entry registers it here.
class RetranslatedTexts {
public:
    explicit RetranslatedTexts(const char* context) : m_context(context) {}

    template <typename T> void set(T* object, void (T::*setter)(const QString&), const char* source)
    {
        add(
            object, [object, setter](const QString& text) { (object->*setter)(text); }, source);
    }
    void retranslate() const;
    QString translate(const char* source) const;

private:
    struct Entry {
        QPointer<QObject> object;
        std::function<void(const QString&)> apply;
        const char* source;
    };
    void add(QObject* object, std::function<void(const QString&)> apply, const char* source);

    const char* m_context;
    QList<Entry> m_entries;
};
