/*
 * Exercises KorvaneDecoderSettings: its defaults, the order and wording of its validation, the
 * setters and range queries, taking settings over from a file header, and the colour calculations
 * on the chosen data set. Most setters store a value unchecked and leave judgement to validate, so
 * many tests edit a default object, validate it and compare the message. Some results depend on
 * environment variables, which the tests set or clear through EnvGuard before the calls that read
 * them. Header tests build a version-3 header from HeaderFields, whose defaults pass for an
 * ordinary recording.
 */
#include <korvane/KorvaneDecoderSettings.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <unistd.h>

#include "rawformat/ColorScience.h"

using namespace Korvane;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Environment variables are process state: each test that sets one restores it.
class EnvGuard {
public:
    // A null value unsets the variable for the guard's lifetime. The parameter has been moved from
    // by the time the body runs, hence mName throughout.
    EnvGuard(std::string name, const char* value) : mName(std::move(name)) {
        const char* old = std::getenv(mName.c_str());
        mHad = old != nullptr;
        // Copied into a string because the pointer from getenv may become invalid once setenv
        // changes the variable.
        if (mHad) mOld = old;
        if (value != nullptr)
            setenv(mName.c_str(), value, 1);
        else
            unsetenv(mName.c_str());
    }
    // An absent variable is unset again rather than set to an empty string, since getenv tells the
    // two apart. Two guards for one variable may nest: the inner one is destroyed first and brings
    // back what the outer one had set.
    ~EnvGuard() {
        if (mHad)
            setenv(mName.c_str(), mOld.c_str(), 1);
        else
            unsetenv(mName.c_str());
    }

private:
    std::string mName, mOld;
    bool mHad = false;
};

// Uses EXPECT and not ASSERT because the ASSERT macros return without a value and so work only in
// void functions.
std::string widening() {
    std::string n;
    EXPECT_FALSE(storedName(StoredName::ProcessingVersionWidening, n).isError());
    return n;
}

using Edit = std::function<void(KorvaneDecoderSettings&)>;

// Applies one edit to fresh default settings and returns the message from validate, or an empty
// string if they pass. The defaults are valid, so any message comes from the edit.
std::string validated(const Edit& edit) {
    KorvaneDecoderSettings s;
    edit(s);
    ErrorValue e = s.validate();
    return e.isError() ? e.getMsg() : "";
}

const char* kPrefix = "KORVANE Decoder Settings: ";

// Settings that pass validation in the logarithmic encoding.
void logarithmic(KorvaneDecoderSettings& s) {
    // Both setters belong together: Cevra with the default ITU709 fails validation, and so does
    // CameraNative with the default Video.
    s.setColorEncoding(Cevra);
    s.setColorSpace(CameraNative);
}

}  // namespace

TEST(DecoderSettings, DefaultsValidate) {
    // With the variable unset the newest accepted version is 3.1; a value inherited from the
    // calling shell could raise it to 4.0.
    EnvGuard procv4("KORVANE_SDK_ENABLE_PROCV4", nullptr);
    KorvaneDecoderSettings s;
    EXPECT_EQ(s.getColorEncoding(), Video);
    EXPECT_EQ(s.getColorEncodingRange(), fullRange);
    EXPECT_EQ(s.getColorSpace(), ITU709);
    EXPECT_EQ(s.getIllumination(), planck);
    EXPECT_EQ(s.getCameraType(), ELVON);
    EXPECT_EQ(s.getDeBayeringMode(), AMC1);
    EXPECT_EQ(s.getISO(), 200);
    EXPECT_EQ(s.getProxyFactor(), 2);
    EXPECT_FALSE(s.getProxyMode());
    EXPECT_EQ(s.getColorBlending(), 1.0);
    EXPECT_EQ(s.getCorrelatedColorTemperature(), 5600.0);
    EXPECT_EQ(s.getGreenMagentaTint(), 0.0);
    EXPECT_EQ(s.getProcessingSettingsVersion(), 3.0);
    double f, a, c, r, g, b;
    int c100;
    // This getter gives crispness as an integer in hundredths, so 100 is the 1.0 that
    // getDownscaleSetting returns below.
    s.getDownsamplingSetting(f, a, c100);
    EXPECT_EQ(f, 1.4);
    EXPECT_EQ(a, 1.0);
    EXPECT_EQ(c100, 100);
    s.getDownscaleSetting(f, a, c);
    EXPECT_EQ(c, 1.0);
    s.getBurntInWhiteBalance(r, g, b);
    // Sums stand in for three checks: the burnt-in gains default to 1, 1, 1 and the desired ones
    // to 0, 0, 0.
    EXPECT_EQ(r + g + b, 3.0);
    s.getWhiteBalance(r, g, b);
    EXPECT_EQ(r + g + b, 0.0);
    EXPECT_FALSE(s.validate().isError()) << s.validate().getMsg();
}

