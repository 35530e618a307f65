#pragma once

#include <QString>

namespace zorvi {

// The fixed texts of the school's brand in this build.
struct BrandTexts {
    static QString schoolName() { return QStringLiteral("Zorvi Academy"); }
    static QString motto() { return QStringLiteral("Knowledge, character and service"); }
    static QString makerName() { return QStringLiteral("Zorvi Academy Software"); }
    static QString makerLine() { return QStringLiteral("Software for running a school, made with care."); }
    static QString portalBadge() { return QStringLiteral("School Portal"); }
    static QString logoLabel() { return QStringLiteral("Zorvi Academy logo"); }
};

}  // namespace zorvi
