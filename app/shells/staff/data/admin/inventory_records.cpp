/*
 * Converts inventory records from and to the server's JSON, and builds the one-line label of an
 * item.
 */
#include "shells/staff/data/admin/inventory_records.h"

#include "shells/staff/data/staff_json.h"

namespace zorvi {

using namespace Qt::StringLiterals;

InventoryItem InventoryItem::fromJson(const Json& json) {
    const RecordReader r(json, "an inventory item");
    // The values are matched to the members by position, so they must stay in the header's
    // declaration order; swapping the two integers would still compile.
    return InventoryItem{r.id("id"),
                         r.text("item_name"),
                         r.maybeText("category"),
                         r.integer("quantity"),
                         r.integer("minimum_threshold"),
                         r.maybeText("unit"),
                         r.maybeText("created_at")};
}

QString InventoryItem::dropdownLabel() const {
    QString label = itemName + u" (ID: "_s + QString::number(id) + u')';
    if (category && !category->isEmpty()) {
        label += u" - "_s + *category;
    }
    return label;
}

InventoryMovement InventoryMovement::fromJson(const Json& json) {
    const RecordReader r(json, "a stock movement");
    // Again by position: the three quantities are neighbours of one type, so a wrong order would
    // go unnoticed by the compiler.
    return InventoryMovement{r.text("movement_type"),   r.integer("previous_quantity"), r.integer("quantity_changed"),
                             r.integer("new_quantity"), r.maybeText("reason"),          r.maybeText("performed_by"),
                             r.maybeText("created_at")};
}

Json InventoryInput::toJson() const {
    // toStdString gives UTF-8, which the JSON library expects. The ordered Json type keeps the
    // keys in the order listed here.
    return Json{{"item_name", itemName.toStdString()},
                {"category", textOrNull(category)},
                {"quantity", quantity},
                {"minimum_threshold", minimumThreshold},
                {"unit", textOrNull(unit)}};
}

}  // namespace zorvi
