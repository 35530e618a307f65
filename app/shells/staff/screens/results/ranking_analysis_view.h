#pragma once

#include <QHash>
#include <QWidget>
#include <optional>

#include "core/providers/provider_container.h"
#include "shells/staff/data/assessment/assessment_profile.h"
#include "shells/staff/data/results/results_analysis.h"

class QScrollArea;

namespace zorvi {

class AsyncPager;
class EmptyState;

// The class analysis of one class for a term and session: the server's class performance report (figures,
// grade distribution, ranking, kept in the server's order) and the best students of each subject, worked out
// from every subject's saved scores, four requests at a time.
class RankingAnalysisView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSubjectRequests = 4;

    RankingAnalysisView(ProviderContainer& container, QString className, QString term, QString session,
                        AssessmentProfile profile, QWidget* parent = nullptr);

    // "rank|<class>|<term>|<session>": a view for other values is a new view.
    QString identity() const;
    // Grades, colours and the possible total follow the new profile; the data stay.
    void setProfile(const AssessmentProfile& profile);

    QCoro::Task<> load();

    bool isLoading() const { return m_loading; }
    bool isLoadingSubjects() const { return m_subjectsLoading; }
    std::optional<QString> error() const { return m_error; }
    const QList<Json>& ranking() const { return m_ranking; }
    const ClassFigures& figures() const { return m_figures; }
    const QList<SubjectBest>& subjectBests() const { return m_bests; }
    EmptyState* emptyState() const { return m_empty; }
    // The texts shown, top to bottom (for tests).
    QStringList shownTexts() const;

    // The analysis's colour of a grade, by its first letter (trimmed, capitalised); grey for anything else.
    static QColor gradePalette(const QString& grade);
    // A total as the subject cards show it: no decimals when whole, else one.
    static QString totalText(double total);

private:
    static QCoro::Task<> runLoad(QPointer<RankingAnalysisView> self, quint64 generation);
    static QCoro::Task<> loadSubjects(QPointer<RankingAnalysisView> self, quint64 generation);
    void render();
    QWidget* summaryTiles();
    QWidget* distributionCard();
    QWidget* subjectSection();
    QWidget* rankRow(const Json& entry, int index);

    ProviderContainer& m_container;
    QString m_className;
    QString m_term;
    QString m_session;
    AssessmentProfile m_profile;
    bool m_loading = true;
    std::optional<QString> m_error;
    QList<Json> m_ranking;
    ClassFigures m_figures;
    bool m_subjectsLoading = false;
    QList<SubjectBest> m_bests;
    quint64 m_generation = 0;

    AsyncPager* m_pages = nullptr;
    EmptyState* m_empty = nullptr;
    QScrollArea* m_scroll = nullptr;
};

}  // namespace zorvi
