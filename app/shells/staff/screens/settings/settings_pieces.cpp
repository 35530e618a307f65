/*
 * Gives the settings views their outcome messages and small headings through two free functions
 * that keep no state.
 */
#include "shells/staff/screens/settings/settings_pieces.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include "core/ui/snack_bar_host.h"
#include "core/ui/theme.h"

namespace zorvi {

using namespace Qt::StringLiterals;

void showSettingsSnack(QWidget* context, const QString& message, bool error) {
    // With a null context, or when no host is found for it, the message is dropped silently.
    if (SnackBarHost* host = context ? SnackBarHost::of(context) : nullptr) {
        host->hideCurrent();
        error ? host->showError(message) : host->showMessage(message);
    }
}

QWidget* settingsSubHeading(const QString& title, const QString& subtitle) {
    auto* heading = new QWidget;
    auto* column = new QVBoxLayout(heading);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(2);
    column->addWidget(Theme::label(title, TextStyle::TitleSmall));
    // Without a subtitle no label is added, so no empty line is left under the title.
    if (!subtitle.isEmpty()) {
        QLabel* muted = Theme::label(subtitle, TextStyle::BodySmall, Theme::colors().onSurfaceVariant);
        muted->setWordWrap(true);
        column->addWidget(muted);
    }
    return heading;
}

}  // namespace zorvi
