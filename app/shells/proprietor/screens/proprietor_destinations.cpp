/*
 * Maps a destination key to its description and to a function that makes its screen. One row table
 * feeds both the public list and the lookups, so a destination is added or reordered in one place.
 * The shell looks up a key here, shows the label, and then asks for a screen by the same key.
 */
#include "shells/proprietor/screens/proprietor_destinations.h"

#include <QWidget>

#include "shells/proprietor/screens/academics/proprietor_academics_screen.h"
#include "shells/proprietor/screens/home/proprietor_home_screen.h"
#include "shells/proprietor/screens/money/proprietor_money_screen.h"
#include "shells/proprietor/screens/operations/proprietor_operations_screen.h"
#include "shells/proprietor/screens/people/proprietor_people_screen.h"

namespace zorvi {

using namespace Qt::StringLiterals;

namespace {

using ProprietorScreenFactory = QWidget* (*)(ProviderContainer&, const ProprietorDestination&);

// Gives the screens' constructors one signature, so that a plain function pointer can sit in the
// table. The screen has no parent yet; the caller must take it over.
template <typename Screen>
QWidget* proprietorScreen(ProviderContainer& container, const ProprietorDestination&) {
    return new Screen(container);
}

struct ProprietorRow {
    ProprietorDestination destination;
    ProprietorScreenFactory screen;
};

// Built on the first call and never changed, so pointers to its rows stay valid until the program
// ends.
const QList<ProprietorRow>& proprietorRows() {
    // clang-format off
    static const QList<ProprietorRow> table = {
        // key              label              icon                          screen
        {{u"home"_s,        u"Home"_s,         u"dashboard"_s},              proprietorScreen<ProprietorHomeScreen>},
        {{u"people"_s,      u"People"_s,       u"groups"_s},                 proprietorScreen<ProprietorPeopleScreen>},
        {{u"money"_s,       u"Money"_s,        u"account_balance_wallet"_s}, proprietorScreen<ProprietorMoneyScreen>},
        {{u"academics"_s,   u"Academics"_s,    u"school"_s},                 proprietorScreen<ProprietorAcademicsScreen>},
        {{u"operations"_s,  u"Operations"_s,   u"inventory_2"_s},            proprietorScreen<ProprietorOperationsScreen>},
    };
    // clang-format on
    return table;
}

// Keys match exactly, case included: "Money" gives null, "money" its row.
const ProprietorRow* proprietorRowFor(const QString& key) {
    for (const ProprietorRow& row : proprietorRows()) {
        if (row.destination.key == key) {
            return &row;
        }
    }
    return nullptr;
}

}  // namespace

// Copied from the rows once, in their order. The shell falls back on the first entry, so the table
// must not become empty.
const QList<ProprietorDestination>& proprietorDestinations() {
    static const QList<ProprietorDestination> destinations = [] {
        QList<ProprietorDestination> list;
        for (const ProprietorRow& row : proprietorRows()) {
            list.append(row.destination);
        }
        return list;
    }();
    return destinations;
}

// The result points into the row table, not into proprietorDestinations(); compare the two by
// value, not by address.
const ProprietorDestination* proprietorDestination(const QString& key) {
    const ProprietorRow* row = proprietorRowFor(key);
    return row ? &row->destination : nullptr;
}

QWidget* buildProprietorDestination(ProviderContainer& container, const QString& key) {
    const ProprietorRow* row = proprietorRowFor(key);
    return row ? row->screen(container, row->destination) : new QWidget;
}

}  // namespace zorvi
