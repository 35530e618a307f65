#pragma once

// The main window's place and size, given in logical units at 96 dots per inch and scaled to the monitor.

namespace zorvi::host {

struct WindowRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const WindowRect&, const WindowRect&) = default;
};

inline constexpr int kBaseDpi = 96;
inline constexpr WindowRect kMainWindowRect{10, 10, 1280, 720};

// Each value times dpi / 96, truncated toward zero: 1280 × 720 at (10, 10) is (12, 12) 1600 × 900 at 120.
WindowRect scaleForDpi(WindowRect logical, unsigned dpi);

}  // namespace zorvi::host
