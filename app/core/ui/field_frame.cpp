/*
 * Lays out a form field as a box over a message line and paints the box's outline and label by
 * hand. FieldBox holds no state of its own beyond the editor pointer: it asks the frame for focus,
 * error and label position on each paint. Changes of focus, label, prefix or content go through
 * refreshLabel(), which settles whether the label floats, tells the subclass when that flips and
 * repaints. A subclass hands over its widget with setEditor(); icons, prefix and suffix find their
 * place in the row whether they come before or after it.
 */
#include "core/ui/field_frame.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/ui/focus_heir.h"
#include "core/ui/focus_mark.h"
#include "core/ui/icon_button.h"
#include "core/ui/icon_label.h"
#include "core/ui/scroll_focus.h"
#include "core/ui/text_label.h"
#include "core/ui/theme.h"

namespace zorvi {

namespace {

constexpr int kLabelPixelSize = 12;

// Used both for the box's margins in the constructor and for painting, so the space reserved above
// the outline matches the label drawn there.
QFont labelFont() {
    QFont f = Theme::bodySmall();
    f.setPixelSize(kLabelPixelSize);
    return f;
}

// The box: paints the rounded outline with a gap for a floating label, or the label inside when it rests.
class FieldBox : public QWidget {
public:
    explicit FieldBox(FieldFrame* frame) : QWidget(frame), m_frame(frame) {}

    // Where the resting label is drawn: over the editor.
    QWidget* editor = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        const ColorScheme& c = Theme::colors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QFontMetrics fm(labelFont());
        // The outline starts half a label height down, so its top edge runs through the middle of
        // the floating label: with a height of 16 the label fills 0 to 16 and the edge lies near
        // 8.
        const qreal top = fm.height() / 2.0;
        const QRectF border = QRectF(rect()).adjusted(1, top, -1, -1);
        const bool focused = m_frame->hasFocusWithin();
        const bool floating = m_frame->isLabelFloating();
        QColor color = c.outline;
        qreal width = 1;
        // Disabled wins over error, and error over focus: a focused field with an error keeps the
        // error colour and only gets the thicker line.
        if (!isEnabled()) {
            color = Theme::withAlpha(c.onSurface, 0.12);
        } else if (m_frame->hasError()) {
            color = c.error;
            width = focused ? focusMark::kWidth : 1;
        } else if (focused) {
            // The outline itself turns into the kit's focus mark.
            color = focusMark::color();
            width = focusMark::kWidth;
        }
        const QString label = m_frame->label();
        // The extra 8 leaves 4 pixels on each side of the text. A label 60 wide gets a gap from 12
        // to 80, with its text from 16 to 76.
        const int labelWidth = label.isEmpty() || !floating ? 0 : fm.horizontalAdvance(label) + 8;
        QPainterPath clip;
        clip.addRect(QRectF(rect()));
        if (labelWidth > 0)
            clip.addRect(QRectF(12, 0, labelWidth, fm.height()));
        // The gap lies inside the full rectangle, so odd-even filling counts it twice and leaves
        // it out of the clip. The outline is thus interrupted there without painting over the
        // background.
        clip.setFillRule(Qt::OddEvenFill);
        p.setClipPath(clip);
        p.setPen(QPen(color, width));
        p.setBrush(Qt::NoBrush);
        // A pen is centred on its path; moving the path in by half the width keeps the whole
        // stroke inside border.
        p.drawRoundedRect(border.adjusted(width / 2, width / 2, -width / 2, -width / 2), 4, 4);
        // The floating label sits in the very gap that was cut out, so clipping has to end before
        // it is drawn.
        p.setClipping(false);
        if (label.isEmpty())
            return;
        QColor labelColor = m_frame->hasError() ? c.error : (focused ? c.primary : c.onSurfaceVariant);
        if (!isEnabled())
            labelColor = Theme::withAlpha(c.onSurface, 0.38);
        p.setPen(labelColor);
        if (floating) {
            p.setFont(labelFont());
            p.drawText(QRectF(16, 0, labelWidth, fm.height()), Qt::AlignLeft | Qt::AlignVCenter, label);
        } else if (editor) {
            const QFont resting = Theme::bodyLarge();
            p.setFont(resting);
            const QRect at = editor->geometry();
            // A resting label is cut to the editor's width, which keeps it clear of icons and
            // trailing buttons.
            const QString shown = QFontMetrics(resting).elidedText(label, Qt::ElideRight, at.width());
            p.drawText(QRectF(at.left() + 1, border.top(), at.width(), border.height()),
                       Qt::AlignLeft | Qt::AlignVCenter, shown);
        }
    }

private:
    FieldFrame* m_frame;
};

}  // namespace

