#pragma once

#include <QList>

#include "shells/parent/screens/fees/child_loader_tab.h"

namespace zorvi {

// The "communication" destination: the selected child's communication book, the teachers' notes in the order
// the server gives them.
class ParentCommunicationScreen : public ChildLoaderTab {
    Q_OBJECT
public:
    explicit ParentCommunicationScreen(ProviderContainer& container, QWidget* parent = nullptr);

    // What a loaded list shows.
    static QWidget* content(const QList<ChildCommunicationEntry>& notes);
};

}  // namespace zorvi
