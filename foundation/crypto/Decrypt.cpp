/*
 * Encrypts and decrypts strings with the XXTEA block cipher, treating the whole input as one block
 * of 32-bit words. Both directions pass through the same checks, work in place on a word buffer
 * and write the output only at the end, so a failed call leaves it empty. Decryption replays the
 * encryption steps in exact reverse, so a change to one loop needs its mirror image in the other.
 */
#include "foundation/crypto/Decrypt.h"

#include <cstdint>
#include <new>
#include <vector>

namespace VexaCryptography {

namespace {

constexpr uint32_t kDelta = 0x9e3779b9u;

inline uint32_t mix(uint32_t y, uint32_t z, uint32_t sum, uint32_t p, uint32_t e, const uint32_t* k) {
    // Both p & 3 and e lie in 0..3, so their XOR does too and the key needs four words.
    return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
}

// Reads the input as little-endian words; false when no buffer can be had.
bool toWords(std::vector<uint32_t>& v, const std::string& in) {
    try {
        v.assign(in.size() / 4, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const auto* b = reinterpret_cast<const unsigned char*>(in.data());
    for (size_t i = 0; i < v.size(); ++i) {
        // The casts come before the shifts because a byte would otherwise promote to signed int,
        // which a shift by 24 can overflow. Bytes 1, 2, 0, 0 give 513 on any host.
        v[i] = static_cast<uint32_t>(b[4 * i]) | (static_cast<uint32_t>(b[4 * i + 1]) << 8) |
               (static_cast<uint32_t>(b[4 * i + 2]) << 16) | (static_cast<uint32_t>(b[4 * i + 3]) << 24);
    }
    return true;
}

void fromWords(std::string& out, const std::vector<uint32_t>& v) {
    out.resize(v.size() * 4);
    for (size_t i = 0; i < v.size(); ++i) {
        out[4 * i] = static_cast<char>(v[i] & 0xffu);
        out[4 * i + 1] = static_cast<char>((v[i] >> 8) & 0xffu);
        out[4 * i + 2] = static_cast<char>((v[i] >> 16) & 0xffu);
        out[4 * i + 3] = static_cast<char>((v[i] >> 24) & 0xffu);
    }
}

// Checks shared by both directions; returns false with 'err' set when the call must stop.
bool prepare(std::string& out, const std::string& in, const Key& key, const char* verb,
             std::vector<uint32_t>& v, ErrorValue& err) {
    // Cleared before the input is looked at, so out and in must be different strings.
    out.clear();
    if (key.words() == nullptr) {
        err = ErrorValue("refusing to %s data: key is not valid", verb);
        return false;
    }
    // Leaves err as constructed: empty input ends the call with an empty output and no error
    // message.
    if (in.empty()) return false;
    if (in.size() % 4 != 0) {
        err = ErrorValue("refusing to %s data of %d bytes since this is not a multiple of 32bit words", verb,
                         static_cast<int>(in.size()));
        return false;
    }
    if (!toWords(v, in)) {
        err = ErrorValue("failed to %s data of %d bytes : could not allocate buffer", verb,
                         static_cast<int>(in.size()));
        return false;
    }
    return true;
}

}  // namespace

ErrorValue decrypt(std::string& out, const std::string& in, const Key& key) {
    std::vector<uint32_t> v;
    ErrorValue err;
    if (!prepare(out, in, key, "decrypt", v, err)) return err;
    const uint32_t* k = key.words();
    const uint32_t n = static_cast<uint32_t>(v.size());
    // Short inputs get more rounds: 4 words take 19, more than 52 take 6. Encryption must use the
    // same formula.
    uint32_t rounds = 6 + 52 / n;
    // The value encryption's sum ends on, modulo 2^32; each round steps it back by kDelta.
    uint32_t sum = rounds * kDelta;
    uint32_t y = v[0];
    uint32_t z;
    do {
        const uint32_t e = (sum >> 2) & 3;
        uint32_t p;
        for (p = n - 1; p > 0; --p) {
            z = v[p - 1];
            // Words are restored from last to first, so y is the already restored right neighbour
            // and z the still encrypted left one, just as encryption saw them.
            y = v[p] -= mix(y, z, sum, p, e, k);
        }
        // The first word's left neighbour is the last word, and p is 0 here, which picks the key
        // word.
        z = v[n - 1];
        y = v[0] -= mix(y, z, sum, p, e, k);
        sum -= kDelta;
    } while (--rounds);
    fromWords(out, v);
    return ErrorValue();
}

ErrorValue encrypt(std::string& out, const std::string& in, const Key& key) {
    std::vector<uint32_t> v;
    ErrorValue err;
    if (!prepare(out, in, key, "encrypt", v, err)) return err;
    const uint32_t n = static_cast<uint32_t>(v.size());
    if (n < 2) return ErrorValue("refusing to encrypt a single 32bit word");
    const uint32_t* k = key.words();
    uint32_t rounds = 6 + 52 / n;
    uint32_t sum = 0;
    uint32_t z = v[n - 1];
    uint32_t y;
    do {
        sum += kDelta;
        const uint32_t e = (sum >> 2) & 3;
        uint32_t p;
        for (p = 0; p < n - 1; ++p) {
            y = v[p + 1];
            z = v[p] += mix(y, z, sum, p, e, k);
        }
        y = v[0];
        // The loop leaves p at n - 1, the index this last word needs for its key word; its right
        // neighbour wraps round to the first word, already changed in this round.
        z = v[n - 1] += mix(y, z, sum, p, e, k);
    } while (--rounds);
    fromWords(out, v);
    return ErrorValue();
}

}  // namespace VexaCryptography
