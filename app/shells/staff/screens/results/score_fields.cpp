/*
 * Turns typed text into scores and keeps a row, its total and its grade in step. An edit runs from
 * ScoreField::onChanged through valueEdited into the row held by ScoreFieldsPublic, which
 * refreshes the total and then emits rowChanged. Values set by code take the other way, through
 * setValue, and are not reported back, so an owner may answer rowChanged with setRow without
 * starting a loop. The fallback banner stands apart from this and follows only the profile
 * provider of its class.
 */
#include "shells/staff/screens/results/score_fields.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <cmath>

#include "core/format/text_format.h"
#include "core/ui/banner.h"
#include "core/ui/row_flow_layout.h"
#include "core/ui/status_pill.h"
#include "core/ui/theme.h"
#include "shells/staff/data/staff_loaders.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

QString wholeNumber(double value) {
    return fixedDecimals(value, 0);
}

// A bar of one line that carries the tint of its background.
class TintedBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The colour is read from the theme at each paint, not stored.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::withAlpha(Theme::colors().primary, 0.08));
        painter.drawRoundedRect(rect(), Theme::kCornerSmall, Theme::kCornerSmall);
    }
};

}  // namespace

// ---- one field ---------------------------------------------------------------------------------------------

ScoreField::ScoreField(const QString& label, double value, double max, QWidget* parent)
    : TextField(label, {}, parent), m_max(max) {
    // Each part is optional, so an empty text and a lone "." match as well, which lets a field be
    // cleared or begun with the point. There is no end anchor: of "12.345" the leading match is
    // "12.34".
    static const QRegularExpression kScore(u"^\\d*\\.?\\d{0,2}"_s);
    setLeadingMatch(kScore);
    setMaximum(max);
    lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Set before the connection below, so the starting value does not count as an edit.
    setValue(value);
    connect(this, &TextField::textChanged, this, &ScoreField::onChanged);
    // Enter moves on to the next field, as "next" does on a phone's keyboard.
    connect(this, &TextField::submitted, this, [this] { focusNextChild(); });
}

QString ScoreField::format(double value) {
    if (value == 0) {
        return {};
    }
    // The bound keeps the cast within the range of qint64 and turns away infinity, which also
    // equals its own truncation. 8.0 gives "8" here, while 7.5 falls through to the shortest form.
    if (std::trunc(value) == value && std::abs(value) < 1e15) {
        return QString::number(qint64(value));
    }
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// A number already typed is not checked against the new maximum here; onChanged does that at the
// next edit. Hint and suffix show the maximum without decimals, but the limit applied is the exact
// m_max.
void ScoreField::setMaximum(double max) {
    m_max = max;
    setHint(u"0-"_s + wholeNumber(max));
    setSuffix(u"/ "_s + wholeNumber(max));
}

void ScoreField::setValue(double value) {
    bool ok = false;
    double typed = text().toDouble(&ok);
    if (!ok) {
        typed = 0;
    }
    // Numbers are compared, not texts: with "7.50" typed, an incoming 7.5 changes nothing, where
    // setText would rewrite the text under the cursor. An empty field likewise stays as it is for
    // 0.
    if (typed == value) {
        return;
    }
    // While m_echo is set onChanged returns at once, so the new text is not reported as an edit.
    m_echo = true;
    setText(format(value));
    m_echo = false;
}

void ScoreField::onChanged(const QString& text) {
    if (m_echo) {
        return;
    }
    // Handled before the conversion, which fails for an empty text and would leave the old score
    // in the row.
    if (text.isEmpty()) {
        Q_EMIT valueEdited(0);
        return;
    }
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok) {
        return;
    }
    // With a maximum of 10, typing "12" puts "10" in the field, moves the cursor to the end and
    // reports 10 once; m_echo keeps the replaced text from being reported too.
    if (value > m_max) {
        m_echo = true;
        setText(format(m_max));
        lineEdit()->setCursorPosition(int(lineEdit()->text().size()));
        m_echo = false;
        Q_EMIT valueEdited(m_max);
        return;
    }
    Q_EMIT valueEdited(value);
}

// ---- the fields of a row -----------------------------------------------------------------------------------

ScoreFieldsPublic::ScoreFieldsPublic(const ResultRow& row, const AssessmentProfile& profile, QWidget* parent)
    : QWidget(parent), m_row(row) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* fieldsHolder = new QWidget;
    m_flow = new RowFlowLayout([](int width, int) { return fieldsPerLine(width); }, 10, 12, fieldsHolder);
    m_flow->setContentsMargins(0, 0, 0, 0);
    column->addWidget(fieldsHolder);

    auto* bar = new TintedBar;
    bar->setObjectName(u"scoreTotalBar"_s);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(12, 8, 12, 8);
    barRow->addWidget(Theme::label(u"Total"_s, TextStyle::TitleSmall));
    barRow->addStretch(1);
    m_total = Theme::label(QString(), TextStyle::TitleSmall, Theme::colors().primary);
    m_total->setObjectName(u"scoreTotal"_s);
    barRow->addWidget(m_total);
    m_grade = new StatusPill(QString(), Theme::colors().onPrimary, Theme::colors().primary);
    m_grade->setObjectName(u"scoreGrade"_s);
    barRow->addWidget(m_grade);
    column->addWidget(bar);
    // Must come last: it fills m_flow and writes to m_total and m_grade, which are null until
    // created above.
    setProfile(profile);
}

