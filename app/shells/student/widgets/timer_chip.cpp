/*
 * Shows a remaining time and switches the chip to warning colours when little is left.
 * setRemaining sets the text, m_low and the colours together from one value, so they agree with
 * each other. The chip runs no timer: its owner calls setRemaining again as time passes.
 */
#include "shells/student/widgets/timer_chip.h"

#include <QHBoxLayout>
#include <QLabel>

#include "core/ui/icon_label.h"
#include "core/ui/palette_colors.h"
#include "core/ui/theme.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

// Pads but does not cut: 7 becomes 07, and 100 stays 100.
QString twoDigits(qint64 value) {
    return QString::number(value).rightJustified(2, u'0');
}

}  // namespace

TimerChip::TimerChip(QWidget* parent) : QFrame(parent) {
    setObjectName(u"timerChip"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 4, 12, 4);
    row->setSpacing(6);
    m_icon = new IconLabel(u"timer"_s, PaletteColors::kInk, 18);
    row->addWidget(m_icon);
    m_text = new QLabel;
    m_text->setObjectName(u"timerText"_s);
    QFont font = Theme::labelLarge();
    m_text->setFont(font);
    row->addWidget(m_text);
    setRemaining(std::chrono::microseconds(0));
}

QString TimerChip::format(std::chrono::microseconds remaining) {
    // Fractions are dropped and negative times count as zero: 3725.9 s becomes 3725 and reads
    // 01:02:05, while an overrun stays at 00:00.
    const qint64 seconds = std::max<qint64>(0, std::chrono::duration_cast<std::chrono::seconds>(remaining).count());
    const qint64 hours = seconds / 3600;
    const QString minutesSeconds = twoDigits(seconds / 60 % 60) + u':' + twoDigits(seconds % 60);
    return hours > 0 ? twoDigits(hours) + u':' + minutesSeconds : minutesSeconds;
}

bool TimerChip::isLow(std::chrono::microseconds remaining) {
    // Compares the unrounded time: exactly 120 s is not low, 119.5 s is and reads 01:59.
    return remaining < std::chrono::seconds(120);
}

void TimerChip::setRemaining(std::chrono::microseconds remaining) {
    m_text->setText(format(remaining));
    m_low = isLow(remaining);
    const QColor ink = m_low ? PaletteColors::kDangerStrong : PaletteColors::kInk;
    m_icon->setColor(ink);
    m_text->setStyleSheet(u"color: %1;"_s.arg(ink.name()));
    // The object name in the selector keeps the border and fill off the text label, since a QLabel
    // is a QFrame too.
    setStyleSheet(u"QFrame#timerChip { background: %1; border: 1px solid %2; border-radius: 14px; }"_s.arg(
        (m_low ? PaletteColors::kDangerFill : PaletteColors::kWhite).name(),
        (m_low ? PaletteColors::kDangerStrong : PaletteColors::kHairline).name()));
}

QString TimerChip::text() const {
    return m_text->text();
}

}  // namespace zorvi
