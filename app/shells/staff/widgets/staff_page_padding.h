#pragma once

#include <QMargins>

namespace zorvi {

// The padding of a staff page: 16 on every side.
inline QMargins staffPagePadding() {
    return {16, 16, 16, 16};
}

}  // namespace zorvi
