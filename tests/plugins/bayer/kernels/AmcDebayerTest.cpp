/*
 * Checks what the AMC kernels share through their base class: the lookup tables between the linear
 * and the internal domain, the refusal of bad domains and plane sizes, the parameter comparison,
 * the two whole-plane conversions and the mirrored index lists. setDomains builds the tables and
 * setImages binds the mosaic and three planes; the tests call them in either order, but both come
 * before a conversion. Samples then go through the first table into the planes and through the
 * second back to linear values. The flat grey test takes that round trip through the derived
 * kernels as well.
 */
#include "plugins/bayer/kernels/AmcDebayer.h"

#include <functional>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "plugins/bayer/kernels/AmcHw.h"
#include "plugins/bayer/kernels/AmcLowmem.h"
#include "plugins/bayer/kernels/AmcSharp.h"

#include "AmcReference.h"
#include "AmcTestSupport.h"

using namespace BayerKernels;
using namespace bayertest;

namespace {

// The base is abstract: a variant that only runs the two whole-plane conversions.
class PlainDebayer : public debayer {
public:
    void run(bool toPlanes, bool toLinear) override {
        // Scattering comes first because planesToLinear works in place on what the planes hold at
        // that moment.
        if (toPlanes) bayerToPlanes();
        if (toLinear) planesToLinear();
    }
};

TEST(AmcDebayer, LogTablesMeetAtTheKneeAndMatchTheirFormulas) {
    PlainDebayer d;
    ASSERT_EQ(1, d.setDomains(0, 1, 0, 12, 2.0));
    // The log domain works in 16 bits whatever depth is passed: 12 goes in here, yet all three
    // widths read 16 and both tables have 65536 entries.
    EXPECT_EQ(16, d.inputBits());
    EXPECT_EQ(16, d.internalBits());
    EXPECT_EQ(16, d.outputBits());
    EXPECT_EQ(65535u, d.internalMax());
    ASSERT_EQ(65536u, d.toInternalSize());
    ASSERT_EQ(65536u, d.toLinearSize());
    const uint16_t* ti = d.toInternal();
    const uint16_t* tl = d.toLinear();
    // These literals pin the knee without help from the reference model. Samples up to 255 map to
    // themselves, then 256 jumps to 355.
    EXPECT_EQ(254, ti[254]);
    EXPECT_EQ(255, ti[255]);
    EXPECT_EQ(355, ti[256]);
    EXPECT_EQ(65535, ti[65535]);
    EXPECT_EQ(255, tl[255]);
    // Code 256 lies in the gap between 255 and 355 that the forward table leaves, so it maps back
    // to 255 and not to 256.
    EXPECT_EQ(255, tl[256]);
    EXPECT_EQ(263, tl[1000]);
    EXPECT_EQ(65535, tl[65535]);
    const amcref::Tables ref = amcref::logTables();
    // ASSERT stops at the first wrong entry, and the streamed index tells which one it is.
    for (int i = 0; i < 65536; ++i) {
        ASSERT_EQ(ref.toInternal[i], ti[i]) << i;
        ASSERT_EQ(ref.toLinear[i], tl[i]) << i;
    }
}

TEST(AmcDebayer, LinearDomainGivesIdentityTablesOfTheBitDepth) {
    PlainDebayer d;
    ASSERT_EQ(1, d.setDomains(0, 0, 0, 12, 2.0));
    // In the linear domain the bit depth sets the range: 12 bits give a maximum of 4095 and 4096
    // entries.
    EXPECT_EQ(4095u, d.internalMax());
    ASSERT_EQ(4096u, d.toInternalSize());
    ASSERT_EQ(4096u, d.toLinearSize());
    for (int i = 0; i < 4096; ++i) ASSERT_EQ(i, d.toInternal()[i]);
    // A rebuild replaces the tables.
    ASSERT_EQ(1, d.setDomains(0, 1, 0, 12, 2.0));
    EXPECT_EQ(65536u, d.toInternalSize());
}

TEST(AmcDebayer, RefusedDomainsAreLoggedAndKeepTheSetUp) {
    struct Case {
        uint8_t in, internal, out, bits;
        // One expected text for each logged line, in the order of logging.
        std::vector<std::string> texts;
    };
    const std::string io =
        "Debayer Error:\tInput and Output domains can be only 0, i.e. the input and output domains are linear.";
    const Case cases[] = {
        {1, 1, 0, 16, {io}},
        {0, 1, 1, 16, {io}},
        {0, 2, 0, 16,
         {"Debayer Error:\tThe internal domain value must be either 0 or 1:", "Debayer Error:\t\t0 - Linear domain",
          "Debayer Error:\t\t1 - Log domain"}},
        {0, 0, 0, 0, {"Debayer Error:\tThe bit depth must be between 1 and 16, not 0."}},
        {0, 0, 0, 17, {"Debayer Error:\tThe bit depth must be between 1 and 16, not 17."}},
    };
    for (const Case& c : cases) {
        PlainDebayer d;
        // An accepted set-up of 10 bits and 3.0 comes first, so that the checks after the refusal
        // can tell kept values from defaults and from the refused ones.
        ASSERT_EQ(1, d.setDomains(0, 0, 0, 10, 3.0));
        // The capture begins after the accepted call, so the lines counted belong to the refusal
        // alone.
        ErrorCapture capture;
        EXPECT_EQ(0, d.setDomains(c.in, c.internal, c.out, c.bits, 2.0));
        const auto lines = capture.lines();
        // Must be an ASSERT: the loop below indexes texts by the line number and would run past
        // its end if more lines were logged.
        ASSERT_EQ(c.texts.size(), lines.size());
        for (size_t i = 0; i < lines.size(); ++i) EXPECT_NE(std::string::npos, lines[i].find(" ERR: " + c.texts[i]));
        // 1023 is 2^10 - 1 from the first set-up, and 3.0 is its auxiliary value; the refused call
        // passed 2.0.
        EXPECT_EQ(1023u, d.internalMax());
        EXPECT_EQ(3.0, d.auxParameter());
    }
}

TEST(AmcDebayer, SetImagesChecksRedThenGreenThenBlue) {
    // The frame takes rows before columns, so 8 x 6 means height 8 and width 6.
    AmcFrame f(8, 6);
    AmcFrame shortFrame(7, 6);
    AmcFrame narrow(8, 4);
    PlainDebayer d;
    {
        ErrorCapture capture;
        EXPECT_EQ(1, d.setImages(f.mosaic(), f.red(), f.green(), f.blue()));
        EXPECT_TRUE(capture.lines().empty());
        EXPECT_EQ(6, d.width());
        EXPECT_EQ(8, d.height());
    }
    struct Case {
        PlaneView r, g, b;
        const char* text;
    };
    const Case cases[] = {
        {shortFrame.red(), shortFrame.green(), f.blue(), "Red component"},
        {f.red(), shortFrame.green(), shortFrame.blue(), "Green component"},
        {f.red(), f.green(), narrow.blue(), "Blue component"},
    };
    // In the first case red and green are both a row short, but only red is reported: checking
    // ends at the first mismatch. The last case differs in width instead of height.
    for (const Case& c : cases) {
        ErrorCapture capture;
        EXPECT_EQ(0, d.setImages(f.mosaic(), c.r, c.g, c.b));
        ASSERT_EQ(1u, capture.lines().size());
        EXPECT_NE(std::string::npos, capture.all().find(std::string(" ERR: Debayer Error:\t") + c.text +
                                                        " and Bayer pattern image must have the same dimension."));
    }
}

TEST(AmcDebayer, ParamsDifferComparesDomainsBitsAndAuxiliary) {
    PlainDebayer d;
    ASSERT_EQ(1, d.setDomains(0, 0, 0, 12, 2.0));
    // NaN compares unequal to everything, itself included, so such a parameter counts as changed
    // even when the same NaN was set before.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        AmcParams p;
        bool differs;
    };
    const Case cases[] = {
        {{0, 0, 0, 12, 2.0}, false}, {{0, 1, 0, 12, 2.0}, true}, {{1, 0, 0, 12, 2.0}, true},
        {{0, 0, 1, 12, 2.0}, true},  {{0, 0, 0, 16, 2.0}, true}, {{0, 0, 0, 12, 2.5}, true},
        {{0, 0, 0, 12, nan}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(c.differs, d.paramsDiffer(c.p));
    // The log domain always works in 16 bits.
    ASSERT_EQ(1, d.setDomains(0, 1, 0, 12, 2.0));
    // The set-up was requested with 12 bits but is held as 16, so repeating the very same request
    // counts as different, while asking for 16 does not.
    EXPECT_TRUE(d.paramsDiffer({0, 1, 0, 12, 2.0}));
    EXPECT_FALSE(d.paramsDiffer({0, 1, 0, 16, 2.0}));
    ASSERT_EQ(1, d.setDomains(0, 1, 0, 16, nan));
    EXPECT_TRUE(d.paramsDiffer({0, 1, 0, 16, nan}));
}

TEST(AmcDebayer, PlaneConversionsScatterCopyAndMapBack) {
    // 4 x 6 mosaic, 12-bit identity tables; samples at or above 4096 read the last table entry.
    Planes m = mosaicPlanes(4, 6, [](int y, int x) { return 100 * y + x + 1; });
    // Position (0, 1) is a red site, and 5000 lies beyond the 4096 entries of the 12-bit table.
    m.at(0, 0, 1) = 5000;
    AmcFrame f(m);
    PlainDebayer d;
    ASSERT_EQ(1, d.setImages(f.mosaic(), f.red(), f.green(), f.blue()));
    ASSERT_EQ(1, d.setDomains(0, 0, 0, 12, 2.0));
    d.bayerToPlanes();
    Planes out = f.output();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            // Plane numbers are 0 red, 1 green, 2 blue. The conversion has to write zeros at the
            // sites of the other colours, not leave them as they were.
            const int own = amcref::isRed(y, x) ? 0 : (amcref::isBlue(y, x) ? 2 : 1);
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(c == own ? std::min(m.at(0, y, x), 4095) : 0, out.at(c, y, x)) << c << " " << y << " " << x;
        }
    // The raw copy writes only the own positions, without the table.
    for (int i = 1; i < 4; ++i) std::fill(f.buf[i].begin(), f.buf[i].end(), 7);
    d.copyBayerToPlanes();
    out = f.output();
    // 5000 survives because no table is read here; the 7 in green at the same site shows that
    // foreign positions are left alone.
    EXPECT_EQ(5000, out.at(0, 0, 1));
    EXPECT_EQ(7, out.at(1, 0, 1));
    EXPECT_EQ(m.at(0, 1, 0), out.at(2, 1, 0));
    EXPECT_EQ(m.at(0, 1, 1), out.at(1, 1, 1));
    // planesToLinear clamps what lies beyond its table.
    d.planesToLinear();
    out = f.output();
    // The 5000 left by the raw copy now reads the last entry, 4095, while 7 passes the identity
    // table unchanged.
    EXPECT_EQ(4095, out.at(0, 0, 1));
    EXPECT_EQ(7, out.at(1, 0, 1));
}

TEST(AmcDebayer, VectorisedConversionsEqualTheScalarOnes) {
    // Widths with and without a tail after the 16-column blocks; samples beyond the 12-bit table too.
    for (const uint8_t domain : {uint8_t(0), uint8_t(1)})
        for (const int W : {16, 38, 70}) {
            // Samples span the full 16 bits, so with the 12-bit linear table many of them lie
            // beyond its end.
            const Planes m = noiseMosaic(6, W, uint32_t(W), 65535);
            AmcFrame a(m), b(m);
            PlainDebayer va, sb;
            sb.setSimdConversions(false);
            for (auto* d : {&va, &sb}) ASSERT_EQ(1, d->setDomains(0, domain, 0, 12, 2.0));
            ASSERT_EQ(1, va.setImages(a.mosaic(), a.red(), a.green(), a.blue()));
            ASSERT_EQ(1, sb.setImages(b.mosaic(), b.red(), b.green(), b.blue()));
            va.bayerToPlanes();
            sb.bayerToPlanes();
            ASSERT_EQ("", firstDifference(b.output(), a.output())) << W;
            // Planes holding any value, beyond the table included.
            for (int i = 1; i < 4; ++i) a.buf[i] = b.buf[i] = a.buf[0];
            va.planesToLinear();
            sb.planesToLinear();
            ASSERT_EQ("", firstDifference(b.output(), a.output())) << W;
        }
}

TEST(AmcDebayer, FlatGreyKeepsItsLevelInEveryMethod) {
    // Every method maps its planes back through the table it converted them with: a flat 1000 stays
    // 1000 (a raw sample read as a log value would come out as 263).
    const Planes grey = mosaicPlanes(12, 20, [](int, int) { return 1000; });
    struct Run {
        const char* name;
        // The result is handed back and asserted in the loop, since an ASSERT cannot be used
        // inside a function that returns a value.
        std::function<int(AmcFrame&)> run; // init's result
    };
    const Run runs[] = {
        {"AMC-VEXA-1B", [](AmcFrame& f) {
             amc_lowmem k;
             const int ok = k.init(f.mosaic(), f.red(), f.green(), f.blue(), 0, 1, 0, 16, 2.0, 128);
             k.run(true, true);
             return ok;
         }},
        {"AMC-VEXA-mix-1B", [](AmcFrame& f) {
             amc_mix_lowmem k;
             const int ok = k.init(f.mosaic(), f.red(), f.green(), f.blue(), 0, 1, 0, 16, 2.0, 128);
             k.run(true, true);
             return ok;
         }},
        {"AMC-VEXA-mix-1C", [](AmcFrame& f) {
             amc_mix_lowmem k;
             // Differs from the mix-1B run only in the internal domain, 0 instead of 1, so this
             // one goes through identity tables.
             const int ok = k.init(f.mosaic(), f.red(), f.green(), f.blue(), 0, 0, 0, 16, 2.0, 128);
             k.run(true, true);
             return ok;
         }},
        {"AMC-VEXA-hw", [](AmcFrame& f) {
             amc_hw k;
             const int ok = k.init(f.mosaic(), f.red(), f.green(), f.blue(), 0, 1, 0, 16, 2.0, 128);
             k.run(true, true);
             return ok;
         }},
        {"AMC-VEXA-sharp", [](AmcFrame& f) {
             amc_sharp k;
             const int ok = k.init(f.mosaic(), f.red(), f.green(), f.blue(), 0, 1, 0, 16, 2.0, 128);
             k.run(true, true);
             return ok;
         }},
    };
    for (const Run& r : runs) {
        AmcFrame f(grey);
        ASSERT_EQ(1, r.run(f)) << r.name;
        const Planes out = f.output();
        for (int c = 0; c < 3; ++c)
            for (int v : out.p[c]) ASSERT_EQ(1000, v) << r.name << " plane " << c;
    }
}

TEST(AmcDebayer, IndexListsMirrorAtBothEnds) {
    // Each even position e owns six entries starting at 3 * e, for the offsets -2 to +3. Eight
    // positions make four such groups, hence 24 entries.
    const std::vector<uint16_t> l = buildIndexList(8);
    ASSERT_EQ(24u, l.size());
    const std::vector<uint16_t> first(l.begin(), l.begin() + 6), mid(l.begin() + 6, l.begin() + 12),
        last(l.begin() + 18, l.end());
    // Indices -2 and -1 turn into 2 and 1, which keeps even on even and odd on odd, and so keeps
    // the colour of the site.
    EXPECT_EQ((std::vector<uint16_t>{2, 1, 0, 1, 2, 3}), first);
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 3, 4, 5}), mid);
    // For position 6 the indices 8 and 9 lie past the end and become 4 and 5, again with their
    // parity kept.
    EXPECT_EQ((std::vector<uint16_t>{4, 5, 6, 7, 4, 5}), last);
    const std::vector<uint16_t> four = buildIndexList(4);
    // At length 4 the group of position 2 reaches 4 and 5, which fold back to 0 and 1.
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 3, 0, 1}), std::vector<uint16_t>(four.begin() + 6, four.end()));
}

} // namespace
