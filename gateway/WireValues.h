#pragma once

#include <optional>

#include <QString>
#include <QVariant>

#include "GatewayStore.h"
#include "platform/model/Value.h"

namespace gateway {

// Reading what a client sent and building what goes back. A record arrives either as a typed
// object or, when the process also runs the app and knows the class, as a record: both read alike.
struct WireValues
{
    static platform::model::Value member(const platform::model::Value& value, QStringView name);
    static bool isObjectLike(const platform::model::Value& value);
    static std::optional<QString> text(const platform::model::Value& value);
    static std::optional<double> number(const platform::model::Value& value);

    static platform::model::Value fromVariant(const QVariant& value);
    // A typed object under the alias with the row's columns as members. For a record the app knows,
    // every member of the record goes out, in the record's order, null where the row has none.
    static platform::model::Value typed(const QString& alias, const GatewayStore::Row& row);
    // The members of the records the gateway sends, in order; empty for another alias.
    static const std::vector<QString>& recordMembers(const QString& alias);
    // The named text members of a record, as store columns (null where absent or not a text).
    static GatewayStore::Row texts(const platform::model::Value& record, const std::vector<QString>& names);
};

} // namespace gateway
