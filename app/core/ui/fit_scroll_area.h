#pragma once

#include <QScrollArea>

namespace zorvi {

// A vertical scroll area that asks for its content's whole height, so a bottom sheet or dialog sized to its
// content grows with it up to its own limit and scrolls beyond (also when the content changes later). The
// content is resized to the area's width and shows the background of what holds the area.
class FitScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit FitScrollArea(QWidget* content, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace zorvi
