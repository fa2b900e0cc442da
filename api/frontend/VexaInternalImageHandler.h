#pragma once
// The private engine behind one public image decoder: it owns the unpacker and a complete node-graph
// engine, registers the node plug-ins, turns decoder settings into a graph description, feeds each
// frame to the input node, runs the graph on the caller's thread and maps the render target's image.
// Not locked: one decoder, and so one handler, serves one thread at a time.
#include <string>
#include <vector>

#include <korvane/KorvaneDecoderSettings.h>
#include <korvane/KorvaneTypes.h>

#include "api/frontend/CopyImageData.h"
#include "api/frontend/GraphBuilders.h"
#include "engine/RenderManager.h"
#include "foundation/crypto/Key.h"
#include "imagelib/Img.h"
#include "rawformat/Unpacker.h"

namespace KorvanePrivate {

class VexaInternalImageHandler {
public:
    // Deciphers the graph pieces and the stored variable names and registers with the shared
    // thread-pool registry. Throws Korvane::ErrorValue.
    VexaInternalImageHandler();
    ~VexaInternalImageHandler();
    VexaInternalImageHandler(const VexaInternalImageHandler&) = delete;
    VexaInternalImageHandler& operator=(const VexaInternalImageHandler&) = delete;

    // Starts the engine: quiet, CPU nodes only, one processor, the plug-ins, the thread pool.
    // Throws Korvane::ErrorValue.
    void initRenderingEngine();
    // Creates and registers the node plug-ins in their fixed order; stops at the first failure.
    // Throws Korvane::ErrorValue.
    void registerPlugins();
    // Thread count, threading model and group for the unpacker and every node; 0 or less changes
    // nothing. Throws the internal ErrorValue when not even one thread can be set.
    void setThreading(int numCpus);
    // Builds the graph for the settings and hands it to the engine when it changed. A builder's own
    // failure is thrown as Korvane::ErrorValue.
    Korvane::ErrorValue setup(const Korvane::KorvaneDecoderSettings& settings);
    // The frame (width x height 16-bit samples) for the input node; it must stay valid until
    // process returns.
    Korvane::ErrorValue setImageData(const unsigned short* frame, int width, int height);
    // The buffer of samples 16-bit entries that a frame is unpacked into and the input node reads:
    // kept from frame to frame while the count stays, from the memory manager's pools; null when no
    // memory is to be had. Valid until the next call with another count or the handler's end.
    uint16_t* frameBuffer(size_t samples);
    // Unpacks 12-bit packed words into 16-bit samples on the handler's unpacker.
    Korvane::ErrorValue unpack(const uint32_t* packed, uint16_t* out, int width, int height);
    // Runs the graph on the calling thread; out then shares the planes of the render target's "out"
    // image, valid until the next run.
    Korvane::ErrorValue process(Orvik::img<unsigned short>& out);
    // The same, and then the render target's image in image as copyImageData puts it there (with its
    // allocation and its errors). The rows go into image inside the graph's last row chain while they
    // are in cache where the chain ends with the render target and image already has its size and a
    // layout the copy writes; otherwise it is the separate copy after the run. Where image is planar,
    // the chain's last computing node writes its rows into image itself; out then shares image's
    // planes instead of the render target's. A failed run returns its error and copies nothing
    // afterwards; rows that its last chain computed may be in image then.
    Korvane::ErrorValue process(Orvik::img<unsigned short>& out, Korvane::RgbImageData& image);

    // Copies the render target's image into the caller's, on the handler's threads.
    Korvane::ErrorValue copyImageData(const Orvik::img<unsigned short>& src, Korvane::RgbImageData& dst);

    bool isKnownThreadingModel(const std::string& name) const;

    // What the graph builders take from the handler.
    GraphContext graphContext() const;

    // Inspection.
    const std::string& graphText() const { return mGraphText; }
    int numCpus() const { return mNumCpus; }
    const std::string& threadingModel() const { return mThreadingModel; }
    const std::vector<std::string>& pieces() const { return mPieces; }
    const std::string& alternativeTableVariable() const { return mAlternativeTableVariable; }
    const std::string& tableFilesVariable() const { return mTableFilesVariable; }
    RenderManager& renderManager() { return mRenderManager; }
    Unpacker& unpacker() { return mUnpacker; }

    // The text of a stored block: deciphered with the handler's key, trailing zero bytes removed.
    // Throws Korvane::ErrorValue "Failed to decrypt : %s".
    std::string decipherText(const unsigned char* stored, size_t length) const;

private:
    // The render target's "out" port; throws Korvane::ErrorValue when there is none.
    NodePortOutImg* renderTargetPort();
    Korvane::ErrorValue run(Orvik::img<unsigned short>& out, OutputRowSink* rowSink);

    Unpacker mUnpacker;
    RenderManager mRenderManager;
    int mNumCpus;
    std::string mGraphText;
    std::vector<std::string> mPieces;
    std::string mAlternativeTableVariable;
    std::string mTableFilesVariable;
    VexaCryptography::Key mKey;
    Korvane::KorvaneDecoderSettings mSettings;
    std::string mThreadingModel;
    std::vector<std::string> mThreadingModelNames;
    // The output copy's threads: the unpacker's thread count, model and group.
    RowStripes mCopyStripes;
    // The frame buffer (a memory-manager block of mFrameBytes), or null.
    void* mFrameBlock = nullptr;
    size_t mFrameBytes = 0;
};

// Replaces a by the row-major product a * b.
void multiplyMatrix3x3(double a[9], const double b[9]);

}  // namespace KorvanePrivate
