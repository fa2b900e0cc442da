#pragma once
// Piecewise-linear companding tables. The points list cuts 0..65535 into segments (segment k ends
// at points[k]); segment k has the step levels[k], or 2^k when the levels list is shorter. The
// compressing table maps each 16-bit value to its code; the expanding table maps each code back to
// the truncated mean of the 16-bit values that compress to it.

#include <string>
#include <vector>

#include "plugins/curves/generators/LutGenerator.h"
#include "plugins/curves/lut/ELlut.h"

class QLutGenerator : public LutGenerator {
public:
    QLutGenerator();
    ~QLutGenerator();

    // Copies the lists and the direction and resets the table and the bookkeeping lists.
    void setParameters(std::vector<unsigned> points, std::vector<unsigned> levels, bool compress);
    // Resets, then builds the table in the stored direction. Throws ErrorValue for a point above
    // 65535 or a step of 0 (the table then stays all 0).
    void generate() override;
    ELlut<unsigned short>* getLut() override { return &lut; }

    bool getCompress() const { return compress; }
    // Segment number and step each written entry came from (0 elsewhere).
    const std::vector<unsigned>& getSegmentOfEntry() const { return segmentOfEntry; }
    const std::vector<unsigned>& getStepOfEntry() const { return stepOfEntry; }

private:
    void reset();
    void buildCompressing();
    void buildExpanding();

    std::vector<unsigned> points;
    std::vector<unsigned> levels;
    std::vector<unsigned> segmentOfEntry;
    std::vector<unsigned> stepOfEntry;
    ELlut<unsigned short> lut;
    bool compress;
};

// Parses a comma-separated list of decimal values (0..65535). Empty tokens are skipped; the token
// "dump" sets dump and adds nothing. Throws ErrorValue for a token that is not a whole number or
// lies above 65535.
std::vector<unsigned> parseQLutParameter(const std::string& text, bool& dump);