FieldFrame::FieldFrame(const QString& label, QWidget* parent) : QWidget(parent), m_label(label) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_box = new FieldBox(this);
    const int top = QFontMetrics(labelFont()).height() / 2;
    m_row = new QHBoxLayout(m_box);
    m_row->setContentsMargins(14, top + 6, 6, 6);
    m_row->setSpacing(10);
    // With a label height of 16, top is 8: the margins are 14 above and 6 below, and a 36-pixel
    // row fills the minimum height of 56 exactly.
    m_box->setMinimumHeight(top + 48);
    column->addWidget(m_box);
    m_message = new TextLabel(this);
    m_message->setWordWrap(true);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setContentsMargins(16, 0, 16, 0);
    m_message->setFont(Theme::bodySmall());
    m_message->hide();
    column->addWidget(m_message);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(label);
    // The focus may leave for a trailing button of the box and go on from there: every move is looked at.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        const auto inBox = [this](QWidget* w) { return w && (w == m_box || m_box->isAncestorOf(w)); };
        if (inBox(old) || inBox(now))
            refreshLabel();
    });
}

// The parts go before the frame does, and their focus going with them must not reach a half-destroyed field.
FieldFrame::~FieldFrame() {
    // Qt's automatic disconnection comes too late here: it happens in QObject's destructor, after
    // QWidget's has deleted the children.
    disconnect(m_focusWatch);
}

bool FieldFrame::hasFocusWithin() const {
    QWidget* focused = QApplication::focusWidget();
    // isAncestorOf() stops at window borders, so focus inside a separate popup window does not
    // count as being in the box.
    return focused && m_box->isAncestorOf(focused);
}

// An empty label counts as floating. The subclass is told only when the state flips, but the box
// is repainted each time, since the focus colour may have changed without it.
void FieldFrame::refreshLabel() {
    const bool floating =
        m_label.isEmpty() || hasFocusWithin() || hasContent() || (m_prefix && !m_prefix->text().isEmpty());
    if (floating != m_floating) {
        m_floating = floating;
        labelFloatingChanged(floating);
    }
    m_box->update();
}

void FieldFrame::setLabel(const QString& label) {
    m_label = label;
    setAccessibleName(label);
    if (m_editor)
        m_editor->setAccessibleName(label);
    refreshLabel();
}

void FieldFrame::setLeadingIcon(const QString& iconName) {
    if (!m_leading) {
        m_leading = new IconLabel(iconName, Theme::colors().onSurfaceVariant, 22, m_box);
        m_row->insertWidget(0, m_leading);
        // m_trailingIndex counts the widgets placed before the editor. Hiding the icon for an
        // empty name leaves it in the row, so the count stays right.
        ++m_trailingIndex;
    }
    m_leading->setIconName(iconName);
    m_leading->setVisible(!iconName.isEmpty());
}

void FieldFrame::setPrefix(const QString& prefix) {
    if (!m_prefix) {
        m_prefix = new QLabel(m_box);
        m_prefix->setTextFormat(Qt::PlainText);
        m_prefix->setFont(Theme::bodyLarge());
        QPalette p = m_prefix->palette();
        p.setColor(QPalette::WindowText, Theme::colors().onSurfaceVariant);
        m_prefix->setPalette(p);
        m_row->insertWidget(m_leading ? 1 : 0, m_prefix);
        ++m_trailingIndex;
        m_row->setSpacing(10);
    }
    m_prefix->setText(prefix);
    m_prefix->setVisible(!prefix.isEmpty());
    // A prefix that has text makes the label float, as the two would otherwise share the empty
    // box.
    refreshLabel();
}

