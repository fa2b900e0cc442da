/*
 * Implements the counting behind shared GPU handles: a mutex-guarded reference count that tells
 * the last handle to delete its storage, and a bind count that copies of a bindable object share.
 * bind() and unbind() hold the storage's recursive mutex across doBind and doUnbind, so the count
 * and the GL call change together. scoped_bind pairs the two calls for a block.
 */
#include "gl/KelmoStorage.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

kelmoManagedStorage::~kelmoManagedStorage() = default;

std::uint32_t kelmoManagedStorage::addRef() {
    std::lock_guard<std::mutex> lock(mMutex);
    return ++mRefCount;
}

std::uint32_t kelmoManagedStorage::release() {
    std::lock_guard<std::mutex> lock(mMutex);
    // A release at 0 stays at 0 instead of wrapping to the largest unsigned value.
    if (mRefCount > 0) {
        --mRefCount;
    }
    return mRefCount;
}

std::uint32_t kelmoManagedStorage::getRefCount() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mRefCount;
}

namespace kelmo {

std::string demangledTypeName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle allocates the name with malloc, so std::free must release it.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    return (status == 0 && name) ? std::string(name.get()) : std::string(type.name());
}

BindableStorage::~BindableStorage() = default;

GpuProperty::~GpuProperty() = default;

BindableProperty::BindableProperty() : kelmoStorageProperty<BindableStorage>(new BindableStorage) {}

BindableProperty::~BindableProperty() = default;

ErrorValue BindableProperty::bind(std::int32_t unit) {
    BindableStorage& state = *storage();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    ErrorValue result;
    if (state.bindCount > 0) {
        if (state.boundUnit == unit) {
            ++state.bindCount;
        } else {
            result = ErrorValue("Property is already bound on a different unit.");
        }
    } else {
        // Set before doBind, so that a nested bind of this object on the same unit just raises the
        // count instead of calling doBind again.
        state.bindCount = 1;
        state.boundUnit = unit;
        result = doBind(unit);
        if (result.isError()) {
            // A bind that did not happen must not be counted: the next bind would skip the GL
            // call and the next unbind would undo state that was never set.
            state.bindCount = 0;
            state.boundUnit = 0;
        }
    }
    return result.prependMsg("Error binding texture.");
}

ErrorValue BindableProperty::unbind() {
    BindableStorage& state = *storage();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    ErrorValue result;
    if (state.bindCount <= 0) {
        // Nothing is bound: there is nothing to undo (a frame buffer would otherwise pop stacks
        // it never pushed).
        return result;
    }
    if (state.bindCount == 1) {
        // After two binds on unit 3, the first unbind lowers the count to 1 and the second calls
        // doUnbind(3).
        result = doUnbind(state.boundUnit);
        state.bindCount = 0;
        state.boundUnit = 0;
    } else {
        --state.bindCount;
    }
    return result.prependMsg("Error unbinding texture.");
}

std::int32_t BindableProperty::getBindCount() const {
    std::lock_guard<std::recursive_mutex> lock(storage()->mutex);
    return storage()->bindCount;
}

std::int32_t BindableProperty::getBoundUnit() const {
    std::lock_guard<std::recursive_mutex> lock(storage()->mutex);
    return storage()->boundUnit;
}

scoped_bind::scoped_bind(BindableProperty& property, std::int32_t unit) : mProperty(property) {
    const ErrorValue err = mProperty.bind(unit);
    if (err.isError()) {
        // A constructor that throws gets no destructor call, so a refused bind cannot take away a
        // count that belongs to another holder.
        throw err;
    }
}

scoped_bind::~scoped_bind() { mProperty.unbind(); }

} // namespace kelmo
