#pragma once

#include "protocol/panels/PanelRow.h"

#include <QHash>
#include <QList>
#include <QString>
#include <span>
#include <utility>

class QFont;
class QWidget;

// Creates the controls of a layout table inside a window and places them at the window's DPI.
class ControlBuilder {
public:
    ControlBuilder(QWidget& window, const QFont& baseFont);

    // Creates every control of the table; frames must come before the controls they enclose. With
    // a context, the table's texts (marked with QT_TRANSLATE_NOOP in it) are shown translated; the
    // table must then outlive the builder.
    void build(std::span<const PanelRow> table, const char* context = nullptr);
    // Sets captions, tool tips, accessible names and list entries again in the current language;
    // what a box or the monitor holds is the technician's and stays.
    void retranslate();
    // Gives every control the base font again, each at its own size times pointScale and its own
    // weight, after the base font changed with the language; later controls take the scale too.
    void refont(double pointScale);

    QWidget* control(const QString& name) const { return m_controls.value(name); }
    template <typename T> T* get(const QString& name) const { return qobject_cast<T*>(control(name)); }
    const QHash<QString, QWidget*>& controls() const { return m_controls; }

    // A control's own size (none: the base font's) and weight on the base font.
    static QFont fontFor(const QFont& base, double pointSize, bool bold);

private:
    struct Translated {
        const PanelRow* item;
        const char* context;
        QWidget* widget;
    };

    QWidget* create(const PanelRow& item, QWidget* parent, const char* context) const;

    QWidget& m_window;
    const QFont& m_baseFont;
    QHash<QString, QWidget*> m_controls;
    QList<Translated> m_translated;
    QList<std::pair<const PanelRow*, QWidget*>> m_built;
    double m_pointScale = 1;
};
