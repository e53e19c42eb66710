// kt70_modbusrtuloop: libmodbus reading the same registers of several stations in turn, back to back, over
// one serial line: the reference loop the chamber run's back-to-back cycle is measured against
// (README.md, Chamber run).
//   kt70_modbusrtuloop DEVICE BAUD REGISTER COUNT FIRST LAST SECONDS
// Prints "<ok> ok of <polls> in <seconds> s: <polls/s> polls/s, cycle <median> ms median, <max> ms longest".
#include <modbus.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point from)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 8) {
        std::fprintf(stderr, "usage: kt70_modbusrtuloop DEVICE BAUD REGISTER COUNT FIRST LAST SECONDS\n");
        return 2;
    }
    modbus_t* ctx = modbus_new_rtu(argv[1], std::atoi(argv[2]), 'N', 8, 1);
    if (!ctx || modbus_connect(ctx) != 0) {
        std::fprintf(stderr, "cannot open %s: %s\n", argv[1], modbus_strerror(errno));
        return 2;
    }
    const int reg = int(std::strtol(argv[3], nullptr, 0));
    const int count = std::atoi(argv[4]);
    const int first = std::atoi(argv[5]);
    const int last = std::atoi(argv[6]);
    const double seconds = std::atof(argv[7]);
    std::vector<double> cycles;
    std::vector<uint16_t> values(std::size_t(std::max(count, 1)));
    int ok = 0;
    int polls = 0;
    const auto start = Clock::now();
    while (msSince(start) < seconds * 1000.0) {
        const auto cycleStart = Clock::now();
        for (int station = first; station <= last; ++station) {
            modbus_set_slave(ctx, station);
            ok += modbus_read_registers(ctx, reg, count, values.data()) == count;
            ++polls;
        }
        cycles.push_back(msSince(cycleStart));
    }
    const double s = msSince(start) / 1000.0;
    std::sort(cycles.begin(), cycles.end());
    std::printf("%d ok of %d in %.3f s: %.1f polls/s, cycle %.1f ms median, %.1f ms longest\n", ok, polls, s,
                polls / s, cycles[cycles.size() / 2], cycles.back());
    modbus_close(ctx);
    modbus_free(ctx);
    return ok == polls ? 0 : 1;
}
