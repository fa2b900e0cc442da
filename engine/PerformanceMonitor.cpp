/*
 * Keeps a mutex-guarded list of sensor pointers and tells listeners when it changes. Sensors enter
 * and leave through their own constructor and destructor. Changes are made under the lock, while
 * signals and calls into sensors happen after it is released.
 */
#include "engine/PerformanceMonitor.h"

#include <algorithm>

#include "engine/PerformanceSensor.h"
#include "foundation/Logger.h"
#include "foundation/TimeUtils.h"

namespace {

const Vexa::DummyLogReplacement sLog;
const Vexa::TimeOfDay sLoadTime = Vexa::getCurrentTime();

}  // namespace

PerformanceMonitor::PerformanceMonitor() {}

PerformanceMonitor::~PerformanceMonitor() {
    std::vector<PerformanceSensor*> sensors;
    {
        boost::mutex::scoped_lock lock(mMutex);
        // Emptying the list through a swap lets forgetMonitor, which takes the sensor's mutex, run
        // without the monitor's mutex, so the two locks are not nested.
        sensors.swap(mSensors);
    }
    for (PerformanceSensor* sensor : sensors) {
        sensor->forgetMonitor(this);
    }
}

void PerformanceMonitor::addSensor(PerformanceSensor* sensor) {
    if (sensor == nullptr) {
        return;
    }
    {
        boost::mutex::scoped_lock lock(mMutex);
        mSensors.push_back(sensor);
    }
    fireSensorsChanged();
}

void PerformanceMonitor::removeSensor(PerformanceSensor* sensor) {
    {
        boost::mutex::scoped_lock lock(mMutex);
        mSensors.erase(std::remove(mSensors.begin(), mSensors.end(), sensor), mSensors.end());
    }
    // Fires even if the sensor was not in the list.
    fireSensorsChanged();
}

std::vector<PerformanceSensor*> PerformanceMonitor::getSensors() const {
    boost::mutex::scoped_lock lock(mMutex);
    return mSensors;
}

boost::signals2::connection PerformanceMonitor::connectSensorsChangedSignal(
    const SensorsChangedSignal::slot_type& slot) {
    return mSensorsChanged.connect(slot);
}

void PerformanceMonitor::fireSensorsChanged() {
    // Listeners may ask for the sensor list, so the monitor's lock is not held here.
    if (!mSensorsChanged.empty()) {
        mSensorsChanged();
    }
}
