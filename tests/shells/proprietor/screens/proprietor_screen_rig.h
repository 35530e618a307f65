#pragma once

// The proprietor's screens in a window over the fake backend, with the stored session of the proprietor.

#include <QLabel>
#include <QtTest>

#include "core/auth/token_store.h"
#include "core/desktop/desktop_providers.h"
#include "core/platform/platform_providers.h"
#include "tests/core/auth/screens/auth_screen_fixture.h"
#include "tests/support/fake_platform.h"
#include "tests/support/screenshots.h"
#include "tests/support/test_token.h"

namespace zorvi::test {

inline FakeReply proprietorJson(Json body) {
    body["success"] = true;
    return FakeReply::json(QByteArray::fromStdString(body.dump()));
}

inline FakeReply proprietorFailure(const char* message) {
    return FakeReply::json(500, QByteArray::fromStdString(Json{{"success", false}, {"message", message}}.dump()));
}

struct ProprietorScreenRig {
    // Downloads land in a folder of the test and are opened by nothing.
    std::shared_ptr<FakeFileOpener> opener = std::make_shared<FakeFileOpener>();
    std::shared_ptr<TestFolders> folders = std::make_shared<TestFolders>();
    AuthScreenFixture f{{fileOpenerProvider.overrideWithValue(std::shared_ptr<FileOpener>(opener)),
                         foldersProvider.overrideWithValue(std::shared_ptr<Folders>(folders))}};

    explicit ProprietorScreenRig(QString phone = QStringLiteral("08030000004")) {
        f.backend.setFallback(FakeReply::ok());
        TokenStore::Session session;
        session.token = tokenForUser(4);
        session.shell = QStringLiteral("proprietor");
        session.phone = std::move(phone);
        session.accessibleShells = {QStringLiteral("proprietor")};
        f.storeSession(std::move(session));
    }

    ProviderContainer& container() { return *f.container; }
    int count(const QString& path) const { return int(f.backend.requests("GET", path).size()); }

    template <typename Screen>
    Screen* show() {
        auto* screen = new Screen(container());
        f.showPage(screen);
        static_cast<void>(QTest::qWaitForWindowExposed(&f.window));
        return screen;
    }
};

// The visible text of the named label inside widget, or "(none)".
inline QString proprietorLabel(const QWidget* widget, const QString& name) {
    const auto* label = widget->findChild<QLabel*>(name);
    return label && label->isVisibleTo(widget->window()) ? label->text() : QStringLiteral("(none)");
}

// The text of the named label in each row of that name, from the top.
inline QStringList proprietorRowTexts(const QWidget* widget, const QString& rowName, const QString& labelName) {
    QStringList texts;
    for (const QWidget* row : widget->findChildren<QWidget*>(rowName)) {
        texts.append(proprietorLabel(row, labelName));
    }
    return texts;
}

// The visible section headings and empty-section texts inside widget, from the top.
inline QStringList proprietorSectionTexts(const QWidget* widget) {
    QStringList texts;
    for (const QWidget* child : widget->findChildren<QWidget*>()) {
        if (!child->isVisibleTo(widget->window())) {
            continue;
        }
        if (child->objectName() == QStringLiteral("SectionLabel")) {
            texts.append(static_cast<const QLabel*>(child)->text());
        } else if (child->objectName() == QStringLiteral("EmptyBox")) {
            texts.append(child->findChild<QLabel*>()->text());
        }
    }
    return texts;
}

}  // namespace zorvi::test
