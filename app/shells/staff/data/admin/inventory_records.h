#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace zorvi {

using Json = nlohmann::ordered_json;

// The staff inventory records. Number keys must hold numbers (absent or null: 0); anything else throws
// StaffParseError and fails the reply that holds it.

// One inventory item.
struct InventoryItem {
    qint64 id = 0;  // required
    QString itemName;
    std::optional<QString> category;  // an empty text stays empty
    qint64 quantity = 0;
    qint64 minimumThreshold = 0;
    std::optional<QString> unit;       // "pcs", "boxes" …
    std::optional<QString> createdAt;  // shown as sent

    static InventoryItem fromJson(const Json& json);

    // "Chalk (ID: 3)", with " - <category>" when the category is not empty.
    QString dropdownLabel() const;
    // At or below the minimum: 0 of 0 is low.
    bool isLowStock() const { return quantity <= minimumThreshold; }

    bool operator==(const InventoryItem&) const = default;
};

// One change of an item's stock.
struct InventoryMovement {
    QString movementType;
    qint64 previousQuantity = 0;
    qint64 quantityChanged = 0;  // as sent, without a sign
    qint64 newQuantity = 0;
    std::optional<QString> reason;
    std::optional<QString> performedBy;
    std::optional<QString> createdAt;

    static InventoryMovement fromJson(const Json& json);

    // Only the exact "STOCK_IN"; every other type removes stock.
    bool isStockIn() const { return movementType == QStringLiteral("STOCK_IN"); }

    bool operator==(const InventoryMovement&) const = default;
};

// A new item, as the create form collects it.
struct InventoryInput {
    QString itemName;
    std::optional<QString> category;
    qint64 quantity = 0;  // the opening stock
    qint64 minimumThreshold = 0;
    std::optional<QString> unit;

    // All five keys, in declaration order; none as null.
    Json toJson() const;
    bool operator==(const InventoryInput&) const = default;
};

}  // namespace zorvi
