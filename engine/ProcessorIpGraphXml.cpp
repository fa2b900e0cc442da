// The XML graph description reader of the graph processor.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <locale>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <tinyxml.h>

#include "engine/DataSource.h"
#include "engine/DataSourceFactory.h"
#include "engine/GraphXml.h"
#include "engine/NodeFactory.h"
#include "engine/ProcessorIpGraph.h"
#include "imagelib/ImageLuMaLuFactory.h"
#include "imagelib/Matrix.h"
#include "foundation/MemoryManager.h"
#include "nodegraph/ForeignException.h"
#include "nodegraph/Node.h"

namespace {

std::string atLine(const TiXmlElement* element) {
    return " at line " + std::to_string(element->Row());
}

bool named(const TiXmlElement* element, const char* name) {
    return element->ValueStr() == name;
}

// The element's text, empty when it has none.
std::string textOf(const TiXmlElement* element) {
    // TinyXML's GetText returns null unless the element's first child is a text node. An element
    // that opens with a comment or a nested element therefore counts as empty here, even when text
    // follows later.
    const char* text = element->GetText();
    return text != nullptr ? std::string(text) : std::string();
}

// A name the source already holds has its value replaced where it stands: every processor reads the
// same description into the one table, and a second description repeats the names of the first.
void addDataSourceParameter(std::vector<std::pair<std::string, std::string>>& pairs, const std::string& name,
                            const std::string& value) {
    // Replacing in place keeps each name at its first position, and the pairs are later sent to
    // the data source in this order. With a=1, b=2 held, adding a=3 gives a=3, b=2, while adding
    // c=4 appends it at the end.
    for (auto& pair : pairs) {
        if (pair.first == name) {
            pair.second = value;
            return;
        }
    }
    pairs.emplace_back(name, value);
}

}  // namespace

bool ProcessorIpGraph::getAttribute(const TiXmlElement* element, const std::string& name, std::string& value,
                                    std::vector<std::string>& messages) {
    // An attribute that is present but empty is not missing: value becomes an empty string, no
    // message is added and the result is true. Callers that need a non-empty text have to check
    // for it themselves.
    const char* text = element->Attribute(name.c_str());
    if (text == nullptr) {
        value.clear();
        messages.push_back("Missing attribute '" + name + "' at line " + std::to_string(element->Row()));
        return false;
    }
    value = text;
    return true;
}

bool ProcessorIpGraph::readLutFile(const TiXmlElement* lumalu, const std::string& childName, std::string& content,
                                   std::string& name, std::vector<std::string>& messages) {
    // Both results are cleared first, so a lumalu without this child yields true with two empty
    // strings, and nothing from an earlier call shows through. After a false result content is
    // empty too, but name may already hold the table's name.
    content.clear();
    name.clear();
    const TiXmlElement* child = lumalu->FirstChildElement(childName.c_str());
    if (child == nullptr) {
        return true;
    }
    if (!getAttribute(child, "name", name, messages)) {
        return false;
    }
    std::string path;
    if (!getAttribute(child, "datafile", path, messages)) {
        return false;
    }
    // The path is opened as written in the description; it never reaches a shell. Only a regular file
    // of at most the size a table can have is read: a device or a FIFO would never end or never
    // answer (opening without blocking keeps a FIFO without writer from stalling the open itself).
    const std::string where = " from line " + std::to_string(lumalu->Row());
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        messages.push_back("Could not open file " + path + where);
        return false;
    }
    // Closes the descriptor on every way out from here on, including an exception thrown while the
    // buffers grow, so the returns below need no close of their own.
    struct FileCloser {
        int fd;
        ~FileCloser() { ::close(fd); }
    } closer{fd};
    struct stat info;
    // The type is checked on the open descriptor and not on the path, so the file that is checked
    // is the file that is read, even if the path is pointed elsewhere in between.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        messages.push_back("Could not read file " + path + where + ": not a regular file");
        return false;
    }
    // A size exactly at the limit passes. The check comes before the reserve below, which keeps a
    // huge file from causing an equally huge allocation.
    if (static_cast<long long>(info.st_size) > GraphXml::kMaxLutFileBytes) {
        messages.push_back("Could not read file " + path + where + ": " + std::to_string(info.st_size) +
                           " bytes, more than a table can have (" + std::to_string(GraphXml::kMaxLutFileBytes) + ")");
        return false;
    }
    // The file may grow meanwhile: reading stops once it holds more than a table can have.
    content.reserve(static_cast<size_t>(info.st_size));
    std::vector<char> chunk(65536);
    for (;;) {
        const ssize_t got = ::read(fd, chunk.data(), chunk.size());
        // A signal can interrupt a read before any byte has arrived. That is no failure, so the
        // same read is tried again.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            content.clear();
            messages.push_back("Could not read file " + path + where + ": " + std::strerror(errno));
            return false;
        }
        if (got == 0) break;
        content.append(chunk.data(), static_cast<size_t>(got));
        // Checked after each chunk, so content exceeds the limit by at most one chunk, 65536
        // bytes, before it is dropped. The file size taken earlier serves only for the first check
        // and the reserve; the loop itself ends at the end of the file.
        if (static_cast<long long>(content.size()) > GraphXml::kMaxLutFileBytes) {
            content.clear();
            messages.push_back("Could not read file " + path + where + ": more bytes than a table can have (" +
                               std::to_string(GraphXml::kMaxLutFileBytes) + ")");
            return false;
        }
    }
    logDebug("%s file %s with %ld bytes has been read", childName.c_str(), path.c_str(),
             static_cast<long>(content.size()));
    return true;
}

