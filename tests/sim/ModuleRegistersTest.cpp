/*
 * Tests the simulated module's registers directly, without Modbus frames. A setup gives each
 * channel a bath temperature and a sensor; the module turns the bath into the sensor's resistance,
 * converts that back with its own B value and nominal R25, rounds it and adds the offset before a
 * register shows it. The tests move time with setElapsed(), change registers with write() and
 * compare the words that read() returns. Where two stages could hide each other's errors, the
 * expected numbers are chosen so that a different order of steps gives another result. The last
 * tests check the register map itself.
 */
#include "sim/ModuleRegisters.h"

#include "device/RegisterMap.h"
#include "sim/SensorMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Registers hold unsigned words, so a negative temperature has to be turned back: 65531 becomes
// -5.
qint16 signedAt(const ModuleRegisters& r, quint16 reg)
{
    return qint16(r.read(reg));
}

// Everything not set here keeps its default, and the expected numbers rely on that: B 3950, a
// nominal 10 kOhm and a board at 31.2 degrees.
ModuleSetup setupAt(double ch1, double ch2, bool drift)
{
    ModuleSetup s;
    s.channelCelsius = {ch1, ch2};
    s.drift = drift;
    return s;
}

TEST(ModuleRegistersReadings, TemperatureInTenthsAndHundredths)
{
    // 24.99 degrees gives 250 tenths, so the reading is rounded and not cut off at 249. The
    // hundredths of -20.48 degrees are -2048, the same word as the sensor fault, yet here it is a
    // true reading.
    const struct {
        double celsius;
        qint16 tenths;
        qint16 hundredths;
    } cases[] = {
        {25.3, 253, 2530}, {24.99, 250, 2499},    {25.12, 251, 2512}, {0.0, 0, 0},
        {-0.5, -5, -50},   {-20.48, -205, -2048}, {85.0, 850, 8500},  {-40.0, -400, -4000},
    };
    for (const auto& c : cases) {
        ModuleRegisters r(setupAt(c.celsius, 20.0, false));
        EXPECT_EQ(signedAt(r, registerOf(Param::Ch1)), c.tenths) << c.celsius;
        EXPECT_EQ(signedAt(r, registerOf(Param::Ch1Fine)), c.hundredths) << c.celsius;
        EXPECT_EQ(signedAt(r, registerOf(Param::Ch2)), 200) << "channel 2 keeps its own reading";
    }
}

// R = 10 kOhm * exp(B (1/T - 1/298.15 K)) with B = 3950.
TEST(ModuleRegistersReadings, ResistanceFollowsTheThermistorEquation)
{
    const struct {
        double celsius;
        // At 25 degrees the exponent is 0 and the result is exactly 10000. At -30 the equation
        // gives about 200 kOhm, more than a 16-bit register can hold, so it shows 65535.
        quint16 ohms;
    } cases[] = {{25.0, 10000},  {25.3, 9868}, {24.6, 10180}, {0.0, 33621},
                 {-10.0, 58246}, {100.0, 698}, {-30.0, 65535}};
    for (const auto& c : cases) {
        ModuleRegisters r(setupAt(c.celsius, c.celsius, false));
        EXPECT_EQ(r.read(registerOf(Param::Res1)), c.ohms) << c.celsius;
        EXPECT_EQ(r.read(registerOf(Param::Res2)), c.ohms) << c.celsius;
    }
}

// The offset is added to the converted temperature only: 253 - 50 = 203, while the resistance
// stays that of the bath.
TEST(ModuleRegistersReadings, OffsetDoesNotChangeTheResistance)
{
    ModuleRegisters r(setupAt(25.3, 24.6, false));
    r.write(registerOf(Param::Offset1), quint16(qint16(-50)));
    EXPECT_EQ(r.read(registerOf(Param::Res1)), 9868);
    EXPECT_EQ(signedAt(r, registerOf(Param::Ch1)), 203);
}

