#pragma once

#include "app/ToolWindows.h"
#include "base/QtClock.h"
#include "serial/QSerialPortBackend.h"
#include "tests/support/SimProcess.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class QComboBox;
class QLineEdit;
class QWidget;
class QSettings;
class frmMain;

// The tool as a technician runs it, against the simulated module: real Qt timers, the QSerialPort
// backend, the main window (offscreen), its settings in a private file and its message boxes recorded.
// Shared by the end-to-end tests and the benchmarks.
class ToolRig {
public:
    ToolRig();
    ~ToolRig();
    ToolRig(const ToolRig&) = delete;
    ToolRig& operator=(const ToolRig&) = delete;

    // Starts the simulator with these arguments, then the window on its port directory.
    bool start(const QStringList& simArguments, bool showWindow = false);
    // What the menu's tool windows are made with, until start().
    ToolServices& toolServices() { return m_toolServices; }
    // Selects the simulator's COM number and this rate and clicks "打开"; true when the port is open.
    bool openPort(int baud);

    void click(const QString& button);
    // Opens a tool window through its entry of the menu "工具" (its object name); null without one.
    QWidget* openTool(const QString& entry);
    QLineEdit* box(const QString& name) const;
    QComboBox* combo(const QString& name) const;
    frmMain& window() const { return *m_window; }
    SimProcess& sim() { return m_sim; }
    const QStringList& messages() const { return m_messages; }
    QString error() const { return m_error; }

private:
    SimProcess m_sim;
    QTemporaryDir m_dir;
    QtClock m_clock;
    std::unique_ptr<QSerialPortBackend> m_backend;
    std::unique_ptr<QSettings> m_settings;
    ToolServices m_toolServices;
    std::unique_ptr<frmMain> m_window;
    QStringList m_messages;
    QString m_error;
};