TEST(DecoderSettings, ValidateMessagesInOrder) {
    EnvGuard procv4("KORVANE_SDK_ENABLE_PROCV4", nullptr);
    // Unset, so the setter admits just the versions 1.0, 3.0 and 4.0, which are the ones the cases
    // below need.
    EnvGuard widen(widening(), nullptr);
    const std::string p = kPrefix;
    struct Case {
        const char* what;
        Edit edit;
        std::string message;
    };
    // Each edit starts from valid defaults, so one change is normally enough for one message. The
    // first case holds two faults and expects the range, which is tested first. K31 fails with the
    // default version 3.0 and needs 1.0. An unknown camera is still held to limits, 50 to 500 and
    // 2000 to 11000 K. The pixel aspect is printed without decimals, so 1.5 reads as 2.
    const Case cases[] = {
        {"range 3 before a bad colour space", [](auto& s) { s.setColorEncodingRange(ColorEncodingRange(3)); s.setColorSpace(ACES); },
         p + "no legal color encoding range set"},
        {"ACES", [](auto& s) { s.setColorSpace(ACES); },
         p + "color space not yet supported. Please use ITU709 or P3 or CameraNative or WideGamut or Film"},
        {"colour space 6", [](auto& s) { s.setColorSpace(ColorSpace(6)); },
         p + "color space not yet supported. Please use ITU709 or P3 or CameraNative or WideGamut or Film"},
        {"encoding 2", [](auto& s) { s.setColorEncoding(ColorEncoding(2)); },
         p + "color encoding not supported. Please use Cevra or Video. Color Encoding: 2"},
        {"Video with Film", [](auto& s) { s.setColorSpace(Film); },
         p + "color encoding not supported for this color space. Please use encoding Cevra for color spaces "
             "CameraNative, WideGamut or Film."},
        {"Cevra with ITU709", [](auto& s) { s.setColorEncoding(Cevra); },
         p + "color encoding not supported for this color space. Please use color space CameraNative, WideGamut or "
             "Film for encoding Cevra."},
        {"illumination 1", [](auto& s) { s.setAdoptedWhite(Illumination(1), 5600, 0, false); },
         p + "illegal data for illumination"},
        {"downscale 1.3", [](auto& s) { s.setDownsamplingSetting(1.3, 1.0, 100); },
         p + "illegal downscaling factor. Please use 1.0 1.25 1.4 1.5 2.0 3.0 or 3.75"},
        {"K31 ISO 800", [](auto& s) { s.setCameraType(K31); s.setISO(800); },
         p + "exposure index 800 out of range [50 .. 500]"},
        {"K30 at 3100 K", [](auto& s) { s.setCameraType(K30); s.setAdoptedWhite(planck, 3100, 0, false); },
         p + "color temperature out of range [3200 .. 7000] for camera K30/K31"},
        {"K31 version 3.0", [](auto& s) { s.setCameraType(K31); },
         p + "processing version not available for camera K30/K31. Use 1.0."},
        {"ELVON 1.0 ISO 3200", [](auto& s) { s.setProcessingSettingsVersion(1.0); s.setISO(3200); },
         p + "exposure index 3200 out of range [50 .. 1600]"},
        {"ELVON 3.0 ISO 49", [](auto& s) { s.setISO(49); }, p + "exposure index 49 out of range [50 .. 3200]"},
        {"ELVON at 11001 K", [](auto& s) { s.setAdoptedWhite(planck, 11001, 0, false); },
         p + "color temperature out of range [2000 .. 11000] for camera ELVON"},
        {"unknown camera ISO 600", [](auto& s) { s.setCameraType(CameraType(5)); s.setISO(600); },
         p + "exposure index 600 out of range [50 .. 500]"},
        {"unknown camera at 1999 K", [](auto& s) { s.setCameraType(CameraType(5)); s.setAdoptedWhite(planck, 1999, 0, false); },
         p + "color temperature out of range [2000 .. 11000] for unknown camera model"},
        {"pixel aspect 1.5", [](auto& s) { s.setDownsamplingSetting(1.4, 1.5, 100); },
         p + "illegal value 2 for pixel aspect. Please use 1.0 1.3 or 2.0"},
        {"crispness 301", [](auto& s) { s.setDownsamplingSetting(1.4, 1.0, 301); },
         p + "crispness value out of range [0 ... 300] i.e. [0.0 ... 3.0]"},
        {"crispness -1", [](auto& s) { s.setDownsamplingSetting(1.4, 1.0, -1); },
         p + "crispness value out of range [0 ... 300] i.e. [0.0 ... 3.0]"},
        {"blending 1.01", [](auto& s) { s.setColorBlending(1.01); },
         p + "colour saturation value out of range [0.0 1.0]"},
        {"red 4.5", [](auto& s) { s.setWhiteBalance(4.5, 5, 5, false); },
         p + "whitebalance red factor out of range [0.0 4.0]"},
        {"green -0.1", [](auto& s) { s.setWhiteBalance(1, -0.1, 5, false); },
         p + "whitebalance green factor out of range [0.0 4.0]"},
        {"blue 4.01", [](auto& s) { s.setWhiteBalance(1, 1, 4.01, false); },
         p + "whitebalance blue factor out of range [0.0 4.0]"},
        {"version 4.0 without the switch", [](auto& s) { s.setProcessingSettingsVersion(4.0); },
         p + "processing settings (4.000000) are too new for this version of the KORVANE SDK (3.100000). Please "
             "update your Software!"},
        {"WideGamut with 1.0", [](auto& s) { logarithmic(s); s.setColorSpace(WideGamut); s.setProcessingSettingsVersion(1.0); },
         p + "color space not available in this processing version. Please choose CameraNative, ITU709 or P3"},
        {"Film with 1.0", [](auto& s) { logarithmic(s); s.setColorSpace(Film); s.setProcessingSettingsVersion(1.0); },
         p + "color space not available in this processing version. Please choose CameraNative, ITU709 or P3"},
    };
    for (const Case& c : cases) EXPECT_EQ(validated(c.edit), c.message) << c.what;
}

TEST(DecoderSettings, ValidateReportsTheEarliestOfSeveralFaults) {
    // Faults are added from the last test to the first; each time the new, earlier one wins.
    EnvGuard procv4("KORVANE_SDK_ENABLE_PROCV4", nullptr);
    // Without this the setter would refuse 3.5 and keep 3.0, and the first step would find nothing
    // wrong.
    EnvGuard widen(widening(), "1");
    const std::string p = kPrefix;
    struct Step {
        Edit edit;
        std::string message;
    };
    // The steps share one object and nothing is repaired in between. An edit that sets several
    // values has to repeat the earlier faults: the pixel aspect step passes crispness 400 again,
    // and the downscale step also passes aspect 3.0. Read from bottom to top, the list gives the
    // order in which validate tests.
    const Step steps[] = {
        {[](auto& s) { s.setProcessingSettingsVersion(3.5); },
         p + "processing settings (3.500000) are too new for this version of the KORVANE SDK (3.100000). Please "
             "update your Software!"},
        {[](auto& s) { s.setWhiteBalance(0, 0, 4.5, false); }, p + "whitebalance blue factor out of range [0.0 4.0]"},
        {[](auto& s) { s.setWhiteBalance(0, 4.5, 4.5, false); }, p + "whitebalance green factor out of range [0.0 4.0]"},
        {[](auto& s) { s.setWhiteBalance(4.5, 4.5, 4.5, false); }, p + "whitebalance red factor out of range [0.0 4.0]"},
        {[](auto& s) { s.setColorBlending(2.0); }, p + "colour saturation value out of range [0.0 1.0]"},
        {[](auto& s) { s.setDownsamplingSetting(1.4, 1.0, 400); },
         p + "crispness value out of range [0 ... 300] i.e. [0.0 ... 3.0]"},
        {[](auto& s) { s.setDownsamplingSetting(1.4, 3.0, 400); },
         p + "illegal value 3 for pixel aspect. Please use 1.0 1.3 or 2.0"},
        {[](auto& s) { s.setAdoptedWhite(planck, 1000, 0, false); },
         p + "color temperature out of range [2000 .. 11000] for camera ELVON"},
        {[](auto& s) { s.setDownsamplingSetting(1.3, 3.0, 400); },
         p + "illegal downscaling factor. Please use 1.0 1.25 1.4 1.5 2.0 3.0 or 3.75"},
        {[](auto& s) { s.setAdoptedWhite(Illumination(2), 1000, 0, false); }, p + "illegal data for illumination"},
        {[](auto& s) { s.setColorEncoding(Cevra); },
         p + "color encoding not supported for this color space. Please use color space CameraNative, WideGamut or "
             "Film for encoding Cevra."},
        {[](auto& s) { s.setColorSpace(ACES); },
         p + "color space not yet supported. Please use ITU709 or P3 or CameraNative or WideGamut or Film"},
        {[](auto& s) { s.setColorEncodingRange(extendedRange); s.setColorEncodingRange(ColorEncodingRange(9)); },
         p + "no legal color encoding range set"},
    };
    // Declared outside the loop because the faults must pile up.
    KorvaneDecoderSettings s;
    for (const Step& step : steps) {
        step.edit(s);
        EXPECT_STREQ(s.validate().getMsg(), step.message.c_str());
    }
}

