#pragma once

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QLineEdit;

// "网络连接": where the tool windows reach their modules when the line ends at a serial-to-Ethernet
// gateway. An address in either accepted form, or nothing for the main window's serial port; OK is
// offered only for those, and chosen() gives the address in its normal form.
class GatewayDialog : public QDialog {
    Q_OBJECT
public:
    explicit GatewayDialog(const QString& address, QWidget* parent = nullptr);

    // The normal form of what is entered, empty for the serial port; nothing valid gives an empty
    // string too, but OK is then off.
    QString address() const;

signals:
    void chosen(const QString& address);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void check();

    QLineEdit* m_address = nullptr;
    QLabel* m_caption = nullptr;
    QLabel* m_problem = nullptr;
    QLabel* m_note = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
};
