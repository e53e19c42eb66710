/*
 * Takes a gateway address from the user and hands it on through chosen(). Every edit runs check(),
 * which parses the text, switches OK on or off and shows the parser's reason. The constructor
 * builds the widgets first and calls retranslate() last, because that sets texts on them and ends
 * in check(). A language change goes through the same path.
 */
#include "gateway/window/GatewayDialog.h"

#include "device/NetworkAddress.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

GatewayDialog::GatewayDialog(const QString& address, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("GatewayDialog"));
    m_caption = new QLabel(this);
    m_address = new QLineEdit(address, this);
    m_address->setObjectName(QStringLiteral("gatewayAddress"));
    m_address->setPlaceholderText(QStringLiteral("tcp://192.168.1.20:502"));
    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("gatewayProblem"));
    m_problem->setWordWrap(true);
    m_note = new QLabel(this);
    m_note->setWordWrap(true);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    for (QWidget* w : std::initializer_list<QWidget*>{m_caption, m_address, m_problem, m_note, m_buttons})
        layout->addWidget(w);
    connect(m_address, &QLineEdit::textChanged, this, &GatewayDialog::check);
    connect(m_buttons, &QDialogButtonBox::accepted, this, [this] {
        emit chosen(this->address());
        accept();
    });
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The initial address was set before textChanged was connected, so the check() inside this
    // call is what first sets the OK button and the problem label.
    retranslate();
}

QString GatewayDialog::address() const
{
    const std::optional<NetworkAddress> a = NetworkAddress::parse(m_address->text());
    return a ? a->text() : QString();
}

void GatewayDialog::check()
{
    // Trimmed first, so that blanks alone count as empty: that is a valid entry and leaves OK on.
    const QString text = m_address->text().trimmed();
    QString why;
    const bool ok = text.isEmpty() || NetworkAddress::parse(text, &why).has_value();
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(ok);
    // The parser's reason is English, as kt70ctl says it; the forms are the same in every language.
    m_problem->setText(ok ? QString() : why);
}

void GatewayDialog::retranslate()
{
    setWindowTitle(tr("网络连接"));
    m_caption->setText(tr("网关地址 (留空则使用串口):"));
    m_note->setText(tr("Modbus TCP: tcp://主机:端口 (默认 502); RTU over TCP: rtu+tcp://主机:端口。"
                       "网关连接为普通 TCP, 不加密。主窗口的按钮仍使用串口。"));
    check();
}

void GatewayDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    // The base class gets every event, including the language change already handled here.
    QDialog::changeEvent(event);
}
