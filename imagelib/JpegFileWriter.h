#pragma once
// Writes 16-bit RGB rows as a baseline JPEG file with 8 bits per colour (the high byte of each sample)
// through libjpeg. Owns the open file: the destructor closes it.

#include <cstdint>
#include <cstdio>
#include <string>

#include "foundation/ErrorValue.h"

class JpegFileWriter {
public:
    JpegFileWriter();
    ~JpegFileWriter();
    JpegFileWriter(const JpegFileWriter&) = delete;
    JpegFileWriter& operator=(const JpegFileWriter&) = delete;

    // Closes a file that is open, then opens path in binary mode with the given mode ("wb").
    ErrorValue open(const std::string& path, const std::string& mode);
    // 0..100; another value is refused and the old quality kept.
    ErrorValue setQuality(int quality);
    void setOptimizeCoding(bool optimize);
    // Compresses rows x cols samples, given as arrays of row pointers per colour, into the open file.
    ErrorValue writeRgb(const uint16_t* const* r, const uint16_t* const* g, const uint16_t* const* b, int rows,
                        int cols);
    // Closes the file when one is open and forgets it. An error when the data could not be flushed to
    // the file (a full disk), so that a truncated file is never reported as written.
    ErrorValue close();

    bool isOpen() const { return mFile != nullptr; }
    int quality() const { return mQuality; }
    bool optimizeCoding() const { return mOptimizeCoding; }

private:
    std::FILE* mFile;
    int mQuality;
    bool mOptimizeCoding;
};
