/*
 * Walks a window's widgets and menus for two purposes: to list the texts they show, and to measure
 * captions against the space their controls leave for them. shownTexts passes the window and then
 * its descendants to addWidgetTexts, which hands a menu bar's menus to the recursive menuTexts.
 * clippedTexts looks at the descendants alone and compares captionsOf with roomFor, while header
 * views go section by section through addClippedSections. The measurements read the geometry of
 * the moment, so the window must have been laid out before clippedTexts is called.
 */
#include "tests/i18n/TextWalk.h"

#include <QAbstractAxis>
#include <QAbstractButton>
#include <QAbstractSeries>
#include <QAbstractSpinBox>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOption>
#include <QTableWidget>

namespace {

// An object without a name is reported under its class: an unnamed label appears as "QLabel", and
// two such labels cannot be told apart in a report.
QString nameOf(const QObject& o)
{
    return o.objectName().isEmpty() ? QString::fromLatin1(o.metaObject()->className()) : o.objectName();
}

void addWidgetTexts(const QWidget& w, std::vector<ShownText>& out)
{
    const QString name = nameOf(w);
    // Empty texts are dropped here, so the branches below can pass on whatever the getter returns;
    // a widget without a tool tip simply leaves no entry.
    auto add = [&](const QString& what, const QString& text) {
        if (!text.isEmpty())
            out.push_back({name + QLatin1Char(' ') + what, text});
    };
    // A title set on an embedded child is shown in no window frame, so it is replaced by an empty
    // string, which add drops.
    add(QStringLiteral("window title"), w.isWindow() ? w.windowTitle() : QString());
    add(QStringLiteral("tool tip"), w.toolTip());
    add(QStringLiteral("accessible name"), w.accessibleName());
    // The casts name base classes and do not exclude one another: this one covers push buttons,
    // check boxes, radio buttons and tool buttons alike.
    if (const auto* b = qobject_cast<const QAbstractButton*>(&w))
        add(QStringLiteral("caption"), b->text());
    if (const auto* g = qobject_cast<const QGroupBox*>(&w))
        add(QStringLiteral("title"), g->title());
    if (const auto* l = qobject_cast<const QLabel*>(&w))
        add(QStringLiteral("text"), l->text());
    // Spin boxes and editable combo boxes keep a line edit as a child. The walk reaches that child
    // too, so one value can be listed twice under different names.
    if (const auto* e = qobject_cast<const QLineEdit*>(&w)) {
        add(QStringLiteral("text"), e->text());
        add(QStringLiteral("placeholder"), e->placeholderText());
    }
    if (const auto* box = qobject_cast<const QAbstractSpinBox*>(&w))
        add(QStringLiteral("shown value"), box->text());
    // A table's headers are child widgets, so its column and row captions are collected here and
    // not in the table branch. Without a model there is nothing to ask for captions.
    if (const auto* h = qobject_cast<const QHeaderView*>(&w)) {
        if (h->model())
            for (int i = 0; i < h->count(); ++i)
                add(QStringLiteral("header %1").arg(i),
                    h->model()->headerData(i, h->orientation()).toString());
    }
    // A cell that was never given an item returns null and is passed over. Positions count from
    // zero, so "cell 0,2" is the third column of the first row.
    if (const auto* t = qobject_cast<const QTableWidget*>(&w)) {
        for (int r = 0; r < t->rowCount(); ++r)
            for (int c = 0; c < t->columnCount(); ++c)
                if (const QTableWidgetItem* item = t->item(r, c))
                    add(QStringLiteral("cell %1,%2").arg(r).arg(c), item->text());
    }
    // The chart is a graphics item inside the view, not a widget, so findChildren does not reach
    // it and its texts must be fetched through the view.
    if (const auto* v = qobject_cast<const QChartView*>(&w)) {
        const QChart* chart = v->chart();
        add(QStringLiteral("chart title"), chart->title());
        for (const QAbstractAxis* axis : chart->axes())
            add(QStringLiteral("axis title"), axis->titleText());
        for (const QAbstractSeries* series : chart->series())
            add(QStringLiteral("series"), series->name());
    }
    if (const auto* t = qobject_cast<const QPlainTextEdit*>(&w))
        add(QStringLiteral("text"), t->toPlainText());
    // This is the temporary message alone; widgets placed in the status bar are children and are
    // visited on their own.
    if (const auto* s = qobject_cast<const QStatusBar*>(&w))
        add(QStringLiteral("message"), s->currentMessage());
    if (const auto* c = qobject_cast<const QComboBox*>(&w)) {
        for (int i = 0; i < c->count(); ++i) {
            add(QStringLiteral("item %1").arg(i), c->itemText(i));
            add(QStringLiteral("item %1 tool tip").arg(i), c->itemData(i, Qt::ToolTipRole).toString());
        }
    }
    // The bar's name starts the path: for a bar named "menubar" with a menu "File", an entry is
    // listed as "menubar/File entry".
    if (const auto* bar = qobject_cast<const QMenuBar*>(&w)) {
        for (const QAction* a : bar->actions())
            if (a->menu())
                for (ShownText& t : menuTexts(*a->menu(), name))
                    out.push_back(std::move(t));
    }
}

// The width a control gives its caption, as its style lays it out.
int roomFor(const QWidget& w)
{
    if (const auto* b = qobject_cast<const QPushButton*>(&w)) {
        QStyleOptionButton opt;
        // initFrom copies what any widget has, such as rectangle, state and font metrics. The
        // caption belongs to the button and has to be set by hand, here and in the branches below.
        opt.initFrom(b);
        opt.text = b->text();
        return w.style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b).width();
    }
    // The contents rectangle begins after the indicator, so the tick box and its spacing do not
    // count as room for the caption.
    if (const auto* c = qobject_cast<const QCheckBox*>(&w)) {
        QStyleOptionButton opt;
        opt.initFrom(c);
        opt.text = c->text();
        return w.style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, c).width();
    }
    if (const auto* c = qobject_cast<const QComboBox*>(&w)) {
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.editable = c->isEditable();
        return w.style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c).width();
    }
    if (const auto* g = qobject_cast<const QGroupBox*>(&w)) {
        // The title starts past the frame's corner; as much again is left at the right.
        QStyleOptionGroupBox opt;
        opt.initFrom(g);
        opt.text = g->title();
        opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        const QRect label = w.style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
        // With a box 200 px wide and a label starting at 9, the title has 200 - 18 = 182 px.
        return w.width() - 2 * label.left();
    }
    return w.contentsRect().width();
}

