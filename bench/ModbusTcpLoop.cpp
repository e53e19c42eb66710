// kt70_modbustcploop: libmodbus reading one holding register back to back over Modbus TCP, the
// reference loop that kt70ctl monitor is measured against (README.md, Network).
//   kt70_modbustcploop HOST PORT REGISTER COUNT
// Prints "<ok> ok of <count> in <seconds> s: <readings> readings/s".
#include <modbus.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: kt70_modbustcploop HOST PORT REGISTER COUNT\n");
        return 2;
    }
    modbus_t* ctx = modbus_new_tcp(argv[1], std::atoi(argv[2]));
    if (!ctx || modbus_connect(ctx) != 0) {
        std::fprintf(stderr, "cannot connect: %s\n", modbus_strerror(errno));
        return 2;
    }
    modbus_set_slave(ctx, 1);
    const int reg = int(std::strtol(argv[3], nullptr, 0));
    const int count = std::atoi(argv[4]);
    int ok = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        uint16_t value = 0;
        ok += modbus_read_registers(ctx, reg, 1, &value) == 1;
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%d ok of %d in %.3f s: %.1f readings/s\n", ok, count, s, count / s);
    modbus_close(ctx);
    modbus_free(ctx);
    return ok == count ? 0 : 1;
}
