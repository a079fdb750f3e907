/*
 * Helpers that tell which key opens a table in a folder. keysOf gives the built-in keys for an
 * empty password; for any other password it gives the keys derived from the password's table form.
 * Any failure comes back as an empty list. factsUnder tries the keys one at a time, and rowsUnder
 * reduces its result to a row count.
 */
#include "table_keys_fixture.h"

#include "security/program_password.h"
#include "security/table_keys.h"

namespace tovik::test {

std::vector<SecretBytes> keysOf(const QString& folder, const QString& password) {
    if (password.isEmpty())
        return builtinTableKeys();
    const Result<SecretBytes> form = passwordTableForm(password);
    if (!form)
        return {};
    Result<std::vector<SecretBytes>> keys = passwordTableKeys(folder, *form);
    // A failed derivation gives an empty list, which factsUnder reports as "gives no key".
    return keys ? std::move(keys.value()) : std::vector<SecretBytes>();
}

Result<engine::TableFacts> factsUnder(const QString& folder, const QString& table,
                                      const QString& password) {
    const std::vector<SecretBytes> keys = keysOf(folder, password);
    if (keys.empty())
        return fail(QStringLiteral("The password gives no key."));
    // Only the password's keys: the empty key that opens an unencrypted file does not count.
    for (const SecretBytes& key : keys) {
        // Each key is passed alone, so a success can be tied to that one key.
        Result<engine::TableFacts> facts = engine::readTableFacts(folder, table, {key.view()});
        if (facts && facts->encrypted)
            return facts;
    }
    return fail(QStringLiteral("The password does not open the table %1.").arg(table));
}

qint64 rowsUnder(const QString& folder, const QString& table, const QString& password) {
    const Result<engine::TableFacts> facts = factsUnder(folder, table, password);
    // -1 marks failure, keeping it apart from a table that opens and has 0 rows.
    return facts ? facts->rows : -1;
}

} // namespace tovik::test
