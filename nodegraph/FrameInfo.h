#pragma once

#include <cstdint>

// The frame record the graph hands unchanged to every node's process call: the frame number of the
// request and a second value that the graph processor sets to 0.
struct FrameInfo {
    FrameInfo(int32_t frameNumber, int32_t second) : frameNumber(frameNumber), second(second) {}

    int32_t frameNumber;
    int32_t second;
};
