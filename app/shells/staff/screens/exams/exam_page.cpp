#include "shells/staff/screens/exams/exam_page.h"

#include <QKeySequence>
#include <QLabel>
#include <QShortcut>
#include <QVBoxLayout>

#include "core/auth/router/router.h"
#include "core/format/text_format.h"
#include "core/ui/theme.h"

namespace zorvi {

using namespace Qt::StringLiterals;

PageScaffold* examPageScaffold(QWidget* page, const QString& title, PageScaffold::RefreshAction refresh) {
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scaffold = new PageScaffold(title, page);
    outer->addWidget(scaffold);
    scaffold->setBackButtonVisible(true);
    const auto leave = [] {
        Navigator* navigator = rootNavigatorKey.currentNavigator();
        if (navigator && navigator->router()->canPop()) {
            navigator->router()->pop();
        }
    };
    QObject::connect(scaffold, &PageScaffold::backRequested, page, leave);
    auto* back = new QShortcut(QKeySequence(QKeySequence::Back), page);
    QObject::connect(back, &QShortcut::activated, page, leave);
    scaffold->setRefreshAction(std::move(refresh), u"Refresh"_s);
    return scaffold;
}

QWidget* examColumn(QVBoxLayout** layout, int spacing) {
    auto* widget = new QWidget;
    *layout = new QVBoxLayout(widget);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    (*layout)->setSpacing(spacing);
    return widget;
}

QLabel* examHelpText(const QString& text) {
    QLabel* label = Theme::label(text, TextStyle::BodySmall, Theme::colors().onSurfaceVariant);
    label->setWordWrap(true);
    return label;
}

QString examRealText(double value) {
    return jsonValueAsText(Json(value));
}

void examClearLayout(QVBoxLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

}  // namespace zorvi
