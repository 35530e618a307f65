/*
 * Builds the page for the appraisal factors and redraws it from two sources it listens to: the
 * controller's state drives the buttons, the error line and the import card, while the provider of
 * the factors drives the list. Both paths can end in rebuildList, which remembers the factors and
 * the deletion it drew, so that news changing neither leaves the rows alone. The buttons start
 * coroutines that hand the work to the controller and show little themselves, since the outcome
 * comes back through the listeners. A coroutine that uses the page after a wait first checks
 * through a QPointer that it still exists.
 */
#include "shells/staff/screens/admin/appraisal/appraisal_factors_screen.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "core/desktop/desktop_providers.h"
#include "core/ui/alert_dialog.h"
#include "core/ui/button.h"
#include "core/ui/card.h"
#include "core/ui/circular_progress.h"
#include "core/ui/drop_down.h"
#include "core/ui/icon_button.h"
#include "core/ui/page_scaffold.h"
#include "core/ui/page_scroll_area.h"
#include "core/ui/palette_colors.h"
#include "core/ui/snack_bar_host.h"
#include "core/ui/text_area.h"
#include "core/ui/theme.h"
#include "shells/shared/utils/document_opener.h"
#include "shells/staff/data/admin/appraisal_rules.h"
#include "shells/staff/data/staff_loaders.h"
#include "shells/staff/screens/exams/exam_page.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

QLabel* factorsText(const QString& text, TextStyle style, const QColor& color) {
    QLabel* label = Theme::label(text, style, color);
    label->setWordWrap(true);
    return label;
}

// What the add dialog closed with.
struct NewFactor {
    QString category;
    QString text;
};

// "Add factor": a category and the factor's text; "Add" only while the text is not blank.
QCoro::Task<std::optional<NewFactor>> askNewFactor(QWidget* parent) {
    // The dialog starts with the first category chosen and "Add" disabled, so it cannot be
    // accepted with that button before some text has been typed.
    auto* dialog = new AlertDialog(parent, u"Add factor"_s);
    dialog->setObjectName(u"addFactorDialog"_s);
    auto* category = new DropDown(u"Category"_s, appraisalCategories());
    category->setObjectName(u"addFactorCategory"_s);
    category->setCurrentText(appraisalCategories().first());
    dialog->contentLayout()->addWidget(category);
    auto* factor = new TextArea(u"Factor"_s, 1, 3);
    factor->setObjectName(u"addFactorText"_s);
    dialog->contentLayout()->addWidget(factor);
    dialog->addAction(u"Cancel"_s, QDialog::Rejected);
    Button* add = dialog->addAction(u"Add"_s, QDialog::Accepted, Button::Variant::Filled);
    add->setEnabled(false);
    // The answer is kept in a struct shared with the handlers and this coroutine, so nothing after
    // the wait has to read the dialog's widgets again.
    auto chosen = std::make_shared<NewFactor>();
    // The text is trimmed before it is judged and kept: three spaces leave "Add" disabled, and "
    // Punctual " is kept as "Punctual". With the button as context object, the connection ends
    // when the button is destroyed.
    QObject::connect(factor, &TextArea::textChanged, add, [add, factor, category, chosen] {
        chosen->text = factor->text().trimmed();
        chosen->category = category->currentText();
        add->setEnabled(!chosen->text.isEmpty());
    });
    QObject::connect(category, &DropDown::currentChanged, add,
                     [chosen](int, const QString& text) { chosen->category = text; });
    // The preselection above was made before the handlers were connected, so the initial category
    // is copied once by hand.
    chosen->category = category->currentText();
    // The zero timer puts the focus off until the event loop runs again, by when showModal has
    // been called. With the field as context object, the call is dropped if the field is gone by
    // then.
    QTimer::singleShot(0, factor, [factor] { factor->editor()->setFocus(); });
    const int result = co_await showModal(dialog);
    // The blank text is tested again, so a dialog accepted by some other way than the button still
    // adds nothing.
    if (result != QDialog::Accepted || chosen->text.isEmpty()) {
        co_return std::nullopt;
    }
    co_return *chosen;
}

}  // namespace

