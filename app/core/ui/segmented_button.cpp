/*
 * Builds a one-of-many selector from child widgets that each paint themselves and take their own
 * input. A child does not change the selection itself: it reports a click, Space or Enter through
 * onChoose and Left or Right through onArrow, and the parent's lambdas decide what follows. A
 * choice passes through choose, which turns down the current or a disabled segment, to
 * setCurrentIndex, which updates the checked flags, repaints and emits currentChanged. A segment
 * is known by its position in m_segments, so the order of the addSegment calls fixes the indexes.
 */
#include "core/ui/segmented_button.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "core/ui/circular_progress.h"
#include "core/ui/focus_mark.h"
#include "core/ui/icons.h"
#include "core/ui/theme.h"

using namespace Qt::StringLiterals;

namespace zorvi {

namespace {

// Side of the square that holds either the icon or the busy spinner. A gap of 8 follows it, so a
// leading mark takes 26 px.
constexpr int kIcon = 18;

// Has no Q_OBJECT and so no signals of its own: it reports through std::function members that the
// owner fills in, and each is checked before the call because it starts empty.
class Segment : public QWidget {
public:
    Segment(QString label, QString iconName, QWidget* parent)
        : QWidget(parent), m_label(std::move(label)), m_icon(std::move(iconName)) {
        // Tab reaches a segment, but a mouse click does not move the focus to it.
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint as the pointer enters or leaves, which the underMouse() tint in
        // paintEvent depends on.
        setAttribute(Qt::WA_Hover);
        setMinimumHeight(40);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAccessibleName(m_label);
        m_spinner = new CircularProgress(kIcon, 2, this);
        m_spinner->hide();
    }

    QString label() const { return m_label; }
    void setLabel(const QString& label) {
        m_label = label;
        setAccessibleName(label);
        updateGeometry();
        update();
    }
    // Plain flags set by SegmentedButton. Writing one repaints nothing, so the owner must call
    // update() afterwards.
    bool checked = false;
    bool first = false;
    bool last = false;
    bool showCheck = false;
    std::function<void()> onChoose;
    std::function<void(bool)> onArrow;

    // The spinner is a child widget and is shown or hidden here; its place and colour come from
    // the paintEvent that update() asks for.
    void setBusy(bool busy) {
        m_busy = busy;
        m_spinner->setVisible(busy);
        update();
    }
    bool isBusy() const { return m_busy; }
    void setIconName(QString name) {
        m_icon = std::move(name);
        updateGeometry();
        update();
    }
    QString iconName() const { return m_icon; }

    // Measured with the label at full size: a 60 px label with an icon asks for 60 + 24 + 26 =
    // 110. The layout may go down to the 48 of minimumSizeHint, and paintEvent then shrinks or
    // cuts the label.
    QSize sizeHint() const override {
        const int w = QFontMetrics(Theme::labelLarge()).horizontalAdvance(m_label) + 24 +
                      (leadingIcon().isEmpty() ? 0 : kIcon + 8);
        return {w, 40};
    }
    QSize minimumSizeHint() const override { return {48, 40}; }

protected:
    // The tick stands in for the segment's own icon while it is chosen; m_icon is left alone, so
    // that icon returns when the choice moves on.
    QString leadingIcon() const {
        if (checked && showCheck)
            return u"check"_s;
        return m_icon;
    }