// The module converts with the B value in its register; the sensor's own is 3950.
TEST(ModuleRegistersReadings, BValueOtherThanTheSensorsShiftsTheReading)
{
    // A B value below the sensor's own exaggerates the distance from 25 degrees: with 3000, a bath
    // at 30 reads 31.62 and one at 20 reads 18.45. At 25 the resistance equals the nominal one, so
    // B has no influence. The conversion divides by B, and a B of 0 gives the fault value.
    const struct {
        double celsius;
        quint16 b;
        qint16 hundredths;
    } cases[] = {
        {30.0, 3950, 3000}, {30.0, 3000, 3162}, {20.0, 3000, 1845}, {25.0, 3000, 2500}, {30.0, 0, -2048},
    };
    for (const auto& c : cases) {
        ModuleRegisters r(setupAt(c.celsius, 25.0, false));
        r.write(registerOf(Param::B1), c.b);
        EXPECT_EQ(signedAt(r, registerOf(Param::Ch1Fine)), c.hundredths) << c.celsius << " B " << c.b;
        // Channel 2 has its own B register, which this write must leave alone.
        EXPECT_EQ(signedAt(r, registerOf(Param::Ch2Fine)), 2500);
    }
}

TEST(ModuleRegistersReadings, FaultOnEitherChannel)
{
    // Adding the channel index to a channel 1 register works because the two channels' registers
    // lie next to each other in each of these blocks.
    for (int faulty = 0; faulty < 2; ++faulty) {
        ModuleSetup s = setupAt(25.3, 24.6, false);
        s.sensorFault[std::size_t(faulty)] = true;
        ModuleRegisters r(s);
        const int good = 1 - faulty;
        EXPECT_EQ(signedAt(r, quint16(registerOf(Param::Ch1) + faulty)), ModuleRegisters::kSensorFault);
        EXPECT_EQ(signedAt(r, quint16(registerOf(Param::Ch1Fine) + faulty)), ModuleRegisters::kSensorFault);
        EXPECT_EQ(r.read(quint16(registerOf(Param::Res1) + faulty)), ModuleRegisters::kOpenSensorOhms);
        EXPECT_NE(signedAt(r, quint16(registerOf(Param::Ch1) + good)), ModuleRegisters::kSensorFault);
    }
}

