/*
 * Turns a colour temperature into red, green and blue factors by looking it up in a constant
 * table. getRgbFactors rejects non-finite input, gives neutral factors at 0 K and below, holds the
 * end records outside the table's range and blends two neighbouring records inside it.
 * getRgbFactorVector wraps it for callers that want an array. Neither keeps state, so the factors
 * depend on the temperature alone.
 */
#include "plugins/colour/colortemperature/ColorTemperatureConverter.h"

#include <cmath>

namespace {

// Each row is scaled so that its smallest factor is 1.0: red in the first row, green in the
// others.
struct TemperatureRecord {
    double kelvin;
    double red;
    double green;
    double blue;
};

// Record i holds 2000 + 100 i K. The lookup computes the index from the temperature and never reads
// the kelvin field. Red and blue step between 4900 K and 5000 K (blue even rises there): these are
// the measured values, kept as they are.
const TemperatureRecord kTable[] = {
    {2000, 1.0, 1.0421, 5.8901},    {2100, 1.0165, 1.0, 5.2328},   {2200, 1.0719, 1.0, 4.8704},
    {2300, 1.1258, 1.0, 4.5558},    {2400, 1.178, 1.0, 4.2811},    {2500, 1.2286, 1.0, 4.04},
    {2600, 1.2776, 1.0, 3.8272},    {2700, 1.3249, 1.0, 3.6385},   {2800, 1.3707, 1.0, 3.4703},
    {2900, 1.415, 1.0, 3.3197},     {3000, 1.4577, 1.0, 3.1842},   {3100, 1.4989, 1.0, 3.0619},
    {3200, 1.5386, 1.0, 2.951},     {3300, 1.5769, 1.0, 2.8501},   {3400, 1.6139, 1.0, 2.758},
    {3500, 1.6495, 1.0, 2.6737},    {3600, 1.6839, 1.0, 2.5962},   {3700, 1.717, 1.0, 2.5248},
    {3800, 1.7489, 1.0, 2.4589},    {3900, 1.7797, 1.0, 2.3979},   {4000, 1.8094, 1.0, 2.3413},
    {4100, 1.8379, 1.0, 2.2886},    {4200, 1.8655, 1.0, 2.2395},   {4300, 1.8921, 1.0, 2.1937},
    {4400, 1.9177, 1.0, 2.1508},    {4500, 1.9424, 1.0, 2.1106},   {4600, 1.9663, 1.0, 2.0728},
    {4700, 1.9893, 1.0, 2.0373},    {4800, 2.0114, 1.0, 2.0039},   {4900, 2.0329, 1.0, 1.9723},
    {5000, 2.1053, 1.0, 2.0066},    {5100, 2.1269, 1.0, 1.9762},   {5200, 2.1478, 1.0, 1.9474},
    {5300, 2.1679, 1.0, 1.92},      {5400, 2.1873, 1.0, 1.8939},   {5500, 2.206, 1.0, 1.8692},
    {5600, 2.2241, 1.0, 1.8456},    {5700, 2.2416, 1.0, 1.8231},   {5800, 2.2584, 1.0, 1.8017},
    {5900, 2.2747, 1.0, 1.7813},    {6000, 2.2904, 1.0, 1.7618},   {6100, 2.3057, 1.0, 1.7431},
    {6200, 2.3204, 1.0, 1.7253},    {6300, 2.3346, 1.0, 1.7082},   {6400, 2.3484, 1.0, 1.6919},
    {6500, 2.3617, 1.0, 1.6763},    {6600, 2.3746, 1.0, 1.6613},   {6700, 2.3871, 1.0, 1.6469},
    {6800, 2.3992, 1.0, 1.6331},    {6900, 2.4109, 1.0, 1.6198},   {7000, 2.4223, 1.0, 1.6071},
    {7100, 2.4334, 1.0, 1.5948},    {7200, 2.4441, 1.0, 1.5829},   {7300, 2.4545, 1.0, 1.5716},
    {7400, 2.4646, 1.0, 1.5606},    {7500, 2.4744, 1.0, 1.55},     {7600, 2.4839, 1.0, 1.5399},
    {7700, 2.4931, 1.0, 1.53},      {7800, 2.5021, 1.0, 1.5206},   {7900, 2.5109, 1.0, 1.5114},
    {8000, 2.5193, 1.0, 1.5026},    {8100, 2.5276, 1.0, 1.494},    {8200, 2.5356, 1.0, 1.4858},
    {8300, 2.5434, 1.0, 1.4778},    {8400, 2.551, 1.0, 1.47},      {8500, 2.5585, 1.0, 1.4625},
    {8600, 2.5657, 1.0, 1.4553},    {8700, 2.5727, 1.0, 1.4483},   {8800, 2.5796, 1.0, 1.4414},
    {8900, 2.5862, 1.0, 1.4348},    {9000, 2.5927, 1.0, 1.4284},   {9100, 2.5991, 1.0, 1.4222},
    {9200, 2.6053, 1.0, 1.4161},    {9300, 2.6113, 1.0, 1.4103},   {9400, 2.6172, 1.0, 1.4046},
    {9500, 2.623, 1.0, 1.399},      {9600, 2.6286, 1.0, 1.3936},   {9700, 2.6341, 1.0, 1.3884},
    {9800, 2.6395, 1.0, 1.3833},    {9900, 2.6447, 1.0, 1.3783},   {10000, 2.6499, 1.0, 1.3735},
    {10100, 2.6549, 1.0, 1.3688},   {10200, 2.6598, 1.0, 1.3642},  {10300, 2.6646, 1.0, 1.3597},
    {10400, 2.6692, 1.0, 1.3553},   {10500, 2.6738, 1.0, 1.3511},  {10600, 2.6783, 1.0, 1.3469},
    {10700, 2.6827, 1.0, 1.3429},   {10800, 2.687, 1.0, 1.339},    {10900, 2.6912, 1.0, 1.3351},
    {11000, 2.6954, 1.0, 1.3313},   {11100, 2.6994, 1.0, 1.3277},  {11200, 2.7034, 1.0, 1.3241},
    {11300, 2.7072, 1.0, 1.3206},   {11400, 2.711, 1.0, 1.3172},   {11500, 2.7148, 1.0, 1.3138},
};
const int kLastRecord = static_cast<int>(sizeof(kTable) / sizeof(kTable[0])) - 1;
// The lookup relies on the spacing, so a row added or dropped must stop the build: it would shift
// records against the computed index or make the 11500 K limit wrong.
static_assert(sizeof(kTable) / sizeof(kTable[0]) == 96, "2000 K to 11500 K in steps of 100 K");

} // namespace

