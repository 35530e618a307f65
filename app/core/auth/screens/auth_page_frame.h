#pragma once

#include <QPointer>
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

    // The widget that takes the keyboard focus when the page is first shown.
    void setInitialFocus(QWidget* widget) { m_initialFocus = widget; }
    // Scrolls, once the page has laid itself out again, so that widget (a message that just appeared) is in view.
    void reveal(QWidget* widget);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPointer<QWidget> m_initialFocus;
    bool m_shown = false;
    QWidget* m_content = nullptr;
    BrandHeader* m_header = nullptr;
    QWidget* m_column = nullptr;
    QVBoxLayout* m_form = nullptr;
    BrandFootnote* m_footnote = nullptr;
};

}  // namespace zorvi
