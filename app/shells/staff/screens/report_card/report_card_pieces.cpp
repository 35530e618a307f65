#include "shells/staff/screens/report_card/report_card_pieces.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/ui/banner.h"
#include "core/ui/card.h"
#include "core/ui/icon_button.h"
#include "core/ui/icon_label.h"
#include "core/ui/theme.h"
#include "shells/staff/data/report_card_rules.h"
#include "shells/staff/widgets/staff_button.h"

namespace zorvi {

using namespace Qt::StringLiterals;

QLabel* reportCardSectionLabel(const QString& text) {
    auto* label = Theme::label(text, TextStyle::LabelMedium, Theme::colors().onSurfaceVariant);
    QFont font = label->font();
    font.setCapitalization(QFont::AllUppercase);
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    label->setFont(font);
    label->setContentsMargins(0, 8, 0, 4);
    return label;
}

CommentCounter::CommentCounter(QWidget* parent) : QLabel(parent) {
    setObjectName(u"commentCounter"_s);
    setComment(QString());
}

void CommentCounter::setComment(const QString& comment) {
    setText(commentCounterText(comment.size()));
    QColor color;
    switch (commentCounterLevel(comment.size())) {
        case CounterLevel::Plenty:
            color = Theme::colors().success;
            break;
        case CounterLevel::Few:
            color = Theme::colors().warning;
            break;
        case CounterLevel::None:
            color = Theme::colors().error;
            break;
    }
    Theme::setTextStyle(this, TextStyle::LabelMedium, color);
}

SignatureSection::SignatureSection(QLabel* heading, QWidget* parent) : QWidget(parent) {
    setObjectName(u"signatureSection"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(heading);

    m_onFile = new Banner(Banner::Kind::Success, u"Signature already on file."_s);
    m_onFile->setCompact(true);
    column->addWidget(m_onFile);

    m_choose = new StaffButton(u"Choose signature image"_s, u"attach_file"_s, false);
    m_choose->setObjectName(u"chooseSignatureButton"_s);
    connect(m_choose, &QPushButton::clicked, this, &SignatureSection::pickRequested);
    column->addWidget(m_choose);

    auto* box = new Card(Card::Style::Filled);
    box->setPadding(8);
    auto* row = new QHBoxLayout;
    row->addWidget(new IconLabel(u"image"_s, Theme::colors().onSurfaceVariant));
    m_pickedName = Theme::label(QString(), TextStyle::BodyMedium);
    m_pickedName->setWordWrap(true);
    row->addWidget(m_pickedName, 1);
    m_clear = new IconButton(u"close"_s, u"Clear"_s);
    connect(m_clear, &QToolButton::clicked, this, &SignatureSection::clearRequested);
    row->addWidget(m_clear);
    box->contentLayout()->addLayout(row);
    m_pickedBox = box;
    column->addWidget(box);

    m_upload = new StaffButton(u"Upload signature"_s, u"upload"_s, true);
    m_upload->setObjectName(u"uploadSignatureButton"_s);
    connect(m_upload, &QPushButton::clicked, this, &SignatureSection::uploadRequested);
    column->addWidget(m_upload);

    m_error = Theme::label(QString(), TextStyle::BodySmall, Theme::colors().error);
    m_error->setWordWrap(true);
    column->addWidget(m_error);
    showState(false, std::nullopt, false, std::nullopt);
}

void SignatureSection::showState(bool onFile, const std::optional<PickedSignatureFile>& picked, bool uploading,
                                 const std::optional<QString>& error) {
    m_onFile->setVisible(onFile);
    m_choose->setVisible(!picked);
    m_choose->setText(onFile ? u"Replace signature"_s : u"Choose signature image"_s);
    m_choose->setEnabled(!uploading);
    m_pickedBox->setVisible(picked.has_value());
    m_upload->setVisible(picked.has_value());
    if (picked) {
        m_pickedName->setText(picked->name + u"  ("_s + picked->sizeLabel() + u')');
    }
    m_clear->setEnabled(!uploading);
    m_upload->setEnabled(!uploading);
    m_upload->setBusy(uploading);
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
}

}  // namespace zorvi
