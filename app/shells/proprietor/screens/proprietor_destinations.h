#pragma once

// The five destinations of the proprietor workspace, one table (proprietor_destinations.cpp): key, label, icon
// and the screen the shell shows. The shell and the drawer both list proprietorDestinations().

#include <QList>
#include <QString>

class QWidget;

namespace zorvi {

class ProviderContainer;

struct ProprietorDestination {
    QString key;
    QString label;  // the app bar's title and the drawer's row
    QString icon;   // a name of the icon font

    bool operator==(const ProprietorDestination&) const = default;
};

// In the drawer's order.
const QList<ProprietorDestination>& proprietorDestinations();
// The destination with this key, if any.
const ProprietorDestination* proprietorDestination(const QString& key);
// A new screen for the destination; an empty area for a key of none.
QWidget* buildProprietorDestination(ProviderContainer& container, const QString& key);

}  // namespace zorvi
