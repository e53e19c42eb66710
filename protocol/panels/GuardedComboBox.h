#pragma once

#include <QComboBox>

// A fixed list that never keeps one forbidden entry selected: whenever its selection changes, by the
// user or by the program, and when it loses the focus, the forbidden position gives way to another.
class GuardedComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit GuardedComboBox(QWidget* parent = nullptr);

    void setGuard(int forbidden, int replacement);

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void enforce();

    int m_forbidden = -1;
    int m_replacement = -1;
};
