#pragma once

#include <QString>

// What the request composer reads from the window: the controls by their object names.
class FieldSource {
public:
    virtual ~FieldSource() = default;
    virtual QString text(const QString& field) const = 0; // text box content by object name
    virtual int position(const QString& field) const = 0; // list selection, -1 when none
    virtual bool checked(const QString& field) const = 0; // check box state (temp_High)
};
