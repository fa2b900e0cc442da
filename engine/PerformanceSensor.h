#pragma once

#include <string>

#include <boost/signals2/signal.hpp>
#include <boost/thread/mutex.hpp>

class PerformanceMonitor;

// A named measurement: the last value seen and the smallest and largest since it was enabled.
// A sensor counts only while it is enabled; it starts disabled. The minimum starts above the
// maximum (1.0 and 0.0), which means that no value has come yet.
class PerformanceSensor {
public:
    typedef boost::signals2::signal<void()> UpdateSignal;

    // Registers with the monitor when one is given. notify: whether each counted update fires the
    // update signal. A null name is taken as empty.
    PerformanceSensor(const char* name, PerformanceMonitor* monitor, bool notify);
    // Unregisters from its monitor.
    virtual ~PerformanceSensor();

    PerformanceSensor(const PerformanceSensor&) = delete;
    PerformanceSensor& operator=(const PerformanceSensor&) = delete;

    // While enabled: last := value, the minimum and maximum follow it, and with notify set the update
    // signal fires (after the sensor's lock is released, so that a listener can read the values).
    void update(double value);

    void setEnabled(bool enabled);
    bool isEnabled() const;
    bool isNotifying() const { return mNotify; }

    const std::string& getName() const { return mName; }
    // The monitor the sensor is registered with; null when none (or when it has gone first).
    PerformanceMonitor* getMonitor() const;
    double getLastValue() const;
    double getMinimum() const;
    double getMaximum() const;

    boost::signals2::connection connectUpdateSignal(const UpdateSignal::slot_type& slot);

private:
    friend class PerformanceMonitor;
    // Called by a monitor that is destroyed while the sensor is still registered with it.
    void forgetMonitor(const PerformanceMonitor* monitor);

    mutable boost::mutex mMutex;
    const std::string mName;
    PerformanceMonitor* mMonitor;
    double mLastValue;
    double mMinimum;
    double mMaximum;
    bool mEnabled;
    const bool mNotify;
    UpdateSignal mUpdateSignal;
};
