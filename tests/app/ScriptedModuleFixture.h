#pragma once

#include "tests/app/MainWindowFixture.h"

#include <QByteArray>
#include <QString>
#include <vector>

// The main window open at 9600 on COM1, station 1, with a module that answers each request with the
// next scripted frame 20 ms after it was written and stays silent once they are used up.
class ScriptedModuleFixture : public MainWindowFixture {
protected:
    void openWithModule()
    {
        sio.addPort(1);
        w = makeWindow();
        box("Slaveaddr")->setText("1");
        open(0);
        sio.onWrite = [this](int port, const QByteArray&) {
            if (answers.empty())
                return;
            sio.deliver(port, clock.now() + 20, answers.front());
            answers.erase(answers.begin());
        };
    }

    // Clicks the button with these replies scripted and lets the exchange run its course.
    void request(const QString& button, std::vector<QByteArray> replies = {})
    {
        answers = std::move(replies);
        click(button);
        clock.advance(2000);
    }

    std::vector<QByteArray> answers;
};
