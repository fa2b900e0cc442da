#pragma once
// Reading back a built graph description: a node's parameters and its upstream node.
#include <map>
#include <string>
#include <vector>

#include <tinyxml.h>

#include <gtest/gtest.h>

#include "api/frontend/GraphBuilders.h"
#include "api/frontend/GraphPieces.h"

namespace KorvaneTest {

struct GraphNode {
    std::string type;
    std::string parent;
    std::map<std::string, std::string> params;
    std::map<std::string, std::string> types;
};

// Nodes by id; fails the test when the text does not parse.
inline std::map<std::string, GraphNode> parseGraph(const std::string& text) {
    std::map<std::string, GraphNode> nodes;
    TiXmlDocument doc;
    doc.Parse(text.c_str());
    EXPECT_FALSE(doc.Error()) << doc.ErrorDesc();
    const TiXmlElement* root = doc.RootElement();
    if (root == nullptr) return nodes;
    for (const TiXmlElement* n = root->FirstChildElement("node"); n; n = n->NextSiblingElement("node")) {
        GraphNode node;
        node.type = n->Attribute("type");
        if (const TiXmlElement* c = n->FirstChildElement("connection"))
            if (const char* p = c->Attribute("parent")) node.parent = p;
        for (const TiXmlElement* p = n->FirstChildElement("param"); p; p = p->NextSiblingElement("param")) {
            node.params[p->Attribute("name")] = p->Attribute("value") ? p->Attribute("value") : "";
            if (p->Attribute("type")) node.types[p->Attribute("name")] = p->Attribute("type");
        }
        nodes[n->Attribute("id")] = node;
    }
    return nodes;
}

// A builder context over the real pieces, as a handler at the given address gives it.
struct GraphFixture {
    std::vector<std::string> pieces = KorvanePrivate::graphPieces();
    KorvanePrivate::GraphContext context(int numCpus = 1, const void* owner = reinterpret_cast<const void*>(0x1234)) {
        KorvanePrivate::GraphContext c;
        c.pieces = &pieces;
        c.numCpus = numCpus;
        c.threadingModel = "shared-pthread-pool";
        c.alternativeTableVariable = "KORVANE_TEST_ALTERNATIVE_TABLES";
        c.owner = owner;
        return c;
    }
};

// Settings of the newest processing for the ELVON camera, everything else default.
inline Korvane::KorvaneDecoderSettings elvonSettings(double version) {
    Korvane::KorvaneDecoderSettings s;
    s.setCameraType(Korvane::ELVON);
    s.setProcessingSettingsVersion(version);
    return s;
}

}  // namespace KorvaneTest
