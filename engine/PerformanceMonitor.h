#pragma once

#include <vector>

#include <boost/signals2/signal.hpp>
#include <boost/thread/mutex.hpp>

class PerformanceSensor;

// Registry of the engine's performance sensors, in registration order. It does not own them:
// a sensor registers itself when it is built on the monitor and unregisters when it is destroyed.
class PerformanceMonitor {
public:
    typedef boost::signals2::signal<void()> SensorsChangedSignal;

    PerformanceMonitor();
    // Sensors still registered are told that the monitor is gone, so that their destructors do not
    // reach back into it.
    virtual ~PerformanceMonitor();

    PerformanceMonitor(const PerformanceMonitor&) = delete;
    PerformanceMonitor& operator=(const PerformanceMonitor&) = delete;

    // Appends the sensor (a null one is ignored) and fires the sensors-changed signal when it has
    // listeners.
    void addSensor(PerformanceSensor* sensor);
    // Removes every occurrence of the sensor, keeping the order of the rest, and fires the
    // sensors-changed signal when it has listeners.
    void removeSensor(PerformanceSensor* sensor);

    // A copy of the registered sensors in registration order.
    std::vector<PerformanceSensor*> getSensors() const;

    boost::signals2::connection connectSensorsChangedSignal(const SensorsChangedSignal::slot_type& slot);

private:
    void fireSensorsChanged();

    mutable boost::mutex mMutex;
    std::vector<PerformanceSensor*> mSensors;
    SensorsChangedSignal mSensorsChanged;
};