    void paintEvent(QPaintEvent*) override {
        const ColorScheme& c = Theme::colors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset puts the 1 px outline on whole pixels. Unless the segment is last,
        // its right edge lies at width + 0.5, outside the widget, and is clipped: neighbours then
        // share one line, the left edge of the next segment.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, last ? -0.5 : 0.5, -0.5);
        const qreal radius = r.height() / 2.0;
        QPainterPath path;
        // The rectangle added below overlaps the rounded one; with the default odd-even rule the
        // overlap would become a hole.
        path.setFillRule(Qt::WindingFill);
        path.addRoundedRect(r, first || last ? radius : 0, first || last ? radius : 0);
        // Square off the inner sides of the end segments.
        if (first && !last)
            path.addRect(QRectF(r.center().x(), r.top(), r.width() / 2, r.height()));
        // A lone segment is both first and last, so neither rectangle is added and both its ends
        // stay round.
        if (last && !first)
            path.addRect(QRectF(r.left(), r.top(), r.width() / 2, r.height()));
        // Merges the overlapping shapes into one outline, so that drawPath does not stroke the
        // edges inside it.
        path = path.simplified();
        p.fillPath(path, checked ? c.secondaryContainer : QColor(Qt::transparent));
        if (isEnabled() && underMouse())
            p.fillPath(path, Theme::withAlpha(c.onSurface, 0.08));
        p.setPen(QPen(isEnabled() ? c.outline : Theme::withAlpha(c.onSurface, 0.12), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        if (focusMark::shows(this))
            focusMark::drawAlong(p, path);
        const QColor content = !isEnabled() ? Theme::withAlpha(c.onSurface, 0.38)
                               : checked    ? c.onSecondaryContainer
                                            : c.onSurface;
        const QString icon = leadingIcon();
        const bool hasLeading = m_busy || !icon.isEmpty();
        // The label shrinks (down to 10 px) to stay on one line, then is cut.
        QFont f = Theme::labelLarge();
        // With an icon, a segment 120 wide leaves 120 - 16 - 26 = 78 for the label. A very narrow
        // one gives a negative room, which is held at 0 for the eliding.
        const int room = width() - 16 - (hasLeading ? kIcon + 8 : 0);
        while (f.pixelSize() > 10 && QFontMetrics(f).horizontalAdvance(m_label) > room)
            f.setPixelSize(f.pixelSize() - 1);
        const QString text = QFontMetrics(f).elidedText(m_label, Qt::ElideRight, std::max(0, room));
        const int textWidth = QFontMetrics(f).horizontalAdvance(text);
        const int total = textWidth + (hasLeading ? kIcon + 8 : 0);
        // Icon and text are centred as one group: in a width of 120, a 50 px text with an icon
        // totals 76, so the icon starts at 22 and the text at 48.
        int x = (width() - total) / 2;
        if (hasLeading) {
            const QRect iconRect(x, (height() - kIcon) / 2, kIcon, kIcon);
            if (m_busy) {
                m_spinner->setGeometry(iconRect);
                m_spinner->setColor(content);
            } else {
                p.setPen(content);
                Icons::draw(p, iconRect, icon, kIcon);
            }
            x += kIcon + 8;
        }
        p.setPen(content);
        p.setFont(f);
        p.drawText(QRect(x, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text);
    }

    // The choice waits for the release, so a press can be called off by dragging out of the
    // segment.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onChoose)
            onChoose();
    }

    void keyPressEvent(QKeyEvent* event) override {
        switch (event->key()) {
            case Qt::Key_Space:
            case Qt::Key_Return:
            case Qt::Key_Enter:
                if (onChoose)
                    onChoose();
                // Returning without the base class keeps the key accepted, so it does not travel
                // on to the parent.
                return;
            case Qt::Key_Left:
            case Qt::Key_Right:
                if (onArrow)
                    onArrow(event->key() == Qt::Key_Right);
                return;
            default:
                QWidget::keyPressEvent(event);
        }
    }

private:
    QString m_label;
    QString m_icon;
    bool m_busy = false;
    CircularProgress* m_spinner = nullptr;
};

// The cast is unchecked: it holds because addSegment alone fills m_segments, and with Segment
// objects. Null stays null.
Segment* asSegment(QWidget* w) {
    return static_cast<Segment*>(w);
}

}  // namespace

SegmentedButton::SegmentedButton(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The lambdas capture the index, so segments must not be removed or reordered after being added.
int SegmentedButton::addSegment(const QString& label, const QString& iconName) {
    const int index = int(m_segments.size());
    auto* segment = new Segment(label, iconName, this);
    segment->showCheck = m_checkmark;
    segment->onChoose = [this, index] { choose(index); };
    segment->onArrow = [this, index](bool forward) {
        const int n = int(m_segments.size());
        for (int step = 1; step < n; ++step) {
            // The remainder of a negative number is negative in C++, hence the + n: with 3
            // segments, Left from 0 gives (-1 + 3) % 3 = 2. Disabled segments are passed over, and
            // nothing happens when no other is enabled.
            const int target = ((index + (forward ? step : -step)) % n + n) % n;
            if (m_segments[target]->isEnabled()) {
                m_segments[target]->setFocus(Qt::TabFocusReason);
                return;
            }
        }
    };
    layout()->addWidget(segment);
    m_segments.append(segment);
    // The previous last segment has just become an inner one, so the end flags are set again for
    // the whole row.
    for (qsizetype i = 0; i < m_segments.size(); ++i) {
        asSegment(m_segments[i])->first = i == 0;
        asSegment(m_segments[i])->last = i == m_segments.size() - 1;
        m_segments[i]->update();
    }
    // Has to follow the append, since setCurrentIndex refuses an index outside the list. A slot
    // already connected gets currentChanged(0) from within this call.
    if (m_current < 0)
        setCurrentIndex(0);
    return index;
}

QString SegmentedButton::label(int index) const {
    QWidget* s = m_segments.value(index);
    return s ? asSegment(s)->label() : QString();
}

void SegmentedButton::setLabel(int index, const QString& label) {
    if (QWidget* s = m_segments.value(index)) {
        asSegment(s)->setLabel(label);
    }
}

// The way in for the person's choices. Unlike setCurrentIndex, it refuses a disabled segment,
// which code can still select.
void SegmentedButton::choose(int index) {
    if (index == m_current || !m_segments.value(index) || !m_segments[index]->isEnabled())
        return;
    setCurrentIndex(index);
}

// An index outside the list is ignored, so -1 does not clear the choice. The state is complete
// before the signal goes out, and a slot reads the new currentIndex().
void SegmentedButton::setCurrentIndex(int index) {
    if (index < 0 || index >= m_segments.size() || index == m_current)
        return;
    m_current = index;
    for (qsizetype i = 0; i < m_segments.size(); ++i) {
        asSegment(m_segments[i])->checked = i == index;
        m_segments[i]->update();
    }
    Q_EMIT currentChanged(index);
}

void SegmentedButton::setSegmentBusy(int index, bool busy) {
    if (QWidget* s = m_segments.value(index))
        asSegment(s)->setBusy(busy);
}

bool SegmentedButton::isSegmentBusy(int index) const {
    QWidget* s = m_segments.value(index);
    return s && asSegment(s)->isBusy();
}

void SegmentedButton::setSegmentIcon(int index, const QString& iconName) {
    if (QWidget* s = m_segments.value(index))
        asSegment(s)->setIconName(iconName);
}

QString SegmentedButton::segmentIcon(int index) const {
    QWidget* s = m_segments.value(index);
    return s ? asSegment(s)->iconName() : QString();
}

// Disabling the chosen segment leaves it chosen; the selection does not move to another.
void SegmentedButton::setSegmentEnabled(int index, bool enabled) {
    if (QWidget* s = m_segments.value(index))
        s->setEnabled(enabled);
}

void SegmentedButton::setShowCheckmark(bool show) {
    // Kept for segments added later, which copy it in addSegment.
    m_checkmark = show;
    for (QWidget* s : m_segments) {
        asSegment(s)->showCheck = show;
        s->update();
    }
}

}  // namespace zorvi
