#pragma once

#include <QObject>

class QSocketNotifier;

// Ctrl-C (SIGINT) and SIGTERM as a Qt signal, so that a long command ends through its event loop:
// the handler only writes a byte to a pipe; the notifier on the other end emits requested(). A second
// signal before the first was taken up ends the process at once, its port released: the command is
// stuck where its loop cannot run. The actions found before are put back at destruction.
class StopRequest : public QObject {
    Q_OBJECT
public:
    explicit StopRequest(QObject* parent = nullptr);
    ~StopRequest() override;

    bool isActive() const { return m_notifier != nullptr; }

signals:
    void requested();

private:
    void onReadable();

    QSocketNotifier* m_notifier = nullptr;
};
