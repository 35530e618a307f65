#pragma once

// The permission rule as one table, so that the session model and the provider over the stored session
// are held to the same rows: a signed-in session of `shell` whose permissions list "fee.manage", with or
// without full access, asked for `code`.

#include <QString>
#include <QTest>

namespace zorvi::test {

inline void addPermissionGateRows() {
    using namespace Qt::StringLiterals;
    QTest::addColumn<QString>("shell");
    QTest::addColumn<bool>("fullAccess");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("granted");
    QTest::newRow("staff listed") << u"staff"_s << false << u"fee.manage"_s << true;
    QTest::newRow("staff unlisted") << u"staff"_s << false << u"qr.manage"_s << false;
    QTest::newRow("padded capitalised shell") << u" Staff "_s << false << u"fee.manage"_s << true;
    QTest::newRow("proprietor full access") << u"proprietor"_s << true << u"qr.manage"_s << true;
    QTest::newRow("empty code with full access") << u"staff"_s << true << QString() << false;
    QTest::newRow("parent listed") << u"parent"_s << false << u"fee.manage"_s << false;
    QTest::newRow("parent full access, listed code") << u"parent"_s << true << u"fee.manage"_s << false;
    QTest::newRow("parent full access, unlisted code") << u"parent"_s << true << u"qr.manage"_s << false;
    QTest::newRow("student full access") << u"student"_s << true << u"fee.manage"_s << false;
}

}  // namespace zorvi::test
