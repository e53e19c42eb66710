#pragma once

#include "calibrate/CalibrationPoint.h"
#include "calibrate/CalibrationRefusal.h"

#include <optional>
#include <vector>

// Two-point NTC calibration against the module's conversion. The module turns a resistance R into
//   T = 1 / (1/298.15 + ln(R / R25nominal) / B) - 273.15 + offset
// (kelvin inside, degrees Celsius out). The sensor is modelled as R(T) = R1 exp(B (1/T - 1/T1)), which
// passes through both captured points; its B follows from them, and the offset then moves the
// module's reading onto the bath at one chosen temperature.
class CalibrationMath {
public:
    static constexpr double kKelvin = 273.15;
    static constexpr double kNominalKelvin = 298.15;
    static constexpr double kDefaultR25 = 10000.0;
    static constexpr double kMinSpanKelvin = 10.0;
    static constexpr double kSaturatedOhms = 65535.0;
    // The B register's sixteen bits, read unsigned; 0 leaves the module unable to convert.
    static constexpr int kRegisterBMin = 1;
    static constexpr int kRegisterBMax = 65535;
    // The module's offset register holds one signed byte of tenths.
    static constexpr int kOffsetMinTenths = -128;
    static constexpr int kOffsetMaxTenths = 127;
    // NTC thermistors the module is made for.
    static constexpr int kDocumentedBMin = 2000;
    static constexpr int kDocumentedBMax = 6000;
    static constexpr double kCurveFrom = -20.0;
    static constexpr double kCurveTo = 100.0;

    struct Options {
        double r25Nominal = kDefaultR25;
        std::optional<double> zeroAtCelsius; // default: midway between the two references
        int documentedBMin = kDocumentedBMin;
        int documentedBMax = kDocumentedBMax;
    };

    struct Result {
        double exactB = 0.0;        // from the two points, before rounding for the register
        ChannelSettings settings;   // what to write
        double zeroAtCelsius = 0.0; // where the offset zeroes the error
        double residual1 = 0.0;     // module reading minus reference at each point, new settings
        double residual2 = 0.0;
    };

    struct Outcome {
        CalibrationRefusal refusal = CalibrationRefusal::None;
        std::optional<Result> result;
    };

    struct CurvePoint {
        double celsius;
        double currentError; // module reading minus true temperature, current settings
        double newError;     // the same with the new settings
    };

    // The refusal a point alone earns: fault, saturated, zero.
    static CalibrationRefusal checkPoint(const CalibrationPoint& point);
    static Outcome compute(const CalibrationPoint& p1, const CalibrationPoint& p2, const Options& options);
    static Outcome compute(const CalibrationPoint& p1, const CalibrationPoint& p2)
    {
        return compute(p1, p2, {});
    }

    // B = ln(R1/R2) / (1/T1 - 1/T2), T in kelvin.
    static double bFromPoints(double celsius1, double ohms1, double celsius2, double ohms2);
    // What the module reports for a resistance with given settings.
    static double moduleCelsius(double ohms, const ChannelSettings& settings,
                                double r25Nominal = kDefaultR25);
    // The sensor's resistance at a temperature, on the curve through p1 with the given B.
    static double sensorOhms(double celsius, const CalibrationPoint& p1, double b);

    // The module's error over kCurveFrom..kCurveTo in steps of stepCelsius, for the sensor through the
    // two points, with the current and the new settings.
    static std::vector<CurvePoint> errorCurve(const CalibrationPoint& p1, const CalibrationPoint& p2,
                                              const ChannelSettings& current, const ChannelSettings& proposed,
                                              double r25Nominal = kDefaultR25, double stepCelsius = 1.0);
};
