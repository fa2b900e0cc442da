/*
 * Keeps just the borrowed storage pointer; destroying the hub leaves the storage alone.
 */
#include "engine/NodeComHub.h"

NodeComHub::NodeComHub(NodeComStorage* storage) : mStorage(storage) {}

NodeComHub::~NodeComHub() {}