void ColorTemperatureConverter::getRgbFactors(ErrorValue& result, double& red, double& green, double& blue,
                                              double temperature) const {
    // A result object used before must not carry its old error into this call.
    result = ErrorValue();
    if (!std::isfinite(temperature)) {
        // A NaN passes none of the range tests below and would index the table with an undefined value.
        result = ErrorValue("color temperature %f is not a finite number", temperature);
        return;
    }
    // Tested before the table is used: 0 K gives neutral factors, while 1 K already gets the first
    // record.
    if (temperature <= 0.0) {
        red = green = blue = 1.0;
        return;
    }
    // These defaults serve temperatures above 0 and up to 2000 K: both pointers on record 0 and
    // weight 0 make 1500 K give 1.0, 1.0421 and 5.8901.
    const TemperatureRecord* lo = &kTable[0];
    const TemperatureRecord* hi = lo;
    double w = 0.0;
    // The upper limit is tested before an index is computed: a huge finite value such as 1e300
    // would not fit an int, and converting it is undefined.
    if (temperature >= 11500.0) {
        lo = hi = &kTable[kLastRecord];
    } else if (temperature > 2000.0) {
        // x lies in (0, 95): both indices stay inside the table.
        const double x = (temperature - 2000.0) / 100.0;
        // For 3225 K, x is 12.25, so the records are 12 (3200 K) and 13 (3300 K). On a whole x
        // such as 12, floor and ceil agree and both pointers name the same record.
        const int hiIndex = static_cast<int>(std::ceil(x));
        lo = &kTable[static_cast<int>(std::floor(x))];
        hi = &kTable[hiIndex];
        // w is the share of the lower record. For 3225 K it is 13 - 12.25 = 0.75, so red becomes
        // 0.25 * 1.5769 + 0.75 * 1.5386 = 1.548175.
        w = hiIndex - x;
    }
    red = (1.0 - w) * hi->red + w * lo->red;
    green = (1.0 - w) * hi->green + w * lo->green;
    blue = (1.0 - w) * hi->blue + w * lo->blue;
}

void ColorTemperatureConverter::getRgbFactorVector(ErrorValue& result, double factors[3], double temperature) const {
    double red = 0.0, green = 0.0, blue = 0.0;
    getRgbFactors(result, red, green, blue, temperature);
    if (result.isError()) {
        // getRgbFactors leaves its outputs alone on failure, so the zeros are written here. A
        // caller that must keep its old factors has to pass a separate array.
        factors[0] = factors[1] = factors[2] = 0.0;
        return;
    }
    factors[0] = red;
    factors[1] = green;
    factors[2] = blue;
}
