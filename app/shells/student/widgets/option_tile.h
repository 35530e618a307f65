#pragma once

#include <QFrame>
#include <QString>
#include <optional>

class QLabel;

namespace zorvi {

class ProviderContainer;
class QuestionHtml;

// One answer option of a question: a rounded card with a square letter badge and the option's text. Green
// border and fill with a filled badge when selected. Clicking it, or Enter and Space when focused, emits
// chosen() while enabled.
class OptionTile : public QFrame {
    Q_OBJECT
public:
    OptionTile(ProviderContainer& container, QString letter, const QString& html, std::optional<qint64> examId,
               std::optional<QString> standaloneScope, QWidget* parent = nullptr);

    QString letter() const { return m_letter; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QuestionHtml* content() const { return m_content; }

Q_SIGNALS:
    void chosen();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    QString m_letter;
    bool m_selected = false;
    QLabel* m_badge = nullptr;
    QuestionHtml* m_content = nullptr;
};

}  // namespace zorvi
