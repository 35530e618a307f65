#pragma once

#include <QList>
#include <QWidget>

namespace zorvi {

// Form fields in rows: as many to a row as fit at the minimum field width, the fields of a row sharing its
// width, and the last row's fields stretched across the full width. With no fields it shows nothing.
class StaffFieldRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinFieldWidth = 140;
    static constexpr int kSpacing = 10;

    explicit StaffFieldRow(const QList<QWidget*>& fields, int minFieldWidth = kMinFieldWidth, int spacing = kSpacing,
                           QWidget* parent = nullptr);
};

}  // namespace zorvi