// The board temperature is covered too, since drift off has to hold it still as well.
TEST(ModuleRegistersDrift, NoDriftKeepsReadingsExact)
{
    ModuleRegisters r(setupAt(25.3, 24.6, false));
    for (auto t : {0ms, 1000ms, 60'000ms, 3'600'000ms}) {
        r.setElapsed(t);
        EXPECT_EQ(signedAt(r, registerOf(Param::Ch1)), 253);
        EXPECT_EQ(signedAt(r, registerOf(Param::Ch2Fine)), 2460);
        EXPECT_EQ(signedAt(r, registerOf(Param::ModuleTemp)), 312);
    }
}

// Sampled every second over ten minutes: the readings start at their set value, wander by a few tenths
// at most, move by little from one second to the next, and the channels do not move in lockstep.
TEST(ModuleRegistersDrift, DriftIsSlowBoundedAndPerChannel)
{
    ModuleRegisters r(setupAt(25.3, 24.6, true));
    EXPECT_EQ(signedAt(r, registerOf(Param::Ch1Fine)), 2530);
    // All three are in hundredths of a degree: the largest distance from the start, the largest
    // step within a second, and the largest gap between the two channels' drifts.
    int widest = 0, steepest = 0, apart = 0;
    int previous = 2530;
    for (int s = 1; s <= 600; ++s) {
        r.setElapsed(std::chrono::seconds(s));
        const int ch1 = signedAt(r, registerOf(Param::Ch1Fine)) - 2530;
        const int ch2 = signedAt(r, registerOf(Param::Ch2Fine)) - 2460;
        widest = std::max(widest, std::abs(ch1));
        // ch1 is a difference from the start, so 2530 is added back to get the reading itself.
        steepest = std::max(steepest, std::abs(ch1 + 2530 - previous));
        apart = std::max(apart, std::abs(ch1 - ch2));
        previous = ch1 + 2530;
        // The tenths must come from the unrounded temperature. Rounding the hundredths again can
        // differ: 25.346 degrees is 253 tenths, but by way of 25.35 it would become 254.
        EXPECT_EQ(signedAt(r, registerOf(Param::Ch1)), roundScaled(r.channelCelsius(0) * 10, 0))
            << "tenths from the same temperature as hundredths";
        EXPECT_EQ(ch1 + 2530, roundScaled(r.channelCelsius(0) * 100, 0));
    }
    // Without a lower limit, a module that did not drift at all would pass the other limits on its
    // range and speed.
    EXPECT_GE(widest, 10) << "readings drift by at least a tenth";
    EXPECT_LE(widest, 30) << "but by no more than 0.3 degrees";
    EXPECT_LE(steepest, 2) << "at most 0.02 degrees per second";
    EXPECT_GE(apart, 5) << "each channel drifts on its own";
}

// Hand computations in SensorMathTest: a sensor of R25 10500 in a 25 °C bath reads 10500 ohms and,
// converted with the nominal 10 kOhm, 23.906 °C; a true B of 3900 at 0 °C gives 33108.51 ohms, which
// B 3950 turns into 0.290 °C (1/273.15 - 1/298.15 = 3.0697569e-4, x 3900 = 1.1972052, e^ = 3.3108508).
TEST(ModuleRegistersSensors, SensorOtherThanNominalShiftsTheReading)
{
    // In the last case the nominal R25 of 9800 belongs to the module, so channel 2 shifts as well
    // and a bath at 20 reads 196. Its channel 1 comes to 24.546 degrees: 2455 hundredths, but 245
    // tenths and not 246.
    const struct {
        const char* name;
        double bath;
        SensorSetup sensor;
        double nominal;
        quint16 ohms;
        qint16 tenths;
        qint16 hundredths;
        qint16 ch2Tenths; // channel 2: a nominal sensor at 20 °C; the nominal R25 is the module's
    } cases[] = {
        {"nominal sensor", 37.5, {10000, 3950}, 10000, 5868, 375, 3750, 200},
        {"R25 high", 25.0, {10500, 3950}, 10000, 10500, 239, 2391, 200},
        {"true B low", 0.0, {10000, 3900}, 10000, 33109, 3, 29, 200},
        {"nominal R25 low", 25.0, {10000, 3950}, 9800, 10000, 245, 2455, 196},
    };
    for (const auto& c : cases) {
        ModuleSetup s = setupAt(c.bath, 20.0, false);
        // Only channel 1 gets the odd sensor, so any change on channel 2 comes from the nominal
        // R25.
        s.sensors[0] = c.sensor;
        s.nominalR25 = c.nominal;
        ModuleRegisters r(s);
        EXPECT_EQ(r.read(registerOf(Param::Res1)), c.ohms) << c.name;
        EXPECT_EQ(signedAt(r, registerOf(Param::Ch1)), c.tenths) << c.name;
        EXPECT_EQ(signedAt(r, registerOf(Param::Ch1Fine)), c.hundredths) << c.name;
        EXPECT_EQ(signedAt(r, registerOf(Param::Ch2)), c.ch2Tenths) << c.name;
    }
}

// 25.25 and 25.35 degrees are halves in tenths: to even, 252 and 254; the offset is added after.
TEST(ModuleRegistersSensors, TenthsRoundHalvesToEven)
{
    ModuleRegisters r(setupAt(25.25, 25.35, false));
    EXPECT_EQ(signedAt(r, registerOf(Param::Ch1)), 252);
    EXPECT_EQ(signedAt(r, registerOf(Param::Ch2)), 254);
    EXPECT_EQ(signedAt(r, registerOf(Param::Ch1Fine)), 2525);
    // This shows the order of steps: 253.5 rounds to 254, and 254 - 3 = 251. Adding the offset
    // first would give 250.5, which rounds to 250.
    r.write(registerOf(Param::Offset2), quint16(qint16(-3)));
    EXPECT_EQ(signedAt(r, registerOf(Param::Ch2)), 251);
    EXPECT_EQ(signedAt(r, registerOf(Param::Ch2Fine)), 2505);
}

// The resistance saturates at 65535 ohms while the temperature still follows the bath: the module
// converts the exact resistance.
TEST(ModuleRegistersSensors, ColdSensorSaturatesItsOhmsOnly)
{
    // At -40 degrees the sensor has about 400 kOhm. Converting the limited 65535 instead of the
    // exact value would read about -12 degrees.
    ModuleRegisters r(setupAt(-40.0, 25.0, false));
    EXPECT_EQ(r.read(registerOf(Param::Res1)), 65535);
    EXPECT_EQ(signedAt(r, registerOf(Param::Ch1Fine)), -4000);
}

TEST(ModuleRegistersBath, SetDriftAndFaultWhileRunning)
{
    using namespace std::chrono_literals;
    // This switches off the built-in wandering only; the ramps set below with setDrift() run all
    // the same.
    ModuleRegisters r(setupAt(25.3, 24.6, false));
    r.setElapsed(10s);
    r.setBath(0, 37.5);
    EXPECT_EQ(signedAt(r, registerOf(Param::Ch1)), 375);
    // The rate is in degrees per minute: 60 s at 0.5 add 0.5, giving 38.00, and 90 s add 0.75,
    // giving 38.25.
    r.setDrift(0, 0.5); // from 37.5 at 10 s
    r.setElapsed(70s);
    EXPECT_EQ(signedAt(r, registerOf(Param::Ch1Fine)), 3800);
    r.setElapsed(100s);
    EXPECT_EQ(signedAt(r, registerOf(Param::Ch1Fine)), 3825);
    // A new rate starts from the temperature reached, not from the bath last set: 38.25 less 0.5
    // after 30 s is 37.75.
    r.setDrift(0, -1.0); // from 38.25 at 100 s
    r.setElapsed(130s);
    EXPECT_EQ(signedAt(r, registerOf(Param::Ch1Fine)), 3775);
    // Setting the bath restarts the ramp at this moment, 130 s, and keeps its rate: 60 s at -1.0
    // take 20.0 to 19.0.
    r.setBath(0, 20.0); // the ramp goes on from the new temperature
    r.setElapsed(190s);
    EXPECT_EQ(signedAt(r, registerOf(Param::Ch1Fine)), 1900);
    EXPECT_EQ(signedAt(r, registerOf(Param::Ch2Fine)), 2460) << "channel 2 untouched";
    // Unlimited, the ramp would fall by almost 6000 degrees in this time; the limit of -200
    // degrees keeps the hundredths within a signed word.
    r.setElapsed(std::chrono::hours(100));
    EXPECT_EQ(signedAt(r, registerOf(Param::Ch1Fine)), -20000) << "a ramp stops at the range's end";
    // Channels count from 0 here, so 1 is channel 2. Clearing the fault brings the old reading
    // back, as the bath was kept.
    r.setSensorFault(1, true);
    EXPECT_EQ(signedAt(r, registerOf(Param::Ch2)), ModuleRegisters::kSensorFault);
    r.setSensorFault(1, false);
    EXPECT_EQ(signedAt(r, registerOf(Param::Ch2)), 246);
}

// Per-request noise around the bath: scattered as asked, the same for the same seed, another for another.
TEST(ModuleRegistersBath, NoiseIsSeededAndHasTheAskedSpread)
{
    // Builds a new module for each call, so that two runs with the same seed start from the same
    // state. The spread is given in degrees, 0.05 being 5 hundredths. Channel 2 has no noise and
    // must stay exact.
    auto samples = [](quint32 seed, double sd) {
        ModuleSetup s = setupAt(25.0, 25.0, false);
        s.noise = {sd, 0.0};
        s.seed = seed;
        ModuleRegisters r(s);
        std::vector<int> v;
        for (int i = 1; i <= 2000; ++i) {
            r.setElapsed(std::chrono::milliseconds(i));
            v.push_back(signedAt(r, registerOf(Param::Ch1Fine)));
            EXPECT_EQ(signedAt(r, registerOf(Param::Ch2Fine)), 2500);
        }
        return v;
    };
    const std::vector<int> a = samples(7, 0.05);
    EXPECT_EQ(a, samples(7, 0.05));
    EXPECT_NE(a, samples(8, 0.05));
    double sum = 0, squares = 0;
    for (int h : a) {
        sum += h - 2500;
        squares += double(h - 2500) * (h - 2500);
    }
    const double mean = sum / double(a.size());
    // The mean of the squares less the square of the mean is the variance. With 2000 samples and a
    // spread of 5, the mean should stray by only about 5 / sqrt(2000) = 0.11, so the limit of 0.5
    // leaves ample room.
    const double sd = std::sqrt(squares / double(a.size()) - mean * mean);
    EXPECT_NEAR(mean, 0.0, 0.5) << "hundredths";
    EXPECT_NEAR(sd, 5.0, 0.5) << "hundredths";
}

// A stuck register looks normal to the master: checkWrite() accepts the value and write() then
// drops it, so only reading back shows the difference. Sticking is per register, as B2 still
// changes, and can be undone.
TEST(ModuleRegistersWrites, StuckRegisterAcknowledgesAndKeepsItsValue)
{
    ModuleRegisters r(setupAt(25.3, 24.6, false));
    EXPECT_FALSE(r.setStuck(registerOf(Param::Ch1), true)) << "only writable registers stick";
    ASSERT_TRUE(r.setStuck(registerOf(Param::B1), true));
    EXPECT_EQ(r.checkWrite(registerOf(Param::B1), 3000), ModbusException::None);
    r.write(registerOf(Param::B1), 3000);
    EXPECT_EQ(r.read(registerOf(Param::B1)), 3950);
    r.write(registerOf(Param::B2), 3000);
    EXPECT_EQ(r.read(registerOf(Param::B2)), 3000);
    ASSERT_TRUE(r.setStuck(registerOf(Param::B1), false));
    r.write(registerOf(Param::B1), 3000);
    EXPECT_EQ(r.read(registerOf(Param::B1)), 3000);
}

// Values are refused at the edges of their ranges, while a B register takes any word. An address
// exception comes back both for registers that can only be read, 0x0000 among them, and for ones
// outside the map. One module serves all cases because nothing is written.
TEST(ModuleRegistersWrites, CheckWriteByRegister)
{
    const struct {
        quint16 reg;
        quint16 value;
        ModbusException expected;
    } cases[] = {
        {registerOf(Param::Address), 1, ModbusException::None},
        {registerOf(Param::Address), 247, ModbusException::None},
        {registerOf(Param::Address), 248, ModbusException::IllegalDataValue},
        {registerOf(Param::Baud), 1, ModbusException::None},
        {registerOf(Param::Baud), 11, ModbusException::None},
        {registerOf(Param::Baud), 0, ModbusException::IllegalDataValue},
        {registerOf(Param::Stop), 2, ModbusException::None},
        {registerOf(Param::Stop), 3, ModbusException::IllegalDataValue},
        {registerOf(Param::Parity), 0, ModbusException::None},
        {registerOf(Param::Offset1), quint16(qint16(-128)), ModbusException::None},
        {registerOf(Param::Offset2), 127, ModbusException::None},
        {registerOf(Param::Offset2), 128, ModbusException::IllegalDataValue},
        {registerOf(Param::Offset1), quint16(qint16(-2048)), ModbusException::IllegalDataValue},
        {registerOf(Param::B1), 0xFFFF, ModbusException::None},
        {registerOf(Param::B2), 0, ModbusException::None},
        {registerOf(Param::ModuleTemp), 0, ModbusException::IllegalDataAddress},
        {registerOf(Param::Id), 0, ModbusException::IllegalDataAddress},
        {registerOf(Param::Ch1Fine), 0, ModbusException::IllegalDataAddress},
        {registerOf(Param::Res2), 0, ModbusException::IllegalDataAddress},
        {0x0000, 0, ModbusException::IllegalDataAddress},
        {0x0100, 0, ModbusException::IllegalDataAddress},
    };
    ModuleRegisters r(setupAt(25.3, 24.6, false));
    for (const auto& c : cases)
        EXPECT_EQ(r.checkWrite(c.reg, c.value), c.expected) << std::hex << c.reg << " = " << c.value;
}

TEST(ModuleRegistersLine, StartsWithTheGivenLineAndItsPosition)
{
    // Rates without a position, such as 300 and 14400, show 0 in the register. That is a value
    // checkWrite() refuses, so a master can read it but not write it back.
    const struct {
        quint32 baud;
        quint16 position;
    } cases[] = {{9600, 5}, {600, 1}, {43000, 8}, {56000, 9}, {115200, 11}, {300, 0}, {14400, 0}};
    for (const auto& c : cases) {
        ModuleSetup s;
        s.line.baud = c.baud;
        s.line.stopBits = LineSettings::StopBits::Two;
        s.line.parity = LineSettings::Parity::Odd;
        ModuleRegisters r(s);
        EXPECT_EQ(r.read(registerOf(Param::Baud)), c.position) << c.baud;
        EXPECT_EQ(r.read(registerOf(Param::Stop)), 2);
        EXPECT_EQ(r.read(registerOf(Param::Parity)), 1);
        EXPECT_EQ(r.line().baud, c.baud) << "the rate itself is kept even without a position";
    }
}

// Every reading row of the map reads its own channel's bath: the simulator keeps a bath and a sensor for
// each channel the map has, and none of its rows reads another's.
TEST(ModuleRegistersMap, EveryReadingRowReadsItsOwnChannel)
{
    ModuleSetup setup;
    setup.drift = false;
    // Different baths make a row that reads the wrong channel fail, and the odd 0.37 keeps tenths
    // and hundredths apart: 104 and 1037.
    for (std::size_t c = 0; c < ModuleSetup::kChannels; ++c)
        setup.channelCelsius[c] = 10.0 * double(c + 1) + 0.37; // 10.37, 20.37 ...
    ModuleRegisters r(setup);
    std::set<int> channelsRead;
    for (const ParamInfo& row : allParams()) {
        // Channel 0 marks rows that belong to no channel. Writable rows are settings such as
        // offsets and B values, not readings.
        if (row.channel == 0 || row.writable)
            continue;
        channelsRead.insert(row.channel);
        // The map counts channels from 1, the setup array from 0.
        const double celsius = setup.channelCelsius[std::size_t(row.channel - 1)];
        const quint16 word = r.read(row.reg);
        // qRound() rounds halves away from zero and the module rounds them to even; these baths
        // give no halves, so both agree. The expected resistance comes from SensorMath, so that
        // branch checks which bath is read, not the equation, which has its own numbers above.
        switch (row.quantity) {
        case Quantity::Temperature:
            EXPECT_EQ(qint16(word), qRound(celsius * 10)) << row.name;
            break;
        case Quantity::FineTemperature:
            EXPECT_EQ(qint16(word), qRound(celsius * 100)) << row.name;
            break;
        case Quantity::Resistance:
            EXPECT_EQ(word, quint16(std::round(SensorMath::resistanceOhms(celsius, 10000.0, 3950.0))))
                << row.name;
            break;
        default:
            ADD_FAILURE() << row.name << ": a reading of a channel the test does not know";
        }
    }
    // Catches a channel without any reading row, and also a loop that skipped every row and so
    // checked nothing.
    EXPECT_EQ(int(channelsRead.size()), ModuleRegisters::kChannels);
}

// A run is mapped only if all of it lies in one block, so one register too many at either end is
// enough to refuse it. A count of 0 is never mapped here, even at a valid start, and a run from
// 0xFFFF must not wrap round to the block at 0x0000.
TEST(ModuleRegistersMap, BlocksAndTheirEdges)
{
    const struct {
        quint16 first;
        int count;
        bool mapped;
    } cases[] = {
        {0x0000, 10, true}, {0x0000, 11, false}, {0x0009, 1, true},  {0x000A, 1, false}, {0x001F, 2, false},
        {0x0020, 2, true},  {0x0021, 2, false},  {0x0028, 2, true},  {0x002A, 1, false}, {0x003C, 2, true},
        {0x003B, 1, false}, {0x0050, 2, true},   {0x0052, 1, false}, {0x01F4, 2, true},  {0x01F3, 2, false},
        {0x0258, 2, true},  {0x0259, 2, false},  {0xFFFF, 1, false}, {0xFFFF, 2, false}, {0x0028, 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ModuleRegisters::isMapped(c.first, c.count), c.mapped)
            << std::hex << c.first << " x" << c.count;
}

} // namespace
