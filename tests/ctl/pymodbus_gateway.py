#!/usr/bin/python3
"""An independent Modbus TCP server (pymodbus) for kt70ctl's end-to-end tests.

Unit 1 holds registers where a KT70 keeps them: ID 0x1234 at 0x0021, channel 1 at 25.3 degrees and
channel 2 at 24.6 in tenths at 0x0028/0x0029, the offsets at 0x01F4/0x01F5. It listens on 127.0.0.1
at the port given as the only argument, until it is ended.
"""
import sys

from pymodbus.datastore import ModbusSequentialDataBlock, ModbusServerContext, ModbusSlaveContext
from pymodbus.server import StartTcpServer

REGISTERS = 0x0300
VALUES = {0x0021: 0x1234, 0x0028: 253, 0x0029: 246, 0x003C: 2530, 0x003D: 2460}


def main():
    port = int(sys.argv[1])
    values = [VALUES.get(address, 0) for address in range(REGISTERS)]
    unit = ModbusSlaveContext(hr=ModbusSequentialDataBlock(0, values), zero_mode=True)
    StartTcpServer(context=ModbusServerContext(slaves={1: unit}, single=False), address=("127.0.0.1", port))


if __name__ == "__main__":
    main()
