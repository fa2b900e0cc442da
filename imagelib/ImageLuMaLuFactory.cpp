/*
 * Keeps colour matrices, offsets, tables and scaling ranges under names and assembles transforms
 * from them. addLuMaLu stores only the names of the parts, and createLuMaLu resolves them, so
 * parts and recipe may be added in any order as long as all are there before the transform is
 * created. The created value points to table channels held here, so the factory must outlive it.
 */
#include "imagelib/ImageLuMaLuFactory.h"

#include "foundation/Logger.h"
#include "foundation/MemoryManager.h"

namespace {
Vexa::DummyLogReplacement sLog;
const char* const kIdentityName = "generated identity LUT";
} // namespace

ImageLuMaLuFactory::ImageLuMaLuFactory() {}

ImageLuMaLuFactory::~ImageLuMaLuFactory() {}

ErrorValue ImageLuMaLuFactory::addColormap(const std::string& name, const Orvik::matrix<double>& m) {
    sLog.logMessage("ImageLuMaLuFactory, adding colormap with name %s.", name.c_str());
    // Copied into a matrix of its own before it is registered: a matrix of the wrong size throws from
    // matcopy and leaves the factory (and an earlier colour map of that name) unchanged.
    const Vexa::Memory::StandardMemAllocator heap;
    Orvik::matrix<double> copy(3, 3, Orvik::ImgAlignment(), heap);
    Orvik::matcopy(copy, m);
    mColormaps[name] = copy;
    return ErrorValue();
}

// name must be that of the colour map the offset belongs to, since createLuMaLu looks it up by
// that name.
ErrorValue ImageLuMaLuFactory::addOffset(const std::string& name, float offset) {
    sLog.logMessage("ImageLuMaLuFactory, adding offset %f with name %s", static_cast<double>(offset), name.c_str());
    mOffsets[name] = offset;
    return ErrorValue();
}

// Keyed by the name of the post-LUT, not of the transform. The limits are not checked here;
// ImageLuMaLu::apply treats to <= from as 0..65535.
ErrorValue ImageLuMaLuFactory::addLutScaling(const std::string& name, double from, double to) {
    mLutScaling[name] = std::make_pair(from, to);
    return ErrorValue();
}

ErrorValue ImageLuMaLuFactory::addLuMaLu(const std::string& name, const std::string& colormapName,
                                         const std::string& preLutName, const std::string& postLutName) {
    // An empty name skips that part, so a repeated call changes only the parts it names and keeps
    // the others.
    if (!colormapName.empty()) mLuMaLuColormap[name] = colormapName;
    if (!preLutName.empty()) mLuMaLuPreLut[name] = preLutName;
    if (!postLutName.empty()) mLuMaLuPostLut[name] = postLutName;
    return ErrorValue();
}

ErrorValue ImageLuMaLuFactory::addPreLut(const std::string& name, const LutChannel<float> channels[kChannels]) {
    sLog.logMessage("ImageLuMaLuFactory, adding preLut with name %s", name.c_str());
    // Adding under an existing name refills the same channels, to which transforms created earlier
    // still point; the values they copied at creation stay as they were.
    for (int i = 0; i < kChannels; ++i) mPreLuts[i][name].copyFrom(channels[i]);
    return ErrorValue();
}

ErrorValue ImageLuMaLuFactory::addPostLut(const std::string& name,
                                          const LutChannel<unsigned short> channels[kChannels]) {
    sLog.logMessage("ImageLuMaLuFactory, adding postLut with name %s", name.c_str());
    for (int i = 0; i < kChannels; ++i) mPostLuts[i][name].copyFrom(channels[i]);
    return ErrorValue();
}

ErrorValue ImageLuMaLuFactory::createLuMaLu(const std::string& name, ImageLuMaLu& result) {
    std::string colormapName, preName, postName;
    float offset = 0.0f;

    auto cm = mLuMaLuColormap.find(name);
    // Without an entry the matrix and offset of result stay as passed in, so start from a newly
    // constructed value to get the identity.
    if (cm != mLuMaLuColormap.end()) {
        colormapName = cm->second;
        result.setColormap(&mColormaps[colormapName]);
        auto off = mOffsets.find(colormapName);
        offset = off != mOffsets.end() ? off->second : 0.0f;
        result.setOffset(offset);
    }

    auto pre = mLuMaLuPreLut.find(name);
    if (pre != mLuMaLuPreLut.end()) {
        preName = pre->second;
        const LutChannel<float>* channels[kChannels];
        // The array is local, but setPreLuts copies the pointers out of it, and they refer to
        // channels in the factory.
        for (int i = 0; i < kChannels; ++i) channels[i] = &mPreLuts[i][preName];
        result.setPreLuts(channels);
    } else {
        preName = kIdentityName;
        const LutChannel<float>* channels[kChannels];
        // All five entries share the one default channel.
        for (int i = 0; i < kChannels; ++i) channels[i] = &mDefaultPreLut;
        result.setPreLuts(channels);
    }

    auto post = mLuMaLuPostLut.find(name);
    if (post != mLuMaLuPostLut.end()) {
        postName = post->second;
        const LutChannel<unsigned short>* channels[kChannels];
        for (int i = 0; i < kChannels; ++i) channels[i] = &mPostLuts[i][postName];
        result.setPostLuts(channels);
        auto scaling = mLutScaling.find(postName);
        if (scaling != mLutScaling.end()) {
            result.scalingFrom = scaling->second.first;
            result.scalingTo = scaling->second.second;
        } else {
            // Set explicitly, so that a reused result does not keep the range of an earlier
            // post-LUT.
            result.scalingFrom = 0.0;
            result.scalingTo = 65535.0;
        }
    } else {
        postName = kIdentityName;
        const LutChannel<unsigned short>* channels[kChannels];
        for (int i = 0; i < kChannels; ++i) channels[i] = &mDefaultPostLut;
        result.setPostLuts(channels);
    }

    sLog.logMessage("ImageLuMaLuFactory, factory will use colormap:%s (offset %f) / preLut:%s / postLut:%s",
                    colormapName.c_str(), static_cast<double>(offset), preName.c_str(), postName.c_str());
    sLog.logMessage("Lut scaling from %f to %f", result.scalingFrom, result.scalingTo);
    return ErrorValue();
}
