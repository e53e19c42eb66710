#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

// The step a reading comes in: the module's tenths registers or its hundredths registers.
enum class Resolution { Tenths, Hundredths };

// One reading column of a poll record. The module temperature exists in tenths only: asked for in
// hundredths, it still is the tenths column.
struct ReadingColumn {
    // The readings a poll can carry, in degrees Celsius. Inside the column, because the device core's
    // typed register reading is the Reading.
    enum class Reading { Ch1, Ch2, ModuleTemperature };

    Reading reading = Reading::Ch1;
    Resolution resolution = Resolution::Tenths;

    // The column's name, the same word kt70ctl takes as a parameter: ch1, ch1-fine, ch2, ch2-fine,
    // module-temp.
    QString name() const;
    // Digits after the decimal point: 1 for tenths, 2 for hundredths.
    int decimals() const;
    static std::optional<ReadingColumn> fromName(QStringView name);

    friend bool operator==(const ReadingColumn&, const ReadingColumn&) = default;
};

using ReadingColumns = std::vector<ReadingColumn>;