AppraisalFactorsScreen::AppraisalFactorsScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(u"AppraisalFactorsScreen"_s);
    m_scaffold = examPageScaffold(this, u"Appraisal factors"_s, [this]() -> QCoro::Task<> { return refresh(); });

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(factorsText(u"Download the template, add one factor per row with its category, then upload it. "
                                  u"Duplicates and rows with an unknown category are skipped and reported."_s,
                                  TextStyle::BodyMedium, PaletteColors::kInkMuted));
    // The bullets come from appraisalCategories(), the same list the add dialog offers, so the
    // hint and the dialog cannot drift apart.
    QStringList hint{u"Category must match exactly one of:"_s};
    for (const QString& category : appraisalCategories()) {
        hint.append(u"\u2022 "_s + category);
    }
    QLabel* categories = factorsText(hint.join(u'\n'), TextStyle::BodySmall, Theme::colors().onSurfaceVariant);
    categories->setObjectName(u"factorsCategoryHint"_s);
    column->addWidget(categories);
    m_template = new Button(u"download"_s, u"Download template"_s, Button::Variant::Outlined);
    m_template->setObjectName(u"factorsTemplate"_s);
    column->addWidget(m_template);
    m_upload = new Button(u"upload"_s, u"Upload filled CSV"_s, Button::Variant::Filled);
    m_upload->setObjectName(u"factorsUpload"_s);
    column->addWidget(m_upload);
    m_add = new Button(u"add"_s, u"Add a single factor"_s, Button::Variant::Text);
    m_add->setObjectName(u"factorsAdd"_s);
    column->addWidget(m_add, 0, Qt::AlignLeft);
    m_error = factorsText(QString(), TextStyle::BodyMedium, Theme::colors().error);
    m_error->setObjectName(u"factorsError"_s);
    column->addWidget(m_error);
    m_importCard = new Card(Card::Style::Outlined);
    m_importCard->setObjectName(u"factorsImportCard"_s);
    // The card stays for the life of the page; showState empties and refills only this layout.
    m_importLayout = m_importCard->contentLayout();
    column->addWidget(m_importCard);
    // The rows have a container of their own, so they can be cleared without touching the controls
    // above, and listTexts and the focus check can be confined to it.
    m_list = new QWidget;
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(8);
    column->addWidget(m_list);
    column->addStretch(1);
    m_scaffold->setBody(pageScrollArea(content));

    // Each handler drops the task it is given. A QCoro coroutine runs on without its task object,
    // so nothing here has to keep one.
    connect(m_template, &Button::clicked, this, [this] { openAppraisalFactorTemplate(this, &m_container); });
    connect(m_upload, &Button::clicked, this, [this] { importCsv(); });
    connect(m_add, &Button::clicked, this, [this] { addFactor(); });

    // The subscriptions come after all the widgets, since their callbacks write to those widgets.
    // Each callback also reads the other source: showState reads the factors and showFactors the
    // controller's state.
    m_stateSub = m_container.listen(
        appraisalFactorsControllerProvider, [this](const AppraisalFactorsState& next) { showState(next); }, true);
    m_factorsSub = m_container.listen(
        appraisalFactorsProvider(QString()),
        [this](const AsyncValue<QList<AppraisalFactor>>& next) { showFactors(next); }, true);
}

AppraisalFactorsScreen::~AppraisalFactorsScreen() = default;

std::shared_ptr<AppraisalFactorsController> AppraisalFactorsScreen::controller() const {
    return m_container.read(appraisalFactorsControllerProvider.controller());
}

// Waits on the same provider instance the page listens to, but drops the value: the listener does
// the redrawing. The exception is caught so that whoever awaits the refresh sees it end normally
// even when the reading failed.
QCoro::Task<> AppraisalFactorsScreen::refresh() {
    m_container.invalidate(appraisalFactorsProvider);
    try {
        auto loading = m_container.readFuture(appraisalFactorsProvider(QString()));
        co_await loading;
    } catch (const std::exception&) {
        // The list shows the failure.
    }
}

