#pragma once
// Public interface of the Korvane SDK: value types, decoder settings and decoders.
// Needs nothing but the standard library.
//
// Rules every call shares:
//
// Buffers. A call only reads the raw frame it is given (buffer and size, or the named file) while
// it runs; the library keeps no pointer to it afterwards. read() writes the developed picture into
// the host's RgbImageData: an empty image gets planar buffers that the image then owns and frees
// (array deletion) when it is reset, reallocated, assigned over or destroyed; an image mapped onto
// host memory (map) never frees that memory, which must stay valid while the image is read into.
// Copies of an owning image share its buffers and its ownership flag (see RgbImageData).
//
// Errors. Every exported operation that can fail returns an ErrorValue: a flag (isError), an
// integer code and a message of at most 2047 characters (getMsg). A default ErrorValue is success.
// No exception leaves the library.
//
// Threads. Every call runs on the calling thread and returns when its work is done: a decode may
// spread its work over worker threads of its own (setNumCpus), which are idle again when read
// returns. One decoder is used by one thread at a time; separate decoders may run on separate
// threads at once. Settings, images and metadata are plain values without locks of their own.
//
// Environment variables:
//   KORVANE_SDK_THREADING_MODEL  threading model of the decoding nodes ("default", "native",
//                                "pthread-pool", "shared-pthread-pool", "boost", "OpenMP", "None"),
//                                read whenever a decoder's thread count is set.
//   KORVANE_SDK_ENABLE_PROCV4    set to anything but "0": validation accepts processing settings
//                                version 4; read at every validation.
//   KORVANE_SDK_DISABLE_SIMD     set to anything but "0": every kernel takes its scalar form (the
//                                samples are the same; only the speed differs); read once per process.
#include <korvane/KorvaneExport.h>
#include <korvane/KorvaneTypes.h>
#include <korvane/KorvaneDecoderSettings.h>
#include <korvane/KorvaneDecoder.h>
