#pragma once

// Pieces both report-card tabs show: section headings, the comment counter and the signature controls.

#include <QLabel>
#include <QString>
#include <QWidget>
#include <optional>

#include "shells/staff/data/report_card_records.h"

class QVBoxLayout;

namespace zorvi {

class Banner;
class IconButton;
class StaffButton;

// A heading in capitals, small, bold and muted.
QLabel* reportCardSectionLabel(const QString& text);

// "<length>/200" (" (<n> left)" near the limit): green, amber near the limit, red at it.
class CommentCounter : public QLabel {
    Q_OBJECT
public:
    explicit CommentCounter(QWidget* parent = nullptr);
    void setComment(const QString& comment);
};

// The signature on file, the picked image and the upload; the tab owns the state and reacts to the signals.
class SignatureSection : public QWidget {
    Q_OBJECT
public:
    SignatureSection(QLabel* heading, QWidget* parent = nullptr);

    void showState(bool onFile, const std::optional<PickedSignatureFile>& picked, bool uploading,
                   const std::optional<QString>& error);

    Banner* onFileNote() const { return m_onFile; }
    StaffButton* chooseButton() const { return m_choose; }
    QLabel* pickedLabel() const { return m_pickedName; }
    IconButton* clearButton() const { return m_clear; }
    StaffButton* uploadButton() const { return m_upload; }
    QLabel* errorLabel() const { return m_error; }

Q_SIGNALS:
    void pickRequested();
    void clearRequested();
    void uploadRequested();

private:
    Banner* m_onFile = nullptr;
    StaffButton* m_choose = nullptr;
    QWidget* m_pickedBox = nullptr;
    QLabel* m_pickedName = nullptr;
    IconButton* m_clear = nullptr;
    StaffButton* m_upload = nullptr;
    QLabel* m_error = nullptr;
};

}  // namespace zorvi
