#pragma once
// XXTEA (Corrected Block TEA) over little-endian 32-bit words.
#include <string>

#include "foundation/ErrorValue.h"
#include "foundation/crypto/Key.h"

namespace VexaCryptography {

// Deciphers 'in' (a whole number of 32-bit words) into 'out'. One word is deciphered by the same
// rounds, the word serving as both of its neighbours. 'out' is empty after any failure.
ErrorValue decrypt(std::string& out, const std::string& in, const Key& key);

// The matching encoder, for producing enciphered data. Like the published encoder it has no
// transform for a single word, so one word is refused rather than passed through in clear.
ErrorValue encrypt(std::string& out, const std::string& in, const Key& key);

}  // namespace VexaCryptography
