#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

namespace zorvi {

class SegmentedButton;

// A full-width segmented bar over the chosen segment's page. Only that page exists: choosing another segment
// builds its page afresh and removes the old one with all its state. The segments show their icons once the
// bar is kIconWidth wide (a desktop has no text scale factor of its own, so the width alone decides).
class SegmentedPages : public QWidget {
    Q_OBJECT
public:
    struct Segment {
        QString label;
        QString icon;
        std::function<QWidget*()> build;
    };

    static constexpr int kIconWidth = 420;

    SegmentedPages(QList<Segment> segments, int first, QWidget* parent = nullptr);

    SegmentedButton* tabBar() const { return m_tabs; }
    int currentIndex() const { return m_index; }
    QWidget* page() const { return m_page; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showPage(int index);
    void updateIcons();

    QList<Segment> m_segments;
    SegmentedButton* m_tabs = nullptr;
    QWidget* m_page = nullptr;
    int m_index = -1;
    bool m_icons = false;
};

}  // namespace zorvi
