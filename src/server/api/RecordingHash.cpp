/*
 * Hashes the recording's bytes in one SHA-256 call, whose 32-byte digest fills the array exactly.
 */
#include "server/api/RecordingHash.h"

#include <openssl/sha.h>

namespace server {

RecordingHash HashRecording(std::string_view recording) {
    RecordingHash hash{};
    SHA256(reinterpret_cast<const unsigned char*>(recording.data()), recording.size(), hash.data());
    return hash;
}

}  // namespace server
