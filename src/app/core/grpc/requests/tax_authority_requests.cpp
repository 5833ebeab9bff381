/*
 * Builds the messages for folio leases, for reporting or issuing a document, and for fetching its
 * stamp or PDF. The sale's local id and the document code name the document in the reporting,
 * issuing and printing messages, so a caller must use the same pair throughout.
 */
#include "core/grpc/requests/tax_authority_requests.h"

namespace morvia::requests {

sii::ListDeviceLeasesRequest listDeviceLeases(const ListDeviceLeasesArgs& args) {
  sii::ListDeviceLeasesRequest r;
  r.set_device_id(args.deviceId.toStdString());
  r.set_dte_code(0);
  r.set_environment(args.environment.toStdString());
  return r;
}

sii::SiiDteItem siiDteItem(const SiiDteItemArgs& args) {
  sii::SiiDteItem r;
  r.set_device_id(args.deviceId.toStdString());
  r.set_dte_code(args.dteCode);
  r.set_folio(args.folio);
  r.set_sale_local_id(args.saleLocalId.toStdString());
  r.set_status("issued");
  r.set_dte_xml(args.dteXml.toStdString());
  r.set_internal_code(args.internalCode);
  return r;
}

sii::IssueBoletaOnlineRequest issueBoletaOnline(const IssueBoletaOnlineArgs& args) {
  sii::IssueBoletaOnlineRequest r;
  r.set_device_id(args.deviceId.toStdString());
  r.set_sale_local_id(args.saleLocalId.toStdString());
  // Fixed here, while getBoletaTimbre and renderBoletaPdf take the code from the caller: to print
  // a receipt issued this way, pass them 39, as their default is 0.
  r.set_dte_code(39);
  r.set_environment(args.environment.toStdString());
  // Each line is copied into the request, so the caller's list stays as it was.
  for (const sii::OnlineBoletaLine& line : args.lines) *r.add_lines() = line;
  return r;
}

sii::GetBoletaTimbreRequest getBoletaTimbre(const GetBoletaTimbreArgs& args) {
  sii::GetBoletaTimbreRequest r;
  r.set_sale_local_id(args.saleLocalId.toStdString());
  r.set_dte_code(args.dteCode);
  r.set_columns(args.columns);
  r.set_module_px_x(2);
  r.set_module_px_y(6);
  return r;
}

sii::RenderBoletaPdfRequest renderBoletaPdf(const RenderBoletaPdfArgs& args) {
  sii::RenderBoletaPdfRequest r;
  r.set_sale_local_id(args.saleLocalId.toStdString());
  r.set_dte_code(args.dteCode);
  r.set_format("80mm");
  return r;
}

sii::ListTerminalLeasesRequest listTerminalLeases() {
  sii::ListTerminalLeasesRequest r;
  // Fixed, unlike in listDeviceLeases, where the caller names the environment.
  r.set_environment("production");
  return r;
}

}  // namespace morvia::requests
