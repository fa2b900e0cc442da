#pragma once
// What the CPU debayer node's adaptive stripe processors (DebayerAmc.h) need of the node that runs
// them: the allocator of their stripe images, the log of a failed stripe, and the HighSpeedA filter
// settings. The node implements it; the processors know of the node nothing else.

#include <string>

#include "foundation/MemoryManager.h"

class DebayerStripeNode {
public:
    // Allocator of the per-thread stripe images.
    virtual const Vexa::Memory::MemAllocator& stripeAllocator() const = 0;
    // A failed stripe's message, logged at debug level under the node's name.
    virtual void logStripeError(const std::string& message) const = 0;
    // HighSpeedA: the tap count as the message gave it, and the green and red/blue sharpness.
    virtual int highSpeedTaps() const = 0;
    virtual double highSpeedSharpnessG() const = 0;
    virtual double highSpeedSharpnessRB() const = 0;

protected:
    ~DebayerStripeNode() = default;
};
