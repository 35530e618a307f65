/*
 * Shows the selected child in one of two widgets, a plain name or a drop-down, depending on how
 * many children there are. Changes of the child list and of the selection both lead to
 * showChildren(), which reads the two providers afresh and redraws everything. A choice in the
 * drop-down only writes the child's id to selectedChildIdProvider; the display follows through the
 * subscription to the selected child. An event filter keeps the separately drawn arrow in place as
 * the drop-down changes size.
 */
#include "shells/parent/widgets/child_selector.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

#include "core/ui/icon_label.h"
#include "core/ui/palette_colors.h"
#include "shells/parent/data/parent_providers.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

QFont selectorFont(const QFont& base) {
    QFont font = base;
    font.setPixelSize(14);
    font.setBold(true);
    return font;
}

}  // namespace

ChildSelector::ChildSelector(ProviderContainer& container, QWidget* parent) : QWidget(parent), m_container(container) {
    setObjectName(u"ChildSelector"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);

    m_name = new QLabel(this);
    m_name->setObjectName(u"childName"_s);
    // Plain text keeps a name with characters such as "<" from being read as rich text.
    m_name->setTextFormat(Qt::PlainText);
    m_name->setFont(selectorFont(m_name->font()));
    m_name->setContentsMargins(12, 0, 12, 0);
    m_name->setAlignment(Qt::AlignCenter);
    QPalette white = m_name->palette();
    white.setColor(QPalette::WindowText, PaletteColors::kWhite);
    m_name->setPalette(white);
    row->addWidget(m_name);

    m_combo = new QComboBox(this);
    m_combo->setObjectName(u"childPicker"_s);
    m_combo->setAccessibleName(u"Child"_s);
    m_combo->setFont(selectorFont(m_combo->font()));
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    const QString blue = PaletteColors::kParentBlue.name();
    m_combo->setStyleSheet(
        u"QComboBox { color: white; background: transparent; border: none; padding: 4px 28px 4px 8px; }"
        u"QComboBox:focus { border: 1px solid white; border-radius: 4px; }"
        u"QComboBox::drop-down { width: 0; border: none; }"
        u"QComboBox::down-arrow { image: none; width: 0; }"
        u"QComboBox QAbstractItemView { background: "_s +
        blue +
        u"; color: white; selection-background-color: rgba(255, 255, 255, 60); }"
        u"QComboBox QAbstractItemView::item { color: white; }"
        u"QComboBox QAbstractItemView::item:selected { background: rgba(255, 255, 255, 60); color: white; }"_s);
    // The arrow is drawn over the combo's right end; clicks go through to the combo.
    auto* arrow = new IconLabel(u"arrow_drop_down"_s, PaletteColors::kWhite, 24, m_combo);
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The arrow is in no layout, so nothing would move it when the combo resizes; eventFilter()
    // does that.
    m_combo->installEventFilter(this);
    row->addWidget(m_combo);
    // QComboBox emits activated for a user's choice only, so the setCurrentIndex() in
    // showChildren() doesn't write the selection back.
    connect(m_combo, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_combo->itemData(index);
        // itemData() gives an invalid QVariant for an index without an entry; the selection then
        // stays as it is.
        if (id.isValid()) {
            m_container.read(selectedChildIdProvider.controller())->set(id.toLongLong());
        }
    });

    m_childrenSubscription = container.listen(childrenProvider, [this](const QList<Child>&) { showChildren(); });
    m_selectedSubscription =
        container.listen(selectedChildProvider, [this](const std::optional<Child>&) { showChildren(); });
    showChildren();
}

ChildSelector::~ChildSelector() = default;

bool ChildSelector::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_combo && event->type() == QEvent::Resize) {
        if (auto* arrow = m_combo->findChild<IconLabel*>()) {
            const QSize size = arrow->sizeHint();
            // Right-aligned with a gap of 4 and centred vertically: in a combo of 120 by 32, an
            // arrow of 24 by 24 goes to x = 120 - 24 - 4 = 92 and y = (32 - 24) / 2 = 4.
            arrow->setGeometry(m_combo->width() - size.width() - 4, (m_combo->height() - size.height()) / 2,
                               size.width(), size.height());
        }
    }
    // The event is passed on rather than consumed, so the combo still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void ChildSelector::showChildren() {
    const QList<Child> children = m_container.read(childrenProvider);
    const std::optional<Child> selected = m_container.read(selectedChildProvider);
    // Without children it takes no space. Never shown while it has no parent: it would become a window.
    if (children.isEmpty()) {
        hide();
    } else if (parentWidget()) {
        show();
    }
    m_name->setVisible(children.size() == 1);
    m_combo->setVisible(children.size() > 1);
    m_name->setText(selected ? selected->name : QString());
    // Clearing and refilling changes the current index several times; listeners to the combo's
    // signals see none of it, until the function returns.
    const QSignalBlocker blocker(m_combo);
    m_combo->clear();
    // The combo is hidden here and stays empty, so no names from an earlier, longer list remain in
    // it.
    if (children.size() < 2) {
        return;
    }
    for (const Child& child : children) {
        m_combo->addItem(child.name, QVariant::fromValue(child.id));
    }
    // Adding the first entry to an empty combo makes it current, so the index is always set
    // explicitly. With no selection, or an id that isn't in the list (findData() gives -1), no
    // entry is current.
    m_combo->setCurrentIndex(selected ? m_combo->findData(QVariant::fromValue(selected->id)) : -1);
}

}  // namespace zorvi
