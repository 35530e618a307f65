#pragma once

#include <QHash>
#include <QWidget>

#include "core/providers/provider_container.h"
#include "core/ui/text_field.h"
#include "shells/staff/data/assessment/assessment_profile.h"
#include "shells/staff/data/results/result_row.h"

class QLabel;

namespace zorvi {

class Banner;
class RowFlowLayout;
class StatusPill;

// One score of a row: an outlined field with the component's label, the hint "0-<max>" and the suffix
// "/ <max>". Only digits with at most one point and two decimals can be typed; a number above the maximum
// becomes the maximum. Reports each number typed (0 for an empty field, nothing for a lone ".").
class ScoreField : public TextField {
    Q_OBJECT
public:
    ScoreField(const QString& label, double value, double max, QWidget* parent = nullptr);

    // Shows value unless the number typed already is that value (so typing is never overwritten by an echo
    // of itself); a text that is not a number counts as 0.
    void setValue(double value);
    void setMaximum(double max);
    double maximum() const { return m_max; }

    // "" for 0, "8" for a whole number, else the shortest decimal form ("7.5").
    static QString format(double value);

Q_SIGNALS:
    void valueEdited(double value);

private:
    void onChanged(const QString& text);

    double m_max;
    bool m_echo = false;
};

// The score fields of one row under a profile: a field per active component, in order, three to a line from
// 380 pixels on, else two, and under them the running total out of the possible total with the grade. Each
// edit reports the changed row; a new row or profile updates the fields in place, keeping what is typed.
class ScoreFieldsPublic : public QWidget {
    Q_OBJECT
public:
    static constexpr int kThreePerLineWidth = 380;

    ScoreFieldsPublic(const ResultRow& row, const AssessmentProfile& profile, QWidget* parent = nullptr);

    void setRow(const ResultRow& row);
    void setProfile(const AssessmentProfile& profile);
    const ResultRow& row() const { return m_row; }

    ScoreField* field(const QString& slot) const { return m_fields.value(slot); }
    QList<ScoreField*> fields() const;
    // Fields per line at a width.
    static int fieldsPerLine(int width) { return width >= kThreePerLineWidth ? 3 : 2; }
    QString totalText() const;
    // The grade badge's letter; empty while hidden.
    QString gradeText() const;

Q_SIGNALS:
    void rowChanged(const ResultRow& row);

private:
    void placeFields();
    void showTotal();

    ResultRow m_row;
    AssessmentProfile m_profile;
    QList<AssessmentComponent> m_active;
    QHash<QString, ScoreField*> m_fields;
    RowFlowLayout* m_flow = nullptr;
    QLabel* m_total = nullptr;
    StatusPill* m_grade = nullptr;
};

// Over the score fields of a class while its assessment profile could not be loaded: the fields then hold
// scores to the default maxima, which the teacher is told, with "Try again" to ask for the profile again.
// Hidden while the profile is loaded or loading. A failure already known when it is made is asked again.
class ProfileFallbackBanner : public QWidget {
    Q_OBJECT
public:
    ProfileFallbackBanner(ProviderContainer& container, QString className, QWidget* parent = nullptr);
    ~ProfileFallbackBanner() override;

    QString text() const;

private:
    void present(const AsyncValue<AssessmentProfile>& value);

    ProviderContainer& m_container;
    QString m_className;
    Banner* m_banner = nullptr;
    Subscription m_watch;
};

}  // namespace zorvi
