#include "zorvi_school_app.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/providers/provider_container.h"

namespace zorvi {

using namespace Qt::StringLiterals;

ZorviSchoolApp::ZorviSchoolApp(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(u"ZorviSchoolApp"_s);
    setWindowTitle(kTitle.toString());
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xF8, 0xF9, 0xFA));
    setPalette(pal);

    auto* title = new QLabel(kTitle.toString(), this);
    title->setObjectName(u"title"_s);
    title->setAlignment(Qt::AlignCenter);
    QFont font = title->font();
    font.setPointSize(22);
    title->setFont(font);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
}

}  // namespace zorvi
