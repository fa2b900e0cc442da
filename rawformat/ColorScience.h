#pragma once
// Colour-data sets (CCT to white-balance gains and colour matrices), their interpolation and tint
// arithmetic, the inverse search from gains to CCT and tint, and the choice of a set for a camera
// and processing version.
#include <string>

#include <korvane/KorvaneDecoderSettings.h>
#include <korvane/KorvaneTypes.h>

namespace Korvane {

// One table pair. Gain rows are {CCT in kelvin, red, green, blue, tint slope}, matrix rows
// {CCT, 3x3 row-major}; both ascend by CCT and end with a row whose CCT is not above 0.
struct ColorDataSet {
    const double (*gainRows)[5];
    double gainFirstCct;
    double gainLastCct;
    int gainCount;
    const double (*matrixRows)[10];
    double matrixFirstCct;
    double matrixLastCct;
    int matrixCount;
    // 0 tint not supported, 1 tint with green fixed at 1.0, 2 tint with free green.
    int tintMode;
};

// The four sets in use.
extern const ColorDataSet kColorDataElvonV3;   // ELVON, processing 3.0 and 4.0
extern const ColorDataSet kColorDataElvonV1;   // ELVON, processing 1.0
extern const ColorDataSet kColorDataOlder;     // K30 and K31
extern const ColorDataSet kColorDataOlderWide; // K30 and K31, widened, processing above 1.0

class ColorDataTable {
public:
    ColorDataTable() = default;

    ErrorValue setData(const ColorDataSet* set);
    const ColorDataSet* getData() const { return mData; }

    // Matrix at a CCT, interpolated linearly in 1/CCT; the end rows outside the table's range.
    ErrorValue calcMatrix(double matrix[9], double cct) const;
    // Gains at a CCT (1, 1, 1 at or below 0 K), then the tint applied along the row slope.
    ErrorValue calcGainFactors2(double& red, double& green, double& blue, double cct, double tint) const;
    ErrorValue applyTintToGainFactors(double& red, double& green, double& blue, double tint, double slope) const;
    // CCT and tint of a set of gains; notFound when no pair of rows brackets them.
    ErrorValue calcCCT(double& cct, double& tint, bool& notFound, double red, double green, double blue) const;

private:
    const ColorDataSet* mData = nullptr;
    bool mInterpolateReciprocal = true;
};

// The set for a camera type and processing version; null when there is none. Fails only when the
// name of the widening environment variable cannot be deciphered.
ErrorValue chooseColorDataSet(const ColorDataSet*& set, CameraType type, double processingVersion);

// Names of environment variables that are kept enciphered in the library.
enum class StoredName {
    ProcessingVersionWidening,  // any processing version; wide table for K30/K31
    DownscaleCheck,             // "off" admits the downscale factor 0.0
};
// Deciphers a stored name ("Failed to decrypt : %s" on failure).
ErrorValue storedName(StoredName which, std::string& name);
// Whether the environment variable of a stored name is set.
ErrorValue isStoredNameSet(StoredName which, bool& isSet, std::string* value = nullptr);

}  // namespace Korvane
