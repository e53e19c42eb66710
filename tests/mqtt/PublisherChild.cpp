// A publisher in a process of its own, for the test that kills it: it loads a settings file, publishes
// one reading every 100 ms and says "connected" on stdout once the broker has taken it.
#include "base/QtClock.h"
#include "mqtt/MqttPublisher.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <variant>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SETTINGS_FILE\n", argv[0]);
        return 2;
    }
    const auto loaded = MqttSettings::load(QString::fromLocal8Bit(argv[1]));
    if (const auto* failure = std::get_if<MqttFailure>(&loaded)) {
        std::fprintf(stderr, "%s\n", qPrintable(describe(*failure)));
        return 2;
    }
    QtClock clock;
    MqttPublisher publisher(clock, std::get<MqttSettings>(loaded));
    QObject::connect(&publisher, &MqttPublisher::connectionChanged, [](bool connected) {
        std::printf("%s\n", connected ? "connected" : "disconnected");
        std::fflush(stdout);
    });
    QTimer readings;
    int n = 0;
    QObject::connect(&readings, &QTimer::timeout, [&] {
        publisher.publishReading(
            {"5A3C", "ch1", 20.0 + (++n % 10) / 10.0, "°C", "ok", QDateTime::currentDateTime()});
    });
    readings.start(100);
    publisher.start();
    return app.exec();
}
