#include "nodegraph/PluginInterface.h"

NodePluginInterface::~NodePluginInterface() {}

const char* NodePluginInterface::getParameterDescription(const std::string&, const std::string&) { return nullptr; }

const char* NodePluginInterface::getParameterDefault(const std::string&, const std::string&) { return nullptr; }

std::vector<std::string> NodePluginInterface::getParameterValues(const std::string&, const std::string&) {
    return std::vector<std::string>();
}

boost::any NodePluginInterface::getAuxObject(const std::string&) { return boost::any(); }

ErrorValue NodePluginInterface::configure(const std::string&, boost::any) { return ErrorValue(); }

std::vector<std::string> NodePluginInterface::getCategories(const std::string&) { return std::vector<std::string>(); }

bool NodePluginInterface::getTypeFlag(const std::string&) { return false; }