// The factor is taken by value, so the coroutine owns its copy while the question is open, even if
// the list is rebuilt meanwhile.
QCoro::Task<> AppraisalFactorsScreen::deleteFactor(AppraisalFactor factor) {
    QPointer<AppraisalFactorsScreen> self(this);
    const QString text = u'"' + factor.factor + u"\" will be removed from "_s + factor.category +
                         u". Appraisal reports that already scored this factor may lose its line."_s;
    QCoro::Task<bool> asking = AlertDialog::confirm(this, u"Delete factor?"_s, text, u"Delete"_s);
    const bool yes = co_await asking;
    // The page may have been closed during the question, so this check has to come before
    // controller(), which reaches into m_container.
    if (!self || !yes) {
        co_return;
    }
    QCoro::Task<> deleting = controller()->deleteFactor(factor.id);
    co_await deleting;
}

QCoro::Task<> AppraisalFactorsScreen::addFactor() {
    QPointer<AppraisalFactorsScreen> self(this);
    QCoro::Task<std::optional<NewFactor>> asking = askNewFactor(this);
    const std::optional<NewFactor> chosen = co_await asking;
    // Covers the page being gone as well as a cancelled dialog. The page is checked a second time
    // after the adding, because that is another wait in which it can be closed.
    if (!self || !chosen) {
        co_return;
    }
    QCoro::Task<bool> adding = controller()->addFactor(chosen->category, chosen->text);
    const bool added = co_await adding;
    if (self && added) {
        if (SnackBarHost* snacks = SnackBarHost::of(this)) {
            snacks->showMessage(u"Factor added."_s);
        }
    }
}

// Returns nothing about the outcome: an error or an import result in the controller's state is
// drawn by showState.
QCoro::Task<> AppraisalFactorsScreen::importCsv() {
    QCoro::Task<> importing = controller()->importCsv(m_container.read(fileDialogProvider));
    co_await importing;
}

QStringList AppraisalFactorsScreen::importLines() const {
    QStringList lines;
    // isVisibleTo asks whether the card would show if the page did, so the answer does not depend
    // on the page being on the screen.
    if (!m_importCard->isVisibleTo(this)) {
        return lines;
    }
    for (const QLabel* label : m_importCard->findChildren<QLabel*>()) {
        if (label->isVisibleTo(m_importCard)) {
            lines.append(label->text());
        }
    }
    return lines;
}

QStringList AppraisalFactorsScreen::listTexts() const {
    QStringList texts;
    // Only the headings and the single message carry this object name. The labels of the factors
    // themselves have none and are left out.
    for (const QLabel* label : m_list->findChildren<QLabel*>(u"factorsListText"_s)) {
        if (label->isVisibleTo(m_list)) {
            texts.append(label->text());
        }
    }
    return texts;
}

void AppraisalFactorsScreen::showState(const AppraisalFactorsState& state) {
    m_template->setEnabled(!state.uploading);
    m_upload->setEnabled(!state.uploading);
    m_upload->setBusy(state.uploading);
    m_upload->setText(state.uploading ? u"Uploading\u2026"_s : u"Upload filled CSV"_s);
    m_add->setEnabled(!state.uploading);
    m_error->setVisible(state.error.has_value());
    m_error->setText(state.error.value_or(QString()));

    // The card is emptied on every state, with or without a result, so the lines of one import
    // never pile up under those of another.
    examClearLayout(m_importLayout);
    m_importCard->setVisible(state.importResult.has_value());
    if (state.importResult) {
        // A single error is enough to turn the card from the success colour to amber. The first of
        // the lines serves as the card's heading and is set in bold below.
        m_importCard->setBackground(state.importResult->errors.isEmpty() ? PaletteColors::kSuccessFill
                                                                         : PaletteColors::kAmberFill);
        const QStringList lines = appraisalImportLines(*state.importResult);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QLabel* line = factorsText(lines.at(i), i == 0 ? TextStyle::TitleSmall : TextStyle::BodySmall,
                                       Theme::colors().onSurface);
            if (i == 0) {
                QFont bold = line->font();
                bold.setBold(true);
                line->setFont(bold);
            }
            m_importLayout->addWidget(line);
        }
    }
    const AsyncValue<QList<AppraisalFactor>> factors = m_container.read(appraisalFactorsProvider(QString()));
    // The outer optional is empty while no list is drawn, the inner one while nothing is being
    // deleted. If the rows were drawn with no deletion and deletingId becomes 7, the two differ
    // and the list is rebuilt with a spinner in row 7. A state that only starts an upload compares
    // equal and leaves the rows as they are.
    if (factors.hasValue() && (!m_shownDeleting || *m_shownDeleting != state.deletingId)) {
        rebuildList(factors.value(), state);
    }
}