// An empty list means that clippedTexts checks nothing for the widget. Line edits, spin boxes and
// text editors match no branch and end that way.
QStringList captionsOf(const QWidget& w)
{
    if (const auto* b = qobject_cast<const QAbstractButton*>(&w))
        return {b->text()};
    if (const auto* g = qobject_cast<const QGroupBox*>(&w))
        return {g->title()};
    if (const auto* l = qobject_cast<const QLabel*>(&w))
        return l->wordWrap() ? QStringList() : QStringList{l->text()}; // a long text wraps, it is not cut
    // All items are returned, so one that is too long is found even when another is selected.
    if (const auto* c = qobject_cast<const QComboBox*>(&w)) {
        QStringList items;
        for (int i = 0; i < c->count(); ++i)
            items << c->itemText(i);
        return items;
    }
    if (const auto* s = qobject_cast<const QStatusBar*>(&w))
        return {s->currentMessage()};
    return {};
}

} // namespace

std::vector<ShownText> menuTexts(const QMenu& menu, const QString& where)
{
    std::vector<ShownText> out;
    // The path grows by one title per level: a submenu "Recent" under "bar/File" lists its entries
    // as "bar/File/Recent entry".
    const QString here = where + QLatin1Char('/') + menu.title();
    out.push_back({here + QStringLiteral(" title"), menu.title()});
    for (const QAction* a : menu.actions()) {
        if (a->isSeparator())
            continue;
        out.push_back({here + QStringLiteral(" entry"), a->text()});
        if (a->toolTip() != a->text()) // Qt's default tool tip is the text without its '&'
            out.push_back({here + QStringLiteral(" entry tool tip"), a->toolTip()});
        if (a->menu())
            for (ShownText& t : menuTexts(*a->menu(), here))
                out.push_back(std::move(t));
    }
    return out;
}

