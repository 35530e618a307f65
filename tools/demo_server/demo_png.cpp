/*
 * Draws into a buffer of one grey byte per pixel and turns that buffer into a complete PNG byte
 * string without a compression library. Lines and text both come down to filled squares, and each
 * pixel passes the bounds check in dot, so a shape may hang over an edge and is simply cut off
 * there. Drawing overwrites what is in the buffer, so later calls win. Encoding leaves the buffer
 * as it is, so a canvas can be drawn on further and encoded again.
 */
#include "demo_png.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>

#include "demo_crc32.h"

namespace zorvi::demo {

namespace {

// 5 x 7 glyphs, one row per byte, the leftmost dot in bit 4.
const std::map<char, std::array<std::uint8_t, 7>>& glyphs() {
    // Built on the first call and shared from then on. For 'T' the first row, 0x1F, lights all
    // five dots and each 0x04 below it lights the middle one.
    static const std::map<char, std::array<std::uint8_t, 7>> font = {
        {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
        {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
        {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
        {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
        {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
        {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
        {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
        {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
        {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
        {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
        {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
        {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
        {'Y', {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
        {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
        {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
        {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
        {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
        {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
        {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}}, {',', {0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08}},
        {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}}, {'=', {0x00, 0x00, 0x1F, 0x00, 0x1F, 0x00, 0x00}},
        {'+', {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00}}, {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
        {'?', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04}}, {'/', {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x00}},
        {'(', {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02}}, {')', {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08}},
    };
    return font;
}

// PNG numbers have their highest byte first: 300 is 0x0000012C and is written as 00 00 01 2C.
void bigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += static_cast<char>((value >> shift) & 0xFF);
    }
}

void chunk(std::string& out, const char* type, const std::string& data) {
    // The length counts the data alone, while the checksum covers the type as well, which is why
    // the two are joined before crc32. A chunk without data still takes 12 bytes.
    bigEndian(out, static_cast<std::uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    bigEndian(out, crc32(typed));
}

}  // namespace

Canvas::Canvas(int width, int height, std::uint8_t paper)
    : m_width(width), m_height(height), m_pixels(static_cast<std::size_t>(width) * height, paper) {}

void Canvas::dot(int x, int y, std::uint8_t shade) {
    // The test for negative values has to come before the cast below, which would turn them into
    // huge indexes.
    if (x >= 0 && y >= 0 && x < m_width && y < m_height) {
        m_pixels[static_cast<std::size_t>(y) * m_width + x] = shade;
    }
}

void Canvas::fill(int x, int y, int w, int h, std::uint8_t shade) {
    for (int row = y; row < y + h; ++row) {
        for (int column = x; column < x + w; ++column) {
            dot(column, row, shade);
        }
    }
}

void Canvas::line(int x0, int y0, int x1, int y1, std::uint8_t shade, int thickness) {
    // One step per pixel of the longer side leaves no gaps. A line from a point to itself has 0
    // steps and draws one square; the division is skipped for it.
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int i = 0; i <= steps; ++i) {
        const int x = steps == 0 ? x0 : x0 + (x1 - x0) * i / steps;
        const int y = steps == 0 ? y0 : y0 + (y1 - y0) * i / steps;
        // Centres the square on the point: thickness 3 covers x - 1 to x + 1, thickness 2 covers x
        // - 1 and x.
        fill(x - thickness / 2, y - thickness / 2, thickness, thickness, shade);
    }
}

void Canvas::text(int x, int y, const std::string& text, int scale, std::uint8_t shade) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto glyph = glyphs().find(text[i]);
        if (glyph == glyphs().end()) {
            // The position below comes from i, so a character without a glyph, such as a space,
            // still takes up its cell, as textWidth counts it.
            continue;
        }
        for (int row = 0; row < 7; ++row) {
            for (int column = 0; column < 5; ++column) {
                if (glyph->second[row] & (0x10 >> column)) {
                    // A cell is six dots wide, five for the glyph and one as the gap. Character 3,
                    // column 2 at scale 2 starts at x + (18 + 2) * 2 = x + 40.
                    fill(x + (static_cast<int>(i) * 6 + column) * scale, y + row * scale, scale, scale, shade);
                }
            }
        }
    }
}

std::string Canvas::png() const {
    // Rows with filter byte 0, in stored (uncompressed) deflate blocks of at most 65535 bytes.
    std::string raw;
    raw.reserve(static_cast<std::size_t>(m_width + 1) * m_height);
    for (int row = 0; row < m_height; ++row) {
        raw += '\0';
        raw.append(reinterpret_cast<const char*>(&m_pixels[static_cast<std::size_t>(row) * m_width]), m_width);
    }
    std::string deflated = "\x78\x01";
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (const char c : raw) {
        // The Adler-32 sums run over the rows before they are cut into blocks; reducing them at
        // each step keeps them from overflowing.
        a = (a + static_cast<unsigned char>(c)) % 65521;
        b = (b + a) % 65521;
    }
    // A 300 x 300 canvas has 301 * 300 = 90300 bytes here, so it makes one block of 65535 and a
    // last one of 24765.
    for (std::size_t at = 0; at < raw.size() || at == 0; at += 65535) {
        const std::size_t size = std::min<std::size_t>(65535, raw.size() - at);
        const bool last = at + size >= raw.size();
        deflated += static_cast<char>(last ? 1 : 0);
        // The length goes low byte first, followed by its complement: 24765 is 0x60BD, written as
        // BD 60 42 9F.
        deflated += static_cast<char>(size & 0xFF);
        deflated += static_cast<char>(size >> 8);
        deflated += static_cast<char>(~size & 0xFF);
        deflated += static_cast<char>((~size >> 8) & 0xFF);
        deflated.append(raw, at, size);
        if (last) {
            break;
        }
    }
    // Unlike the block lengths, the checksum is stored highest byte first.
    bigEndian(deflated, (b << 16) | a);

    std::string header;
    bigEndian(header, static_cast<std::uint32_t>(m_width));
    bigEndian(header, static_cast<std::uint32_t>(m_height));
    // The explicit length is needed because the literal would otherwise end at its first zero
    // byte.
    header += std::string("\x08\x00\x00\x00\x00", 5);  // 8-bit grey, no interlace
    std::string out = "\x89PNG\r\n\x1a\n";
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", deflated);
    chunk(out, "IEND", {});
    return out;
}

}  // namespace zorvi::demo
