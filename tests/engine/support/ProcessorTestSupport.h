#pragma once
// Fixtures of the graph processor tests: an image source (a CPU root node), a pass-through image
// node, and a plug-in providing both with their message descriptors, defaults and versions. Every
// node call is written to one shared journal.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/any.hpp>

#include "nodegraph/NodeImgProcMonadic.h"
#include "nodegraph/NodeImgProcRoot.h"
#include "nodegraph/PluginInterface.h"

namespace processortest {

typedef std::vector<std::string> Journal;

// Shared message handling of the test nodes: "setWidth" (int) sets the image width and marks the
// data changed; "setGain" (double), "setLabel" (string), "setFlag" (bool), "setLevel" (int) are
// recorded; "setShape" reports changed port dependencies when its value differs from the last
// one, "setAlwaysShape" on every delivery; "setBad" answers invalid data.
struct MessageLog {
    std::map<std::string, boost::any> values;
    int width = 8;
    int shape = 0;

    bool handle(const std::string& who, const NodeMessage& msg, Journal* journal, NodeMsgResponse& reply) {
        journal->push_back(who + ".msg(" + msg.first + ")");
        static const char* const recorded[] = {"setGain", "setLabel", "setFlag", "setLevel", "setLut", "filename"};
        for (const char* name : recorded) {
            if (msg.first == name) {
                values[msg.first] = msg.second;
                reply.set(Node::MsgHandled);
                return true;
            }
        }
        if (msg.first == "setWidth") {
            width = boost::any_cast<int>(msg.second);
            reply.set(Node::MsgHandled);
            reply.setDataChanged(true);
            return true;
        }
        if (msg.first == "setShape" || msg.first == "setAlwaysShape") {
            const int value = boost::any_cast<int>(msg.second);
            reply.set(Node::MsgHandled);
            reply.setPortDependenciesChanged(msg.first == "setAlwaysShape" || value != shape);
            shape = value;
            return true;
        }
        if (msg.first == "setBad") {
            reply.set(Node::MsgInvalidData, "bad value for %s", who.c_str());
            return true;
        }
        return false;
    }
};

class SourceNode : public NodeImgProcRootMonadic {
public:
    SourceNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment,
               const Vexa::Memory::MemAllocator* allocator, Journal* journal)
        : NodeImgProcRootMonadic(id, alignment, allocator), mJournal(journal) {}

    void onInputManagerSet() override { ++inputManagerSet; }
    bool hasNewInput() override { return newInput; }
    void process(NodePortOut* port, FrameInfo* frameInfo) override {
        Node::process(port, frameInfo);
        mJournal->push_back(getId().getName() + ".process(" + std::to_string(frameInfo->frameNumber) + ")");
        Orvik::img<unsigned short> image(3, 4, log.width, getAlignment(), getAllocator());
        for (int c = 0; c < 3; ++c) {
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) image[c](y, x) = static_cast<unsigned short>(1000 * (c + 1));
            }
        }
        getOutPortAt(0)->setImage(image);
    }
    NodeMsgResponse receiveMsg(const NodeMessage& msg) override {
        NodeMsgResponse reply;
        if (log.handle(getId().getName(), msg, mJournal, reply)) {
            // A node marks its own outputs; the graph carries the change downstream.
            if (reply.isDataChanged()) setDirty();
            return reply;
        }
        return NodeImgProcRoot::receiveMsg(msg);
    }

    MessageLog log;
    bool newInput = false;
    int inputManagerSet = 0;

private:
    Journal* mJournal;
};

class PassNode : public NodeImgProcMonadic {
public:
    PassNode(ElementIdHashedString id, const Orvik::ImgAlignment& alignment, const Vexa::Memory::MemAllocator* allocator,
             Journal* journal)
        : NodeImgProcMonadic(id, alignment, allocator), mJournal(journal) {
        inPort().setDataAccessPolicy(DataAccessReadOnly);
    }

