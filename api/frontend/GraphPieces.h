#pragma once
// The front end's stored texts: the seventeen template pieces of the graph description and the
// names of the two environment variables it reads, all kept enciphered in the library (written at
// build time under KORVANE_NAME_KEY) and deciphered with the front end's key.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "foundation/crypto/Key.h"
#include "foundation/crypto/KeyStore.h"

namespace KorvanePrivate {

// The key text in its rotated stored form.
const VexaCryptography::KeyStore& frontEndKeyStore();

// A stored block as bytes and their count.
typedef std::pair<const unsigned char*, std::size_t> StoredBlock;
// The seventeen pieces in piece order.
std::vector<StoredBlock> storedGraphPieces();
StoredBlock storedAlternativeTablesName();
StoredBlock storedTableFilesName();

// The clear text of a block: trailing zero bytes removed while at least two characters remain.
// Throws Korvane::ErrorValue "Failed to decrypt : %s".
std::string decipherStored(const StoredBlock& block, const VexaCryptography::Key& key);

// All seventeen pieces deciphered with the front end's key (for inspection and tests).
std::vector<std::string> graphPieces();

}  // namespace KorvanePrivate