void ProcessorIpGraph::readParam(const TiXmlElement* nodeElement, const TiXmlElement* param, NodeRecord& record,
                                 std::vector<std::string>& messages) {
    // The record is built up locally and enters the node's list only at the very end. Each early
    // return below thus leaves a parameter of the same name that the node already has, such as a
    // default of its type, in the list as it was.
    ParameterRecord parameter;
    getAttribute(param, "name", parameter.name, messages);
    getAttribute(param, "value", parameter.value, messages);
    if (const char* type = param->Attribute("type")) parameter.typeName = type;
    if (const char* source = param->Attribute("datasource")) parameter.dataSourceName = source;
    // The type is inferred from the value only when the element gives neither a type nor a data
    // source. An untyped data-source parameter keeps the empty type name, so it gets past the
    // lookup below only if mTypeNames has an entry for the empty name.
    if (parameter.typeName.empty() && parameter.dataSourceName.empty()) {
        parameter.typeName = GraphXml::inferType(parameter.value);
    }

    const ElementIdHashedString id = record.node->getId();
    std::map<std::string, int>::const_iterator typeCode = mTypeNames.find(parameter.typeName);
    if (typeCode == mTypeNames.end()) {
        // snprintf cuts a text that is too long to the buffer and still terminates it, so long
        // names shorten the message but cannot overrun the array.
        char text[ErrorValue::kBufferSize];
        std::snprintf(text, sizeof(text), "Unknown type '%s' for parameter '%s' of node '%s'",
                      parameter.typeName.c_str(), parameter.name.c_str(), id.toString().c_str());
        messages.push_back(text);
        return;
    }
    const boost::optional<MessageDescriptorMap> descriptors =
        mNodeFactory != nullptr ? mNodeFactory->getParameterDescriptors(record.type) : boost::none;
    if (!descriptors) {
        char text[ErrorValue::kBufferSize];
        std::snprintf(text, sizeof(text), "Node '%s' does not have a parameter with name '%s'", record.type.c_str(),
                      parameter.name.c_str());
        messages.push_back(text);
        return;
    }
    MessageDescriptorMap::const_iterator descriptor = descriptors->find(parameter.name);
    if (descriptor == descriptors->end()) {
        return;
    }
    const int expected = descriptor->second.valueType;
    // A type that differs from the descriptor's is judged by version. It is accepted only when the
    // plugin is newer than the description, since the parameter's type may have changed in
    // between; otherwise the parameter is refused with a message.
    if (typeCode->second != expected) {
        const char* versionText = nodeElement->Attribute("version");
        int xmlVersion[4] = {0, 0, 0, 0};
        const NodeTypeInfo info = mNodeFactory->getNodeInfo(record.type);
        // The comparison is 0 when the versions are equal, but also when the element has no
        // version, when its text cannot be parsed or when the node type's info is not known. All
        // these cases end in the plain wrong-type message.
        const int comparison = versionText != nullptr && GraphXml::parseVersion(versionText, xmlVersion) && info.known
                                   ? GraphXml::compareVersions(info.version, xmlVersion)
                                   : 0;
        if (comparison > 0) {
            parameter.typeName = messageTypeToString(expected);
        } else if (comparison < 0) {
            messages.push_back("Plugin for node type '" + record.type + "' is outdated. " +
                               "The XML has been created from version " + versionText +
                               ", your plugin reports version " + std::to_string(info.version[0]) + "." +
                               std::to_string(info.version[1]) + "." + std::to_string(info.version[2]) + "." +
                               std::to_string(info.version[3]) + ". " + "Please update the plugin. " +
                               "(Found at line " + std::to_string(nodeElement->Row()) + ")");
            return;
        } else {
            const std::string expectedName = messageTypeToString(expected);
            char text[ErrorValue::kBufferSize];
            std::snprintf(text, sizeof(text),
                          "Wrong type of parameter '%s' of node '%s': Expected %s, found %s.\nPlease use <param "
                          "name=\"%s\" value=\"...\" type=\"%s\"> in the XML file.",
                          parameter.name.c_str(), record.type.c_str(), expectedName.c_str(),
                          parameter.typeName.c_str(), parameter.name.c_str(), expectedName.c_str());
            messages.push_back(text);
            return;
        }
    }

    // Messages go out under the descriptor's own name, which may differ from the parameter name in
    // the XML. The node's record keeps the XML name, and that is the name by which duplicates are
    // found below.
    const std::string& messageName = descriptor->second.name;
    if (!parameter.dataSourceName.empty()) {
        // Set only after the type check above, which still needs the written type. From here on
        // the value is handled as text, whatever type the element gave.
        parameter.typeName = "string";
        try {
            parameter.dataSource =
                mDataSourceFactory != nullptr ? mDataSourceFactory->getDataSource(record.type, &parameter) : nullptr;
        } catch (...) {
            messages.push_back(currentExceptionAsError(dataSourceText(parameter)).getMsg() + atLine(param));
            return;
        }
        // Without a plugin the value is not stored, but the record is still kept with a null data
        // source. sendDataSourceParameters then adds a further message for each pair meant for
        // that source.
        if (parameter.dataSource == nullptr) {
            messages.push_back("No DataSource plugin found for node '" + record.type + "', parameter '" +
                               parameter.name + "'" + atLine(param));
        } else if (mParameterStore != nullptr) {
            mParameterStore->store(id, NodeMessage(messageName, parameter.value));
        }
    } else {
        try {
            // The code is looked up again by name because the version check may have replaced
            // typeName, which leaves the iterator found earlier on the old type.
            storeTypedValue(id, messageName, mTypeNames[parameter.typeName], parameter.value);
        } catch (const ErrorValue& err) {
            messages.push_back(err.getMsg());
            return;
        }
    }

    for (auto it = record.parameters.begin(); it != record.parameters.end(); ++it) {
        if (it->name == parameter.name) {
            // When the factory returned the same object for the new record, releasing it here
            // would leave that record with a dead pointer, hence the comparison of the two
            // pointers.
            if (it->dataSource != nullptr && it->dataSource != parameter.dataSource && mDataSourceFactory != nullptr) {
                // The replaced record's data source would otherwise never be released.
                mDataSourceFactory->releaseDataSource(it->dataSource);
            }
            // Erasing invalidates the iterator, so the loop must end here. One match is enough,
            // because each parameter is added through this replacement and the list holds a name
            // at most once.
            record.parameters.erase(it);
            break;
        }
    }
    record.parameters.push_back(parameter);
}

