/*
 * Maps a category to its icon and colour through one fixed table, so the callers agree on the
 * look.
 */
#include "core/notifications/widgets/notification_style.h"

#include <QHash>

namespace zorvi {

using namespace Qt::StringLiterals;

NotificationStyle notificationStyleFor(const std::optional<QString>& category) {
    // Built on the first call and kept. The keys must be lower case, because the lookup lowers the
    // category first: "Fee" finds "fee", while a key written "Fee" would never match.
    static const QHash<QString, NotificationStyle> styles = {
        {u"fee"_s, {u"account_balance_wallet"_s, QColor(0xEF6C00)}},
        {u"attendance"_s, {u"checklist"_s, QColor(0x2E7D32)}},
        {u"result"_s, {u"grade"_s, QColor(0x1A73E8)}},
        {u"announcement"_s, {u"campaign"_s, QColor(0x6A1B9A)}},
        {u"appraisal"_s, {u"badge"_s, QColor(0x00897B)}},
        {u"communication"_s, {u"menu_book"_s, QColor(0x0277BD)}},
        {u"qr"_s, {u"qr_code_2"_s, QColor(0x1A73E8)}},
        {u"lesson_plan"_s, {u"menu_book"_s, QColor(0x2E7D32)}},
        {u"inventory"_s, {u"inventory_2"_s, QColor(0x5E35B1)}},
        {u"inventory_low"_s, {u"warning"_s, QColor(0xC62828)}},
        {u"broadcast"_s, {u"campaign"_s, QColor(0x5E35B1)}},
        {u"appraisal_report"_s, {u"picture_as_pdf"_s, QColor(0x00897B)}},
    };
    static const NotificationStyle other{u"notifications"_s, QColor(0x607D8B)};
    // A missing category is looked up as an empty string, which is no key and so gives the
    // fallback.
    return styles.value(category.value_or(QString()).toLower(), other);
}

}  // namespace zorvi
