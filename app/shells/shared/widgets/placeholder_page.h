#pragma once

#include <QList>
#include <QString>
#include <functional>

class QWidget;

namespace zorvi {

class ProviderContainer;

// What a placeholder's "Log out" runs; origin is the button, for the question it asks.
using LogOutAction = std::function<void(QWidget* origin)>;

// Lays out a page whose workspace is not built yet: its title, centred, and, given an action, a
// "Log out" button that runs it.
void fillPlaceholderPage(QWidget* page, const QString& objectName, const QString& title, LogOutAction onLogOut = {});

// The same inside an app bar titled as the page, with the given widgets as its actions (the notification
// bell), so what the workspace's bar offers is reachable before the workspace is built.
void fillWorkspacePlaceholder(QWidget* page, const QString& objectName, const QString& title, LogOutAction onLogOut,
                              const QList<QWidget*>& appBarActions);

// A page pushed on top of another whose screen is not built yet: an app bar with a back arrow, which takes
// it off the router's stack, and its title.
void fillPushedPlaceholder(QWidget* page, const QString& objectName, const QString& title);

// The one stand-in body of a workspace destination whose screen is not built yet: its icon and label and "This
// section is not available yet.".
QWidget* destinationStandIn(const QString& objectName, const QString& iconName, const QString& label);

// The adult sign-out, after the "Log out?" question, for a placeholder's "Log out".
LogOutAction adultLogOut(ProviderContainer& container);

}  // namespace zorvi
