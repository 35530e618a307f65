/*
 * Stacks the refusal text at index 0 and the scrolled form at index 1, the order setAllowed()
 * relies on. The first widget added becomes current, so the text shows until access is allowed.
 */
#include "shells/staff/widgets/permission_gate.h"

#include <QLabel>

#include "core/ui/page_scroll_area.h"
#include "core/ui/theme.h"

namespace zorvi {

PermissionGate::PermissionGate(const QString& deniedText, QWidget* form, QWidget* parent) : QStackedWidget(parent) {
    m_denied = Theme::label(deniedText, TextStyle::BodyMedium, Theme::colors().onSurfaceVariant);
    m_denied->setAlignment(Qt::AlignCenter);
    m_denied->setWordWrap(true);
    addWidget(m_denied);
    addWidget(pageScrollArea(form));
}

void PermissionGate::setAllowed(bool allowed) {
    setCurrentIndex(allowed ? 1 : 0);
}

}  // namespace zorvi
