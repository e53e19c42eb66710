// The tool in English against the simulated module: what the decoder and the session write reaches
// the boxes, the monitor and the status line in English through the real serial layer.
#include "tests/e2e/EndToEndFixture.h"
#include "translations/Translator.h"

#include <QStatusBar>

namespace {

class EnglishEndToEnd : public EndToEndFixture {
protected:
    void SetUp() override { ASSERT_TRUE(Translator::apply(Translator::Language::English)); }
    void TearDown() override { Translator::apply(Translator::Language::Chinese); }

    bool exchangeInEnglish(const QString& button)
    {
        const int before = window->monitorText().count("Received: ");
        click(button);
        return QTest::qWaitFor([&] { return window->monitorText().count("Received: ") > before; },
                               kReplyWaitMs);
    }
};

TEST_F(EnglishEndToEnd, SensorFaultReadsFaultAndTheLogIsEnglish)
{
    startTool({"--com", "2", "--fault", "2", "--no-drift"});
    ASSERT_TRUE(window);
    openSimPort("9600");
    box("Slaveaddr")->setText("1");
    ASSERT_TRUE(exchangeInEnglish("Command12")) << qPrintable(window->monitorText());
    EXPECT_EQ(box("CH1")->text(), "25.3");
    EXPECT_EQ(box("CH2")->text(), "Fault");
    EXPECT_TRUE(window->monitorText().contains("Sent: \n01 03 00 28 00 02"))
        << qPrintable(window->monitorText());
    EXPECT_TRUE(window->findChild<QStatusBar*>(QStringLiteral("statusLine"))
                    ->currentMessage()
                    .startsWith("Read CH1 and CH2: answered in "))
        << qPrintable(window->findChild<QStatusBar*>(QStringLiteral("statusLine"))->currentMessage());
}

} // namespace
