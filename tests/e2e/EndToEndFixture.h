#pragma once

#include "QSerialPortBackend.h"
#include "QtClock.h"
#include "SimProcess.h"
#include "Sio.h"
#include "frmMain.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// The tool as a technician runs it, offscreen: real Qt timers, the QSerialPort backend and a
// simulated module on a pseudo-terminal in a private port directory.
class EndToEndFixture : public ::testing::Test {
protected:
    static constexpr int kReplyWaitMs = 3000;

    void TearDown() override
    {
        window.reset();
        sio_setBackend(nullptr);
        backend.reset();
        qunsetenv("KT70_PORT_DIR");
    }

    // Starts the simulator, then the window on its port directory.
    void startTool(const QStringList& simArguments)
    {
        ASSERT_TRUE(sim.start(simArguments)) << qPrintable(sim.errorString());
        qputenv("KT70_PORT_DIR", sim.overrideDir().toUtf8());
        backend = std::make_unique<QSerialPortBackend>();
        sio_setBackend(backend.get());
        settings = std::make_unique<QSettings>(dir.path() + "/kt70tool.ini", QSettings::IniFormat);
        frmMain::Services services;
        services.settings = settings.get();
        services.message = [this](QMessageBox::Icon, const QString&, const QString& text) { messages << text; };
        window = std::make_unique<frmMain>(clock, services);
    }

    void openSimPort(const QString& baud)
    {
        combo("ComboPort")->setCurrentText(QString("COM%1").arg(sim.comNumber()));
        combo("Combt")->setCurrentText(baud);
        click("cmdOpenPort");
    }

    // Clicks a read or write button and waits until the reply has been taken and logged.
    bool exchange(const QString& button)
    {
        const int before = window->monitorText().count("接收");
        click(button);
        return QTest::qWaitFor([&] { return window->monitorText().count("接收") > before; }, kReplyWaitMs);
    }

    void click(const QString& name) { window->get<QPushButton>(name)->click(); }
    QComboBox* combo(const QString& name) const { return window->get<QComboBox>(name); }
    QLineEdit* box(const QString& name) const { return window->get<QLineEdit>(name); }

    SimProcess sim;
    QTemporaryDir dir;
    QtClock clock;
    std::unique_ptr<QSerialPortBackend> backend;
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<frmMain> window;
    QStringList messages;
};
