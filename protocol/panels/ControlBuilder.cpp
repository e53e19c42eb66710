#include "ControlBuilder.h"

#include "GuardedComboBox.h"
#include "WindowMetrics.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

QWidget* makeWidget(const ControlSpec& item, QWidget* parent)
{
    const QString text = QString::fromUtf8(item.text);
    switch (item.kind) {
    case ControlSpec::Kind::Frame: return new QGroupBox(text, parent);
    case ControlSpec::Kind::Label: {
        auto* label = new QLabel(text, parent);
        if (item.centred)
            label->setAlignment(Qt::AlignCenter);
        return label;
    }
    case ControlSpec::Kind::TextBox: {
        auto* box = new QLineEdit(text, parent);
        box->setAlignment(Qt::AlignCenter);
        return box;
    }
    case ControlSpec::Kind::List: {
        auto* list = new GuardedComboBox(parent);
        if (item.items)
            list->addItems(QString::fromUtf8(item.items).split(QLatin1Char('|')));
        list->setCurrentIndex(-1);
        return list;
    }
    case ControlSpec::Kind::Button: return new QPushButton(text, parent);
    case ControlSpec::Kind::CheckBox: return new QCheckBox(text, parent);
    case ControlSpec::Kind::Monitor: {
        auto* monitor = new QPlainTextEdit(parent);
        monitor->setPlainText(text);
        monitor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        monitor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        return monitor;
    }
    }
    return nullptr;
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

ControlBuilder::ControlBuilder(QWidget& window, const QFont& baseFont) : m_window(window), m_baseFont(baseFont) {}

QFont ControlBuilder::fontFor(const QFont& base, double pointSize, bool bold)
{
    QFont font = base;
    if (pointSize > 0)
        font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

void ControlBuilder::build(std::span<const ControlSpec> table)
{
    for (const ControlSpec& item : table) {
        QWidget* parent = item.parent ? control(QString::fromLatin1(item.parent)) : &m_window;
        Q_ASSERT_X(parent, "ControlBuilder::build", item.name);
        m_controls.insert(QString::fromLatin1(item.name), create(item, parent ? parent : &m_window));
    }
}

QWidget* ControlBuilder::create(const ControlSpec& item, QWidget* parent) const
{
    QWidget* w = makeWidget(item, parent);
    const QString name = QString::fromLatin1(item.name);
    w->setObjectName(name);
    w->setAccessibleDescription(name);
    if (item.accessibleName)
        w->setAccessibleName(QString::fromUtf8(item.accessibleName));
    if (item.toolTip)
        w->setToolTip(QString::fromUtf8(item.toolTip));
    w->setFont(fontFor(m_baseFont, item.pointSize, item.bold));
    if (item.textRgb != 0xFFFFFFFF)
        setTextColour(w, item.textRgb);

    const int dpiX = m_window.logicalDpiX();
    const int dpiY = m_window.logicalDpiY();
    w->setGeometry(twipsToPixels(item.x, dpiX), twipsToPixels(item.y, dpiY), twipsToPixels(item.w, dpiX),
                   twipsToPixels(item.h, dpiY));
    w->setVisible(!item.hidden);
    return w;
}
