#pragma once
// The printer chosen on this machine: kept in the preference store under
// "selected_printer" and published by a notifier that the print services read at each
// request and the printer settings watch.
#include "core/providers/notifier.h"
#include "features/printing/domain/printer_device.h"

#include <memory>
#include <optional>

namespace morvia {

namespace platform {
class PreferencesService;
}

class SelectedPrinterLocalDatasource {
 public:
  static constexpr const char* kKey = "selected_printer";

  explicit SelectedPrinterLocalDatasource(std::shared_ptr<platform::PreferencesService> preferences);

  // None when nothing is stored or the stored text is not a readable printer.
  std::optional<PrinterDevice> load() const;
  // Throws when the store cannot write.
  void save(const PrinterDevice& device);
  void clear();

 private:
  std::shared_ptr<platform::PreferencesService> preferences_;
};

class SelectedPrinterNotifier : public Notifier<std::optional<PrinterDevice>> {
 public:
  // Starts with the stored printer, read from the store at once.
  explicit SelectedPrinterNotifier(std::shared_ptr<SelectedPrinterLocalDatasource> datasource,
                                   QObject* parent = nullptr);

  // Store first, then state: a store that fails leaves the state as it was and throws.
  void select(const PrinterDevice& device);
  void clear();

 private:
  std::shared_ptr<SelectedPrinterLocalDatasource> datasource_;
};

}  // namespace morvia
