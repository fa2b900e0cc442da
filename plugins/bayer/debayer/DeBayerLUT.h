#pragma once
// The look-up table file and the two colour matrices the CPU debayer node accepts ("LUTFile",
// "PreLUTMatrix", "PostLUTMatrix"). The node loads and reports them; no processing path applies them.

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/ErrorValue.h"

// A three-channel table of 65536 16-bit entries per channel, read from a text file of up to 65536
// lines of three unsigned decimal numbers (channel 0, 1, 2 of that line's entry). Numbers are taken
// modulo 65536; entries after the last line repeat the last line.
class DeBayerLUT {
public:
    static const int kEntries = 65536;
    // Longest file accepted: 65536 lines of three numbers with generous separators. A larger file
    // cannot be a table and is refused before it is read.
    static const long kMaxFileBytes = 65536L * 64L;

    DeBayerLUT();
    ~DeBayerLUT();

    // Frees the old table and remembers fileName, then looks for the file as given, else in the
    // folder of OQ_LUT_PATH (the name, then its last path component). A missing, empty, oversized or
    // unparsable file leaves no table and throws "LoadLUT failed." in front of "Error loading '<path>'"
    // (the last path tried); result holds the unprefixed error.
    ErrorValue LoadLUTFile(ErrorValue& result, std::string fileName);

    // The value of OQ_LUT_PATH with a path separator at its end; empty when the variable is not set or
    // empty. The value is only ever used as a folder prefix of file names opened for reading.
    static std::string GetLUTPath();

    std::string getFileName() const { return mFileName; }
    bool hasTable() const { return mTable != nullptr; }
    // Entry i of channel c (0 .. 2); the table must exist.
    uint16_t entry(int channel, int i) const { return mTable[static_cast<size_t>(channel) * kEntries + i]; }

    // Parses text into table (3 x 65536 entries). Refuses text with characters other than digits and
    // separators (blanks, tabs, commas, semicolons, line ends), with more than 65536 lines, or with
    // fewer than three numbers; table is then unspecified.
    static ErrorValue parseTable(const std::string& text, uint16_t* table);

private:
    // The whole file, or false when it cannot be opened, is empty, is larger than kMaxFileBytes or
    // gives fewer bytes than its size.
    static bool readFile(const std::string& path, std::string& text);

    std::string mFileName;
    std::unique_ptr<uint16_t[]> mTable;
};

// A 4 x 3 colour matrix (rows of three; the fourth row an offset), kept as doubles and as fixed-point
// values x 4096 truncated toward zero.
class DeBayerLUTMatrix {
public:
    DeBayerLUTMatrix();

    // Empty definition, identity values.
    void reset();
    // Parses up to twelve numbers from text (anything but digits, signs and points separates them).
    // Nine numbers give the 3 x 3 part with a zero fourth row, twelve all four rows. Any other count
    // gives "SetMatrix failed." in front of "Invalid Matrix definition '<text>'." and leaves the
    // matrix and its definition as they were before the call.
    ErrorValue SetMatrix(ErrorValue& result, std::string text);

    bool isIdentity() const;
    // "\n%03f\t%03f\t%03f\n" ... four lines of three values.
    void toText(std::string& text) const;
    std::string getDefinition() const { return mDefinition; }
    double value(int i) const { return mValue[i]; }
    int32_t fixed(int i) const { return mFixed[i]; }

private:
    void setIdentity();
    void computeFixed();

    std::string mDefinition;
    int32_t mFixed[12];
    double mValue[12];
};
