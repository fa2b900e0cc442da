#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <typeinfo>

#include "foundation/ErrorValue.h"

class GlContextSource;

// Base of every storage that holds a GL object. Handles (kelmoStorageProperty) count their references
// here; the handle that brings the count back to 0 deletes the storage, whose destructor releases
// the GL object. The count alone is guarded by the storage's mutex.
class kelmoManagedStorage {
public:
    kelmoManagedStorage() = default;
    kelmoManagedStorage(const kelmoManagedStorage&) = delete;
    kelmoManagedStorage& operator=(const kelmoManagedStorage&) = delete;
    virtual ~kelmoManagedStorage();

    // Each returns the count after its step.
    std::uint32_t addRef();
    // Decrements only (never below 0); never deletes.
    std::uint32_t release();
    std::uint32_t getRefCount() const;

private:
    mutable std::mutex mMutex;
    std::uint32_t mRefCount = 0;
};

namespace kelmo {

// Readable name of a type for describe().
std::string demangledTypeName(const std::type_info& type);

// Bind state shared by every copy of one bindable GPU object.
class BindableStorage : public kelmoManagedStorage {
public:
    ~BindableStorage() override;

    // Recursive so that a concrete bind that binds the same object again cannot deadlock.
    std::recursive_mutex mutex;
    std::int32_t bindCount = 0;
    std::int32_t boundUnit = 0;
};

} // namespace kelmo

// A share of a storage S. Copies share the storage; the last one deletes it.
template <typename S>
class kelmoStorageProperty {
public:
    // Takes a new storage (count 0) and holds the first reference to it.
    explicit kelmoStorageProperty(S* storage)
        : mStorage(storage), mTypeName(kelmo::demangledTypeName(typeid(S))) {
        mStorage->addRef();
    }
    kelmoStorageProperty(const kelmoStorageProperty& other)
        : mStorage(other.mStorage), mTypeName(other.mTypeName) {
        mStorage->addRef();
    }
    kelmoStorageProperty& operator=(const kelmoStorageProperty& other) {
        if (this != &other && mStorage != other.mStorage) {
            other.mStorage->addRef();
            drop();
            mStorage = other.mStorage;
            mTypeName = other.mTypeName;
        }
        return *this;
    }
    virtual ~kelmoStorageProperty() { drop(); }

    // Prints "<type> - <label> [ref count <n>]" to standard output.
    virtual void describe(const std::string& label) const {
        std::printf("%s - %s [ref count %u]\n", mTypeName.c_str(), label.c_str(),
                    static_cast<unsigned>(mStorage->getRefCount()));
    }

protected:
    S* storage() const { return mStorage; }

private:
    void drop() {
        // The count returned by release() decides, so two handles released on two threads at
        // once cannot both see 0.
        if (mStorage->release() == 0) {
            delete mStorage;
        }
        mStorage = nullptr;
    }

    S* mStorage;
    std::string mTypeName;
};

namespace kelmo {

// Remembers the GPU context source a GPU object was made for. The source is fixed for the object's
// life: assignment leaves it unchanged.
class GpuProperty {
public:
    explicit GpuProperty(GlContextSource* source) : mContext(source) {}
    GpuProperty(const GpuProperty& other) = default;
    GpuProperty& operator=(const GpuProperty&) { return *this; }
    virtual ~GpuProperty();

    GlContextSource* getContext() const { return mContext; }

private:
    GlContextSource* mContext;
};

// Counts bindings of a GPU object to a unit; only the first bind and the last unbind reach the
// concrete object (doBind, doUnbind). Copies share the count.
class BindableProperty : public kelmoStorageProperty<BindableStorage> {
public:
    BindableProperty();
    BindableProperty(const BindableProperty& other) = default;
    BindableProperty& operator=(const BindableProperty& other) = default;
    ~BindableProperty() override;

    ErrorValue bind(std::int32_t unit);
    ErrorValue unbind();

    std::int32_t getBindCount() const;
    std::int32_t getBoundUnit() const;

protected:
    virtual ErrorValue doBind(std::int32_t unit) = 0;
    virtual ErrorValue doUnbind(std::int32_t unit) = 0;
};

// Binds a GPU object for the guard's lifetime. A failed bind throws its ErrorValue; the destructor
// unbinds and ignores the result.
class scoped_bind {
public:
    template <typename GpuObject>
    explicit scoped_bind(GpuObject& object) : scoped_bind(static_cast<BindableProperty&>(object), 0) {}
    template <typename GpuObject>
    scoped_bind(GpuObject& object, std::int32_t unit)
        : scoped_bind(static_cast<BindableProperty&>(object), unit) {}
    scoped_bind(BindableProperty& property, std::int32_t unit);
    scoped_bind(const scoped_bind&) = delete;
    scoped_bind& operator=(const scoped_bind&) = delete;
    virtual ~scoped_bind();

private:
    BindableProperty& mProperty;
};

} // namespace kelmo
