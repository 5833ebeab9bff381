#pragma once
#include <QtCore/QString>

#include <optional>

namespace morvia {

// Where the startup update stands, and what the update screen shows for it.
struct StartupUpdateState {
  enum class Kind { Checking, Verifying, Downloading, Installing, Passthrough };

  Kind kind = Kind::Checking;
  QString detail;                 // Verifying: what is being checked
  QString version;                // Downloading, Installing
  int percent = 0;                // Downloading, as the updater reports it
  std::optional<QString> reason;  // Passthrough: why no update was installed, if any

  static StartupUpdateState checking() { return {}; }
  static StartupUpdateState verifying(const QString& detail) { return {Kind::Verifying, detail, {}, 0, {}}; }
  static StartupUpdateState downloading(const QString& version, int percent) {
    return {Kind::Downloading, {}, version, percent, {}};
  }
  static StartupUpdateState installing(const QString& version) { return {Kind::Installing, {}, version, 0, {}}; }
  static StartupUpdateState passthrough(std::optional<QString> reason = std::nullopt) {
    return {Kind::Passthrough, {}, {}, 0, std::move(reason)};
  }

  bool isPassthrough() const { return kind == Kind::Passthrough; }
  // The update screen's title and detail line (empty for the passthrough state).
  QString title() const;
  QString detailText() const;
  // The bar's value in 0..1, or none for a moving bar without value.
  std::optional<double> progress() const;

  bool operator==(const StartupUpdateState&) const = default;
};

}  // namespace morvia
