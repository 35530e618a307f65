#include "core/ui/write_warning.h"

namespace zorvi {

WriteWarning::WriteWarning(QWidget* parent) : Banner(Kind::Error, QString(), parent) {
    hide();
}

void WriteWarning::warn(const QString& text) {
    m_warning = true;
    setText(text);
    show();
}

void WriteWarning::clear() {
    m_warning = false;
    hide();
    setText(QString());
}

}  // namespace zorvi