std::vector<ShownText> shownTexts(const QWidget& window)
{
    std::vector<ShownText> out;
    addWidgetTexts(window, out);
    // findChildren returns descendants without the window itself, hence the separate call before
    // the loop. A menu that hangs from no menu bar is not listed.
    for (const QWidget* w : window.findChildren<QWidget*>())
        if (!qobject_cast<const QMenu*>(w)) // menus are walked from the menu bar
            addWidgetTexts(*w, out);
    return out;
}

// A header's captions, each within its section as the header sizes it; a section scrolled out of
// sight, or only partly in it, is reached by scrolling and not counted.
void addClippedSections(const QHeaderView& h, QStringList& clipped)
{
    if (!h.isVisible() || !h.model())
        return;
    const int extent = h.orientation() == Qt::Horizontal ? h.viewport()->width() : h.viewport()->height();
    for (int i = 0; i < h.count(); ++i) {
        const int at = h.sectionViewportPosition(i);
        // With an extent of 300, a section at 250 that is 80 wide ends at 330 and is skipped; at
        // 220 it ends exactly at 300 and is measured.
        if (h.isSectionHidden(i) || at < 0 || at + h.sectionSize(i) > extent)
            continue;
        const int need = h.sectionSizeHint(i); // the caption and the style's margins
        // Both sizes run along the header, so for a vertical header the pixels reported are
        // heights.
        if (need > h.sectionSize(i))
            clipped << QStringLiteral("%1 header \"%2\": needs %3 px, has %4 px")
                           .arg(nameOf(*h.parentWidget()),
                                h.model()->headerData(i, h.orientation()).toString())
                           .arg(need)
                           .arg(h.sectionSize(i));
    }
}

QStringList clippedTexts(const QWidget& window)
{
    QStringList clipped;
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        if (const auto* h = qobject_cast<const QHeaderView*>(w)) {
            addClippedSections(*h, clipped);
            continue;
        }
        if (qobject_cast<const QMenu*>(w) || qobject_cast<const QMenuBar*>(w))
            continue; // menus size themselves to their entries
        const int room = roomFor(*w);
        for (const QString& caption : captionsOf(*w)) {
            int needed = 0;
            // The widest line decides the width needed. An empty caption splits into one empty
            // line and needs 0 px.
            const QStringList lines = caption.split(QLatin1Char('\n'));
            for (const QString& line : lines)
                needed = std::max(needed, w->fontMetrics().horizontalAdvance(line));
            // A caption on two lines must fit the height too.
            const bool tooTall =
                lines.size() > 1 && lines.size() * w->fontMetrics().lineSpacing() > w->height();
            // At a line spacing of 17 px two lines need 34, so a control 30 px high is reported.
            // Height and width are judged separately, and one caption can give two reports.
            if (tooTall)
                clipped << QStringLiteral("%1 \"%2\": %3 lines do not fit %4 px")
                               .arg(nameOf(*w), caption)
                               .arg(lines.size())
                               .arg(w->height());
            if (needed > room)
                clipped << QStringLiteral("%1 \"%2\": needs %3 px, has %4 px")
                               .arg(nameOf(*w), caption)
                               .arg(needed)
                               .arg(room);
        }
    }
    return clipped;
}

bool hasCjk(const QString& text)
{
    // One matching character is enough: "打" is U+6253 and falls in the second range, a full-width
    // bracket U+FF08 in the last. Kana from U+3040 lie between the first two ranges and do not
    // count.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // CJK ideographs, their punctuation and the full-width forms.
        if ((u >= 0x3000 && u <= 0x303F) || (u >= 0x3400 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) ||
            (u >= 0xFF00 && u <= 0xFFEF))
            return true;
    }
    return false;
}
