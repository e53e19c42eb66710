// "网络连接…": the gateway a technician enters, remembered, and the tool windows' line going to it while
// the main window keeps its serial port. The borrowed line is checked against kt70sim on loopback.
#include "app/MainWindowLender.h"
#include "device/TransactionEngine.h"
#include "gateway/GatewaySetting.h"
#include "gateway/window/GatewayDialog.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/SimProcess.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

namespace {

// One text typed into the dialog and what must follow. The chosen field is compared only when
// offered is true; refused rows leave it empty.
struct DialogCase {
    const char* name;
    const char* typed;
    bool offered;       // OK enabled
    const char* chosen; // what OK gives
};

class GatewayDialogInput : public ::testing::TestWithParam<DialogCase> {};

TEST_P(GatewayDialogInput, OffersOkOnlyForAnAcceptedFormOrNothing)
{
    const DialogCase& c = GetParam();
    GatewayDialog dialog(QString{});
    dialog.findChild<QLineEdit*>(QStringLiteral("gatewayAddress"))->setText(QString::fromUtf8(c.typed));
    QPushButton* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    EXPECT_EQ(ok->isEnabled(), c.offered);
    const QString problem = dialog.findChild<QLabel*>(QStringLiteral("gatewayProblem"))->text();
    // The message and the OK button move together: a refused text must show a problem that names
    // an accepted form, an accepted one must show none.
    EXPECT_EQ(problem.isEmpty(), c.offered) << qPrintable(problem);
    if (!c.offered) {
        EXPECT_TRUE(problem.contains(QStringLiteral("rtu+tcp://HOST:PORT"))) << qPrintable(problem);
        return;
    }
    // The spy has to be connected before the click, or the signal that carries the address would
    // be missed.
    QSignalSpy chosen(&dialog, &GatewayDialog::chosen);
    ok->click();
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toString(), QString::fromUtf8(c.chosen));
}

// Accepted text comes out trimmed, and a tcp address typed without a port gets 502, while a given
// port such as 4001 is kept. Empty text is accepted and passed on as an empty address. 99999 is
// refused, as TCP ports end at 65535.
INSTANTIATE_TEST_SUITE_P(
    Typed, GatewayDialogInput,
    ::testing::Values(DialogCase{"ModbusTcpDefaultPort", " tcp://10.0.0.7 ", true, "tcp://10.0.0.7:502"},
                      DialogCase{"RtuOverTcp", "rtu+tcp://10.0.0.7:4001", true, "rtu+tcp://10.0.0.7:4001"},
                      DialogCase{"NothingMeansTheSerialPort", "", true, ""},
                      DialogCase{"PortOutOfRange", "tcp://10.0.0.7:99999", false, ""},
                      DialogCase{"Credentials", "tcp://a:b@10.0.0.7", false, ""},
                      DialogCase{"SerialName", "COM3", false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GatewaySettingStore, KeepsTheAddressAndForgetsAnUnreadableOne)
{
    QTemporaryDir dir;
    QSettings s(dir.filePath(QStringLiteral("t.ini")), QSettings::IniFormat);
    EXPECT_TRUE(GatewaySetting::read(s).isEmpty());
    GatewaySetting::write(s, QStringLiteral("tcp://10.0.0.7:1502"));
    EXPECT_EQ(GatewaySetting::read(s), QStringLiteral("tcp://10.0.0.7:1502"));
    // Bypasses write() so that read() itself meets a bad value: port 0 makes it return an empty
    // string, as if nothing were stored.
    s.setValue(QStringLiteral("Gateway/Address"), QStringLiteral("tcp://10.0.0.7:0")); // edited by hand
    EXPECT_TRUE(GatewaySetting::read(s).isEmpty());
    // Writing an empty address removes the key instead of storing an empty value.
    GatewaySetting::write(s, QString());
    EXPECT_FALSE(s.contains(QStringLiteral("Gateway/Address")));
}

class frmMainGateway : public MainWindowFixture {
protected:
    void SetUp() override { w = makeWindow(); }

    // Looks the action up by object name, so its visible text can be checked separately; gives
    // nullptr when the window has no such action.
    QAction* gatewayAction() const
    {
        for (QAction* a : w->findChildren<QAction*>()) {
            if (a->objectName() == QLatin1String("actionGateway"))
                return a;
        }
        return nullptr;
    }
};

TEST_F(frmMainGateway, ToolsMenuOpensTheDialogAndTheAddressIsRemembered)
{
    QAction* action = gatewayAction();
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), QStringLiteral("网络连接…"));
    // Triggering returns with the dialog still open, which lets the test find it among the
    // window's children and fill it in.
    action->trigger();
    auto* dialog = w->findChild<GatewayDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit*>(QStringLiteral("gatewayAddress"))
        ->setText(QStringLiteral("tcp://10.0.0.7"));
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(w->gatewayAddress(), QStringLiteral("tcp://10.0.0.7:502"));

    // A window made again over the same store opens the dialog with it.
    w.reset();
    w = makeWindow();
    gatewayAction()->trigger();
    EXPECT_EQ(w->findChild<GatewayDialog*>()->findChild<QLineEdit*>(QStringLiteral("gatewayAddress"))->text(),
              QStringLiteral("tcp://10.0.0.7:502"));
}

