#pragma once

#include <QWidget>

namespace zorvi {

// A row of connected segments of which one is chosen (Material segmented buttons), filling its width.
// Each segment has a label on one line (shrunk to fit) and an optional icon; a busy segment shows a small
// spinner in place of its icon. Keyboard: Left/Right move between segments, Space/Enter choose.
class SegmentedButton : public QWidget {
    Q_OBJECT
public:
    explicit SegmentedButton(QWidget* parent = nullptr);

    // Adds a segment; returns its index. The first one added is chosen.
    int addSegment(const QString& label, const QString& iconName = {});
    int count() const { return int(m_segments.size()); }
    QString label(int index) const;
    void setLabel(int index, const QString& label);

    void setCurrentIndex(int index);
    int currentIndex() const { return m_current; }

    // The icon before a segment's label; empty for none.
    void setSegmentIcon(int index, const QString& iconName);
    QString segmentIcon(int index) const;
    void setSegmentBusy(int index, bool busy);
    bool isSegmentBusy(int index) const;
    void setSegmentEnabled(int index, bool enabled);
    // A tick before the chosen segment's label (off by default).
    void setShowCheckmark(bool show);

    QWidget* segment(int index) const { return m_segments.value(index); }

Q_SIGNALS:
    // The chosen segment changed (by the person or by code).
    void currentChanged(int index);

private:
    void choose(int index);

    QList<QWidget*> m_segments;
    int m_current = -1;
    bool m_checkmark = false;
};

}  // namespace zorvi
