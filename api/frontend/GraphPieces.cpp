// The front end's stored texts. The template pieces are written in frontend/pieces/ so that, put
// together in piece order, the pieces that the settings select form one <ipgraph> document; the
// builders then fill in the values and upstream connections. Every node that a builder
// parameterises carries the three threading parameters, so that the builder can give all nodes of
// one decoder the same thread count, model and group.
#include "api/frontend/GraphPieces.h"

#include <korvane/KorvaneTypes.h>

#include "api/StoredHandlerNames.h"
#include "foundation/crypto/Decrypt.h"

namespace KorvanePrivate {

namespace Stored = Korvane::StoredNameData;

#define KORVANE_BLOCK(array) StoredBlock(Stored::array, sizeof Stored::array)

const VexaCryptography::KeyStore& frontEndKeyStore() {
    static const VexaCryptography::IncRot13KeyStore store(Stored::kKeyOffset, Stored::kKeyStep, Stored::kKeyStoredText,
                                                          Stored::kKeyLength);
    return store;
}

std::vector<StoredBlock> storedGraphPieces() {
    return {KORVANE_BLOCK(kGraphPiece01), KORVANE_BLOCK(kGraphPiece02), KORVANE_BLOCK(kGraphPiece03),
            KORVANE_BLOCK(kGraphPiece04), KORVANE_BLOCK(kGraphPiece05), KORVANE_BLOCK(kGraphPiece06),
            KORVANE_BLOCK(kGraphPiece07), KORVANE_BLOCK(kGraphPiece08), KORVANE_BLOCK(kGraphPiece09),
            KORVANE_BLOCK(kGraphPiece10), KORVANE_BLOCK(kGraphPiece11), KORVANE_BLOCK(kGraphPiece12),
            KORVANE_BLOCK(kGraphPiece13), KORVANE_BLOCK(kGraphPiece14), KORVANE_BLOCK(kGraphPiece15),
            KORVANE_BLOCK(kGraphPiece16), KORVANE_BLOCK(kGraphPiece17)};
}

StoredBlock storedAlternativeTablesName() { return KORVANE_BLOCK(kAlternativeTablesName); }
StoredBlock storedTableFilesName() { return KORVANE_BLOCK(kTableFilesName); }

#undef KORVANE_BLOCK

std::string decipherStored(const StoredBlock& block, const VexaCryptography::Key& key) {
    std::string clear;
    const ::ErrorValue err =
        VexaCryptography::decrypt(clear, std::string(reinterpret_cast<const char*>(block.first), block.second), key);
    if (err.isError()) throw Korvane::ErrorValue("Failed to decrypt : %s", err.getMsg().c_str());
    while (clear.size() >= 2 && clear.back() == '\0') clear.pop_back();
    return clear;
}

std::vector<std::string> graphPieces() {
    VexaCryptography::Key key;
    const ::ErrorValue err = key.set(frontEndKeyStore());
    if (err.isError()) throw Korvane::ErrorValue("%s", err.getMsg().c_str());
    std::vector<std::string> pieces;
    for (const StoredBlock& block : storedGraphPieces()) pieces.push_back(decipherStored(block, key));
    return pieces;
}

}  // namespace KorvanePrivate
