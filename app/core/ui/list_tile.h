#pragma once

#include <QColor>
#include <QWidget>

class QHBoxLayout;
class QVBoxLayout;

namespace zorvi {

class ElidedLabel;
class IconLabel;

// One row of a list: an optional leading icon or widget (an avatar), a title on one line (optionally followed
// by a small widget such as an unread dot), an optional subtitle (two lines unless changed), an optional
// caption under it (small grey text: a time), and an optional trailing widget (a count badge, an icon, a
// button).
// Clicking it, or Enter/Space while it has the focus, emits clicked(); a disabled tile does nothing.
// Selected tiles are tinted with the secondary container (the drawer's current destination).
class ListTile : public QWidget {
    Q_OBJECT
public:
    explicit ListTile(const QString& title, const QString& subtitle = {}, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    // An empty subtitle is hidden.
    void setSubtitle(const QString& subtitle);
    QString subtitle() const;
    void setSubtitleMaxLines(int lines);
    void setTitleFont(const QFont& font);
    // A third, small grey line; an empty caption is hidden.
    void setCaption(const QString& caption);
    QString caption() const;
    // A widget right after the title, on its line (the tile takes ownership; nullptr removes it).
    void setTitleTrailingWidget(QWidget* widget);
    QWidget* titleTrailingWidget() const { return m_titleTrailing; }

    // The leading icon of the icon font (color defaults to on-surface-variant); empty to remove.
    void setLeadingIcon(const QString& iconName, const QColor& color = {});
    // Any leading widget instead of an icon (the tile takes ownership; nullptr removes it).
    void setLeadingWidget(QWidget* widget);
    QWidget* leadingWidget() const { return m_leading; }
    // The trailing widget (the tile takes ownership; nullptr removes it).
    void setTrailingWidget(QWidget* widget);
    QWidget* trailingWidget() const { return m_trailing; }

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    // Pill-shaped highlight and 56 px rows, as in a navigation drawer.
    void setPillShape(bool pill);
    // Smaller paddings for dense lists.
    void setDense(bool dense);
    // A tile that is only information takes no focus and shows no hover (clickable by default).
    void setClickable(bool clickable);
    bool isClickable() const { return m_clickable; }

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateColors();
    void updateMargins();

    QHBoxLayout* m_row = nullptr;
    QVBoxLayout* m_texts = nullptr;
    QHBoxLayout* m_titleRow = nullptr;
    ElidedLabel* m_title = nullptr;
    ElidedLabel* m_subtitle = nullptr;
    ElidedLabel* m_caption = nullptr;
    QWidget* m_titleTrailing = nullptr;
    QWidget* m_leading = nullptr;
    QWidget* m_trailing = nullptr;
    bool m_selected = false;
    bool m_pill = false;
    bool m_dense = false;
    bool m_clickable = true;
    bool m_pressed = false;
};

}  // namespace zorvi