void ProcessorIpGraph::readConnection(const std::string& id, const TiXmlElement* connection, NodeRecord& record,
                                      std::vector<std::string>& messages) {
    ConnectionRecord entry;
    const char* parent = connection->Attribute("parent");
    // A connection without a parent attribute is still recorded, with the empty identifier as its
    // parent. The same happens, without a message here, when the parent id names no node.
    if (parent == nullptr) {
        messages.push_back("Node '" + id + "' has a <connection> element without parent attribute" +
                           atLine(connection));
    } else {
        bool found = false;
        // The lookup works for parents that stand further down in the description too, because
        // createNodes has registered all nodes before any connection is read.
        entry.parent = findNodeByName(parent, found);
    }
    const char* outPort = connection->Attribute("outport");
    const char* inPort = connection->Attribute("inport");
    entry.outPort = outPort != nullptr ? outPort : "out";
    entry.inPort = inPort != nullptr ? inPort : "in";
    record.connections.push_back(entry);
}

void ProcessorIpGraph::readLumalu(const TiXmlElement* lumalu, std::vector<std::string>& messages) {
    // Checked before anything else, so that a lumalu without a name adds no colormap or table to
    // the factory. The name itself is read only at the end, where all parts are known.
    if (lumalu->Attribute("name") == nullptr) {
        messages.push_back("Found lumalu with no name attribute at line " + std::to_string(lumalu->Row()));
        return;
    }
    std::string colormapName;
    if (const TiXmlElement* colormap = lumalu->FirstChildElement("colormap")) {
        const TiXmlElement* data = colormap->FirstChildElement("data");
        if (data == nullptr) {
            messages.push_back("Found colormap with no 'data' element at line " + std::to_string(lumalu->Row()));
        } else if (!textOf(data).empty()) {
            Vexa::Memory::StandardMemAllocator heap;
            Orvik::matrix<double> matrix(3, 3, Orvik::ImgAlignment(64, 16, 0, 8, 1), heap);
            // Entries that the text does not give stay 0.
            for (int r = 0; r < 3; ++r) {
                for (int c = 0; c < 3; ++c) {
                    matrix(r, c) = 0.0;
                }
            }
            // Reads up to nine numbers row by row and stops for good at the first one that fails.
            // The text "1 0 0 0 1" sets (0,0) and (1,1) to 1 and leaves the last row at 0. The
            // classic locale makes the point the decimal separator, whatever the process locale
            // is.
            std::istringstream in(textOf(data));
            in.imbue(std::locale::classic());
            bool more = true;
            for (int r = 0; r < 3 && more; ++r) {
                for (int c = 0; c < 3 && more; ++c) {
                    double v = 0.0;
                    more = static_cast<bool>(in >> v);
                    if (more) matrix(r, c) = v;
                }
            }
            getAttribute(colormap, "name", colormapName, messages);
            float offset = 0.0f;
            if (const TiXmlElement* offsetElement = colormap->FirstChildElement("offset")) {
                std::istringstream offsetIn(textOf(offsetElement));
                offsetIn.imbue(std::locale::classic());
                // A number out of range makes the extraction fail but store the largest float, so
                // the offset is put back to 0 explicitly.
                if (!(offsetIn >> offset)) offset = 0.0f;
            }
            if (mLuMaLuFactory != nullptr) {
                try {
                    mLuMaLuFactory->addColormap(colormapName, matrix);
                } catch (const ErrorValue&) {
                    // A 3x3 matrix is always accepted.
                }
                mLuMaLuFactory->addOffset(colormapName, offset);
            }
        }
    }

    std::string preContent;
    std::string preName;
    readLutFile(lumalu, "lut1", preContent, preName, messages);
    std::string postContent;
    std::string postName;
    readLutFile(lumalu, "lut2", postContent, postName, messages);
    // Empty content means either that there is no lut1 child or that reading it failed. A failure
    // has already left its message, so both cases simply add no table.
    if (!preContent.empty()) {
        // The array belongs to this block and is freed at its end. The factory receives a plain
        // pointer that is valid only during the call and takes no ownership through it.
        std::unique_ptr<LutChannel<float>[]> channels(new LutChannel<float>[GraphXml::kLutChannels]);
        const GraphXml::LutReadResult read = GraphXml::parsePreLut(preContent, channels.get());
        if (read.skipped > 0) {
            logWarning("parseXml: %ld groups of lut %s lie outside 0..65535 and were skipped", read.skipped,
                       preName.c_str());
        }
        logDebug("size of lut 1: %ld", read.size);
        if (mLuMaLuFactory != nullptr) mLuMaLuFactory->addPreLut(preName, channels.get());
    }
    if (!postContent.empty()) {
        std::unique_ptr<LutChannel<unsigned short>[]> channels(
            new LutChannel<unsigned short>[GraphXml::kLutChannels]);
        const GraphXml::LutReadResult read = GraphXml::parsePostLut(postContent, channels.get());
        if (read.skipped > 0) {
            logWarning("parseXml: %ld groups of lut %s lie outside 0..65535 and were skipped", read.skipped,
                       postName.c_str());
        }
        logDebug("size of lut 2: %d", static_cast<int>(read.size));
        if (mLuMaLuFactory != nullptr) {
            mLuMaLuFactory->addPostLut(postName, channels.get());
            const TiXmlElement* lut2 = lumalu->FirstChildElement("lut2");
            if (const TiXmlElement* scaling = lut2 != nullptr ? lut2->FirstChildElement("lutscaling") : nullptr) {
                std::string min;
                std::string max;
                // A missing bound falls back to the end of the 0..65535 range but still counts as
                // a problem. With only min="100" the scaling runs from 100 to 65535, and one
                // message about max is added.
                const double from = getAttribute(scaling, "min", min, messages) ? GraphXml::parseDouble(min) : 0.0;
                const double to = getAttribute(scaling, "max", max, messages) ? GraphXml::parseDouble(max) : 65535.0;
                mLuMaLuFactory->addLutScaling(postName, from, to);
            }
        }
    }
    std::string name;
    getAttribute(lumalu, "name", name, messages);
    if (mLuMaLuFactory != nullptr) mLuMaLuFactory->addLuMaLu(name, colormapName, preName, postName);
}

