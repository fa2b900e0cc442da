#include "foundation/MetaDataMap.h"

#include "foundation/platform/Platform.h"

#include <functional>

MetaDatum::MetaDatum() : mName(), mValue(), mRefCount(0) {}

MetaDatum::MetaDatum(const std::string& name, const boost::any& value) : mName(name), mValue(value), mRefCount(0) {}

MetaDatum::~MetaDatum() {}

bool MetaDatum::release() {
    if (mRefCount.fetch_sub(1) == 1) {
        delete this;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Holds the lock records of one or two maps. Two different records are always taken in ascending
// address order, so threads that work on the same two maps in opposite roles (a.merge(b) against
// b.merge(a), a = b against b = a) cannot deadlock; a record both maps share is taken once.
// Assignment swaps a map's record while holding the old and the new one, so a guard reads the records
// again once it holds them and starts over when one of them changed meanwhile.
class MetaDataMap::Guard {
public:
    explicit Guard(const MetaDataMap& map) : Guard(map, map) {}
    Guard(const MetaDataMap& first, const MetaDataMap& second) {
        for (;;) {
            boost::shared_ptr<LockRecord> a = boost::atomic_load(&first.mLock);
            boost::shared_ptr<LockRecord> b = boost::atomic_load(&second.mLock);
            if (a == b) {
                b.reset();
            } else if (!a || (b && std::less<LockRecord*>()(b.get(), a.get()))) {
                a.swap(b);
            }
            mLow = a;
            mHigh = b;
            acquire();
            const boost::shared_ptr<LockRecord> nowFirst = boost::atomic_load(&first.mLock);
            const boost::shared_ptr<LockRecord> nowSecond = boost::atomic_load(&second.mLock);
            if (holds(nowFirst) && holds(nowSecond)) {
                return;
            }
            releaseAll();
        }
    }
    ~Guard() { releaseAll(); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    void acquire() {
        if (mLow) {
            lock(*mLow);
        }
        if (mHigh) {
            lock(*mHigh);
        }
    }
    void releaseAll() {
        if (mHigh) {
            unlock(*mHigh);
            mHigh.reset();
        }
        if (mLow) {
            unlock(*mLow);
            mLow.reset();
        }
    }
    bool holds(const boost::shared_ptr<LockRecord>& record) const {
        return !record || record == mLow || record == mHigh;
    }

    // Own shares, so that the records outlive the guard even if a map drops its record.
    boost::shared_ptr<LockRecord> mLow;
    boost::shared_ptr<LockRecord> mHigh;
};

void MetaDataMap::lock(LockRecord& record) {
    const uint32_t self = Vexa::Platform::getCurrentThreadId();
    if (record.owner.load() == self) {
        ++record.count;
        return;
    }
    record.mutex.lock();
    record.owner.store(self);
    record.count = 1;
}

void MetaDataMap::unlock(LockRecord& record) {
    if (--record.count == 0) {
        record.owner.store(0);
        record.mutex.unlock();
    }
}

void MetaDataMap::releaseList(std::vector<MetaDatum*>& list) {
    for (MetaDatum*& datum : list) {
        if (datum != nullptr && datum->release()) {
            datum = nullptr;
        }
    }
}

MetaDataMap::MetaDataMap() : mEntries(), mLock(new LockRecord()) {}

MetaDataMap::MetaDataMap(const MetaDataMap& other) : mEntries(), mLock() { *this = other; }

MetaDataMap& MetaDataMap::operator=(const MetaDataMap& other) {
    if (&other == this) {
        return *this;
    }
    Guard guard(*this, other);
    boost::atomic_store(&mLock, other.mLock);
    for (const auto& entry : other.mEntries) {
        std::vector<MetaDatum*>& list = mEntries[entry.first];
        // Take the new references before dropping the old ones: a datum held by both lists survives.
        for (MetaDatum* datum : entry.second) {
            if (datum != nullptr) {
                datum->addRef();
            }
        }
        releaseList(list);
        list = entry.second;
    }
    return *this;
}

MetaDataMap::~MetaDataMap() {
    clear();
    mLock.reset();
}

void MetaDataMap::clear() {
    Guard guard(*this);
    for (auto& entry : mEntries) {
        releaseList(entry.second);
    }
    mEntries.clear();
}

void MetaDataMap::merge(const MetaDataMap& other) {
    Guard guard(*this, other);
    // Work from a snapshot: merging a map into itself appends to the lists being read.
    const Entries source = other.mEntries;
    for (const auto& entry : source) {
        std::vector<MetaDatum*>& list = mEntries[entry.first];
        for (MetaDatum* datum : entry.second) {
            if (datum != nullptr) {
                datum->addRef();
                list.push_back(datum);
            }
        }
    }
}

void MetaDataMap::setMetaDatum(MetaDatum* datum) {
    if (datum == nullptr) {
        return;
    }
    Guard guard(*this);
    std::vector<MetaDatum*>& list = mEntries[datum->getName()];
    datum->addRef();
    if (list.empty()) {
        list.push_back(datum);
        return;
    }
    MetaDatum* previous = list.front();
    list.front() = datum;
    if (previous != nullptr) {
        previous->release();
    }
}

const MetaDatum* MetaDataMap::getMetaDatum(const std::string& name, size_t index) const {
    Guard guard(*this);
    auto found = mEntries.find(name);
    if (found == mEntries.end() || index >= found->second.size()) {
        return nullptr;
    }
    return found->second[index];
}

size_t MetaDataMap::getNumData(const std::string& name) const {
    Guard guard(*this);
    auto found = mEntries.find(name);
    return found == mEntries.end() ? 0 : found->second.size();
}

size_t MetaDataMap::getNumKeys() const {
    Guard guard(*this);
    return mEntries.size();
}
