#pragma once

#include <QScrollArea>

class QVBoxLayout;

namespace zorvi {

class BrandFootnote;
class BrandHeader;

// Takes the keyboard focus from whatever holds it inside the page (before a request starts).
void clearFocusWithin(QWidget* page);

// The scrolling frame of the sign-in and password pages: the brand header across the top, a centred form
// column at most 420 px wide, and the maker's footnote at the bottom (pushed down when there is room).
class AuthPageFrame : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kFormMaxWidth = 420;

    explicit AuthPageFrame(QWidget* parent = nullptr);

    // Where the page puts its form, top to bottom.
    QVBoxLayout* formLayout() const { return m_form; }
    QWidget* formColumn() const { return m_column; }
    BrandHeader* header() const { return m_header; }
    BrandFootnote* footnote() const { return m_footnote; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* m_content = nullptr;
    BrandHeader* m_header = nullptr;
    QWidget* m_column = nullptr;
    QVBoxLayout* m_form = nullptr;
    BrandFootnote* m_footnote = nullptr;
};

}  // namespace zorvi