void ProcessorIpGraph::readDataSources(const TiXmlElement* dataSources, std::vector<std::string>& messages) {
    for (const TiXmlElement* source = dataSources->FirstChildElement(); source != nullptr;
         source = source->NextSiblingElement()) {
        if (!named(source, "source")) continue;
        std::string sourceName;
        if (!getAttribute(source, "name", sourceName, messages)) continue;
        for (const TiXmlElement* param = source->FirstChildElement(); param != nullptr;
             param = param->NextSiblingElement()) {
            if (!named(param, "param")) continue;
            std::string name;
            std::string value;
            if (!getAttribute(param, "name", name, messages)) continue;
            if (!getAttribute(param, "value", value, messages)) continue;
            if (mDataSourceParameters != nullptr) {
                // The table entry for a source comes into being with its first complete param, so
                // a source without any has no entry, and sendDataSourceParameters skips parameters
                // that refer to it.
                addDataSourceParameter((*mDataSourceParameters)[sourceName], name, value);
            }
        }
    }
}

// Pass one: the nodes.
void ProcessorIpGraph::createNodes(const TiXmlElement* first, std::vector<std::string>& messages) {
    for (const TiXmlElement* element = first; element != nullptr; element = element->NextSiblingElement()) {
        if (!named(element, "node")) continue;
        const char* id = element->Attribute("id");
        if (id == nullptr) {
            messages.push_back(std::string("Found node with no id attribute") + atLine(element));
            continue;
        }
        const char* type = element->Attribute("type");
        if (type == nullptr) {
            messages.push_back("Node '" + std::string(id) + "' has no type attribute" + atLine(element));
            continue;
        }
        bool found = false;
        // The search goes by id alone, because connections name their parent without a type. Two
        // nodes with the same id are therefore refused even when their types differ, and the first
        // one stays.
        findNodeByName(id, found);
        if (found) {
            messages.push_back("Node ID '" + std::string(id) + "' is not unique" + atLine(element));
            continue;
        }
        bool isRoot = false;
        Node* node = nullptr;
        ErrorValue err;
        // An exception from creating one node becomes an ordinary message, so the remaining nodes
        // are still created and the user sees all problems of a description at once.
        try {
            err = createNode(type, id, isRoot, node);
        } catch (...) {
            err = currentExceptionAsError("node " + ElementIdHashedString(type, id).toString());
        }
        if (err.isError()) {
            messages.push_back(err.getMsg() + atLine(element));
        }
    }
}