TEST(DecoderSettings, ValidateAcceptsTheLegalCombinations) {
    EnvGuard procv4("KORVANE_SDK_ENABLE_PROCV4", nullptr);
    struct Case {
        const char* what;
        Edit edit;
    };
    // Several cases sit exactly on a limit, which shows that the limits are inclusive: gains of
    // 0.0 and 4.0, crispness 0 and 300, ISO 500 for K31, 1600 for ELVON 1.0 and 3200 for ELVON
    // 3.0.
    const Case cases[] = {
        {"P3 with Video", [](auto& s) { s.setColorSpace(P3); }},
        {"CameraNative with Cevra", logarithmic},
        {"WideGamut with Cevra", [](auto& s) { logarithmic(s); s.setColorSpace(WideGamut); }},
        {"Film with Cevra", [](auto& s) { logarithmic(s); s.setColorSpace(Film); }},
        {"ELVON 3.0 ISO 3200", [](auto& s) { s.setISO(3200); }},
        {"ELVON 1.0 ISO 1600", [](auto& s) { s.setProcessingSettingsVersion(1.0); s.setISO(1600); }},
        {"K31 1.0", [](auto& s) { s.setCameraType(K31); s.setProcessingSettingsVersion(1.0); s.setISO(500); }},
        {"every downscale factor", [](auto& s) { s.setDownsamplingSetting(3.75, 2.0, 300); }},
        {"pixel aspect 1.3", [](auto& s) { s.setDownsamplingSetting(1.25, 1.3, 0); }},
        {"white balance at the limits", [](auto& s) { s.setWhiteBalance(4.0, 0.0, 4.0, false); }},
        {"proxy mode", [](auto& s) { s.setProxyMode(true); s.setProxyFactor(3); }},
    };
    for (const Case& c : cases) EXPECT_EQ(validated(c.edit), "") << c.what;
}

TEST(DecoderSettings, NewestProcessingVersionFollowsTheEnvironment) {
    // Needed so that the setter lets versions such as 2.0, 3.05 and 4.5 through to validate.
    EnvGuard widen(widening(), "1");
    const std::string tooNew4 = std::string(kPrefix) +
                                "processing settings (4.500000) are too new for this version of the KORVANE SDK "
                                "(4.000000). Please update your Software!";
    struct Case {
        const char* procv4;
        double version;
        int iso;
        std::string message;
    };
    // Both "1" and "yes" raise the newest version to 4.0, while "0" and an unset variable leave it
    // at 3.1. Version 3.05 is below 3.1 and so passes even with ISO 99999, while 2.0 falls under
    // the limit of 1600 that also holds for 1.0.
    const Case cases[] = {
        {"1", 4.0, 3200, ""},
        {"1", 4.5, 200, tooNew4},
        {"yes", 4.0, 200, ""},
        {"0", 4.0, 200, std::string(kPrefix) + "processing settings (4.000000) are too new for this version of the "
                                               "KORVANE SDK (3.100000). Please update your Software!"},
        // Above 3.0 and not 4.0 the exposure index is not tested, but 3.5 is still too new.
        {nullptr, 3.5, 99999, std::string(kPrefix) + "processing settings (3.500000) are too new for this version "
                                                     "of the KORVANE SDK (3.100000). Please update your Software!"},
        {"1", 3.5, 99999, ""},
        {nullptr, 3.05, 99999, ""},
        {nullptr, 2.0, 3200, std::string(kPrefix) + "exposure index 3200 out of range [50 .. 1600]"},
    };
    for (const Case& c : cases) {
        // Built before the settings and destroyed at the end of each pass, so no case inherits the
        // value of the one before.
        EnvGuard procv4("KORVANE_SDK_ENABLE_PROCV4", c.procv4);
        KorvaneDecoderSettings s;
        ASSERT_FALSE(s.setProcessingSettingsVersion(c.version).isError());
        s.setISO(c.iso);
        ErrorValue e = s.validate();
        EXPECT_EQ(e.isError() ? std::string(e.getMsg()) : std::string(), c.message)
            << (c.procv4 ? c.procv4 : "unset") << " " << c.version;
    }
}

TEST(DecoderSettings, NonFiniteNumbersNeverPass) {
    EnvGuard procv4("KORVANE_SDK_ENABLE_PROCV4", nullptr);
    const std::string p = kPrefix;
    // NaN needs care because a test of the form "below the minimum or above the maximum" is false
    // for it and would let it through. The infinities cover both ends.
    for (double bad : {kNaN, kInf, -kInf}) {
        struct Case {
            const char* what;
            Edit edit;
            std::string message;
        };
        // Crispness goes through setDownscaleSetting, as the other setter takes an integer and
        // could not carry NaN. The conversion to an integer gives a value far outside 0 to 300,
        // which validate then rejects.
        const Case cases[] = {
            {"temperature", [bad](auto& s) { s.setAdoptedWhite(planck, bad, 0, false); },
             p + "color temperature out of range [2000 .. 11000] for camera ELVON"},
            {"K31 temperature", [bad](auto& s) { s.setCameraType(K31); s.setProcessingSettingsVersion(1.0); s.setAdoptedWhite(planck, bad, 0, false); },
             p + "color temperature out of range [3200 .. 7000] for camera K30/K31"},
            {"blending", [bad](auto& s) { s.setColorBlending(bad); },
             p + "colour saturation value out of range [0.0 1.0]"},
            {"red", [bad](auto& s) { s.setWhiteBalance(bad, 1, 1, false); },
             p + "whitebalance red factor out of range [0.0 4.0]"},
            {"green", [bad](auto& s) { s.setWhiteBalance(1, bad, 1, false); },
             p + "whitebalance green factor out of range [0.0 4.0]"},
            {"blue", [bad](auto& s) { s.setWhiteBalance(1, 1, bad, false); },
             p + "whitebalance blue factor out of range [0.0 4.0]"},
            {"crispness", [bad](auto& s) { s.setDownscaleSetting(1.4, 1.0, bad); },
             p + "crispness value out of range [0 ... 300] i.e. [0.0 ... 3.0]"},
            {"downscale", [bad](auto& s) { s.setDownscaleSetting(bad, 1.0, 1.0); },
             p + "illegal downscaling factor. Please use 1.0 1.25 1.4 1.5 2.0 3.0 or 3.75"},
        };
        for (const Case& c : cases) EXPECT_EQ(validated(c.edit), c.message) << c.what << " " << bad;

        KorvaneDecoderSettings s;
        s.setDownscaleSetting(1.4, bad, 1.0);
        EXPECT_TRUE(s.validate().isError()) << "pixel aspect " << bad;
        // Only a fragment is compared because the number printed in the message changes with the
        // bad value.
        EXPECT_NE(std::string(s.validate().getMsg()).find("for pixel aspect"), std::string::npos);

        KorvaneDecoderSettings t;
        t.setAdoptedWhite(planck, 5600, bad, false);
        // Searching backwards from position 0 can match only at the very start, so a result of 0
        // means that the message begins with this text.
        EXPECT_EQ(std::string(t.validate().getMsg()).rfind(p + "green/magenta tint", 0), 0u) << bad;

        KorvaneDecoderSettings u;
        u.setBurntInWhiteBalance(1, bad, 1);
        EXPECT_EQ(std::string(u.validate().getMsg()).rfind(p + "burnt in whitebalance factors", 0), 0u) << bad;

        // Lifts the restriction to the listed versions, so a refusal must come from the value not
        // being finite. This setter checks at once, and the old version stays in place.
        EnvGuard widen(widening(), "1");
        KorvaneDecoderSettings v;
        EXPECT_TRUE(v.setProcessingSettingsVersion(bad).isError());
        EXPECT_EQ(v.getProcessingSettingsVersion(), 3.0);
    }
}

