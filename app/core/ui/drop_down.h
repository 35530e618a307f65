#pragma once

#include <QStringList>

#include "core/ui/field_frame.h"

class QComboBox;

namespace zorvi {

// An outlined drop-down over a list of texts, stretched to the width it is given. Nothing is selected
// until the person picks an item or setCurrentText() names one of the items. Opens with a click,
// Space, Alt+Down or F4; arrow keys change the choice.
class DropDown : public FieldFrame {
    Q_OBJECT
public:
    explicit DropDown(const QString& label, const QStringList& items = {}, QWidget* parent = nullptr);

    void setItems(const QStringList& items);
    QStringList items() const;
    // Selects text when it is one of the items; otherwise clears the selection.
    void setCurrentText(const QString& text);
    // The selected text, or empty when nothing is selected.
    QString currentText() const;
    int currentIndex() const;
    void setCurrentIndex(int index);
    // Shown while nothing is selected.
    void setHint(const QString& hint);
    // The open list's greatest height in pixels (0, the default: as high as the screen allows); a longer
    // list scrolls, under the box or, when there is no room below it, above it.
    void setMaxPopupHeight(int pixels);
    // The field takes the width its longest item needs, whatever room it is given (a filter beside a search box).
    void fitWidthToItems();
    // The list opens exactly as wide as the field, for rows that wrap their text (drawn by an item delegate of
    // the combo box), rather than wide enough for the longest choice on one line.
    void setListFieldWide(bool fieldWide);

    QComboBox* comboBox() const { return m_combo; }

Q_SIGNALS:
    // The person picked an item (not emitted for setCurrentText()).
    void activated(int index, const QString& text);
    // The selection changed, by the person or by code; index -1 and "" when cleared.
    void currentChanged(int index, const QString& text);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QComboBox* m_combo = nullptr;
};

}  // namespace zorvi
