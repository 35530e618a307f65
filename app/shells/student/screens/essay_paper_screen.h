#pragma once

#include <QWidget>

namespace zorvi {

class ProviderContainer;

// Stand-in for the essay paper of one exam, until it is built.
class EssayPaperScreen : public QWidget {
    Q_OBJECT
public:
    EssayPaperScreen(ProviderContainer& container, qint64 examId, QWidget* parent = nullptr);

    qint64 examId() const { return m_examId; }

private:
    qint64 m_examId;
};

}  // namespace zorvi
