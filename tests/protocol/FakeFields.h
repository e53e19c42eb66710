/*
 * Stands in for the window's controls with three containers keyed by field name. The chainable
 * setters prepare the state, the FieldSource overrides read it back, and apply writes a request's
 * changes into the same containers, so a later read sees them.
 */
#pragma once

#include "protocol/FieldSource.h"
#include "protocol/RequestTable.h"

#include <QHash>
#include <QSet>

// The window's controls as the request composer sees them: text boxes, list selections, check boxes.
class FakeFields : public FieldSource {
public:
    FakeFields& setText(const QString& field, const QString& text)
    {
        m_texts[field] = text;
        return *this;
    }
    FakeFields& select(const QString& field, int position)
    {
        m_positions[field] = position;
        return *this;
    }
    FakeFields& tick(const QString& field, bool ticked = true)
    {
        if (ticked)
            m_ticked.insert(field);
        else
            m_ticked.remove(field);
        return *this;
    }
    // What the window does with a request's changes before it sends.
    void apply(const QVector<FieldChange>& changes)
    {
        // Changes are applied in order, so the last one for a field wins. A kind other than
        // SetText clears the selection to -1, which is also what position returns for a field
        // never selected.
        for (const FieldChange& change : changes) {
            if (change.kind == FieldChange::Kind::SetText)
                setText(change.field, change.text);
            else
                select(change.field, -1);
        }
    }

    QString text(const QString& field) const override { return m_texts.value(field); }
    int position(const QString& field) const override { return m_positions.value(field, -1); }
    bool checked(const QString& field) const override { return m_ticked.contains(field); }

private:
    QHash<QString, QString> m_texts;
    QHash<QString, int> m_positions;
    QSet<QString> m_ticked;
};
