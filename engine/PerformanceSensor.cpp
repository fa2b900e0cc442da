/*
 * Tracks the last, lowest and highest value passed to update, all guarded by one mutex. A sensor
 * starts disabled and ignores values until setEnabled(true). It registers with its monitor when
 * built and leaves it when destroyed, unless the monitor went first and called forgetMonitor.
 */
#include "engine/PerformanceSensor.h"

#include "engine/PerformanceMonitor.h"
#include "foundation/Logger.h"
#include "foundation/TimeUtils.h"

namespace {

const Vexa::DummyLogReplacement sLog;
const Vexa::TimeOfDay sLoadTime = Vexa::getCurrentTime();

}  // namespace

PerformanceSensor::PerformanceSensor(const char* name, PerformanceMonitor* monitor, bool notify)
    : mName(name != nullptr ? name : ""),
      mMonitor(monitor),
      mLastValue(0.0),
      mMinimum(1.0),
      mMaximum(0.0),
      mEnabled(false),
      mNotify(notify) {
    // Comes after all members are set, because listeners of the monitor can reach this sensor as
    // soon as it is added.
    if (mMonitor != nullptr) {
        mMonitor->addSensor(this);
    }
}

PerformanceSensor::~PerformanceSensor() {
    // getMonitor releases the sensor's mutex before removeSensor takes the monitor's.
    PerformanceMonitor* monitor = getMonitor();
    if (monitor != nullptr) {
        monitor->removeSensor(this);
    }
}

void PerformanceSensor::update(double value) {
    bool fire = false;
    {
        boost::mutex::scoped_lock lock(mMutex);
        if (!mEnabled) {
            return;
        }
        // A minimum above the maximum marks a sensor without values: the first value becomes both
        // the minimum and the maximum (also when it is negative, below the initial maximum of 0).
        const bool first = mMinimum > mMaximum;
        mLastValue = value;
        // For a first value of -3, 1 > 0 marks it as first and both limits become -3; a following
        // 5 then raises only the maximum.
        if (first || mMinimum > value) {
            mMinimum = value;
        }
        if (first || value > mMaximum) {
            mMaximum = value;
        }
        fire = mNotify;
    }
    // Fired without the lock, since a listener will typically call the getters, and these take the
    // same non-recursive mutex.
    if (fire) {
        mUpdateSignal();
    }
}

void PerformanceSensor::setEnabled(bool enabled) {
    boost::mutex::scoped_lock lock(mMutex);
    mEnabled = enabled;
}

bool PerformanceSensor::isEnabled() const {
    boost::mutex::scoped_lock lock(mMutex);
    return mEnabled;
}

PerformanceMonitor* PerformanceSensor::getMonitor() const {
    boost::mutex::scoped_lock lock(mMutex);
    return mMonitor;
}

double PerformanceSensor::getLastValue() const {
    boost::mutex::scoped_lock lock(mMutex);
    return mLastValue;
}

double PerformanceSensor::getMinimum() const {
    boost::mutex::scoped_lock lock(mMutex);
    return mMinimum;
}

double PerformanceSensor::getMaximum() const {
    boost::mutex::scoped_lock lock(mMutex);
    return mMaximum;
}

boost::signals2::connection PerformanceSensor::connectUpdateSignal(const UpdateSignal::slot_type& slot) {
    return mUpdateSignal.connect(slot);
}

void PerformanceSensor::forgetMonitor(const PerformanceMonitor* monitor) {
    boost::mutex::scoped_lock lock(mMutex);
    // A call from a monitor other than the current one changes nothing.
    if (mMonitor == monitor) {
        mMonitor = nullptr;
    }
}
