#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/platform/file_dialog.h"

class QWidget;

namespace zorvi {

class ProviderContainer;

// One file chosen in the file dialog; none when the user cancelled, the dialog could not be shown (its reason in an
// error snack bar while context is shown) or context went meanwhile.
QCoro::Task<std::optional<PickedFile>> pickOneFile(QWidget* context, ProviderContainer* container, QString title,
                                                   QStringList extensions);

}  // namespace zorvi
