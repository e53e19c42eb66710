#pragma once

#include "device/Line.h"

#include <QByteArray>
#include <QPointer>

class cComm;

// The window's port object as the transaction engine's line. The window delimits frames itself: the
// port object announces a frame after its silence, and the window's reply timer takes what came as one
// frame; deliver() hands that frame to the engine, which judges it whole. Writes and drops go to the
// port object; the line neither opens nor closes the port, which stays the window's.
class CommLine : public Line {
    Q_OBJECT
public:
    // What the port object needs to announce a frame whose last byte has come: its silence and two polls.
    static qint32 announceMs();

    using Line::Line;

    void attach(cComm* comm);
    // Hands a frame the window took from the port object to the engine.
    void deliver(const QByteArray& frame);
    // What sio_write returned for the last write: the bytes written or a negative SioStatus.
    qint32 lastWriteStatus() const { return m_lastWriteStatus; }

    // Line
    Outcome open(const PortSettings&) override { return Outcome::of(Outcome::Kind::Ok); }
    void close() override {}
    bool isOpen() const override;
    Outcome write(const QByteArray& bytes) override;
    // The frame handed over, and whatever the port object holds besides.
    QByteArray readAll() override;
    void discardInput() override;
    // The port object's rate and framing as they are now.
    PortSettings settings() const override;
    bool deliversWholeFrames() const override { return true; }
    std::optional<std::chrono::milliseconds> stillReceiving() const override;

private:
    QPointer<cComm> m_comm;
    QByteArray m_frame;
    qint32 m_lastWriteStatus = 0;
};
