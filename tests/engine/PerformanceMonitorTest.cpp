#include "engine/PerformanceMonitor.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/PerformanceSensor.h"

namespace {

typedef std::vector<PerformanceSensor*> Sensors;

TEST(PerformanceMonitor, AddKeepsOrderAndRemoveTakesEveryOccurrence) {
    PerformanceMonitor monitor;
    PerformanceSensor a("a", nullptr, false);
    PerformanceSensor b("b", nullptr, false);
    PerformanceSensor c("c", nullptr, false);
    monitor.addSensor(&a);
    monitor.addSensor(&b);
    monitor.addSensor(&a);
    monitor.addSensor(&c);
    EXPECT_EQ(monitor.getSensors(), (Sensors{&a, &b, &a, &c}));
    monitor.removeSensor(&a);
    EXPECT_EQ(monitor.getSensors(), (Sensors{&b, &c}));
    monitor.removeSensor(&a);  // no longer there
    EXPECT_EQ(monitor.getSensors(), (Sensors{&b, &c}));
    monitor.removeSensor(&b);
    monitor.removeSensor(&c);
    EXPECT_TRUE(monitor.getSensors().empty());
}

TEST(PerformanceMonitor, SensorsChangedFiresOnEveryAddAndRemove) {
    PerformanceMonitor monitor;
    std::vector<size_t> sizes;
    // A listener asks for the list: the signal must not fire under the monitor's lock.
    monitor.connectSensorsChangedSignal([&] { sizes.push_back(monitor.getSensors().size()); });
    {
        PerformanceSensor a("a", &monitor, false);
        monitor.addSensor(&a);
        monitor.removeSensor(&a);
        monitor.addSensor(&a);
    }  // a's destructor unregisters it
    EXPECT_EQ(sizes, (std::vector<size_t>{1, 2, 0, 1, 0}));
}

TEST(PerformanceMonitor, NullSensorIsIgnored) {
    PerformanceMonitor monitor;
    int fired = 0;
    monitor.connectSensorsChangedSignal([&] { ++fired; });
    monitor.addSensor(nullptr);
    EXPECT_TRUE(monitor.getSensors().empty());
    EXPECT_EQ(fired, 0);
}

// A sensor that outlives its monitor must not reach back into it when it is destroyed.
TEST(PerformanceMonitor, SensorOutlivingItsMonitorForgetsIt) {
    std::unique_ptr<PerformanceSensor> sensor;
    {
        PerformanceMonitor monitor;
        sensor.reset(new PerformanceSensor("late", &monitor, false));
        EXPECT_EQ(sensor->getMonitor(), &monitor);
    }
    EXPECT_EQ(sensor->getMonitor(), nullptr);
    sensor.reset();
}

}  // namespace
