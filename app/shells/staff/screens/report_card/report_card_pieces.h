#pragma once

// Pieces both report-card tabs show: section headings, the comment counter and the signature controls.

#include <QCoroTask>
#include <QLabel>
#include <QString>
#include <QWidget>
#include <optional>

#include "core/providers/provider_container.h"
#include "shells/staff/data/report_card/report_card_records.h"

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

// Whose signature a section keeps on file: the class teacher's or the approver's.
enum class SignatureOwner { Teacher, Principal };

// The signature on file, the picked image and its upload for the signed-in staff member; the tab reports a
// finished upload in its own banner.
class SignatureSection : public QWidget {
    Q_OBJECT
public:
    SignatureSection(ProviderContainer& container, SignatureOwner owner, QLabel* heading, QWidget* parent = nullptr);

    Banner* onFileNote() const { return m_onFile; }
    StaffButton* chooseButton() const { return m_choose; }
    QLabel* pickedLabel() const { return m_pickedName; }
    IconButton* clearButton() const { return m_clear; }
    StaffButton* uploadButton() const { return m_upload; }
    QLabel* errorLabel() const { return m_error; }

    QCoro::Task<> pick();
    QCoro::Task<> upload();

Q_SIGNALS:
    void uploaded();

private:
    void showState();

    ProviderContainer& m_container;
    SignatureOwner m_owner;
    std::optional<PickedSignatureFile> m_picked;
    bool m_uploading = false;
    std::optional<QString> m_errorText;
    Subscription m_onFileSub;

    Banner* m_onFile = nullptr;
    StaffButton* m_choose = nullptr;
    QWidget* m_pickedBox = nullptr;
    QLabel* m_pickedName = nullptr;
    IconButton* m_clear = nullptr;
    StaffButton* m_upload = nullptr;
    QLabel* m_error = nullptr;
};

}  // namespace zorvi