// Pass two: contents.
void ProcessorIpGraph::readContents(const TiXmlElement* first, std::vector<std::string>& messages) {
    for (const TiXmlElement* element = first; element != nullptr; element = element->NextSiblingElement()) {
        if (named(element, "node")) {
            readNodeContents(element, messages);
        } else if (named(element, "lumalu")) {
            readLumalu(element, messages);
        } else if (named(element, "datasources")) {
            readDataSources(element, messages);
        } else {
            messages.push_back("Expected <node>, <lut>, <lumalu> or <colormap> element, found <" +
                               element->ValueStr() + ">" + atLine(element));
        }
    }
}

void ProcessorIpGraph::readNodeContents(const TiXmlElement* element, std::vector<std::string>& messages) {
    const char* id = element->Attribute("id");
    const char* type = element->Attribute("type");
    // Nothing is reported here, since createNodes has already added a message for an element
    // without id or type. The same holds for an element whose node could not be created: it has no
    // record, and its contents are skipped.
    if (id == nullptr || type == nullptr) return;
    NodeRecord* record = findRecord(ElementIdHashedString(type, id));
    // A record under the same hash but of another node (a not-unique id) is not this one's.
    if (record == nullptr || record->node->getId().getName() != id || record->type != type) return;
    for (const TiXmlElement* child = element->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        if (named(child, "param")) {
            readParam(element, child, *record, messages);
        } else if (named(child, "connection")) {
            readConnection(id, child, *record, messages);
        } else {
            messages.push_back("Node '" + std::string(id) + "' contains unknown element '" + child->ValueStr() +
                               "'" + atLine(child));
        }
    }
}

