#pragma once

#include <QtGlobal>

// One row of a window's layout table (the panel table, the shell table): one control with its kind,
// given name, place, texts and look. Places and sizes are in twips (1/1440 inch), relative to the
// window's client area or to the enclosing frame. ControlNames.md says what each given name is.
struct PanelRow {
    enum class Kind { Frame, Label, TextBox, List, Button, CheckBox, Monitor };

    Kind kind;
    const char* name;   // object name, also the accessible description
    const char* parent; // enclosing frame, nullptr for the window itself
    int x, y, w, h;
    const char* text = ""; // caption or initial text
    const char* toolTip = nullptr;
    const char* accessibleName = nullptr; // boxes and lists; buttons speak their caption
    double pointSize = 0;                 // 0: the window's default font
    bool bold = false;
    bool hidden = false;
    const char* items = nullptr;  // list entries separated by '|'
    quint32 textRgb = 0xFFFFFFFF; // text colour, 0xFFFFFFFF for the default
    bool centred = false;         // labels; text boxes always centre their text
    // The context its texts are translated in when it is not the table's: a control too narrow for
    // the wording its caption has elsewhere gets a shorter one of its own.
    const char* context = nullptr;
};
