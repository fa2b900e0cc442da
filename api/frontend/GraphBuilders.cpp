// Graph description builders for the processing versions 4.0, 3.0 and 1.0 (and every other version,
// which takes the version-1 graph).
#include "api/frontend/GraphBuilders.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include <tinyxml.h>

#include "api/frontend/VexaInternalImageHandler.h"
#include "rawformat/ColorScience.h"

namespace KorvanePrivate {

using Korvane::ErrorValue;
using Korvane::KorvaneDecoderSettings;

namespace {

// The graph family being built, not the exact processing version. Where the family is too coarse,
// the rules also read the number in the settings: the alternative colour table needs a version
// above 1.0, the saturation thresholds exactly 3.0.
enum class Version { V1, V3, V4 };

// Texts of numbers for the graph description. The engine reads numbers with a point whatever the
// locale, so a locale that prints a comma must not change what we write.
std::string formatted(const char* fmt, double v) {
    // snprintf writes at most 63 characters and a terminator here, so an extremely large value is
    // cut short instead of running past the buffer.
    char text[64];
    std::snprintf(text, sizeof text, fmt, v);
    for (char* p = text; *p != '\0'; ++p)
        if (*p == ',') *p = '.';
    return text;
}
// Matrix entries and Bayer gains are written with 14 decimals, debayer gains and Asa with six: a
// third becomes 0.33333333333333 here and 0.333333 in fixed6.
std::string fixed14(double v) { return formatted("%.14f", v); }
std::string fixed6(double v) { return formatted("%f", v); }
std::string integer(int v) { return std::to_string(v); }

// Only the presence of the variable counts, so one set to "0" still switches its feature on.
bool envSet(const char* name) { return std::getenv(name) != nullptr; }
// atoi of the variable, or fallback when it is not set.
int envInt(const char* name, int fallback) {
    // The fallback covers an unset variable only. Text that does not start with a number gives 0
    // from atoi, which the callers then treat as a real setting.
    const char* v = std::getenv(name);
    return v != nullptr ? std::atoi(v) : fallback;
}

// Values derived once from the settings and shared by all node rules of one build.
struct Derived {
    Version version = Version::V4;
    // 0 without proxy, 2 for proxy factor 2, 1 for any other proxy factor. It decides which pieces
    // are joined, how nodes connect and where the white balance is applied.
    int proxyPath = 0;
    // White balance still to be applied to red, green and blue, after dividing out what is burnt
    // into the data.
    double gains[3] = {1.0, 1.0, 1.0};
    // Stays at 1 except on proxy path 2, where the debayer applies the white balance instead of
    // BayerColorBalance.
    double debayerBalance[3] = {1.0, 1.0, 1.0};
    // Row by row: the entry for row r and column c is at index 3 * r + c, as setMatrixParam reads
    // it.
    double cameraMatrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::string groupId;
    int numCpus = 1;
    std::string threadingModel;
};

// Factor 2 has a path of its own: no BayerProxy step, a bilinear debayer and the gains applied
// inside it. Factor 3 gives path 1, where the BayerProxy node receives the factor.
int proxyPathOf(const KorvaneDecoderSettings& s) {
    if (!s.getProxyMode()) return 0;
    return s.getProxyFactor() == 2 ? 2 : 1;
}

// The colour data set of the camera for the builder's version; throws for K30/K31 in 3.0 and 4.0.
const Korvane::ColorDataSet* colourTable(Version version, const GraphContext& context,
                                         const KorvaneDecoderSettings& s) {
    const Korvane::CameraType camera = s.getCameraType();
    if (version != Version::V1) {
        if (camera == Korvane::K30 || camera == Korvane::K31)
            throw ErrorValue(
                "Error parameterising internal image handler: Camera K30/K31 does not support this processing "
                "version");
        return &Korvane::kColorDataElvonV3;
    }
    if (camera == Korvane::K30 || camera == Korvane::K31) {
        // All three conditions must hold: the context names a variable, the environment has it,
        // and the version is above 1.0. The version-1 graph also serves versions such as 2.0, so
        // those can reach the wide table while 1.0 itself cannot.
        const bool alternative = !context.alternativeTableVariable.empty() &&
                                 envSet(context.alternativeTableVariable.c_str()) &&
                                 s.getProcessingSettingsVersion() > 1.0;
        return alternative ? &Korvane::kColorDataOlderWide : &Korvane::kColorDataOlder;
    }
    return &Korvane::kColorDataElvonV1;
}

// Turns the returned errors of the helpers into the exceptions that the builders promise their
// callers.
void throwIfError(const ErrorValue& err) {
    if (err.isError()) throw err;
}

// Gathers everything the node rules share before any node is touched. The order matters: the
// colour table must hold its camera data before gains or a matrix are asked of it, and the gains
// must be final before they are copied for the debayer.
Derived derive(Version version, const GraphContext& context, const KorvaneDecoderSettings& s) {
    Derived d;
    d.version = version;
    d.proxyPath = proxyPathOf(s);
    d.numCpus = context.numCpus;
    d.threadingModel = context.threadingModel;
    d.groupId = threadGroupId(context.owner);

    Korvane::ColorDataTable table;
    throwIfError(table.setData(colourTable(version, context, s)));
    double r, g, b;
    s.getWhiteBalance(r, g, b);
    // All three components at zero mean that no explicit white balance was given, so the gains
    // come from colour temperature and tint. A single nonzero component is enough to keep the
    // settings' values.
    if (r == 0.0 && g == 0.0 && b == 0.0)
        throwIfError(table.calcGainFactors2(r, g, b, s.getCorrelatedColorTemperature(), s.getGreenMagentaTint()));
    double burntR, burntG, burntB;
    s.getBurntInWhiteBalance(burntR, burntG, burntB);
    // Validation refuses these; a builder called on unchecked settings must not divide by them.
    if (!(std::isfinite(burntR) && std::isfinite(burntG) && std::isfinite(burntB)) || burntR == 0.0 ||
        burntG == 0.0 || burntB == 0.0)
        throw ErrorValue("Error parameterising internal image handler: illegal burnt in whitebalance (%f, %f, %f)",
                         burntR, burntG, burntB);
    // The data already carries the burnt-in balance, so only the remaining ratio is applied: a
    // wanted red of 1.5 over a burnt-in 1.2 leaves a gain of 1.25.
    d.gains[0] = r / burntR;
    d.gains[1] = g / burntG;
    d.gains[2] = b / burntB;
    // On this path BayerColorBalance is disabled and the debayer takes the gains. Elsewhere the
    // debayer keeps factors of 1, so the balance is applied once and not twice.
    if (d.proxyPath == 2)
        for (int i = 0; i < 3; ++i) d.debayerBalance[i] = d.gains[i];

    throwIfError(table.calcMatrix(d.cameraMatrix, s.getCorrelatedColorTemperature()));
    // The version-1 rules fill no separate output matrix, so the P3 conversion is folded into the
    // camera matrix. The newer graphs leave the camera matrix alone and convert later, with the
    // values of outputMatrix.
    if (version == Version::V1 && s.getColorSpace() == Korvane::P3) {
        static const double kToP3[9] = {0.875905, 0.12207, 0.002025, 0.035332, 0.964542,
                                        0.000126, 0.016382, 0.063767, 0.919851};
        multiplyMatrix3x3(d.cameraMatrix, kToP3);
    }
    return d;
}

// Which pieces (1-based) a builder concatenates.
bool pieceIncluded(Version v, int piece, const KorvaneDecoderSettings& s, int path) {
    // The choices here must match the connections made in applyRule, or a node would name a parent
    // that was left out. For V4 with ELVON, P3, Video and path 0 the pieces are 1, 2, 4, 5, 6, 7,
    // 9, 12, 14, 15, 16 and 17.
    const bool elvon = s.getCameraType() == Korvane::ELVON;
    const bool native = s.getColorSpace() == Korvane::CameraNative;
    const bool wide = s.getColorSpace() == Korvane::WideGamut;
    const bool video = s.getColorEncoding() == Korvane::Video;
    const bool cevra = s.getColorEncoding() == Korvane::Cevra;
    switch (piece) {
        case 1: case 2: case 6: case 17: return true;
        case 3: return path == 1;
        case 4: return elvon;
        case 5: return path == 0 || path == 1;
        // Pieces 7 and 8 exclude each other by version, and CameraNative takes neither. The curve
        // rules therefore connect straight to the debayer for that colour space.
        case 7: return v == Version::V4 && !native;
        case 8: return v != Version::V4 && !native;
        case 9: return v != Version::V1;
        case 10: return v == Version::V1 && video;
        case 11: return v == Version::V1 && cevra;
        // Exactly one of pieces 12 and 13 is taken for every path, the same split that scaledNode
        // makes when it names the scaling node.
        case 12: return path == 0;
        case 13: return path == 1 || path == 2;
        case 14: case 16: return v != Version::V1 && video;
        case 15: return v != Version::V1 && !native && !wide;
        default: return false;
    }
}

std::string assemble(Version v, const GraphContext& context, const KorvaneDecoderSettings& s, int path) {
    // Pieces are picked by position, so a list of the wrong length is refused before any indexing.
    // Piece 1 is element 0 of the vector.
    if (context.pieces == nullptr || context.pieces->size() != static_cast<size_t>(kGraphPieceCount))
        throw ErrorValue("Error parameterising internal image handler: graph template pieces missing");
    std::string text;
    for (int piece = 1; piece <= kGraphPieceCount; ++piece)
        if (pieceIncluded(v, piece, s, path)) text += (*context.pieces)[static_cast<size_t>(piece - 1)];
    return text;
}

// Changes only the first connection of the node. A node without one is left as it is, since no
// elements are added.
void setParent(TiXmlElement* node, const std::string& parent) {
    if (TiXmlElement* connection = node->FirstChildElement("connection")) connection->SetAttribute("parent", parent);
}

// Without a type argument, the type attribute that the piece wrote stays in place.
void setValue(TiXmlElement* param, const std::string& value, const char* type = nullptr) {
    param->SetAttribute("value", value);
    if (type != nullptr) param->SetAttribute("type", type);
}

// Calls f for every named param child of the node, in document order; then the threading messages.
typedef std::function<void(const std::string& name, TiXmlElement* param)> ParamRule;
// The threading names are handled before the rule is asked, so no node rule can override them.
// This is how every node that passes through here gets the same thread count and group; an empty
// threading model keeps the piece's own text.
void forParams(TiXmlElement* node, const Derived& d, const ParamRule& f) {
    for (TiXmlElement* p = node->FirstChildElement("param"); p != nullptr; p = p->NextSiblingElement("param")) {
        const char* nameText = p->Attribute("name");
        if (nameText == nullptr) continue;
        const std::string name = nameText;
        if (name == "setNumCpuThreads")
            setValue(p, integer(d.numCpus));
        else if (name == "setThreadingModel") {
            if (!d.threadingModel.empty()) setValue(p, d.threadingModel);
        } else if (name == "setThreadingGroupId")
            setValue(p, d.groupId, "string");
        else if (f)
            f(name, p);
    }
}

// "set00" .. "set22" to the matrix; true when the name was one of them.
bool setMatrixParam(const std::string& name, TiXmlElement* p, const double m[9]) {
    // The length test comes first so that characters 3 and 4 exist. "set12" gives row 1, column 2
    // and therefore m[5]; other characters, as in "setAB", fall outside 0 to 2 and are refused.
    if (name.size() != 5 || name.compare(0, 3, "set") != 0) return false;
    const int row = name[3] - '0', col = name[4] - '0';
    if (row < 0 || row > 2 || col < 0 || col > 2) return false;
    setValue(p, fixed14(m[3 * row + col]), "double");
    return true;
}

// Every row of these matrices sums to 1, so equal red, green and blue come out equal and greys
// stay neutral; changed values should keep that. CameraNative and WideGamut fall to the identity.
// The arrays are static, so the returned pointer stays valid after the call.
const double* outputMatrix(Korvane::ColorSpace cs) {
    static const double kItu709[9] = {1.485007, -0.401216, -0.083791, -0.033732, 1.282887,
                                      -0.249155, 0.010776, -0.122018, 1.111242};
    static const double kP3[9] = {1.296541, -0.194182, -0.102359, 0.019844, 1.224098,
                                  -0.243942, 0.031999, -0.036114, 1.004115};
    static const double kFilm[9] = {1.27110325, -0.28427909, 0.01317584, -0.12716519, 1.43642876,
                                    -0.30926357, -0.12992721, -0.51028635, 1.64021356};
    static const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    switch (cs) {
        case Korvane::ITU709: return kItu709;
        case Korvane::P3: return kP3;
        case Korvane::Film: return kFilm;
        default: return kIdentity;
    }
}

// A camera that is not listed throws instead of getting a guessed depth. The exception leaves
// through forParams and build, so no partly filled graph is returned.
int bitDepthFor(Korvane::CameraType camera) {
    switch (camera) {
        case Korvane::ELVON: return 16;
        case Korvane::K30:
        case Korvane::K31: return 12;
        default:
            throw ErrorValue("Error parameterising bitDepth for internal image handler: unknown camera type %d",
                             static_cast<int>(camera));
    }
}

// The two offsets are one level at two bit depths: 16 in 12-bit data is 16 * 16 = 256 in 16-bit
// data.
int dataOffsetFor(Korvane::CameraType camera) {
    switch (camera) {
        case Korvane::ELVON: return 256;
        case Korvane::K30:
        case Korvane::K31: return 16;
        default:
            throw ErrorValue("Error parameterising data offset for internal image handler: unknown camera type %d",
                             static_cast<int>(camera));
    }
}

// The order of the tests is the precedence. Proxy path 2 needs the bilinear method, so it wins
// over the environment variable, which in turn wins over version and mode. Version 1 ignores the
// debayering mode, and an unlisted mode keeps the method the piece came with.
std::string debayerMethod(const Derived& d, const KorvaneDecoderSettings& s, const std::string& current) {
    if (d.proxyPath == 2) return "Bilinear";
    if (envSet("KORVANE_DEBAYER_NEAREST_REL")) return "NearestRel";
    if (d.version == Version::V1) return "K30";
    switch (s.getDeBayeringMode()) {
        case Korvane::Camera: return "K30";
        case Korvane::AMC1: return "AMC-VEXA-mix-1B";
        default: return current;
    }
}

const char* downscaleText(double factor) {
    if (factor == 1.0) return "1_00";
    if (factor == 1.25) return "1_25";
    if (factor == 1.4) return "1_40";
    if (factor == 1.5) return "1_50";
    if (factor == 2.0) return "2_00";
    if (factor == 3.0) return "3_00";
    if (factor == 3.75) return "3_75";
    if (factor == 0.0) return "off";
    return nullptr;
}

void downscaleRules(TiXmlElement* node, const Derived& d, const KorvaneDecoderSettings& s) {
    double factor = 1.0, anamorph = 1.0;
    int c = 0;
    s.getDownsamplingSetting(factor, anamorph, c);
    // The third value is the sharpness as the user set it; the rules below convert it to the scale
    // of the chosen debayering mode.
    const int reference = envInt("KORVANE_DOWNSCALE_SHARPNESS_CAMERA_REFERENCE", -1);
    int filterSize = envInt("KORVANE_DOWNSCALE_FILTERSIZE", -1);
    // Sizes other than 7 and 9 count as not set, so the debayering mode decides.
    if (filterSize != 7 && filterSize != 9) filterSize = -1;
    const int limit = envInt("KORVANE_DOWNSCALE_SHARPNESS_LIMIT", -1);
    // Needs both the sharpness named by the variable and a factor of exactly 1.5. It then selects
    // method 1 and a fixed sharpness of 100, bypassing the conversion curves.
    const bool referenceCase = c == reference && factor == 1.5;
    // Version 1 always debayers with the camera method, so its sharpness follows the Camera curve
    // whatever the settings say. Filter size and sharpness limit still follow the mode in the
    // settings, hence the second variable.
    const Korvane::DeBayeringMode mode = d.version == Version::V1 ? Korvane::Camera : s.getDeBayeringMode();
    const Korvane::DeBayeringMode filterMode = s.getDeBayeringMode();
    forParams(node, d, [&](const std::string& name, TiXmlElement* p) {
        if (name == "anamorph") {
            setValue(p, anamorph == 1.0 ? "none" : "compress");
        } else if (name == "method") {
            if (referenceCase) setValue(p, integer(1));
        } else if (name == "sharpness") {
            // Adding 0.5 before the cast rounds a positive result to the nearest integer. A
            // setting of 100 becomes 145 - 15 = 130 in Camera mode and 5 + 85 = 90 in AMC1 mode;
            // other modes pass it on unchanged.
            int sharpness = c;
            const double x = c;
            if (referenceCase)
                sharpness = 100;
            else if (mode == Korvane::Camera)
                sharpness = static_cast<int>(1.45 * x - 0.0015 * x * x + 0.5);
            else if (mode == Korvane::AMC1)
                sharpness = static_cast<int>(0.0005 * x * x + 0.85 * x + 0.5);
            setValue(p, integer(sharpness));
        } else if (name == "downscale") {
            if (const char* text = downscaleText(factor)) setValue(p, text);
        } else if (name == "filterSize") {
            if (filterSize != -1)
                setValue(p, integer(filterSize));
            else if (filterMode == Korvane::Camera)
                setValue(p, "7");
            else if (filterMode == Korvane::AMC1)
                setValue(p, "9");
        } else if (name == "sharpnessLimit") {
            // Zero is a valid explicit limit, which is why -1 marks the unset case and the test is
            // not for a positive number.
            if (limit > -1)
                setValue(p, integer(limit));
            else if (filterMode == Korvane::Camera)
                setValue(p, integer(200));
            else if (filterMode == Korvane::AMC1)
                setValue(p, integer(0));
        } else if (name == "ThreadingStrategy") {
            setValue(p, d.numCpus == 1 || d.numCpus == 3 ? "planes" : "stripes");
        }
    });
}

void resampleRules(TiXmlElement* node, const Derived& d, const KorvaneDecoderSettings& s) {
    double factor = 1.0, anamorph = 1.0, crispness = 0.0;
    s.getDownscaleSetting(factor, anamorph, crispness);
    // A factor of 0 means scaling is off, which for this node is the same as a ratio of one to
    // one.
    if (factor == 0.0) factor = 1.0;
    int numerator = 0, denominator = 0;
    // A factor without a ratio keeps the piece's values (validation lets none through).
    const bool known = !KorvaneDecoderSettings::downsamplingFactorToRatio(factor, numerator, denominator).isError();
    forParams(node, d, [&](const std::string& name, TiXmlElement* p) {
        if (name == "scaleFractionNumerator") {
            if (known) setValue(p, integer(numerator));
        } else if (name == "scaleFractionDenominator") {
            if (known) setValue(p, integer(denominator));
        } else if (name == "scaleAnamorph") {
            setValue(p, anamorph == 1.0 ? "false" : "true");
        }
    });
}

// The node after the downscale or resize step.
const char* scaledNode(const Derived& d) { return d.proxyPath == 0 ? "DownScale" : "DownScaleProxy"; }

// Fills one node and links it to its upstream neighbour. For V4 with ELVON, P3, Video and path 0,
// the links set run ImageInput, QLut12to16, BayerColorBalance, debayering; then ColorMatrixV4,
// Cevrav3, DownScale, ToneMapCurveV3, ColorMatrixV3, GammaCurveV3. ColorMatrixV4 keeps the parent
// written in its piece. A key that no branch names leaves the node unchanged, threading parameters
// included.
void applyRule(const std::string& key, TiXmlElement* node, const Derived& d, const KorvaneDecoderSettings& s) {
    const Korvane::CameraType camera = s.getCameraType();
    const bool elvon = camera == Korvane::ELVON;
    const bool native = s.getColorSpace() == Korvane::CameraNative;
    const bool wide = s.getColorSpace() == Korvane::WideGamut;
    const Korvane::ColorEncoding encoding = s.getColorEncoding();
    const bool v1 = d.version == Version::V1;
    const bool v4 = d.version == Version::V4;

    if (key == "BayerProxy") {
        const int factor = s.getProxyFactor();
        if (factor < 1 || factor > 3)
            throw ErrorValue("Error parameterising internal image handler: illegal proxy factor %d", factor);
        forParams(node, d, [&](const std::string& name, TiXmlElement* p) {
            if (name == "Factor") setValue(p, integer(factor));
        });
    } else if (key == "QLut12to16") {
        setParent(node, d.proxyPath == 1 ? "BayerProxy" : "ImageInput");
        // The empty rule is allowed because forParams tests it before calling; the threading
        // parameters are still written.
        forParams(node, d, ParamRule());
    } else if (key == "BayerColorBalance") {
        // The newer graphs refuse K30 and K31, so they can rely on QLut12to16. In version 1 only
        // ELVON passes through it, and the other cameras connect directly to the proxy step or the
        // input.
        if (!v1)
            setParent(node, "QLut12to16");
        else
            setParent(node, elvon ? "QLut12to16" : d.proxyPath == 1 ? "BayerProxy" : "ImageInput");
        forParams(node, d, [&](const std::string& name, TiXmlElement* p) {
            if (name == "red") setValue(p, fixed14(d.gains[0]));
            else if (name == "green") setValue(p, fixed14(d.gains[1]));
            else if (name == "blue") setValue(p, fixed14(d.gains[2]));
            else if (name == "disable") setValue(p, d.proxyPath == 2 ? "true" : "false");
            else if (name == "bitDepth") setValue(p, integer(bitDepthFor(camera)));
            else if (name == "setImageDataOffsetValue") setValue(p, integer(dataOffsetFor(camera)));
        });
    } else if (key == "debayering") {
        // Path 2 bypasses BayerColorBalance, so the debayer connects to whatever comes before it.
        // The gains reach it through the setColorBalance parameters below.
        if (d.proxyPath == 2)
            setParent(node, !v1 || elvon ? "QLut12to16" : "ImageInput");
        else
            setParent(node, "BayerColorBalance");
        forParams(node, d, [&](const std::string& name, TiXmlElement* p) {
            // The threshold scales with the bit depth: 128 at 12 bits is 128 * 16 = 2048 at 16
            // bits.
            if (name == "ImageBitDepth") setValue(p, integer(elvon ? 16 : 12));
            else if (name == "threshold") setValue(p, integer(elvon ? 2048 : 128));
            else if (name == "setColorBalanceRed") setValue(p, fixed6(d.debayerBalance[0]));
            else if (name == "setColorBalanceGreen") setValue(p, fixed6(d.debayerBalance[1]));
            else if (name == "setColorBalanceBlue") setValue(p, fixed6(d.debayerBalance[2]));
            else if (name == "DebayerMethod") {
                // The piece's method is read before it is overwritten, because debayerMethod may
                // hand it back unchanged.
                const char* current = p->Attribute("value");
                setValue(p, debayerMethod(d, s, current != nullptr ? current : ""));
            } else if (name == "setImageDataOffsetValue") setValue(p, integer(256));
        });
    } else if ((v4 && key == "ColorMatrixV4") || (!v4 && key == "ColorMatrixAdaptive")) {
        // Version 1 shares the ColorMatrixAdaptive rule but keeps the piece's thresholds. So does
        // buildGraphV3 when it is called with settings whose version is not exactly 3.0.
        const bool thresholds = d.version == Version::V3 && s.getProcessingSettingsVersion() == 3.0;
        forParams(node, d, [&](const std::string& name, TiXmlElement* p) {
            if (setMatrixParam(name, p, d.cameraMatrix)) return;
            if (!thresholds) return;
            if (name == "setSaturationHighThreshold") setValue(p, fixed6(0.0468877), "double");
            else if (name == "setSaturationLowThreshold") setValue(p, fixed6(0.0052109), "double");
        });
    } else if (!v1 && key == (v4 ? "ColorMatrixV3" : "ColorMatrix")) {
        // Video puts the tone map between scaling and this matrix, while Cevra has no tone map and
        // connects to the scaling node directly.
        if (encoding == Korvane::Video) setParent(node, "ToneMapCurveV3");
        else if (encoding == Korvane::Cevra) setParent(node, scaledNode(d));
        const double* m = outputMatrix(s.getColorSpace());
        // The lambdas capture locals by reference, which works because forParams calls them before
        // it returns and does not keep them.
        forParams(node, d, [&](const std::string& name, TiXmlElement* p) { setMatrixParam(name, p, m); });
    } else if (!v1 && key == "Cevrav3") {
        // CameraNative has no camera matrix node, so the curve follows the debayer. A version 3
        // graph in another colour space keeps the parent written in its piece.
        if (native) setParent(node, "debayering");
        else if (v4) setParent(node, "ColorMatrixV4");
        forParams(node, d, [&](const std::string& name, TiXmlElement* p) {
            if (name == "Asa") setValue(p, fixed6(s.getISO()), "double");
            else if (name == "preset") setValue(p, "Elvon");
        });
    } else if (v1 && (key == "Camera2VideoCurve" || key == "Cevra")) {
        // As in the newer graphs, CameraNative leaves out the camera matrix and the curve takes
        // the debayer output directly.
        setParent(node, native ? "debayering" : "ColorMatrixAdaptive");
        forParams(node, d, [&](const std::string& name, TiXmlElement* p) {
            if (name == "Asa") setValue(p, fixed6(s.getISO()), "double");
            else if (name == "preset") setValue(p, elvon ? "Elvon" : "K31");
        });
    } else if (key == "DownScale" || key == (v4 ? "DownScaleProxy" : "ResampleByScale")) {
        // Scaling runs on curve-encoded data, so its parent is a curve node. The newer graphs have
        // one such node for both encodings; version 1 has a different one for Video and for Cevra.
        if (!v1) setParent(node, "Cevrav3");
        else if (encoding == Korvane::Video) setParent(node, "Camera2VideoCurve");
        else if (encoding == Korvane::Cevra) setParent(node, "Cevra");
        if (key == "DownScale") downscaleRules(node, d, s);
        else resampleRules(node, d, s);
    } else if (!v1 && key == "ToneMapCurveV3") {
        setParent(node, scaledNode(d));
        forParams(node, d, [&](const std::string& name, TiXmlElement* p) {
            // Unlike the curve nodes, which get Asa as a double with six decimals, this node takes
            // it as an integer.
            if (name == "preset") setValue(p, "Elvon");
            else if (name == "Asa") setValue(p, integer(s.getISO()), "int");
        });
    } else if (!v1 && key == "GammaCurveV3") {
        // This is the condition under which piece 15 is included in the newer graphs. Without that
        // matrix the gamma node connects one step further up, to the tone map or the scaling node.
        if (!native && !wide) setParent(node, "ColorMatrixV3");
        else if (encoding == Korvane::Video) setParent(node, "ToneMapCurveV3");
        else if (encoding == Korvane::Cevra) setParent(node, scaledNode(d));
        forParams(node, d, [&](const std::string& name, TiXmlElement* p) {
            // Colour spaces other than ITU709 and P3 keep the text of the piece.
            if (name != "colorSpace") return;
            if (s.getColorSpace() == Korvane::ITU709) setValue(p, "ITU709");
            else if (s.getColorSpace() == Korvane::P3) setValue(p, "P3");
        });
    }
}

std::string build(Version version, const GraphContext& context, const KorvaneDecoderSettings& s) {
    // Assembling and deriving both come before parsing, so missing pieces, an unsupported camera
    // or an illegal burnt-in balance throw before a document exists.
    const int path = proxyPathOf(s);
    const std::string text = assemble(version, context, s, path);
    const Derived d = derive(version, context, s);

    TiXmlDocument doc;
    // Points into doc, which owns every element, so it is usable only while doc lives and is not
    // cleared.
    TiXmlElement* root = nullptr;
    throwIfError(prepareXmlRoot(text, doc, root, "ipgraph"));
    // V4 keys its rules by node id, the older graphs by node type.
    const char* keyAttribute = version == Version::V4 ? "id" : "type";
    for (TiXmlElement* node = root->FirstChildElement("node"); node != nullptr;
         node = node->NextSiblingElement("node")) {
        // A node without an id is skipped entirely, so it receives neither a rule nor the sensor
        // pattern.
        if (node->Attribute("id") == nullptr) continue;
        const char* key = node->Attribute(keyAttribute);
        if (key != nullptr) applyRule(key, node, d, s);
        // By type, whatever the version's rules key on: a phase-dependent node that no rule names
        // must still not fall back to a pattern of its own.
        if (const char* type = node->Attribute("type"))
            if (const char* patternName = bayerPatternParameter(type))
                for (TiXmlElement* p = node->FirstChildElement("param"); p != nullptr;
                     p = p->NextSiblingElement("param"))
                    if (const char* name = p->Attribute("name"))
                        if (std::strcmp(name, patternName) == 0) setValue(p, kSensorBayerPattern, "string");
    }
    TiXmlPrinter printer;
    // Stream printing drops indentation and line breaks. The text belongs to the printer and is
    // copied into the returned string before the printer goes away.
    printer.SetStreamPrinting();
    doc.Accept(&printer);
    return printer.CStr();
}

}  // namespace

// The spelling differs by node type, and the caller compares names with case, so "pattern" and
// "Pattern" are not interchangeable. A new node type that depends on the mosaic must be added
// here, or it keeps the pattern written in its piece.
const char* bayerPatternParameter(const std::string& nodeType) {
    if (nodeType == "BayerColorBalance") return "bayerPattern";
    if (nodeType == "debayering" || nodeType == "BayerPatternColors" || nodeType == "BayerDeadPixel")
        return "pattern";
    if (nodeType == "Bayering") return "Pattern";
    return nullptr;
}

// The pointer is only printed, never followed. The same owner gives the same text for as long as
// the process runs, which is what ties its nodes into one group.
std::string threadGroupId(const void* owner) {
    char text[32];
    std::snprintf(text, sizeof text, "%p", owner);
    return text;
}

ErrorValue prepareXmlRoot(const std::string& text, TiXmlDocument& doc, TiXmlElement*& root,
                          const std::string& rootName) {
    // Cleared first, so the caller finds null after every failure. The document is reset as well,
    // because an earlier parse may have left content or an error in it.
    root = nullptr;
    doc.Clear();
    doc.ClearError();
    doc.Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
    if (doc.Error())
        // TinyXML's ErrorRow and ErrorCol already count from 1.
        return ErrorValue("Malformed XML in prepareXmlRoot: %s At line %d, col %d", doc.ErrorDesc(), doc.ErrorRow(),
                          doc.ErrorCol());
    TiXmlElement* element = doc.RootElement();
    if (element == nullptr) return ErrorValue("Malformed XML: No root element found");
    // Looks one level down only: an ipgraph element directly inside another root is found, one
    // nested deeper is not.
    if (element->ValueStr() != rootName) {
        element = element->FirstChildElement(rootName.c_str());
        if (element == nullptr) return ErrorValue("Malformed XML: No <%s> element found", rootName.c_str());
    }
    root = element;
    return ErrorValue();
}

// The three wrappers fix the graph family whatever version the settings hold. The settings' own
// number is still read inside, for the colour table and the thresholds.
std::string buildGraphV4(const GraphContext& context, const KorvaneDecoderSettings& settings) {
    return build(Version::V4, context, settings);
}
std::string buildGraphV3(const GraphContext& context, const KorvaneDecoderSettings& settings) {
    return build(Version::V3, context, settings);
}
std::string buildGraphV1(const GraphContext& context, const KorvaneDecoderSettings& settings) {
    return build(Version::V1, context, settings);
}

std::string buildGraph(const GraphContext& context, const KorvaneDecoderSettings& settings) {
    // Compared exactly, so 3.5 gets the version-1 graph and not the nearest newer one.
    const double v = settings.getProcessingSettingsVersion();
    if (v == 4.0) return buildGraphV4(context, settings);
    if (v == 3.0) return buildGraphV3(context, settings);
    return buildGraphV1(context, settings);
}

}  // namespace KorvanePrivate