TEST_F(frmMainGateway, ToolWindowsBorrowTheGatewayWhileTheSerialPortStaysTheWindows)
{
    SimProcess sim;
    // Port 0 lets the system pick a free port, so the address has to be read back from the running
    // simulator. CH1 held at 31.4 without drift makes the reply below predictable.
    ASSERT_TRUE(sim.start({QStringLiteral("--tcp-listen"), QStringLiteral("0"), QStringLiteral("--ch1"),
                           QStringLiteral("31.4"), QStringLiteral("--no-drift")}))
        << qPrintable(sim.errorString());
    GatewaySetting::write(*settings, sim.address(QStringLiteral("tcp")));
    open(); // the main window's own serial port
    MainWindowLender lender(*w, clock, "多模块测试");
    EXPECT_EQ(lender.settings().port, sim.address(QStringLiteral("tcp")));

    QString why;
    Line* line = lender.borrow(&why);
    ASSERT_NE(line, nullptr) << qPrintable(why);
    EXPECT_FALSE(w->portLent()) << "the window keeps reading on its serial port";
    QString second;
    // The line is lent once at a time: a second borrow before giveBack() gets nullptr and a
    // reason.
    EXPECT_EQ(lender.borrow(&second), nullptr);
    EXPECT_FALSE(second.isEmpty());

    // The reply comes over the socket; the engine's timeout, on the virtual clock, never runs out.
    TransactionEngine engine(*line, clock);
    std::optional<TransactionResult> result;
    engine.submit(Frame::readHolding(1, 0x0028, 1), [&](const TransactionResult& r) { result = r; });
    // Waits up to 3000 ms of real time with Qt's event loop running, so that the socket can
    // deliver; the virtual clock stands still meanwhile.
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 3000));
    EXPECT_EQ(result->outcome.kind, Outcome::Kind::Ok) << qPrintable(describe(result->outcome));
    // The register carries whole tenths, so 31.4 arrives as 314.
    EXPECT_EQ(result->reply.registers(), QVector<quint16>{314});
    lender.giveBack();
}

TEST_F(frmMainGateway, UnreachableGatewayIsSaidWhenBorrowing)
{
    // Listening and then closing yields a loopback port that nothing listens on any more, so the
    // connection is refused instead of reaching a server.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const QString address = QStringLiteral("tcp://127.0.0.1:%1").arg(probe.serverPort());
    probe.close();
    GatewaySetting::write(*settings, address);
    MainWindowLender lender(*w, clock, "多模块测试");
    QString why;
    EXPECT_EQ(lender.borrow(&why), nullptr);
    EXPECT_TRUE(why.contains(QStringLiteral("connection refused by 127.0.0.1"))) << qPrintable(why);
}

} // namespace
