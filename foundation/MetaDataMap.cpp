#include "foundation/MetaDataMap.h"

#include "foundation/platform/Platform.h"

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
class MetaDataMap::Guard {
public:
    explicit Guard(const boost::shared_ptr<LockRecord>& record) : mRecord(record) {
        if (mRecord) {
            lock(*mRecord);
        }
    }
    ~Guard() {
        if (mRecord) {
            unlock(*mRecord);
        }
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    // Holds its own share so that the record outlives the guard even if the map drops it.
    boost::shared_ptr<LockRecord> mRecord;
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
    mLock = other.mLock;
    Guard guard(mLock);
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
    Guard guard(mLock);
    for (auto& entry : mEntries) {
        releaseList(entry.second);
    }
    mEntries.clear();
}

void MetaDataMap::merge(const MetaDataMap& other) {
    Guard otherGuard(other.mLock);
    Guard guard(mLock);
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
    Guard guard(mLock);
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
    Guard guard(mLock);
    auto found = mEntries.find(name);
    if (found == mEntries.end() || index >= found->second.size()) {
        return nullptr;
    }
    return found->second[index];
}

size_t MetaDataMap::getNumData(const std::string& name) const {
    Guard guard(mLock);
    auto found = mEntries.find(name);
    return found == mEntries.end() ? 0 : found->second.size();
}

size_t MetaDataMap::getNumKeys() const {
    Guard guard(mLock);
    return mEntries.size();
}
