#pragma once

#include "device/Param.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

// The step a reading comes in: the module's tenths registers or its hundredths registers.
enum class Resolution { Tenths, Hundredths };

// One reading column of a poll record: a temperature register of the register map, which gives its
// name and its decimals. The module temperature exists in tenths only: asked for in hundredths, it
// still is the tenths column.
struct ReadingColumn {
    // The readings a poll can carry, in degrees Celsius; the values are the register map's channels (0
    // for the module's own). Inside the column, because the device core's typed register reading is the
    // Reading.
    enum class Reading { Ch1 = 1, Ch2 = 2, ModuleTemperature = 0 };

    Reading reading = Reading::Ch1;
    Resolution resolution = Resolution::Tenths;

    // The register the column is read from: the channel's tenths or hundredths register, the module
    // temperature's one register.
    Param param() const;
    // The column's name, the register's name on the command line: ch1, ch1-fine, ch2, ch2-fine,
    // module-temp.
    QString name() const;
    // Digits after the decimal point: 1 for tenths, 2 for hundredths.
    int decimals() const;
    // The column of a temperature register's name; nothing for any other name.
    static std::optional<ReadingColumn> fromName(QStringView name);

    friend bool operator==(const ReadingColumn&, const ReadingColumn&) = default;
};

using ReadingColumns = std::vector<ReadingColumn>;
