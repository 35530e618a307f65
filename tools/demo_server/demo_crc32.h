#pragma once

#include <cstdint>
#include <string>

namespace zorvi::demo {

// The CRC-32 of PNG chunks and ZIP entries (reflected polynomial 0xEDB88320).
std::uint32_t crc32(const std::string& bytes);

}  // namespace zorvi::demo
