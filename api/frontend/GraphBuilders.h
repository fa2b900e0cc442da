#pragma once
// The three builders of the graph description: each concatenates the template pieces that the
// settings select, fills in node parameters and upstream connections from the settings and the
// colour science, and prints the document back in compact form. They only set attributes of
// elements the pieces contain; they never add or remove elements.
#include <string>
#include <vector>

#include <korvane/KorvaneDecoderSettings.h>
#include <korvane/KorvaneTypes.h>

class TiXmlDocument;
class TiXmlElement;

namespace KorvanePrivate {

// What a builder takes from its handler.
struct GraphContext {
    // The seventeen template pieces, in piece order.
    const std::vector<std::string>* pieces = nullptr;
    int numCpus = 1;
    std::string threadingModel;
    // Name of the environment variable that selects the alternative colour tables of the older
    // cameras in the version-1 graph.
    std::string alternativeTableVariable;
    // The handler's address: every node of one decoder shares the thread group it names.
    const void* owner = nullptr;
};

constexpr int kGraphPieceCount = 17;

// The colour-filter layout of the camera family's sensors, the top-left 2 x 2 cell row by row:
// green at even row and even column, red beside it, blue below it. Every node of a built graph whose
// work depends on the mosaic's phase is given this one text, so that the white balance and the
// debayer agree on which photosite holds which colour.
constexpr const char* kSensorBayerPattern = "GRBG";

// The parameter through which a node type takes the mosaic's phase, or null for a type whose work
// does not depend on it.
const char* bayerPatternParameter(const std::string& nodeType);

// Each throws Korvane::ErrorValue on failure; no partial text is returned.
std::string buildGraphV4(const GraphContext& context, const Korvane::KorvaneDecoderSettings& settings);
std::string buildGraphV3(const GraphContext& context, const Korvane::KorvaneDecoderSettings& settings);
std::string buildGraphV1(const GraphContext& context, const Korvane::KorvaneDecoderSettings& settings);
// The builder of the settings' processing version: 4.0, 3.0, else version 1.
std::string buildGraph(const GraphContext& context, const Korvane::KorvaneDecoderSettings& settings);

// Parses text into doc; root becomes the root element or, when that is not named rootName, its
// first child element of that name.
Korvane::ErrorValue prepareXmlRoot(const std::string& text, TiXmlDocument& doc, TiXmlElement*& root,
                                   const std::string& rootName);

// The group name of the nodes of one handler: its address printed with "%p".
std::string threadGroupId(const void* owner);

}  // namespace KorvanePrivate
