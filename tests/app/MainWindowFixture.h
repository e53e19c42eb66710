#pragma once

#include "app/ToolWindows.h"
#include "app/frmMain.h"
#include "tests/support/FakeSio.h"
#include "tests/support/VirtualClock.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// The main window offscreen on a virtual clock and the fake serial library, with its settings in a
// private file and its message boxes recorded instead of shown.
class MainWindowFixture : public ::testing::Test {
protected:
    struct Message {
        QMessageBox::Icon icon;
        QString title;
        QString text;
    };

    MainWindowFixture() : sio(clock) {}

    QString settingsPath() const { return dir.path() + "/kt70tool.ini"; }

    std::unique_ptr<frmMain> makeWindow()
    {
        settings = std::make_unique<QSettings>(settingsPath(), QSettings::IniFormat);
        frmMain::Services services;
        services.settings = settings.get();
        services.message = [this](QMessageBox::Icon icon, const QString& title, const QString& text) {
            messages.push_back({icon, title, text});
        };
        services.refusedDevices = refusedDevices;
        services.describePort = describePort;
        services.devicePath = devicePath;
        services.trafficFolder = trafficFolder;
        services.now = now;
        services.saveMonitorPath = saveMonitorPath;
        services.openFolder = openFolder;
        services.askKeepDays = askKeepDays;
        services.busyPorts = busyPorts;
        services.portHolders = portHolders;
        services.presentPorts = presentPorts;
        services.historyPath = historyPath;
        services.tools = toolWindows(toolServices);
        return std::make_unique<frmMain>(clock, services);
    }

    void open(int entry = 0, const QString& baud = "9600")
    {
        combo("ComboPort")->setCurrentIndex(entry);
        combo("Combt")->setCurrentText(baud);
        click("cmdOpenPort");
    }

    // The entry of the menu "工具" with that object name.
    QAction* toolEntry(const QString& name) const
    {
        for (QAction* a : w->toolsMenu()->actions()) {
            if (a->objectName() == name)
                return a;
        }
        return nullptr;
    }
    // Opens a tool window through its entry, as the technician does.
    template <typename W> W* openTool(const QString& entry)
    {
        QAction* action = toolEntry(entry);
        if (!action)
            return nullptr;
        action->trigger();
        return qobject_cast<W*>(w->toolWindow(entry));
    }

    // The window's controls and menu entries, found by the object names they carry.
    QWidget* control(const QString& name) const { return w->findChild<QWidget*>(name); }
    QAction* action(const QString& name) const { return w->findChild<QAction*>(name); }
    QStatusBar* statusLine() const { return w->findChild<QStatusBar*>(QStringLiteral("statusLine")); }
    void click(const QString& button) { w->findChild<QPushButton*>(button)->click(); }
    QComboBox* combo(const QString& name) const { return w->findChild<QComboBox*>(name); }
    QLineEdit* box(const QString& name) const { return w->findChild<QLineEdit*>(name); }
    QStringList entries(const QString& name) const
    {
        QStringList out;
        for (int i = 0; i < combo(name)->count(); ++i)
            out << combo(name)->itemText(i);
        return out;
    }

    VirtualClock clock;
    FakeSio sio;
    QTemporaryDir dir;
    std::unique_ptr<QSettings> settings;
    ToolServices toolServices; // what the menu's tool windows are made with
    std::vector<Message> messages;
    std::function<QStringList()> refusedDevices;
    std::function<QString(int)> describePort;
    std::function<QString(int)> devicePath;
    QString trafficFolder; // empty: no traffic log
    std::function<QDateTime()> now;
    std::function<QString()> saveMonitorPath;
    std::function<void(const QString&)> openFolder;
    std::function<std::optional<int>(int)> askKeepDays;
    std::function<QList<int>()> busyPorts;
    std::function<QStringList(int)> portHolders;
    std::function<QList<int>()> presentPorts;
    QString historyPath; // empty: confirmed writes are not kept
    std::unique_ptr<frmMain> w;
};
