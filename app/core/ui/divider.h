#pragma once

#include <QFrame>

namespace zorvi {

// A thin line in the theme's outline-variant colour between groups of content.
class Divider : public QFrame {
    Q_OBJECT
public:
    explicit Divider(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);
};

}  // namespace zorvi
