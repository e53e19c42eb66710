// history_writer DB MODULE COUNT TAG: writes COUNT events (forever for 0) of a module, each with three
// values, one transaction each, as a second tool writing the same history would.
#include "history/HistoryStore.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 5)
        return 1;
    HistoryStore store;
    if (!store.open(args.at(1))) {
        std::fprintf(stderr, "%s\n", qPrintable(store.error()));
        return 1;
    }
    const quint16 module = quint16(args.at(2).toUInt());
    const int count = args.at(3).toInt();
    for (int n = 0; count == 0 || n < count; ++n) {
        HistoryEvent e;
        e.moduleId = module;
        e.kind = HistoryKind::Written;
        e.time = QDateTime::currentDateTime();
        e.tool = args.at(4);
        e.summary = QStringLiteral("%1 #%2").arg(args.at(4)).arg(n);
        e.sourceKey = e.summary;
        e.values = {{QStringLiteral("address"), 1, 2, 2},
                    {QStringLiteral("baud"), 9600, 19200, 19200},
                    {QStringLiteral("offset1"), 0, 0.3, 0.3}};
        if (!store.record(e)) {
            std::fprintf(stderr, "%s\n", qPrintable(store.error()));
            return 2;
        }
        // A line per event kept, for a test that kills it mid-write.
        std::printf("%d\n", n + 1);
        std::fflush(stdout);
    }
    return 0;
}
