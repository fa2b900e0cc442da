#include "nodegraph/RootInputSource.h"

RootInputSource::~RootInputSource() {}
