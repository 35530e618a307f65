#pragma once

#include <QWidget>

class QLabel;

namespace zorvi {

// The maker's note at the bottom of the sign-in and password pages: "A product of" and the maker's
// name in bold, with the maker's line under it in small italic letters.
class BrandFootnote : public QWidget {
    Q_OBJECT
public:
    explicit BrandFootnote(QWidget* parent = nullptr);

    // The two lines as plain text.
    QString productLine() const;
    QString makerLine() const;

private:
    QLabel* m_productPrefix = nullptr;
    QLabel* m_productName = nullptr;
    QLabel* m_maker = nullptr;
};

}  // namespace zorvi
