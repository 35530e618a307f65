#pragma once

#include <QColor>
#include <QWidget>

namespace zorvi {

// A small rounded label: an optional icon and a short text in one colour on a tint of that colour (or a
// given background). Status labels ("Active", "Inactive"), the sync badge's counts, "School Portal".
class StatusPill : public QWidget {
    Q_OBJECT
public:
    // Colour presets from the theme.
    enum class Tone { Neutral, Primary, Success, Warning, Error, Info };

    explicit StatusPill(const QString& text, Tone tone = Tone::Neutral, QWidget* parent = nullptr);
    // Text and icon in foreground; background defaults to foreground at 12 % opacity.
    StatusPill(const QString& text, const QColor& foreground, const QColor& background = {}, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }
    // An icon of the icon font before the text; empty for none.
    void setIconName(const QString& name);
    QString iconName() const { return m_iconName; }
    void setTone(Tone tone);
    void setColors(const QColor& foreground, const QColor& background = {});
    QColor foreground() const { return m_foreground; }
    QColor background() const;
    // A thin border in this colour; invalid (the default) for none.
    void setBorderColor(const QColor& color);
    QColor borderColor() const { return m_border; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QString m_iconName;
    QColor m_foreground;
    QColor m_background;
    QColor m_border;
};

}  // namespace zorvi
