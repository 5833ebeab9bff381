#pragma once
// Requests of the tax authority's calls (folio leases, online issue, printing material)
// whose values are not simply the caller's.
#include "proto/sii.pb.h"

#include <QtCore/QString>

#include <vector>

namespace morvia::requests {

struct ListDeviceLeasesArgs {
  QString deviceId{};
  QString environment{};
};
// Every document code at once (code 0): the caller keeps the leases of the code it wants.
sii::ListDeviceLeasesRequest listDeviceLeases(const ListDeviceLeasesArgs& args);

struct SiiDteItemArgs {
  QString deviceId{};
  int dteCode = 0;
  int folio = 0;
  QString saleLocalId{};
  QString dteXml{};
  qint64 internalCode = 0;
};
// A document reported as "issued"; the time of issue is the server's (never sent).
sii::SiiDteItem siiDteItem(const SiiDteItemArgs& args);

struct IssueBoletaOnlineArgs {
  QString deviceId{};
  QString saleLocalId{};
  QString environment{};
  std::vector<sii::OnlineBoletaLine> lines{};  // in the sale's order
};
// Always an electronic receipt (code 39).
sii::IssueBoletaOnlineRequest issueBoletaOnline(const IssueBoletaOnlineArgs& args);

struct GetBoletaTimbreArgs {
  QString saleLocalId{};
  int dteCode = 0;
  int columns = 0;
};
// The stamp's image in modules of 2 by 6 pixels, the size the receipt printers take.
sii::GetBoletaTimbreRequest getBoletaTimbre(const GetBoletaTimbreArgs& args);

struct RenderBoletaPdfArgs {
  QString saleLocalId{};
  int dteCode = 0;
};
// Always the 80 mm roll layout.
sii::RenderBoletaPdfRequest renderBoletaPdf(const RenderBoletaPdfArgs& args);

// The leases of every terminal in the production environment.
sii::ListTerminalLeasesRequest listTerminalLeases();

}  // namespace morvia::requests