void AppraisalFactorsScreen::showFactors(const AsyncValue<QList<AppraisalFactor>>& factors) {
    if (factors.hasValue() && !factors.hasError()) {
        // An equal list is not drawn again. A different one is drawn with the controller's current
        // state, so a deletion still running keeps its spinner.
        if (!m_shownFactors || *m_shownFactors != factors.value()) {
            rebuildList(factors.value(), controller()->state());
        }
        return;
    }
    if (factors.isLoading() && m_shownFactors) {
        return;  // the list shown stays while it is read again
    }
    examClearLayout(m_listLayout);
    // The buttons go with the rows, so the map is emptied too; otherwise deleteButton would hand
    // out pointers to widgets that are gone. Resetting the two memories makes the next value count
    // as new, even if it equals the list shown before.
    m_deletes.clear();
    m_shownFactors.reset();
    m_shownDeleting.reset();
    if (factors.hasError()) {
        QLabel* failure = factorsText(factors.error(), TextStyle::BodyMedium, Theme::colors().error);
        failure->setObjectName(u"factorsListText"_s);
        m_listLayout->addWidget(failure);
    } else {
        m_listLayout->addWidget(new CircularProgress, 0, Qt::AlignCenter);
    }
}

void AppraisalFactorsScreen::rebuildList(const QList<AppraisalFactor>& factors, const AppraisalFactorsState& state) {
    m_shownFactors = factors;
    m_shownDeleting = state.deletingId;
    // The focus has to be looked up before the rows are cleared, since a removed button can no
    // longer hold it.
    const bool hadFocus = m_list->isAncestorOf(QApplication::focusWidget());
    examClearLayout(m_listLayout);
    m_deletes.clear();
    if (factors.isEmpty()) {
        QLabel* none = factorsText(u"No factors yet. Download the template and upload it to get started."_s,
                                   TextStyle::BodyMedium, PaletteColors::kInkMuted);
        none->setObjectName(u"factorsListText"_s);
        m_listLayout->addWidget(none);
        return;
    }
    QLabel* heading = Theme::label(QString::number(factors.size()) + u" factors"_s, TextStyle::TitleMedium,
                                   Theme::colors().onSurface);
    heading->setObjectName(u"factorsListText"_s);
    m_listLayout->addWidget(heading);
    IconButton* firstDelete = nullptr;
    for (const AppraisalFactorGroup& group : groupAppraisalFactors(factors)) {
        auto* card = new Card(Card::Style::Outlined);
        QLabel* title = Theme::label(group.category + u" ("_s + QString::number(group.factors.size()) + u')',
                                     TextStyle::TitleSmall, Theme::colors().primary);
        title->setObjectName(u"factorsListText"_s);
        card->contentLayout()->addWidget(title);
        for (const AppraisalFactor& factor : group.factors) {
            auto* row = new QHBoxLayout;
            row->addWidget(factorsText(factor.factor, TextStyle::BodyMedium, Theme::colors().onSurface), 1);
            // An empty deletingId equals no id. While one factor is being deleted, its row has a
            // spinner in place of the button and the buttons of the other rows are disabled, so a
            // second deletion cannot be started from the list.
            if (state.deletingId == factor.id) {
                row->addWidget(new CircularProgress(20, 2.5));
            } else {
                auto* remove = new IconButton(u"delete_outline"_s, u"Delete factor"_s);
                remove->setEnabled(!state.deletingId);
                // The factor is captured by value, because the loop variable refers into the
                // grouped list, which ends with the loop.
                connect(remove, &IconButton::clicked, this, [this, factor] { deleteFactor(factor); });
                // The row being deleted gets no entry, so deleteButton returns null for its id.
                m_deletes.insert(factor.id, remove);
                firstDelete = firstDelete ? firstDelete : remove;
                row->addWidget(remove);
            }
            card->contentLayout()->addLayout(row);
        }
        m_listLayout->addWidget(card);
    }
    // A keyboard user whose button went with the old rows keeps the focus in the list.
    if (hadFocus && firstDelete) {
        firstDelete->setFocus();
    }
}

}  // namespace zorvi