void FieldFrame::setSuffix(const QString& suffix) {
    if (!m_suffix) {
        m_suffix = new QLabel(m_box);
        m_suffix->setTextFormat(Qt::PlainText);
        m_suffix->setFont(Theme::bodyLarge());
        QPalette p = m_suffix->palette();
        p.setColor(QPalette::WindowText, Theme::colors().onSurfaceVariant);
        m_suffix->setPalette(p);
        // Without an editor the suffix takes the slot the editor will claim. With an icon and a
        // prefix that is index 2; setEditor() later inserts at 2 as well and pushes the suffix to
        // 3.
        m_row->insertWidget(m_editor ? m_row->indexOf(m_editor) + 1 : m_trailingIndex, m_suffix);
    }
    m_suffix->setText(suffix);
    m_suffix->setVisible(!suffix.isEmpty());
}

QString FieldFrame::suffix() const {
    return m_suffix ? m_suffix->text() : QString();
}

IconButton* FieldFrame::addTrailingAction(const QString& iconName, const QString& toolTip) {
    auto* button = new IconButton(iconName, toolTip, m_box);
    // As tall as the editor, so a field with an action is as tall as one without.
    button->setFixedSize(36, 36);
    m_row->addWidget(button);
    // A clear button hides once there is nothing to clear: its field keeps the focus.
    passFocusOnHide(button, this);
    return button;
}

IconLabel* FieldFrame::addTrailingIcon(const QString& iconName) {
    auto* icon = new IconLabel(iconName, Theme::colors().onSurfaceVariant, 24, m_box);
    icon->setFixedSize(36, 36);
    m_row->addWidget(icon);
    return icon;
}

void FieldFrame::setEditor(QWidget* editor) {
    m_editor = editor;
    editor->setParent(m_box);
    editor->setProperty("fieldEditor", true);
    editor->setAccessibleName(m_label);
    editor->installEventFilter(this);
    m_row->insertWidget(m_trailingIndex, editor, 1);
    setFocusProxy(editor);
    static_cast<FieldBox*>(m_box)->editor = editor;
    // This calls the virtual hasContent(), so a subclass calling setEditor() from its constructor
    // must first set up whatever its override reads.
    refreshLabel();
}

void FieldFrame::setErrorText(const QString& error) {
    m_error = error;
    updateMessage();
    // The outline and label colours depend on hasError(), so the box needs a repaint besides the
    // new message.
    m_box->update();
}

void FieldFrame::setHelperText(const QString& helper) {
    m_helper = helper;
    updateMessage();
}

void FieldFrame::updateMessage() {
    const ColorScheme& c = Theme::colors();
    // The helper text is kept while an error shows and comes back once the error is cleared.
    const QString text = m_error.isEmpty() ? m_helper : m_error;
    m_message->setText(text);
    m_message->setVisible(!text.isEmpty());
    QPalette p = m_message->palette();
    p.setColor(QPalette::WindowText, m_error.isEmpty() ? c.onSurfaceVariant : c.error);
    m_message->setPalette(p);
}

bool FieldFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_editor && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        refreshLabel();
    return QWidget::eventFilter(watched, event);
}

void FieldFrame::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        m_box->update();
}

bool revealFirstError(const QList<FieldFrame*>& fields) {
    FieldFrame* first = nullptr;
    QPoint firstAt;
    for (FieldFrame* field : fields) {
        if (!field || !field->hasError() || !field->isVisible()) {
            continue;
        }
        // Fields may sit in different containers, so positions are compared in window coordinates.
        // Among fields at (20, 90), (200, 40) and (20, 40), the last is chosen: smallest y first,
        // then smallest x.
        const QPoint at = field->mapTo(field->window(), QPoint(0, 0));
        if (!first || at.y() < firstAt.y() || (at.y() == firstAt.y() && at.x() < firstAt.x())) {
            first = field;
            firstAt = at;
        }
    }
    if (!first) {
        return false;
    }
    focusToMend(first);
    return true;
}

}  // namespace zorvi
