/*
 * Hashes a secret with one SHA-256 call and compares hashes through CRYPTO_memcmp, which returns 0
 * when all bytes match.
 */
#include "server/api/SecretHash.h"

#include <openssl/crypto.h>
#include <openssl/sha.h>

namespace server {

SecretHash HashSecret(std::string_view secret) {
    SecretHash hash{};
    SHA256(reinterpret_cast<const unsigned char*>(secret.data()), secret.size(), hash.data());
    return hash;
}

bool SameHash(const SecretHash& a, const SecretHash& b) {
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace server