QList<ScoreField*> ScoreFieldsPublic::fields() const {
    QList<ScoreField*> ordered;
    // The order comes from m_active, since a QHash has none. setProfile gives each active slot its
    // entry.
    for (const AssessmentComponent& component : m_active) {
        ordered.append(m_fields.value(component.slot));
    }
    return ordered;
}

void ScoreFieldsPublic::setProfile(const AssessmentProfile& profile) {
    m_profile = profile;
    m_active = profile.activeOrdered();
    // Fields are known by their slot: one that stays keeps its text and focus.
    QHash<QString, ScoreField*> kept;
    for (const AssessmentComponent& component : m_active) {
        // Taking fields out leaves in m_fields just those whose component is no longer active.
        // Going from slots A, B to B, C moves B over, creates C and leaves A to be deleted below.
        // The score of A stays in m_row, and a field made for it later starts from there.
        ScoreField* field = m_fields.take(component.slot);
        if (!field) {
            field = new ScoreField(component.label, m_row.valueForSlot(component.slot), component.max);
            field->setObjectName(u"score_"_s + component.slot);
            // Copied because the lambda outlives the loop's reference into m_active.
            const QString slot = component.slot;
            connect(field, &ScoreField::valueEdited, this, [this, slot](double value) {
                // The row changes first, so the total and the receivers of rowChanged see the new
                // score.
                m_row = m_row.withSlot(slot, value);
                showTotal();
                Q_EMIT rowChanged(m_row);
            });
        } else {
            field->setLabel(component.label);
            field->setMaximum(component.max);
        }
        kept.insert(component.slot, field);
    }
    qDeleteAll(m_fields);
    m_fields = kept;
    // Needs the new m_fields, which fields() reads.
    placeFields();
    showTotal();
}

void ScoreFieldsPublic::placeFields() {
    // Deleting a layout item does not delete its widget, so the fields survive and can be added
    // again in the new order.
    while (QLayoutItem* item = m_flow->takeAt(0)) {
        delete item;
    }
    for (ScoreField* field : fields()) {
        m_flow->addWidget(field);
    }
}

void ScoreFieldsPublic::setRow(const ResultRow& row) {
    m_row = row;
    for (const AssessmentComponent& component : m_active) {
        m_fields.value(component.slot)->setValue(row.valueForSlot(component.slot));
    }
    showTotal();
}

void ScoreFieldsPublic::showTotal() {
    double possible = 0;
    for (const AssessmentComponent& component : m_active) {
        possible += component.max;
    }
    // With maxima of 10, 20 and 70 and a total of 57.5, the label reads "57.5 / 100". A total of 0
    // hides the grade, so a row without scores is not graded.
    const double total = m_profile.totalOf(m_row);
    m_total->setText(fixedDecimals(total, 1) + u" / "_s + wholeNumber(possible));
    m_grade->setVisible(total > 0);
    m_grade->setText(total > 0 ? m_profile.gradeFor(total).letter : QString());
}

QString ScoreFieldsPublic::totalText() const {
    return m_total->text();
}

QString ScoreFieldsPublic::gradeText() const {
    // Asks whether the badge itself is hidden, so the answer holds even before the window is
    // shown, when isVisible() would be false.
    return m_grade->isVisibleTo(this) ? m_grade->text() : QString();
}

ProfileFallbackBanner::ProfileFallbackBanner(ProviderContainer& container, QString className, QWidget* parent)
    : QWidget(parent), m_container(container), m_className(std::move(className)) {
    setObjectName(u"profileFallbackBanner"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_banner = new Banner(Banner::Kind::Warning, QString());
    m_banner->setAction(u"Try again"_s);
    // The outcome comes back through m_watch, not from this call.
    connect(m_banner, &Banner::actionTriggered, this,
            [this] { m_container.invalidate(assessmentProfileProvider(m_className)); });
    column->addWidget(m_banner);
    // A failure another screen met is not taken as the answer: this one asks again.
    if (const AsyncValue<AssessmentProfile> known = m_container.read(assessmentProfileProvider(m_className));
        known.hasError() && !known.isLoading()) {
        m_container.invalidate(assessmentProfileProvider(m_className));
    }
    // Comes after the banner is made, because present() writes to it.
    m_watch = m_container.listen(
        assessmentProfileProvider(m_className), [this](const AsyncValue<AssessmentProfile>& next) { present(next); },
        true);
}

ProfileFallbackBanner::~ProfileFallbackBanner() = default;

QString ProfileFallbackBanner::text() const {
    return m_banner->text();
}

void ProfileFallbackBanner::present(const AsyncValue<AssessmentProfile>& value) {
    // An error that is being reloaded does not count as failed, so the banner hides while a new
    // attempt runs.
    const bool failed = value.hasError() && !value.isLoading();
    if (failed) {
        m_banner->setText(u"The assessment profile of "_s + m_className + u" could not be loaded: "_s + value.error() +
                          u" Scores are held to the default maximum marks until it loads."_s);
    }
    setVisible(failed);
}

}  // namespace zorvi
