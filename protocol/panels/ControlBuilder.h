#pragma once

#include "ControlSpec.h"

#include <QHash>
#include <QString>
#include <span>

class QFont;
class QWidget;

// Creates the controls of a layout table inside a window and places them at the window's DPI.
class ControlBuilder {
public:
    ControlBuilder(QWidget& window, const QFont& baseFont);

    // Creates every control of the table; frames must come before the controls they enclose.
    void build(std::span<const ControlSpec> table);

    QWidget* control(const QString& name) const { return m_controls.value(name); }
    template <typename T> T* get(const QString& name) const { return qobject_cast<T*>(control(name)); }
    const QHash<QString, QWidget*>& controls() const { return m_controls; }

    static QFont fontFor(const QFont& base, double pointSize, bool bold);

private:
    QWidget* create(const ControlSpec& item, QWidget* parent) const;

    QWidget& m_window;
    const QFont& m_baseFont;
    QHash<QString, QWidget*> m_controls;
};
