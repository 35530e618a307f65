#pragma once

#include <QWidget>

namespace zorvi {

class ProviderContainer;

// Stand-in for one lesson plan, pushed on top of the page that opened it (a notification's deep link),
// until the lesson plan screens are built: the app bar "Lesson plan" with a back arrow.
class LessonPlanDetailScreen : public QWidget {
    Q_OBJECT
public:
    LessonPlanDetailScreen(ProviderContainer& container, qint64 planId, bool review, QWidget* parent = nullptr);

    qint64 planId() const { return m_planId; }
    bool isReview() const { return m_review; }

private:
    qint64 m_planId;
    bool m_review;
};

}  // namespace zorvi