TEST(DecoderSettings, CrispnessConversion) {
    struct Case {
        double crispness;
        int stored;
    };
    // Crispness is stored as hundredths, cut towards zero: -0.015 becomes -1.5 and then -1.
    // Converting a double beyond the range of int is undefined in C++, so large values must be
    // held at the limits first; 21474836.48 times 100 is just one above the largest int. NaN
    // becomes the smallest int, which validate rejects.
    const Case cases[] = {
        {0.29, 28},  // 28.999999999999996, truncated
        {1.0, 100},
        {3.0, 300},
        {-0.015, -1},
        {1e300, 2147483647},
        {-1e300, -2147483647 - 1},
        {kNaN, -2147483647 - 1},
        {21474836.48, 2147483647},
    };
    for (const Case& c : cases) {
        KorvaneDecoderSettings s;
        // Reports success even for absurd values; the range of crispness is judged in validate.
        EXPECT_FALSE(s.setDownscaleSetting(1.4, 1.0, c.crispness).isError());
        double f, a;
        int c100;
        s.getDownsamplingSetting(f, a, c100);
        EXPECT_EQ(c100, c.stored) << c.crispness;
    }
    KorvaneDecoderSettings s;
    s.setDownsamplingSetting(1.4, 1.0, 150);
    double f, a, c;
    s.getDownscaleSetting(f, a, c);
    EXPECT_EQ(c, 1.5);
}

