#pragma once

// Simple grey pictures for the demo backend's question images and paper pages: a canvas with lines, boxes
// and upper-case text in a small pixel font, written as an uncompressed PNG.

#include <cstdint>
#include <string>
#include <vector>

namespace zorvi::demo {

class Canvas {
public:
    Canvas(int width, int height, std::uint8_t paper = 255);

    void fill(int x, int y, int w, int h, std::uint8_t shade);
    void line(int x0, int y0, int x1, int y1, std::uint8_t shade, int thickness = 1);
    // Upper-case letters, digits, space and ".,:=+-?/()"; other characters are left blank. scale: pixels per
    // dot of the 5 x 7 font.
    void text(int x, int y, const std::string& text, int scale, std::uint8_t shade = 0);
    static int textWidth(const std::string& text, int scale) { return static_cast<int>(text.size()) * 6 * scale; }

    // The picture as an 8-bit grey PNG.
    std::string png() const;

private:
    void dot(int x, int y, std::uint8_t shade);

    int m_width;
    int m_height;
    std::vector<std::uint8_t> m_pixels;
};

}  // namespace zorvi::demo
