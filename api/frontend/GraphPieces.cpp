// The template pieces of the graph description. Concatenated in piece order, the pieces that the
// settings select form one <ipgraph> document; the builders then fill in the values and upstream
// connections. Every node that a builder parameterises carries the three threading parameters, so
// that the builder can give all nodes of one decoder the same thread count, model and group.
#include "api/frontend/GraphPieces.h"

namespace KorvanePrivate {

namespace {

#define KORVANE_THREADING_PARAMS                                                                   \
    "<param name=\"setNumCpuThreads\" value=\"1\"/>"                                                \
    "<param name=\"setThreadingModel\" value=\"shared-pthread-pool\" type=\"string\"/>"            \
    "<param name=\"setThreadingGroupId\" value=\"default\" type=\"string\"/>"

#define KORVANE_MATRIX_PARAMS                                                                      \
    "<param name=\"set00\" value=\"1.0\" type=\"double\"/>"                                         \
    "<param name=\"set01\" value=\"0.0\" type=\"double\"/>"                                         \
    "<param name=\"set02\" value=\"0.0\" type=\"double\"/>"                                         \
    "<param name=\"set10\" value=\"0.0\" type=\"double\"/>"                                         \
    "<param name=\"set11\" value=\"1.0\" type=\"double\"/>"                                         \
    "<param name=\"set12\" value=\"0.0\" type=\"double\"/>"                                         \
    "<param name=\"set20\" value=\"0.0\" type=\"double\"/>"                                         \
    "<param name=\"set21\" value=\"0.0\" type=\"double\"/>"                                         \
    "<param name=\"set22\" value=\"1.0\" type=\"double\"/>"

// Curve nodes of the version-1 graph: one chain member, parameterised alike.
#define KORVANE_V1_CURVE_NODE(type)                                                                \
    "<node id=\"" type "\" type=\"" type "\">"                                                      \
    "<param name=\"Asa\" value=\"400.0\" type=\"double\"/>"                                         \
    "<param name=\"preset\" value=\"Elvon\" type=\"string\"/>" KORVANE_THREADING_PARAMS             \
    "<connection parent=\"ColorMatrixAdaptive\"/>"                                                  \
    "</node>"

const char* const kPieceTexts[kGraphPieceCount] = {
    // 1: the document.
    "<?xml version=\"1.0\" ?><ipgraph version=\"1.0\">",
    // 2: the frame enters the graph.
    "<node id=\"ImageInput\" type=\"ImageInput\"></node>",
    // 3: proxy by photosite averaging (a proxy factor other than 2).
    "<node id=\"BayerProxy\" type=\"BayerProxy\">"
    "<param name=\"Factor\" value=\"3\"/>" KORVANE_THREADING_PARAMS
    "<connection parent=\"ImageInput\"/>"
    "</node>",
    // 4: the ELVON sensor's companded 12-bit code values back to linear 16 bits.
    "<node id=\"QLut12to16\" type=\"QLut12to16\">" KORVANE_THREADING_PARAMS
    "<connection parent=\"ImageInput\"/>"
    "</node>",
    // 5: white balance on the Bayer data (not for the half-size proxy, where the debayer does it).
    "<node id=\"BayerColorBalance\" type=\"BayerColorBalance\">"
    "<param name=\"red\" value=\"1.0\"/>"
    "<param name=\"green\" value=\"1.0\"/>"
    "<param name=\"blue\" value=\"1.0\"/>"
    "<param name=\"disable\" value=\"false\"/>"
    "<param name=\"bitDepth\" value=\"16\"/>"
    "<param name=\"setImageDataOffsetValue\" value=\"256\"/>" KORVANE_THREADING_PARAMS
    "<connection parent=\"QLut12to16\"/>"
    "</node>",
    // 6: debayering.
    "<node id=\"debayering\" type=\"debayering\">"
    "<param name=\"ImageBitDepth\" value=\"16\"/>"
    "<param name=\"threshold\" value=\"2048\"/>"
    "<param name=\"setColorBalanceRed\" value=\"1.0\"/>"
    "<param name=\"setColorBalanceGreen\" value=\"1.0\"/>"
    "<param name=\"setColorBalanceBlue\" value=\"1.0\"/>"
    "<param name=\"DebayerMethod\" value=\"K30\" type=\"string\"/>"
    "<param name=\"setImageDataOffsetValue\" value=\"256\"/>" KORVANE_THREADING_PARAMS
    "<connection parent=\"BayerColorBalance\"/>"
    "</node>",
    // 7: camera RGB to wide gamut, version 4.
    "<node id=\"ColorMatrixV4\" type=\"ColorMatrix\">" KORVANE_MATRIX_PARAMS KORVANE_THREADING_PARAMS
    "<connection parent=\"debayering\"/>"
    "</node>",
    // 8: camera RGB to the target, adaptive near saturation, versions 1 and 3.
    "<node id=\"ColorMatrixAdaptive\" type=\"ColorMatrixAdaptive\">" KORVANE_MATRIX_PARAMS
    "<param name=\"setSaturationHighThreshold\" value=\"0.046888\" type=\"double\"/>"
    "<param name=\"setSaturationLowThreshold\" value=\"0.005211\" type=\"double\"/>" KORVANE_THREADING_PARAMS
    "<connection parent=\"debayering\"/>"
    "</node>",
    // 9: the logarithmic encoding, versions 3 and 4.
    "<node id=\"Cevrav3\" type=\"Cevrav3\">"
    "<param name=\"Asa\" value=\"400.0\" type=\"double\"/>"
    "<param name=\"preset\" value=\"Elvon\" type=\"string\"/>" KORVANE_THREADING_PARAMS
    "<connection parent=\"ColorMatrixAdaptive\"/>"
    "</node>",
    // 10: the video curve, version 1.
    KORVANE_V1_CURVE_NODE("Camera2VideoCurve"),
    // 11: the logarithmic encoding, version 1.
    KORVANE_V1_CURVE_NODE("Cevra"),
    // 12: downscaling by the fixed ratios.
    "<node id=\"DownScale\" type=\"DownScale\">"
    "<param name=\"downscale\" value=\"1_00\" type=\"string\"/>"
    "<param name=\"anamorph\" value=\"none\" type=\"string\"/>"
    "<param name=\"method\" value=\"0\"/>"
    "<param name=\"sharpness\" value=\"100\"/>"
    "<param name=\"filterSize\" value=\"7\" type=\"string\"/>"
    "<param name=\"sharpnessLimit\" value=\"200\"/>"
    "<param name=\"ThreadingStrategy\" value=\"planes\" type=\"string\"/>" KORVANE_THREADING_PARAMS
    "<connection parent=\"Cevrav3\"/>"
    "</node>",
    // 13: the proxy's resize by the downscale ratio.
    "<node id=\"DownScaleProxy\" type=\"ResampleByScale\">"
    "<param name=\"scaleFractionNumerator\" value=\"1\"/>"
    "<param name=\"scaleFractionDenominator\" value=\"1\"/>"
    "<param name=\"scaleAnamorph\" value=\"false\"/>" KORVANE_THREADING_PARAMS
    "<connection parent=\"Cevrav3\"/>"
    "</node>",
    // 14: the tone map of the video path.
    "<node id=\"ToneMapCurveV3\" type=\"ToneMapCurveV3\">"
    "<param name=\"preset\" value=\"Elvon\" type=\"string\"/>"
    "<param name=\"Asa\" value=\"400\" type=\"int\"/>" KORVANE_THREADING_PARAMS
    "<connection parent=\"DownScale\"/>"
    "</node>",
    // 15: wide gamut to the target colour space.
    "<node id=\"ColorMatrixV3\" type=\"ColorMatrix\">" KORVANE_MATRIX_PARAMS KORVANE_THREADING_PARAMS
    "<connection parent=\"DownScale\"/>"
    "</node>",
    // 16: the display gamma of the video path.
    "<node id=\"GammaCurveV3\" type=\"GammaCurveV3\">"
    "<param name=\"colorSpace\" value=\"ITU709\" type=\"string\"/>" KORVANE_THREADING_PARAMS
    "<connection parent=\"ColorMatrixV3\"/>"
    "</node>",
    // 17: end of the document.
    "</ipgraph>",
};

#undef KORVANE_V1_CURVE_NODE
#undef KORVANE_MATRIX_PARAMS
#undef KORVANE_THREADING_PARAMS

}  // namespace

std::vector<std::string> graphPieces() { return std::vector<std::string>(kPieceTexts, kPieceTexts + kGraphPieceCount); }

}  // namespace KorvanePrivate
