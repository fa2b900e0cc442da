#pragma once
// Public interface of the Korvane SDK. Standard library only.

#if defined(KORVANE_BUILDING_LIBRARY) || defined(KORVANE_STATIC)
#define KORVANE_API __attribute__((visibility("default")))
#else
#define KORVANE_API __attribute__((visibility("default")))
#endif