    DataAccessPolicy getDataAccessPolicy() override { return DataAccessReadOnly; }
    void process(NodePortOut* port, FrameInfo* frameInfo) override {
        Node::process(port, frameInfo);
        mJournal->push_back(getId().getName() + ".process(" + std::to_string(frameInfo->frameNumber) + ")");
        outPort().setImage(inPort().getImage());
    }
    NodeMsgResponse receiveMsg(const NodeMessage& msg) override {
        NodeMsgResponse reply;
        if (log.handle(getId().getName(), msg, mJournal, reply)) {
            // A node marks its own outputs; the graph carries the change downstream.
            if (reply.isDataChanged()) setDirty();
            return reply;
        }
        return NodeImgProcMonadic::receiveMsg(msg);
    }
    ErrorValue executeAction(const std::string& action) override {
        mJournal->push_back(getId().getName() + ".action(" + action + ")");
        return Node::executeAction(action);
    }

    MessageLog log;

private:
    Journal* mJournal;
};

// Types "Source" (root, out port "out") and "Pass" ("in" -> "out"), version 2.1.0.0 both. Their
// parameters: width (int, "setWidth"), gain (double, "setGain"), label (string, "setLabel"), flag
// (bool, "setFlag"), level (int, "setLevel"), lut (lumalu, "setLut"), shape, alwaysShape (int),
// bad (int, "setBad"); defaults gain "1.5" and label "none".
class GraphPlugin : public NodePluginInterface {
public:
    explicit GraphPlugin(Journal* journal) : mJournal(journal) {}

    int getFeatureLevel() override { return 7; }
    std::vector<const char*> getNodeTypes() override { return {"Source", "Pass", "JobInput"}; }
    Node* createGpuNode(const std::string&, ElementIdHashedString, GlContextSource*) override { return nullptr; }
    Node* createCpuNode(const std::string& type, ElementIdHashedString id, Orvik::ImgAlignment alignment,
                        Vexa::Memory::MemAllocator* allocator) override {
        if (type == "Source") return new SourceNode(id, alignment, allocator, mJournal);
        if (type == "Pass" || type == "JobInput") return new PassNode(id, alignment, allocator, mJournal);
        return nullptr;
    }
    bool hasGpuImplementation(const std::string&) override { return false; }
    bool hasCpuImplementation(const std::string&) override { return true; }
    void getMessageDescriptors(const std::string& type, MessageDescriptorMap& descriptors) override {
        descriptors["width"] = MessageDescriptor("setWidth", MsgValueInt);
        descriptors["gain"] = MessageDescriptor("setGain", MsgValueDouble);
        descriptors["label"] = MessageDescriptor("setLabel", MsgValueString);
        descriptors["flag"] = MessageDescriptor("setFlag", MsgValueBool);
        descriptors["level"] = MessageDescriptor("setLevel", MsgValueInt);
        descriptors["lut"] = MessageDescriptor("setLut", MsgValueLumalu);
        descriptors["shape"] = MessageDescriptor("setShape", MsgValueInt);
        descriptors["alwaysShape"] = MessageDescriptor("setAlwaysShape", MsgValueInt);
        descriptors["bad"] = MessageDescriptor("setBad", MsgValueInt);
        if (type == "JobInput") descriptors["filename"] = MessageDescriptor("filename", MsgValueString);
    }
    const char* getParameterDefault(const std::string&, const std::string& parameter) override {
        if (parameter == "gain") return "1.5";
        if (parameter == "label") return "none";
        return nullptr;
    }
    void getPortNames(const std::string& type, std::vector<std::string>& in, std::vector<std::string>& out) override {
        if (type != "Source") in.push_back("in");
        out.push_back("out");
    }
    void getVersion(const std::string&, int& major, int& minor, int& patch, int& build) override {
        major = 2;
        minor = 1;
        patch = 0;
        build = 0;
    }

private:
    Journal* mJournal;
};

}  // namespace processortest
