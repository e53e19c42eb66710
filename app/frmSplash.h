#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>

class Clock;
class QGroupBox;
class QLabel;
class Timer;

// The start-up window: the product picture with a copyright frame below it. Its 100 ms timer
// brings up the main window at tick 15 and closes the splash at tick 20; a click on the picture
// closes it at once.
class frmSplash : public QWidget {
    Q_OBJECT
public:
    // showMainWindow creates and shows the main window; it is called once, at tick 15.
    frmSplash(Clock& clock, std::function<void()> showMainWindow, QWidget* parent = nullptr);
    ~frmSplash() override;

    // Timer ticks counted since the timer first ran (0 again once the splash closes itself).
    int SplashTicks() const { return m_splashTicks; }
    const Timer& Timer1() const { return *m_Timer1; }
    // Where the picture is drawn: the window's own surface, above Frame1.
    QRect pictureRect() const;

    // Window geometry is laid out in twips, 1440 to the inch of the logical resolution.

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void buildControls();
    void layOut();
    void centreOnScreen();
    void setUrlColour(const QColor& colour);

    void onFormLoad();
    void onFormActivate();
    void onFormClick();
    void onTimer1Tick();
    void onFrame1MouseMove();
    void onlabURLMouseMove();
    void onlabURLClick();

    std::unique_ptr<Timer> m_Timer1;
    std::function<void()> m_showMainWindow;
    int m_splashTicks = 0;
    QImage m_picture;
    QGroupBox* m_Frame1 = nullptr;
    QLabel* m_Label1 = nullptr;
    QLabel* m_labURL = nullptr;
};
