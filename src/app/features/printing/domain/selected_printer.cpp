/*
 * Stores the chosen printer as one JSON text under a fixed key and publishes the same value
 * through a notifier. On a change the notifier calls the datasource and sets its own state when
 * that call has returned. At start the value flows the other way, from the stored text to the
 * notifier's first state.
 */
#include "features/printing/domain/selected_printer.h"

#include "platform/preferences_service.h"

namespace morvia {

SelectedPrinterLocalDatasource::SelectedPrinterLocalDatasource(
    std::shared_ptr<platform::PreferencesService> preferences)
    : preferences_(std::move(preferences)) {}

std::optional<PrinterDevice> SelectedPrinterLocalDatasource::load() const {
  const QString text = preferences_->string(QString::fromLatin1(kKey));
  if (text.isEmpty()) return std::nullopt;
  return PrinterDevice::fromJson(text.toStdString());
}

void SelectedPrinterLocalDatasource::save(const PrinterDevice& device) {
  preferences_->setValue(QString::fromLatin1(kKey), QString::fromStdString(device.toJson()));
  // An exception here leaves select() before it reaches setState().
  preferences_->sync();
}

void SelectedPrinterLocalDatasource::clear() {
  preferences_->remove(QString::fromLatin1(kKey));
  preferences_->sync();
}

// The base is initialised before the member, so load() runs while `datasource` still holds the
// pointer that the next initialiser moves away.
SelectedPrinterNotifier::SelectedPrinterNotifier(std::shared_ptr<SelectedPrinterLocalDatasource> datasource,
                                                 QObject* parent)
    : Notifier(datasource->load(), parent), datasource_(std::move(datasource)) {}

void SelectedPrinterNotifier::select(const PrinterDevice& device) {
  datasource_->save(device);
  setState(device);
}

void SelectedPrinterNotifier::clear() {
  datasource_->clear();
  setState(std::nullopt);
}

}  // namespace morvia