TEST(DecoderSettings, DownscaleZeroIsAdmittedOnlyWhenTheCheckIsOff) {
    // The variable is read once per process: each case runs in a child of its own.
    std::string name;
    ASSERT_FALSE(storedName(StoredName::DownscaleCheck, name).isError());
    struct Case {
        const char* value;
        bool passes;
    };
    // Only the exact lower-case "off" disables the check; "OFF" does not.
    for (Case c : {Case{"off", true}, Case{nullptr, false}, Case{"on", false}, Case{"OFF", false}}) {
        // The child validates twice because the second call must give the same answer as the one
        // that first reads the variable. It reports through its exit code, 0 if both answers are
        // as expected, and leaves with _exit, which skips the exit handlers and static destructors
        // of the parent's copied state.
        EXPECT_EXIT(
            {
                if (c.value)
                    setenv(name.c_str(), c.value, 1);
                else
                    unsetenv(name.c_str());
                unsetenv("KORVANE_SDK_ENABLE_PROCV4");
                KorvaneDecoderSettings s;
                s.setDownsamplingSetting(0.0, 1.0, 100);
                const bool first = !s.validate().isError();
                const bool second = !s.validate().isError();
                _exit(first == c.passes && second == c.passes ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << (c.value ? c.value : "unset");
    }
}

TEST(DecoderSettings, ProxyFactor) {
    KorvaneDecoderSettings s;
    // A refused factor leaves the earlier one, here the default 2, in force.
    for (int bad : {4, 0, 1, -2}) {
        ErrorValue e = s.setProxyFactor(bad);
        EXPECT_TRUE(e.isError());
        EXPECT_EQ(std::string(e.getMsg()), "Proxy factor of " + std::to_string(bad) + " not supported. Use value 3 or 2");
        EXPECT_EQ(s.getProxyFactor(), 2);
    }
    EXPECT_FALSE(s.setProxyFactor(3).isError());
    EXPECT_EQ(s.getProxyFactor(), 3);
}

TEST(DecoderSettings, ProcessingSettingsVersion) {
    EnvGuard widen(widening(), nullptr);
    KorvaneDecoderSettings s;
    for (double v : {1.0, 4.0, 3.0}) {
        EXPECT_FALSE(s.setProcessingSettingsVersion(v).isError());
        EXPECT_EQ(s.getProcessingSettingsVersion(), v);
    }
    ErrorValue e = s.setProcessingSettingsVersion(2.5);
    EXPECT_TRUE(e.isError());
    EXPECT_STREQ(e.getMsg(), "Processing settings version 2.500000 not supported. Use value 1.0, 3.0 or 4.0");
    EXPECT_EQ(s.getProcessingSettingsVersion(), 3.0);
    // A second guard on the same variable, now set, so the version refused above is accepted. It
    // is destroyed before the first guard, which then restores the state from before the test.
    EnvGuard on(widening(), "");
    EXPECT_FALSE(s.setProcessingSettingsVersion(2.5).isError());
    EXPECT_EQ(s.getProcessingSettingsVersion(), 2.5);
}

TEST(DecoderSettings, IsoAndTemperatureRanges) {
    struct Iso {
        CameraType camera;
        double version;
        bool error;
        int lo, hi;
    };
    // K30 and K31 have one range whatever the version. For ELVON the upper limit changes at 3.0:
    // 2.0 still gets 1600, while 3.0 and 3.05 get 3200. A version above 4.0 or one that is not
    // finite is an error. Unlike the setter, this query accepts 2.0 and 3.05 without any
    // environment variable.
    const Iso isos[] = {
        {K30, 1.0, false, 50, 500},   {K31, 3.0, false, 50, 500},   {ELVON, 3.0, false, 50, 3200},
        {ELVON, 1.0, false, 50, 1600}, {ELVON, 4.0, false, 50, 3200}, {ELVON, 2.0, false, 50, 1600},
        {ELVON, 3.05, false, 50, 3200}, {ELVON, 4.5, true, 0, 0},    {ELVON, kNaN, true, 0, 0},
        {ELVON, -kInf, true, 0, 0},   {CameraType(3), 3.0, true, 0, 0},
    };
    for (const Iso& c : isos) {
        // The -1 shows that both limits are set to 0 on an error and are not left as they were.
        int lo = -1, hi = -1;
        ErrorValue e = KorvaneDecoderSettings::getIsoRange(c.camera, lo, hi, c.version);
        EXPECT_EQ(e.isError(), c.error) << c.camera << " " << c.version;
        EXPECT_EQ(lo, c.lo);
        EXPECT_EQ(hi, c.hi);
    }
    int lo, hi;
    EXPECT_STREQ(KorvaneDecoderSettings::getIsoRange(ELVON, lo, hi, 5.0).getMsg(),
                 "KorvaneDecoderSettings::getIsoRange: unknown processing version!");
    EXPECT_STREQ(KorvaneDecoderSettings::getIsoRange(CameraType(3), lo, hi, 3.0).getMsg(),
                 "KorvaneDecoderSettings::getIsoRange: unknown camera type!");

    struct Temp {
        CameraType camera;
        bool error;
        double lo, hi;
    };
    // The range depends on the camera alone; there is no version argument here.
    for (Temp c : {Temp{K30, false, 3200, 7000}, Temp{K31, false, 3200, 7000}, Temp{ELVON, false, 2000, 11000},
                   Temp{CameraType(-1), true, 0, 0}}) {
        double tlo = -1, thi = -1;
        ErrorValue e = KorvaneDecoderSettings::getColorTemperatureRange(c.camera, tlo, thi);
        EXPECT_EQ(e.isError(), c.error);
        EXPECT_EQ(tlo, c.lo);
        EXPECT_EQ(thi, c.hi);
        if (c.error) {
            EXPECT_STREQ(e.getMsg(), "KorvaneDecoderSettings::getColorTemperatureRange: unknown camera type!");
        }
    }
}

TEST(DecoderSettings, DownsamplingFactorToRatio) {
    struct Case {
        double factor;
        int num, den;
    };
    // The ratio is output size over input size, the inverse of the factor: 3.75 gives 4/15. The
    // factor 1.4 maps to 32/45, which is really 1 / 1.40625 and not 5/7, so sizes must be computed
    // from the ratio and not from the factor. Zero counts as no scaling.
    for (Case c : {Case{1.0, 1, 1}, Case{0.0, 1, 1}, Case{1.25, 4, 5}, Case{1.4, 32, 45}, Case{1.5, 2, 3},
                   Case{2.0, 1, 2}, Case{3.0, 1, 3}, Case{3.75, 4, 15}}) {
        int n = 0, d = 0;
        EXPECT_FALSE(KorvaneDecoderSettings::downsamplingFactorToRatio(c.factor, n, d).isError());
        EXPECT_EQ(n, c.num) << c.factor;
        EXPECT_EQ(d, c.den) << c.factor;
    }
    int n = 7, d = 7;
    EXPECT_STREQ(KorvaneDecoderSettings::downsamplingFactorToRatio(1.3, n, d).getMsg(),
                 "invalid downsampling factor 1.300000");
    EXPECT_TRUE(KorvaneDecoderSettings::downsamplingFactorToRatio(kNaN, n, d).isError());
    // Factors are matched exactly: a value a few representable steps above 1.4 is already refused.
    EXPECT_TRUE(KorvaneDecoderSettings::downsamplingFactorToRatio(1.4000000000000001 + 1e-15, n, d).isError());
    // On failure the outputs keep what the caller had in them, unlike the range queries, which set
    // theirs to 0.
    EXPECT_EQ(n, 7);
}

TEST(DecoderSettings, PrintSettingsLayout) {
    KorvaneDecoderSettings s;
    s.setWhiteBalance(1.5, 1.0, 2.25, false);
    ::testing::internal::CaptureStdout();
    s.printSettings();
    std::string out = ::testing::internal::GetCapturedStdout();
    // The whole text is compared, tabs included, so any added, removed or reordered line must be
    // changed here too. The last line depends on the proxy mode.
    EXPECT_EQ(out,
              "Cameratype:\t\t\t\t\t ELVON\n"
              "Colorencoding:\t\t\t\t\t Video\n"
              "Colorrange:\t\t\t\t\t fullRange\n"
              "Colorspace:\t\t\t\t\t ITU709\n"
              "Illumination:\t\t\t\t\t planck\n"
              "DebayeringMode:\t\t\t\t\t AMC-1\n"
              "ISO:\t\t\t\t\t\t 200\n"
              "Proxy factor:\t\t\t\t\t 2\n"
              "Downscale factor:\t\t\t\t 1.400000\n"
              "Anamorph:\t\t\t\t\t 1.000000\n"
              "Crispness:\t\t\t\t\t 100\n"
              "Color blending:\t\t\t\t\t 1.000000\n"
              "Burnt in whitebalance:\t\t\t\t red: 1.000000, green: 1.000000, blue: 1.000000\n"
              "Desired whitebalance:\t\t\t\t red: 1.500000, green: 1.000000, blue: 2.250000\n"
              "Color temperature:\t\t\t\t 5600.000000\n"
              "Processing version:\t\t\t\t 3.000000\n"
              "Green/magenta tint:\t\t\t\t 0.000000\n"
              "Running in high quality mode\n");

    // Values outside an enumeration print no line; the other names of each list.
    KorvaneDecoderSettings t;
    // These values come from casts outside the named enumerators, and the settings store them
    // without complaint.
    t.setCameraType(CameraType(9));
    t.setColorEncoding(Cevra);
    t.setColorEncodingRange(legalRange);
    t.setColorSpace(ColorSpace(17));
    t.setDeBayeringMode(Camera);
    t.setAdoptedWhite(Illumination(4), 5600, 0, false);
    t.setProxyMode(true);
    ::testing::internal::CaptureStdout();
    t.printSettings();
    out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("Cameratype"), std::string::npos);
    EXPECT_EQ(out.find("Colorspace"), std::string::npos);
    EXPECT_EQ(out.find("Illumination"), std::string::npos);
    EXPECT_NE(out.find("Colorencoding:\t\t\t\t\t Cevra\n"), std::string::npos);
    EXPECT_NE(out.find("Colorrange:\t\t\t\t\t legalRange\n"), std::string::npos);
    EXPECT_NE(out.find("DebayeringMode:\t\t\t\t\t Camera\n"), std::string::npos);
    // The text is 22 characters long, so this position means that it closes the output.
    EXPECT_EQ(out.rfind("Running in proxy mode\n"), out.size() - 22);
}

TEST(DecoderSettings, CopyAndEquality) {
    KorvaneDecoderSettings a;
    a.setISO(800);
    KorvaneDecoderSettings b(a);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    // A difference of 1e-9 in one gain is enough, because equality compares the stored numbers
    // without tolerance.
    b.setWhiteBalance(0, 0, 1e-9, false);
    EXPECT_TRUE(a != b);
    KorvaneDecoderSettings c;
    c = b;
    EXPECT_TRUE(c == b);
    // Even a fresh copy then differs from its source, so equality cannot be used to detect changes
    // in settings that hold a NaN.
    c.setColorBlending(kNaN);
    KorvaneDecoderSettings d(c);
    EXPECT_FALSE(c == d);  // a NaN is never equal
}

// Header fixture: a version-3 header with the processing and colour fields set.
namespace {
// By default the gains are flagged valid but are all 0, a combination that makes setFromFileHeader
// derive them from the temperature. Tests that do not want this set non-zero gains.
struct HeaderFields {
    uint32_t version = 3, colorMode = 0, cameraFlag = 0, valid = 1, iso = 800, cct = 4300, crispness = 150;
    float tint = 0, red = 0, green = 0, blue = 0, aspect = 1.0f;
};
// Writes through a reference into the metadata object that is returned, so h and m are the same
// header.
RawImageMetadata header(const HeaderFields& f) {
    RawImageMetadata m;
    KorvaneMeta::VexaFileHeaderV3& h = m.vexaFileHeader();
    h.setHeaderVersion(3);
    h.setProcessingVersion(f.version);
    h.setColorMode(f.colorMode);
    h.setCameraFlag(f.cameraFlag);
    h.setWbGainsValid(f.valid);
    h.setExposureIndex(f.iso);
    h.setColorTemperature(f.cct);
    h.setCrispness(f.crispness);
    h.setTint(f.tint);
    h.setWbGainRed(f.red);
    h.setWbGainGreen(f.green);
    h.setWbGainBlue(f.blue);
    h.setPixelAspectRatio(f.aspect);
    return m;
}
}  // namespace

TEST(DecoderSettingsFromHeader, ColourModes) {
    struct Case {
        uint32_t mode;
        ColorSpace space;
        ColorEncoding encoding;
    };
    // Modes 3 and 5 mean the same. Mode 6 is unknown and leaves colour space and encoding as they
    // were, hence the ACES and Cevra set beforehand.
    const Case cases[] = {{0, ITU709, Video},      {1, P3, Video},           {2, WideGamut, Cevra}, {3, CameraNative, Cevra},
                          {5, CameraNative, Cevra}, {4, Film, Cevra},         {6, ACES, Cevra}};
    for (const Case& c : cases) {
        KorvaneDecoderSettings s;
        s.setColorSpace(ACES);  // kept by an unknown colour mode
        s.setColorEncoding(Cevra);
        HeaderFields f;
        f.colorMode = c.mode;
        // Non-zero gains keep the derivation from the temperature out of this test.
        f.red = 1.2f, f.green = 1.0f, f.blue = 1.6f;
        ASSERT_FALSE(s.setFromFileHeader(header(f)).isError());
        EXPECT_EQ(s.getColorSpace(), c.space) << c.mode;
        EXPECT_EQ(s.getColorEncoding(), c.encoding) << c.mode;
    }
}

TEST(DecoderSettingsFromHeader, FieldsTakenOverAndKept) {
    KorvaneDecoderSettings s;
    // Each value set here differs from its default, so the checks below can tell three outcomes
    // apart: reset to the default (range, blending, downscale factor), overwritten by the header
    // (aspect, crispness) and kept (debayering, proxy factor, proxy mode).
    s.setColorEncodingRange(legalRange);
    s.setColorBlending(0.5);
    s.setDeBayeringMode(Camera);
    s.setProxyFactor(3);
    s.setProxyMode(true);
    s.setDownsamplingSetting(2.0, 2.0, 10);
    HeaderFields f;
    f.version = 4, f.colorMode = 1, f.iso = 1280, f.cct = 6500, f.crispness = 250, f.tint = -2.5f, f.aspect = 1.3f;
    // These gains and the tint of -2.5 are exact in single precision, so they may be compared with
    // double literals for equality.
    f.red = 1.5f, f.green = 1.0f, f.blue = 1.25f;
    ASSERT_FALSE(s.setFromFileHeader(header(f)).isError());
    EXPECT_EQ(s.getColorEncodingRange(), fullRange);
    EXPECT_EQ(s.getColorBlending(), 1.0);
    EXPECT_EQ(s.getProcessingSettingsVersion(), 4.0);
    EXPECT_EQ(s.getCameraType(), ELVON);
    EXPECT_EQ(s.getISO(), 1280);
    EXPECT_EQ(s.getCorrelatedColorTemperature(), 6500.0);
    EXPECT_EQ(s.getGreenMagentaTint(), -2.5);
    double fac, asp, r, g, b;
    int c100;
    s.getDownsamplingSetting(fac, asp, c100);
    EXPECT_EQ(fac, 1.4);
    EXPECT_EQ(asp, 1.3);  // the single-precision 1.3 of the header stands for the ratio 1.3
    EXPECT_EQ(c100, 250);
    s.getBurntInWhiteBalance(r, g, b);
    EXPECT_EQ(r, 1.5);
    EXPECT_EQ(b, 1.25);
    s.getWhiteBalance(r, g, b);
    EXPECT_EQ(r, 1.5);
    EXPECT_EQ(s.getDeBayeringMode(), Camera);
    EXPECT_EQ(s.getProxyFactor(), 3);
    EXPECT_TRUE(s.getProxyMode());

    // Unknown processing version: 1.0. Gains not valid: burnt-in 1, 1, 1 but the desired white
    // balance still comes from the header.
    f.version = 2, f.valid = 0, f.cameraFlag = 1;
    ASSERT_FALSE(s.setFromFileHeader(header(f)).isError());
    EXPECT_EQ(s.getProcessingSettingsVersion(), 1.0);
    EXPECT_EQ(s.getCameraType(), K31);
    s.getBurntInWhiteBalance(r, g, b);
    EXPECT_EQ(r + g + b, 3.0);
    s.getWhiteBalance(r, g, b);
    EXPECT_EQ(r, 1.5);
}

TEST(DecoderSettingsFromHeader, ZeroGainsAreDerivedFromTheTemperature) {
    // The header carries version 3 and the camera is K31. With the variable set that pair would
    // choose the wide older set instead of the one whose values are expected here.
    EnvGuard widen(widening(), nullptr);
    HeaderFields f;
    f.colorMode = 3, f.cameraFlag = 1, f.valid = 1, f.cct = 4300;
    KorvaneDecoderSettings s;
    ASSERT_FALSE(s.setFromFileHeader(header(f)).isError());
    EXPECT_EQ(s.getColorSpace(), CameraNative);
    EXPECT_EQ(s.getColorEncoding(), Cevra);
    EXPECT_EQ(s.getCameraType(), K31);
    double r, g, b;
    s.getBurntInWhiteBalance(r, g, b);
    // 4300 K is a key of the older set, so its row 1.05, 1.0, 1.47 comes back exactly, without
    // interpolation.
    EXPECT_EQ(r, 1.05);
    EXPECT_EQ(g, 1.0);
    EXPECT_EQ(b, 1.47);

    // At 0 K the derivation gives unit gains.
    f.cct = 0;
    ASSERT_FALSE(s.setFromFileHeader(header(f)).isError());
    s.getBurntInWhiteBalance(r, g, b);
    EXPECT_EQ(r + g + b, 3.0);
}

TEST(DecoderSettingsFromHeader, NonFiniteOrHugeFieldsFailValidation) {
    EnvGuard procv4("KORVANE_SDK_ENABLE_PROCV4", nullptr);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        std::function<void(HeaderFields&)> edit;
        std::string start;
    };
    const std::string p = kPrefix;
    // Unsigned fields beyond the int range are held at the largest int: ISO 2^32-1 becomes
    // 2147483647, whereas plain wrapping would give -1. The blue case clears the valid flag and
    // must still fail, because the desired white balance is taken from the header regardless of
    // that flag.
    const Case cases[] = {
        {"tint NaN", [&](HeaderFields& f) { f.tint = nan; }, p + "green/magenta tint"},
        {"tint inf", [&](HeaderFields& f) { f.tint = -inf; }, p + "green/magenta tint"},
        {"red NaN", [&](HeaderFields& f) { f.red = nan; }, p + "whitebalance red factor"},
        {"blue inf, not valid", [&](HeaderFields& f) { f.blue = inf; f.valid = 0; }, p + "whitebalance blue factor"},
        {"aspect NaN", [&](HeaderFields& f) { f.aspect = nan; }, p + "illegal value nan for pixel aspect"},
        {"aspect inf", [&](HeaderFields& f) { f.aspect = inf; }, p + "illegal value inf for pixel aspect"},
        {"ISO 2^32-1", [&](HeaderFields& f) { f.iso = 0xffffffffu; }, p + "exposure index 2147483647 out of range"},
        {"crispness 2^31", [&](HeaderFields& f) { f.crispness = 0x80000000u; }, p + "crispness value out of range"},
        {"temperature 2^32-1", [&](HeaderFields& f) { f.cct = 0xffffffffu; }, p + "color temperature out of range"},
    };
    for (const Case& c : cases) {
        HeaderFields f;
        // Sound gains first, so each case starts from a header with a single fault.
        f.red = 1.2f, f.green = 1.0f, f.blue = 1.5f;
        c.edit(f);
        KorvaneDecoderSettings s;
        // The result is not looked at: whatever this call reports, the settings it leaves behind
        // must fail validation.
        s.setFromFileHeader(header(f));
        ErrorValue e = s.validate();
        ASSERT_TRUE(e.isError()) << c.what;
        EXPECT_EQ(std::string(e.getMsg()).rfind(c.start, 0), 0u) << c.what << ": " << e.getMsg();
    }
}

TEST(DecoderSettingsColour, MatricesOfTheChosenSet) {
    EnvGuard widen(widening(), nullptr);
    KorvaneDecoderSettings s;  // ELVON, version 3.0
    ColorMatrix m{};
    ASSERT_FALSE(s.calcCevraMatrixV3(m, 5600).isError());
    // Row 12 is 5600 K, and the offset of 1 skips the temperature, so this is the stored matrix
    // itself.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(m.m[i], kColorDataElvonV3.matrixRows[12][i + 1]);
    // calcColorMatrixV1 works on the chosen set as well: for ELVON 3.0 the same rows.
    ColorMatrix itu{}, p3{};
    ASSERT_FALSE(s.calcColorMatrixV1(itu, 5600, K31, ITU709).isError());
    ASSERT_FALSE(s.calcColorMatrixV1(p3, 5600, K31, P3).isError());
    for (int i = 0; i < 9; ++i) EXPECT_EQ(itu.m[i], kColorDataElvonV3.matrixRows[12][i + 1]);
    // Equal row sums mean that the conversion to P3 leaves white where it was. As the ELVON rows
    // sum to 1, those of the result do too.
    for (int r = 0; r < 3; ++r) {
        EXPECT_NEAR(p3.m[3 * r] + p3.m[3 * r + 1] + p3.m[3 * r + 2], itu.m[3 * r] + itu.m[3 * r + 1] + itu.m[3 * r + 2],
                    1e-12);
        // out[r][0] = sum over k of M[r][k] * T[k][0]
        EXPECT_NEAR(p3.m[3 * r], itu.m[3 * r] * 0.875905 + itu.m[3 * r + 1] * 0.035332 + itu.m[3 * r + 2] * 0.016382,
                    1e-15);
    }
    // K31 with version 1.0: the older cameras' first matrix row at 3200 K.
    s.setCameraType(K31);
    s.setProcessingSettingsVersion(1.0);
    // The ELVON argument disagrees with the K31 set on the object on purpose: the object's camera
    // chooses the rows.
    ASSERT_FALSE(s.calcColorMatrixV1(itu, 3200, ELVON, ITU709).isError());
    EXPECT_EQ(itu.m[0], 2.0772);
    EXPECT_EQ(itu.m[8], 1.82006);
    // The camera type decides whatever the argument says; without a set the matrix is untouched.
    s.setCameraType(CameraType(9));
    // The nines show whether a failed call has touched the matrix.
    ColorMatrix keep{{9, 9, 9, 9, 9, 9, 9, 9, 9}};
    EXPECT_STREQ(s.calcColorMatrixV1(keep, 5600, ELVON, ITU709).getMsg(), "calcMatrix: No data set");
    EXPECT_EQ(keep.m[4], 9.0);
    // The V3 matrix does not depend on the camera type.
    EXPECT_FALSE(s.calcCevraMatrixV3(keep, 5600).isError());
    EXPECT_EQ(keep.m[0], kColorDataElvonV3.matrixRows[12][1]);
}

TEST(DecoderSettingsColour, FixedColorSpaceMatrices) {
    struct Case {
        ColorSpace space;
        double m0, m4, m8;
    };
    for (Case c : {Case{ITU709, 1.485007, 1.282887, 1.111242}, Case{P3, 1.296541, 1.224098, 1.004115},
                   Case{Film, 1.27110325, 1.43642876, 1.64021356}, Case{CameraNative, 7, 7, 7},
                   Case{WideGamut, 7, 7, 7}, Case{ACES, 7, 7, 7}}) {
        // The sevens stay for colour spaces without a fixed matrix. The call still reports success
        // for them, so callers have to put something sensible into the matrix beforehand.
        ColorMatrix m{{7, 7, 7, 7, 7, 7, 7, 7, 7}};
        EXPECT_FALSE(KorvaneDecoderSettings::getColorSpaceMatrixV3(m, c.space).isError());
        EXPECT_EQ(m.m[0], c.m0) << c.space;
        EXPECT_EQ(m.m[4], c.m4);
        EXPECT_EQ(m.m[8], c.m8);
    }
}

TEST(DecoderSettingsColour, AdoptedWhite) {
    EnvGuard widen(widening(), nullptr);
    struct Case {
        CameraType camera;
        double version, cct;
        std::string message;
    };
    // The range comes from the camera: 3000 K is refused for K30 although ELVON accepts it. For an
    // unknown camera the failure appears later, as the missing data set. NaN is refused like any
    // temperature out of range.
    const Case cases[] = {
        {ELVON, 3.0, 1999, "Calculation of whitebalance for ELVON failed due to illegal color temperature 1999.000000. "
                           "Must be within [2000.000000  11000.000000]"},
        {ELVON, 3.0, kNaN, "Calculation of whitebalance for ELVON failed due to illegal color temperature nan. Must be "
                           "within [2000.000000  11000.000000]"},
        {K31, 1.0, 7001, "Calculation of whitebalance for K31 failed due to illegal color temperature 7001.000000. "
                         "Must be within [3200.000000  7000.000000]"},
        {K30, 1.0, 3000, "Calculation of whitebalance for K30 failed due to illegal color temperature 3000.000000. "
                         "Must be within [3200.000000  7000.000000]"},
        {CameraType(4), 3.0, 5600, "calcGainFactors2: No data set"},
        {ELVON, 3.0, 5600, ""},
        {K30, 1.0, 4300, ""},
    };
    for (const Case& c : cases) {
        KorvaneDecoderSettings s;
        s.setCameraType(c.camera);
        s.setProcessingSettingsVersion(c.version);
        // Recognisable gains, so that the checks below can tell kept values from computed ones.
        s.setWhiteBalance(3, 3, 3, false);
        ErrorValue e = s.setAdoptedWhite(planck, c.cct, 0.0, true);
        EXPECT_EQ(e.isError() ? std::string(e.getMsg()) : std::string(), c.message);
        double r, g, b;
        s.getWhiteBalance(r, g, b);
        if (c.message.empty()) {
            double er, eg, eb;
            // Uses the same temperature and tint as the setter, so the stored gains must be equal
            // to the last bit.
            ASSERT_FALSE(s.calcWhiteBalanceGainFactors(er, eg, eb, c.cct, 0.0).isError());
            EXPECT_EQ(r, er);
            EXPECT_EQ(g, eg);
            EXPECT_EQ(b, eb);
        } else {
            EXPECT_EQ(r, 3.0) << "gains kept on failure";
        }
        // CCT and tint are stored either way.
        EXPECT_TRUE(s.getCorrelatedColorTemperature() == c.cct || std::isnan(c.cct));
    }
    // Without computing nothing is checked.
    KorvaneDecoderSettings s;
    // Even 1 K is stored when nothing is computed; a temperature out of range then comes to light
    // only in validate.
    EXPECT_FALSE(s.setAdoptedWhite(planck, 1.0, 2.0, false).isError());
    EXPECT_EQ(s.getCorrelatedColorTemperature(), 1.0);
    EXPECT_EQ(s.getGreenMagentaTint(), 2.0);
}

TEST(DecoderSettingsColour, WhiteBalanceToTemperature) {
    EnvGuard widen(widening(), nullptr);
    KorvaneDecoderSettings s;
    s.setCameraType(K31);
    s.setProcessingSettingsVersion(1.0);
    // Values unlike the defaults, so the checks after each failure prove that temperature and tint
    // were left alone.
    s.setAdoptedWhite(planck, 5000, 1.5, false);

    // A zero gain: the wrapped message, CCT and tint kept, the gains stored.
    ErrorValue e = s.setWhiteBalance(1.1, 0.0, 1.3, true);
    EXPECT_STREQ(e.getMsg(),
                 "Could not derive CCT from gain factors (calcCCT: Chromaticity calculation impossible. One of the 3 "
                 "factors is null (1.100000,0.000000,1.300000))");
    // Code 0 marks gains that cannot be used at all, code 1 below gains that are usable numbers
    // but lie outside the table. Callers can tell the two apart without reading the message.
    EXPECT_EQ(e.getErrorCode(), 0);
    EXPECT_EQ(s.getCorrelatedColorTemperature(), 5000.0);
    EXPECT_EQ(s.getGreenMagentaTint(), 1.5);
    // Negative and non-finite gains are refused alike and never stored as a temperature.
    for (double bad : {-1.0, kNaN, kInf}) {
        EXPECT_TRUE(s.setWhiteBalance(1.1, bad, 1.3, true).isError()) << bad;
        EXPECT_EQ(s.getCorrelatedColorTemperature(), 5000.0);
    }
    // Gains out of the table's reach: code 1.
    e = s.setWhiteBalance(1.0, 1.0, 40.0, true);
    EXPECT_STREQ(e.getMsg(), "RGB gains out of range");
    EXPECT_EQ(e.getErrorCode(), 1);
    EXPECT_EQ(s.getCorrelatedColorTemperature(), 5000.0);
    // A table row: its CCT with tint 0.
    ASSERT_FALSE(s.setWhiteBalance(1.15, 1.0, 1.21, true).isError());
    EXPECT_NEAR(s.getCorrelatedColorTemperature(), 5600.0, 1e-6);
    EXPECT_NEAR(s.getGreenMagentaTint(), 0.0, 1e-9);
    double cct, tint;
    bool nf;
    // A pure query: the results go to the arguments, so cct is checked here and not the stored
    // temperature.
    ASSERT_FALSE(s.calcCCT(cct, tint, nf, 1.05, 1.0, 1.47).isError());
    EXPECT_NEAR(cct, 4300.0, 1e-6);
    // Without computing the gains are only stored.
    EXPECT_FALSE(s.setWhiteBalance(0, 0, 0, false).isError());
}

TEST(DecoderSettingsFromHeader, SinglePrecisionPixelAspectStandsForTheAcceptedRatio) {
    struct Case {
        float stored;
        double taken;
        bool valid;
    };
    // 1.3f widened to double is about 1.29999995, which would miss an exact comparison with 1.3,
    // so the header value is turned into the accepted ratio. 1.29f is too far off, stays as it is
    // and fails validation.
    const Case cases[] = {{1.0f, 1.0, true}, {1.3f, 1.3, true}, {2.0f, 2.0, true},
                          {1.29f, double(1.29f), false}, {1.5f, 1.5, false}};
    for (const Case& c : cases) {
        KorvaneDecoderSettings s;
        HeaderFields f;
        f.aspect = c.stored;
        f.red = 1.2f, f.green = 1.0f, f.blue = 1.6f;
        ASSERT_FALSE(s.setFromFileHeader(header(f)).isError());
        double fac, asp;
        int c100;
        s.getDownsamplingSetting(fac, asp, c100);
        EXPECT_EQ(asp, c.taken) << c.stored;
        EXPECT_EQ(s.validate().isError(), !c.valid) << c.stored << ": " << s.validate().getMsg();
    }
}
