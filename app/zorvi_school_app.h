#pragma once

#include <QWidget>

namespace zorvi {

class ProviderContainer;

// The root view: hosts the application's pages for the life of the application.
class ZorviSchoolApp : public QWidget {
    Q_OBJECT
public:
    explicit ZorviSchoolApp(ProviderContainer& container, QWidget* parent = nullptr);

    static constexpr QStringView kTitle = u"Zorvi Academy";

private:
    ProviderContainer& m_container;
};

}  // namespace zorvi
