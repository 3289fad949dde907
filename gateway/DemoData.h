#pragma once

#include <optional>

#include <QSqlDatabase>
#include <QString>

namespace gateway {

// The demo data the stand-in gateway starts with: one company with three branches (the second
// approves deposits automatically), deposit accounts per branch, and users that show each outcome
// of the sign-in. Every demo user has the password kDemoPassword.
//
//   gerente      type "M", picks a branch
//   cajero       type "O", branch 0001 (no automatic approval)
//   cajera       type "O", branch 0002 (automatic approval "S")
//   sincuenta    type "O", branch 0003, which holds no deposit account
//   sinsucursal  type "M" of a company without branches
//   movil        device not authorised: code -5
//   sinfecha     no password expiry date
class DemoData final
{
public:
    static constexpr const char16_t* kDemoPassword = u"Ovrana.2026";
    static constexpr const char16_t* kBanco = u"0457";

    // Inserts the demo rows into a freshly created store, inside the caller's transaction.
    static std::optional<QString> insert(QSqlDatabase& db, int passwordIterations);
};

} // namespace gateway
