#pragma once
// The scope of the developer tools' suites: a real database file and preference file
// (the terminal fixture), with rows put straight into the tables.
#include "database/app_database.h"
#include "features/dev_tools/presentation/providers/dev_tools_providers.h"
#include "terminal/terminal_scope_fixture.h"

namespace morvia::test {

class DevToolsFixture : public TerminalScopeFixture {
 protected:
  DbInspector& inspector() { return *scope.read(dbInspectorProvider); }

  // Replaces the seeded cities with `count` of its own.
  void addCities(int count) {
    execOn({"cities"}, "DELETE FROM cities");
    QStringList values;
    for (int i = 0; i < count; ++i) values << QStringLiteral("('c%1', 'Ciudad %1', %1)").arg(i, 3, 10, QLatin1Char('0'));
    execOn({"cities"}, QStringLiteral("INSERT INTO cities (code, name, sort_order) VALUES ") + values.join(','));
  }
  // One sale not yet sent and one cash session whose opening was not sent.
  void addUnsentRecords() {
    execOn({"local_sales"}, "INSERT INTO local_sales (id, store_id, device_id, created_at, updated_at) "
                            "VALUES ('s1', 'st', 'd', 0, 0)");
    execOn({"local_shifts"}, "INSERT INTO local_shifts (id, store_id, device_id, cashier_id, opened_at) "
                             "VALUES ('sh1', 'st', 'd', 'u', 0)");
  }
  // Puts a brand in and makes deleting it fail on the database's own connection; brands
  // is the last table emptied. "DROP TRIGGER refuse_brands" lifts it.
  void refuseClearingBrands() {
    execOn({"brands"}, "INSERT INTO brands (id, org_id, name, updated_at) VALUES ('b1', 'org-1', 'Marca', 0)");
    execOn({}, "CREATE TEMP TRIGGER refuse_brands BEFORE DELETE ON brands BEGIN SELECT RAISE(ABORT, "
               "'borrado rechazado'); END");
  }
};

}  // namespace morvia::test
