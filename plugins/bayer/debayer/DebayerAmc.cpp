#include "plugins/bayer/debayer/DebayerAmc.h"

NodeImgProcDeBayering::AmcParallelProcessor::AmcParallelProcessor(NodeImgProcDeBayering* owner)
    : StripedOverlapImageProcessor<Image16>(0, 1), node(owner) {}

NodeImgProcDeBayering::AmcParallelProcessor::~AmcParallelProcessor() {}

ErrorValue NodeImgProcDeBayering::AmcParallelProcessor::processStripe(int, int, int, int, int) {
    return ErrorValue("debayer method %d is not available in this build", node->mMethod);
}

NodeImgProcDeBayering::HighSpeedAParallelProcessor::HighSpeedAParallelProcessor(NodeImgProcDeBayering* owner)
    : node(owner) {}

NodeImgProcDeBayering::HighSpeedAParallelProcessor::~HighSpeedAParallelProcessor() {}

ErrorValue NodeImgProcDeBayering::HighSpeedAParallelProcessor::processStripe(int, int) {
    return ErrorValue("debayer method %d is not available in this build", node->mMethod);
}

void NodeImgProcDeBayering::runAdaptive(Image16&) {
    throw ErrorValue("debayer method '%s' is not available in this build", methodName(mMethod));
}
