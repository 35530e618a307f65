/*
 * Puts one progress spinner in the middle of the page; layout and spinner are owned by the widget.
 */
#include "splash_screen.h"

#include <QVBoxLayout>

#include "core/ui/circular_progress.h"

namespace zorvi {

using namespace Qt::StringLiterals;

SplashScreen::SplashScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(u"SplashScreen"_s);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new CircularProgress(this), 0, Qt::AlignCenter);
}

}  // namespace zorvi