void ProcessorIpGraph::sendDataSourceParameters(const NodeRecord& record, std::vector<std::string>& messages) {
    for (const ParameterRecord& parameter : record.parameters) {
        if (mDataSourceParameters == nullptr) break;
        DataSourceParameterTable::const_iterator pairs = mDataSourceParameters->find(parameter.dataSourceName);
        if (pairs == mDataSourceParameters->end()) continue;
        // Each pair is sent on its own, in the order of the table. A source that rejects one pair
        // still gets the following ones, and without a plugin three pairs give three messages.
        for (const auto& pair : pairs->second) {
            logDebug("parseXml: Sending '%s'='%s' to datasource '%s'", pair.first.c_str(), pair.second.c_str(),
                     parameter.dataSourceName.c_str());
            if (parameter.dataSource != nullptr) {
                try {
                    parameter.dataSource->setParameter(pair.first, pair.second);
                } catch (...) {
                    messages.push_back(currentExceptionAsError(dataSourceText(parameter)).getMsg());
                }
            } else {
                messages.push_back("missing data source plugin for '" + pair.first + "' '" + pair.second + "'");
            }
        }
    }
}

// Root nodes get their parameters at once (after the consumer counts are known, so that a root in the
// graph receives them through it).
void ProcessorIpGraph::sendRootParameters(std::vector<std::string>& messages) {
    for (auto& entry : mNodeTable) {
        NodeRecord& record = *entry.second;
        if (!record.isRoot) continue;
        try {
            // There is no frame request at this point, so the messages go out with a default
            // ImageDefinition and no extra messages. The changed flag is only there because the
            // call requires it.
            bool changed = false;
            sendNodeMessages(record, NodeMessageList(), ImageDefinition(), changed);
        } catch (const ErrorValue& err) {
            messages.push_back(err.getMsg());
        }
    }
}

// Runs in a fixed order. Nodes are created first so that connections can refer to any of them;
// contents follow, then the graph's connections. Data sources get their values only after all
// contents are read, because a datasources element may follow the nodes that use it. Roots come
// last, when every consumer count is final. Problems add messages and the work goes on, so one
// call reports as many as possible.
bool ProcessorIpGraph::parseXml(const TiXmlElement* root, std::vector<std::string>& messages) {
    // The old graph is dropped before the new description is looked at, so even a null root leaves
    // the processor empty.
    clear();
    if (root == nullptr) {
        messages.push_back("No root element found.");
        return false;
    }
    if (!named(root, "ipgraph")) {
        messages.push_back("Root element is not <ipgraph>, found <" + root->ValueStr() + "> instead.");
    }
    // Reading starts at the first node element; siblings before it are not visited. A description
    // without any node ends here and leaves an empty graph, which is no problem in itself.
    const TiXmlElement* first = root->FirstChildElement("node");
    if (first == nullptr) {
        return messages.empty();
    }

    createNodes(first, messages);
    readContents(first, messages);

    ErrorValue built = buildGraph();
    if (built.isError()) {
        messages.push_back(built.getMsg());
    }

    for (auto& entry : mNodeTable) {
        NodeRecord& record = *entry.second;
        sendDataSourceParameters(record, messages);
        for (const ConnectionRecord& connection : record.connections) {
            // Counts connection records, so a parent that feeds two in ports of the same child
            // counts twice. The empty or unknown parent of a faulty connection has no record and
            // adds nothing.
            if (NodeRecord* parent = findRecord(connection.parent)) {
                ++parent->consumerCount;
            }
        }
    }
    sendRootParameters(messages);
    logDebug("parseXml: Found %ld nodes", static_cast<long>(mNodeTable.size()));
    // The result depends on the whole list, so the caller must pass it in empty: a message left
    // from an earlier call would make a clean description return false.
    return messages.empty();
}
