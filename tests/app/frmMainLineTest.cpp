#include "app/MainWindowLender.h"
#include "device/Line.h"
#include "serial/Sio.h"
#include "serial/cComm.h"
#include "tests/app/MainWindowFixture.h"

namespace {

class frmMainLine : public MainWindowFixture {
protected:
    void SetUp() override
    {
        sio.addPort(1);
        sio.addPort(3);
        sio.addPort(12);
        w = makeWindow();
    }

    // The port group set as a technician sets it, not yet opened.
    void choose(int portEntry, const QString& baud, int stopBitEntry, int parityEntry, const QString& station)
    {
        combo("ComboPort")->setCurrentIndex(portEntry);
        combo("Combt")->setCurrentText(baud);
        combo("StopBit")->setCurrentIndex(stopBitEntry);
        combo("Parity")->setCurrentIndex(parityEntry);
        box("Slaveaddr")->setText(station);
    }
};

using P = PortSettings::Parity;
using S = PortSettings::StopBits;

// The lists show texts; the line is set from what each entry stands for, entry by entry.
TEST_F(frmMainLine, EveryEntryOfThePortGroupStandsForWhatItShows)
{
    QComboBox* rates = combo("Combt");
    ASSERT_EQ(rates->count(), 12);
    for (int i = 0; i < rates->count(); ++i) {
        rates->setCurrentIndex(i);
        EXPECT_EQ(QString::number(w->lineSettings().baud), rates->itemText(i));
    }
    const std::pair<QString, P> parities[] = {{"None", P::None}, {"Odd", P::Odd}, {"Even", P::Even}};
    ASSERT_EQ(combo("Parity")->count(), int(std::size(parities)));
    for (const auto& [text, parity] : parities) {
        combo("Parity")->setCurrentText(text);
        EXPECT_EQ(w->lineSettings().parity, parity) << qPrintable(text);
    }
    const std::pair<QString, S> stopBits[] = {{"1", S::One}, {"2", S::Two}};
    ASSERT_EQ(combo("StopBit")->count(), int(std::size(stopBits)));
    for (const auto& [text, stop] : stopBits) {
        combo("StopBit")->setCurrentText(text);
        EXPECT_EQ(w->lineSettings().stopBits, stop) << qPrintable(text);
    }
    for (const QString port : {"COM1", "COM3", "COM12"}) {
        combo("ComboPort")->setCurrentText(port);
        EXPECT_EQ(w->lineSettings().port, port);
    }
}

struct LineCase {
    const char* name;
    int portEntry;
    const char* baud;
    int stopBitEntry;
    int parityEntry;
    const char* station;
    int com;
    int sioMode; // what the port is set to: parity | 8 data bits | stop bits
    PortSettings expected;
};

// What the port group says is what opens the port, and what the window says of it while it is open.
TEST_F(frmMainLine, ThePortOpensWithTheLineThePortGroupSays)
{
    const LineCase cases[] = {
        {"factory 9600 8N1",
         0,
         "9600",
         0,
         0,
         "1",
         1,
         P_NONE | BIT_8 | STOP_1,
         {"COM1", 9600, P::None, S::One, 1}},
        {"19200 8E1 station 7",
         1,
         "19200",
         0,
         2,
         "7",
         3,
         P_EVEN | BIT_8 | STOP_1,
         {"COM3", 19200, P::Even, S::One, 7}},
        {"115200 8O2 station 247",
         2,
         "115200",
         1,
         1,
         " 247 ",
         12,
         P_ODD | BIT_8 | STOP_2,
         {"COM12", 115200, P::Odd, S::Two, 247}},
        {"300 8N2, the broadcast address in the box",
         0,
         "300",
         1,
         0,
         "0",
         1,
         P_NONE | BIT_8 | STOP_2,
         {"COM1", 300, P::None, S::Two, 1}},
        {"no station in the box",
         1,
         "4800",
         0,
         0,
         "",
         3,
         P_NONE | BIT_8 | STOP_1,
         {"COM3", 4800, P::None, S::One, 1}},
        {"a station above 247",
         2,
         "38400",
         0,
         1,
         "248",
         12,
         P_ODD | BIT_8 | STOP_1,
         {"COM12", 38400, P::Odd, S::One, 1}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        choose(c.portEntry, c.baud, c.stopBitEntry, c.parityEntry, c.station);
        EXPECT_EQ(w->lineSettings(), c.expected) << "closed: what the lists stand for";
        click("cmdOpenPort");
        ASSERT_TRUE(w->comm().PortOpen());
        EXPECT_EQ(sio.baudRate(c.com), c.expected.baud);
        EXPECT_EQ(sio.mode(c.com), c.sioMode);
        EXPECT_EQ(w->lineSettings(), c.expected) << "open: what the port is open at";
        click("cmdClosePort");
    }
}

// The rate and framing lists stay free while the port is open: what they show then is not the line.
TEST_F(frmMainLine, WhileOpenTheLineIsWhatThePortIsOpenAtWhateverTheListsShowSince)
{
    choose(1, "19200", 0, 2, "7");
    click("cmdOpenPort");
    ASSERT_TRUE(w->comm().PortOpen());
    combo("Combt")->setCurrentText("9600");
    combo("Parity")->setCurrentIndex(0);
    combo("StopBit")->setCurrentIndex(1);
    box("Slaveaddr")->setText("9");
    EXPECT_EQ(w->lineSettings(), (PortSettings{"COM3", 19200, P::Even, S::One, 9}))
        << "the station is the box's";
    click("cmdClosePort");
    EXPECT_EQ(w->lineSettings(), (PortSettings{"COM3", 9600, P::None, S::Two, 9}))
        << "closed: the lists again";
}

// A tool window borrows the line the port is open at: lent with what the lists show after the open,
// it would time its exchange for another rate and reopen the port at it after an unplug.
TEST_F(frmMainLine, ABorrowerGetsTheLineThePortIsOpenAtAndAReconnectKeepsIt)
{
    choose(1, "19200", 0, 2, "7");
    click("cmdOpenPort");
    combo("Combt")->setCurrentText("9600");
    combo("Parity")->setCurrentIndex(0);
    MainWindowLender lender(*w, clock, "趋势与记录");
    QString why;
    Line* line = lender.borrow(&why);
    ASSERT_NE(line, nullptr) << qPrintable(why);
    EXPECT_EQ(line->settings(), (PortSettings{"COM3", 19200, P::Even, S::One, 7}));
    EXPECT_EQ(lender.settings(), line->settings());
    sio.clearCalls();
    ASSERT_TRUE(lender.reconnect());
    EXPECT_EQ(sio.countOf("sio_open", 3), 1);
    EXPECT_EQ(sio.baudRate(3), 19200);
    EXPECT_EQ(sio.mode(3), P_EVEN | BIT_8 | STOP_1);
    lender.giveBack();
    EXPECT_EQ(sio.baudRate(3), 19200) << "given back as the window opened it";
    EXPECT_EQ(w->lineSettings(), (PortSettings{"COM3", 19200, P::Even, S::One, 7}));
}

} // namespace
