/*
 * Joins the simulator, a real serial backend and the main window, and drives the window through
 * its named widgets. start() builds them in the order they depend on each other, and the
 * destructor takes the window and the backend down in reverse. Calls that reach the window need a
 * successful start() first, as m_window is null until then.
 */
#include "tests/support/ToolRig.h"

#include "app/frmMain.h"
#include "serial/Sio.h"
#include "serial/cComm.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>

ToolRig::ToolRig() = default;

ToolRig::~ToolRig()
{
    // The window goes while its backend still exists, and the global pointer is cleared before the
    // backend is freed. m_sim is the first member, so the simulator is ended last.
    m_window.reset();
    sio_setBackend(nullptr);
    m_backend.reset();
    qunsetenv("KT70_PORT_DIR");
}

bool ToolRig::start(const QStringList& simArguments, bool showWindow)
{
    if (!m_sim.start(simArguments)) {
        m_error = m_sim.errorString();
        return false;
    }
    // Set before the backend is created, so that COM numbers are looked up in the simulator's
    // directory.
    qputenv("KT70_PORT_DIR", m_sim.overrideDir().toUtf8());
    m_backend = std::make_unique<QSerialPortBackend>();
    sio_setBackend(m_backend.get());
    m_settings = std::make_unique<QSettings>(m_dir.path() + "/kt70tool.ini", QSettings::IniFormat);
    frmMain::Services services;
    services.settings = m_settings.get();
    services.message = [this](QMessageBox::Icon, const QString&, const QString& text) { m_messages << text; };
    services.tools = toolWindows(m_toolServices);
    m_window = std::make_unique<frmMain>(m_clock, services);
    if (showWindow)
        m_window->show();
    return true;
}

bool ToolRig::openPort(int baud)
{
    combo("ComboPort")->setCurrentText(QStringLiteral("COM%1").arg(m_sim.comNumber()));
    combo("Combt")->setCurrentText(QString::number(baud));
    click("cmdOpenPort");
    box("Slaveaddr")->setText(QString::number(m_sim.station()));
    if (!m_window->comm().PortOpen())
        m_error = QStringLiteral("COM%1 at %2 bit/s did not open").arg(m_sim.comNumber()).arg(baud);
    return m_window->comm().PortOpen();
}

// The name must be that of a push button in the window: findChild() gives null otherwise, and the
// result is used at once.
void ToolRig::click(const QString& button)
{
    m_window->findChild<QPushButton*>(button)->click();
}

QLineEdit* ToolRig::box(const QString& name) const
{
    return m_window->findChild<QLineEdit*>(name);
}

QComboBox* ToolRig::combo(const QString& name) const
{
    return m_window->findChild<QComboBox*>(name);
}

QWidget* ToolRig::openTool(const QString& entry)
{
    for (QAction* a : m_window->toolsMenu()->actions()) {
        if (a->objectName() == entry)
            a->trigger();
    }
    return m_window->toolWindow(entry);
}
