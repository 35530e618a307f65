#pragma once

#include "core/ui/card.h"

class QVariantAnimation;

namespace zorvi {

class ElidedLabel;
class IconLabel;

// A card with a header row (an icon in a small primary-container circle, a semi-bold title, an optional
// one-line subtitle, and an arrow pointing up while open and down while closed) over a body that the
// header shows and hides. Clicking the header, or Enter/Space on it, toggles; the height change is
// animated from the top.
class CollapsibleCard : public Card {
    Q_OBJECT
public:
    CollapsibleCard(const QString& iconName, const QString& title, const QString& subtitle = {},
                    QWidget* parent = nullptr);

    // The body shown while open (the card takes ownership).
    void setBody(QWidget* body);
    QWidget* body() const { return m_body; }

    void setTitle(const QString& title);
    QString title() const;
    // An empty subtitle is hidden.
    void setSubtitle(const QString& subtitle);
    QString subtitle() const;

    void setExpanded(bool expanded);
    bool isExpanded() const { return m_expanded; }
    void toggle() { setExpanded(!m_expanded); }

    // The focusable header (for tests and keyboard order).
    QWidget* header() const { return m_header; }

Q_SIGNALS:
    void expandedChanged(bool expanded);

private:
    void animate();

    QWidget* m_header = nullptr;
    ElidedLabel* m_title = nullptr;
    ElidedLabel* m_subtitle = nullptr;
    IconLabel* m_chevron = nullptr;
    QWidget* m_bodyHolder = nullptr;
    QWidget* m_body = nullptr;
    QVariantAnimation* m_animation = nullptr;
    bool m_expanded = false;
};

}  // namespace zorvi
