#include "protocol/panels/ControlBuilder.h"

#include "protocol/panels/GuardedComboBox.h"
#include "protocol/panels/WindowMetrics.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// A table text in the current language; without a context, the table is not translated.
QString tableText(const char* context, const char* source)
{
    return context ? QCoreApplication::translate(context, source) : QString::fromUtf8(source);
}

QStringList listItems(const PanelRow& item, const char* context)
{
    return tableText(context, item.items).split(QLatin1Char('|'));
}

QWidget* makeWidget(const PanelRow& item, QWidget* parent, const char* context)
{
    const QString text = tableText(context, item.text);
    switch (item.kind) {
    case PanelRow::Kind::Frame:
        return new QGroupBox(text, parent);
    case PanelRow::Kind::Label: {
        auto* label = new QLabel(text, parent);
        if (item.centred)
            label->setAlignment(Qt::AlignCenter);
        return label;
    }
    case PanelRow::Kind::TextBox: {
        auto* box = new QLineEdit(text, parent);
        box->setAlignment(Qt::AlignCenter);
        return box;
    }
    case PanelRow::Kind::List: {
        auto* list = new GuardedComboBox(parent);
        if (item.items)
            list->addItems(listItems(item, context));
        list->setCurrentIndex(-1);
        return list;
    }
    case PanelRow::Kind::Button:
        return new QPushButton(text, parent);
    case PanelRow::Kind::CheckBox:
        return new QCheckBox(text, parent);
    case PanelRow::Kind::Monitor: {
        auto* monitor = new QPlainTextEdit(parent);
        monitor->setPlainText(text);
        monitor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        monitor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        return monitor;
    }
    }
    return nullptr;
}

void setCaption(QWidget* w, const PanelRow& item, const char* context)
{
    const QString text = tableText(context, item.text);
    if (auto* frame = qobject_cast<QGroupBox*>(w))
        frame->setTitle(text);
    else if (auto* label = qobject_cast<QLabel*>(w))
        label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(w))
        button->setText(text);
}

void setListItems(QWidget* w, const PanelRow& item, const char* context)
{
    auto* list = qobject_cast<QComboBox*>(w);
    if (!list || !item.items)
        return;
    const QStringList items = listItems(item, context);
    for (int i = 0; i < list->count() && i < items.size(); ++i)
        list->setItemText(i, items[i]);
}

void setTextColour(QWidget* w, quint32 rgb)
{
    QPalette palette = w->palette();
    const QColor colour = QColor::fromRgb(rgb);
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    palette.setColor(QPalette::Text, colour);
    w->setPalette(palette);
}

} // namespace

ControlBuilder::ControlBuilder(QWidget& window, const QFont& baseFont)
    : m_window(window), m_baseFont(baseFont)
{
}

QFont ControlBuilder::fontFor(const QFont& base, double pointSize, bool bold)
{
    QFont font = base;
    if (pointSize > 0)
        font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

void ControlBuilder::build(std::span<const PanelRow> table, const char* context)
{
    for (const PanelRow& item : table) {
        QWidget* parent = item.parent ? control(QString::fromLatin1(item.parent)) : &m_window;
        Q_ASSERT_X(parent, "ControlBuilder::build", item.name);
        const char* itemContext = context && item.context ? item.context : context;
        QWidget* w = create(item, parent ? parent : &m_window, itemContext);
        m_controls.insert(QString::fromLatin1(item.name), w);
        m_built.append({&item, w});
        if (itemContext)
            m_translated.append({&item, itemContext, w});
    }
}

void ControlBuilder::retranslate()
{
    for (const Translated& t : std::as_const(m_translated)) {
        const PanelRow& item = *t.item;
        if (item.kind != PanelRow::Kind::TextBox && item.kind != PanelRow::Kind::Monitor)
            setCaption(t.widget, item, t.context);
        setListItems(t.widget, item, t.context);
        if (item.accessibleName)
            t.widget->setAccessibleName(tableText(t.context, item.accessibleName));
        if (item.toolTip)
            t.widget->setToolTip(tableText(t.context, item.toolTip));
    }
}

void ControlBuilder::refont(double pointScale)
{
    m_pointScale = pointScale;
    for (const auto& [item, widget] : std::as_const(m_built))
        widget->setFont(fontFor(m_baseFont, item->pointSize * m_pointScale, item->bold));
}

QWidget* ControlBuilder::create(const PanelRow& item, QWidget* parent, const char* context) const
{
    QWidget* w = makeWidget(item, parent, context);
    const QString name = QString::fromLatin1(item.name);
    w->setObjectName(name);
    w->setAccessibleDescription(name);
    if (item.accessibleName)
        w->setAccessibleName(tableText(context, item.accessibleName));
    if (item.toolTip)
        w->setToolTip(tableText(context, item.toolTip));
    w->setFont(fontFor(m_baseFont, item.pointSize * m_pointScale, item.bold));
    if (item.textRgb != 0xFFFFFFFF)
        setTextColour(w, item.textRgb);

    const int dpiX = m_window.logicalDpiX();
    const int dpiY = m_window.logicalDpiY();
    w->setGeometry(twipsToPixels(item.x, dpiX), twipsToPixels(item.y, dpiY), twipsToPixels(item.w, dpiX),
                   twipsToPixels(item.h, dpiY));
    w->setVisible(!item.hidden);
    return w;
}
