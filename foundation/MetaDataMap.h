#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <boost/any.hpp>
#include <boost/shared_ptr.hpp>

// A named value of any type. A datum belongs to every map entry that holds it: each holding adds one
// reference, and the release that drops the count to 0 deletes the datum.
class MetaDatum {
public:
    MetaDatum();
    MetaDatum(const std::string& name, const boost::any& value);
    virtual ~MetaDatum();
    MetaDatum(const MetaDatum&) = delete;
    MetaDatum& operator=(const MetaDatum&) = delete;

    std::string getName() const { return mName; }
    const boost::any& getValue() const { return mValue; }
    // Number of map entries that hold this datum.
    int getRefCount() const { return mRefCount.load(); }

private:
    friend class MetaDataMap;
    void addRef() { mRefCount.fetch_add(1); }
    // Drops one reference; deletes the datum and returns true when it was the last.
    bool release();

    std::string mName;
    boost::any mValue;
    // Atomic: maps with different locks may hold (and release) the same datum at once.
    std::atomic<int32_t> mRefCount;
};

// Named data shared between maps by reference counting, guarded by a recursive lock that a map shares
// with the maps assigned or copy-constructed from it. An operation on two maps (assignment, merge)
// holds both maps' locks, taken in one fixed order (by address; once when they share one).
class MetaDataMap {
public:
    MetaDataMap();
    // Shares the other map's lock and data.
    MetaDataMap(const MetaDataMap& other);
    // Takes over other's lock record, then for every key of other replaces this map's data of that key
    // by other's; keys only this map has remain.
    MetaDataMap& operator=(const MetaDataMap& other);
    virtual ~MetaDataMap();

    // Releases every datum and removes all entries.
    void clear();
    // Appends every datum of other to this map's list of the same key.
    void merge(const MetaDataMap& other);
    // Sets the datum as the first of its name's list (the previous first one is released); the map
    // takes a reference. Null is ignored.
    void setMetaDatum(MetaDatum* datum);

    // The index-th datum under name, or null. Valid while this map holds it.
    const MetaDatum* getMetaDatum(const std::string& name, size_t index = 0) const;
    // Number of data under name.
    size_t getNumData(const std::string& name) const;
    // Number of keys.
    size_t getNumKeys() const;

private:
    struct LockRecord {
        int32_t count = 0;
        std::atomic<uint32_t> owner{0};
        std::mutex mutex;
    };
    typedef std::map<std::string, std::vector<MetaDatum*>> Entries;

    // Recursive by thread id.
    static void lock(LockRecord& record);
    static void unlock(LockRecord& record);
    static void releaseList(std::vector<MetaDatum*>& list);

    class Guard;

    Entries mEntries;
    boost::shared_ptr<LockRecord> mLock;
};
