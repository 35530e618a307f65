#include "core/ui/write_warning.h"

#include <QVBoxLayout>

namespace zorvi {

WriteWarning::WriteWarning(QWidget* parent) : Banner(Kind::Error, QString(), parent) {
    hide();
}

void WriteWarning::warn(const QString& text) {
    setText(text);
    show();
}

QLayout* WriteWarning::inMargins(const QMargins& margins) {
    // A layout whose only item is hidden is empty: its parent gives it no room, margins included.
    auto* box = new QVBoxLayout;
    box->setContentsMargins(margins);
    box->addWidget(this);
    return box;
}

QWidget* WriteWarning::over(QWidget* pages, const QMargins& margins) {
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(inMargins(margins));
    column->addWidget(pages, 1);
    return holder;
}

void WriteWarning::clear() {
    hide();
    setText(QString());
}

}  // namespace zorvi
