#pragma once

#include <chrono>
#include <deque>

// Finds the chamber's steps from the reference: a step starts once the reference has stayed within
// a band (highest minus lowest) for the hold time, at the level it held; it ends at the first
// reference further than the band from that level.
class StepFinder {
public:
    enum class Change { None, Started, Ended };

    StepFinder(double band, std::chrono::milliseconds hold) : m_band(band), m_hold(hold) {}

    Change add(std::chrono::milliseconds elapsed, double reference);
    bool inStep() const { return m_inStep; }
    double level() const { return m_level; }

private:
    struct Point {
        std::chrono::milliseconds t;
        double v;
    };
    bool windowWithinBand() const;

    double m_band;
    std::chrono::milliseconds m_hold;
    std::deque<Point> m_window;
    bool m_inStep = false;
    double m_level = 0.0;
};
