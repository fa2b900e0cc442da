/*
 * Checks a sensor that tracks the last, smallest and largest value handed to update(). It starts
 * disabled and ignores values until setEnabled(true); if built as notifying, it then signals each
 * accepted value. A sensor given a monitor is listed there from its construction to its
 * destruction.
 */
#include "engine/PerformanceSensor.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/PerformanceMonitor.h"

namespace {

// What a sensor shows at one moment, so that a table row can state all three values together.
struct Reading {
    double last;
    double minimum;
    double maximum;
};

Reading read(const PerformanceSensor& sensor) {
    return Reading{sensor.getLastValue(), sensor.getMinimum(), sensor.getMaximum()};
}

// The text in what goes into each failure message, since the line reported is inside this helper
// and not in the test.
void expectReading(const PerformanceSensor& sensor, Reading expected, const char* what) {
    const Reading r = read(sensor);
    EXPECT_DOUBLE_EQ(r.last, expected.last) << what;
    EXPECT_DOUBLE_EQ(r.minimum, expected.minimum) << what;
    EXPECT_DOUBLE_EQ(r.maximum, expected.maximum) << what;
}

TEST(PerformanceSensor, FreshSensorIsDisabledAndIgnoresUpdates) {
    PerformanceSensor sensor("fps", nullptr, true);
    int fired = 0;
    sensor.connectUpdateSignal([&] { ++fired; });
    EXPECT_EQ(sensor.getName(), "fps");
    EXPECT_FALSE(sensor.isEnabled());
    EXPECT_TRUE(sensor.isNotifying());
    EXPECT_EQ(sensor.getMonitor(), nullptr);
    // Before the first value the range is empty, with minimum 1 above maximum 0. Neither number
    // may influence the first real value.
    expectReading(sensor, {0.0, 1.0, 0.0}, "fresh");
    sensor.update(25.0);
    expectReading(sensor, {0.0, 1.0, 0.0}, "after update while disabled");
    EXPECT_EQ(fired, 0);
}

// Each row: the value handed to update, then what the sensor reads afterwards.
TEST(PerformanceSensor, EnabledSensorFollowsLastMinimumAndMaximum) {
    struct Step {
        double value;
        Reading expected;
    };
    const std::vector<std::vector<Step>> sequences = {
        {{5.0, {5.0, 5.0, 5.0}}, {3.0, {3.0, 3.0, 5.0}}, {8.0, {8.0, 3.0, 8.0}}, {4.0, {4.0, 3.0, 8.0}}},
        {{0.5, {0.5, 0.5, 0.5}}, {0.75, {0.75, 0.5, 0.75}}},
        {{0.0, {0.0, 0.0, 0.0}}, {2.0, {2.0, 0.0, 2.0}}},
        // A first value below the initial maximum of 0 is still the maximum of what was seen.
        {{-2.0, {-2.0, -2.0, -2.0}}, {-5.0, {-5.0, -5.0, -2.0}}, {-1.0, {-1.0, -5.0, -1.0}}},
    };
    for (const std::vector<Step>& sequence : sequences) {
        // A new sensor for each sequence, because the range carries over from update to update. In
        // the first sequence 5 becomes the minimum although the initial one is 1; 3 then widens
        // the range to 3..5, 8 to 3..8, and 4 changes only the last value.
        PerformanceSensor sensor("value", nullptr, false);
        sensor.setEnabled(true);
        for (const Step& step : sequence) {
            sensor.update(step.value);
            expectReading(sensor, step.expected, "step");
        }
    }
}

TEST(PerformanceSensor, NotifyDecidesWhetherUpdatesAreSignalled) {
    for (const bool notify : {false, true}) {
        PerformanceSensor sensor("viewer", nullptr, notify);
        sensor.setEnabled(true);
        std::vector<double> seen;
        // A listener reads the sensor back: the update signal must not fire under the sensor's lock.
        sensor.connectUpdateSignal([&] { seen.push_back(sensor.getLastValue()); });
        sensor.update(1.0);
        sensor.update(2.0);
        sensor.setEnabled(false);
        sensor.update(3.0);
        // The 3.0 came after the sensor was disabled, so it is absent even when the sensor
        // notifies.
        EXPECT_EQ(seen, notify ? std::vector<double>({1.0, 2.0}) : std::vector<double>()) << notify;
    }
}

TEST(PerformanceSensor, RegistersWithItsMonitorForItsLifetime) {
    PerformanceMonitor monitor;
    {
        // The inner block ends the sensors' lives before the monitor's, so that the list can be
        // inspected after they have taken themselves out of it.
        PerformanceSensor first("first", &monitor, false);
        PerformanceSensor second("second", &monitor, false);
        EXPECT_EQ(first.getMonitor(), &monitor);
        EXPECT_EQ(monitor.getSensors(), (std::vector<PerformanceSensor*>{&first, &second}));
    }
    EXPECT_TRUE(monitor.getSensors().empty());
}

TEST(PerformanceSensor, NullNameIsEmpty) {
    // A std::string built straight from a null pointer would be undefined behaviour; the sensor
    // gives an empty name instead.
    PerformanceSensor sensor(nullptr, nullptr, false);
    EXPECT_EQ(sensor.getName(), "");
}

}  // namespace
