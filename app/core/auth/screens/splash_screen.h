#pragma once

#include <QWidget>

namespace zorvi {

// The page of "/splash" while the stored session is being restored: a centred progress spinner.
class SplashScreen : public QWidget {
    Q_OBJECT
public:
    explicit SplashScreen(QWidget* parent = nullptr);
};

}  // namespace zorvi
