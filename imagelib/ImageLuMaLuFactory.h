#pragma once
// Named colour maps, offsets, pre-LUTs, post-LUTs, scaling ranges and lut-matrix-lut definitions, and
// the assembly of an ImageLuMaLu from a definition's name. Definitions are replaced by name. No lock:
// filled and asked on the thread that sets up the graph.

#include <array>
#include <map>
#include <string>
#include <utility>

#include "foundation/ErrorValue.h"
#include "imagelib/ImageLuMaLu.h"
#include "imagelib/LutChannel.h"
#include "imagelib/Matrix.h"

class ImageLuMaLuFactory {
public:
    static constexpr int kChannels = ImageLuMaLu::kChannels;

    ImageLuMaLuFactory();
    virtual ~ImageLuMaLuFactory();
    ImageLuMaLuFactory(const ImageLuMaLuFactory&) = delete;
    ImageLuMaLuFactory& operator=(const ImageLuMaLuFactory&) = delete;

    // The matrix must be 3x3: another size throws the ErrorValue of matcopy and registers nothing.
    ErrorValue addColormap(const std::string& name, const Orvik::matrix<double>& m);
    ErrorValue addOffset(const std::string& name, float offset);
    ErrorValue addLutScaling(const std::string& name, double from, double to);
    // Each of the three names is stored only when it is not empty.
    ErrorValue addLuMaLu(const std::string& name, const std::string& colormapName, const std::string& preLutName,
                         const std::string& postLutName);
    ErrorValue addPreLut(const std::string& name, const LutChannel<float> channels[kChannels]);
    ErrorValue addPostLut(const std::string& name, const LutChannel<unsigned short> channels[kChannels]);
    // A name that was never defined gives the identity transform with result's range as it came in.
    ErrorValue createLuMaLu(const std::string& name, ImageLuMaLu& result);

    // Channel i of a pre-LUT or post-LUT; a name not held is registered as a default channel.
    const LutChannel<float>& preLutChannel(int i, const std::string& name) { return mPreLuts[i][name]; }
    const LutChannel<unsigned short>& postLutChannel(int i, const std::string& name) { return mPostLuts[i][name]; }
    bool hasColormap(const std::string& name) const { return mColormaps.count(name) != 0; }

private:
    std::map<std::string, std::string> mLuMaLuColormap;
    std::map<std::string, std::string> mLuMaLuPreLut;
    std::map<std::string, std::string> mLuMaLuPostLut;
    std::map<std::string, std::pair<double, double>> mLutScaling;
    std::map<std::string, Orvik::matrix<double>> mColormaps;
    std::map<std::string, float> mOffsets;
    std::array<std::map<std::string, LutChannel<float>>, kChannels> mPreLuts;
    std::array<std::map<std::string, LutChannel<unsigned short>>, kChannels> mPostLuts;
    LutChannel<float> mDefaultPreLut;
    LutChannel<unsigned short> mDefaultPostLut;
};
