#pragma once

// Types that the data tables of several tests carry, declared once for all of them (the tests' precompiled
// header includes this): the test files of one folder are compiled together, and a type declared by two of
// them, or declared by one after another has used it, would not compile.

#include <QMetaType>
#include <QString>
#include <optional>

#include <nlohmann/json.hpp>

#include "tests/support/fake_backend.h"

Q_DECLARE_METATYPE(zorvi::test::FakeReply)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(nlohmann::ordered_json)
