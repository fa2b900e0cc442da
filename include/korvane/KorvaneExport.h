#pragma once
// Symbols of the public interface are exported from libkorvane.so; everything else is hidden.
#define KORVANE_API __attribute__((visibility("default")))
