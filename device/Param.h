#pragma once

// The module's parameters, one per holding register; device/RegisterMap.h describes each.
enum class Param {
    Address,
    Baud,
    Stop,
    Parity,
    ModuleTemp,
    Id,
    Ch1,
    Ch2,
    Ch1Fine,
    Ch2Fine,
    Res1,
    Res2,
    Offset1,
    Offset2,
    B1,
    B2,
};
