#pragma once
// The newest server update time received for one entity and organisation, kept in the
// preference store under "<entity>_last_update_at_<orgId>".
#include <QtCore/QString>

#include <optional>

namespace morvia {
namespace platform {
class PreferencesService;
}

class WatermarkStore {
 public:
  WatermarkStore(platform::PreferencesService& preferences, const QString& entity);

  const QString& prefix() const { return prefix_; }
  QString key(const QString& orgId) const { return prefix_ + orgId; }

  // The stored text; none when the key is absent or holds an empty text.
  std::optional<QString> read(const QString& orgId) const;
  // Stores the text as given (an empty text too: it reads back as none).
  void write(const QString& orgId, const QString& text);
  void reset(const QString& orgId);

 private:
  platform::PreferencesService* preferences_;
  QString prefix_;
};

}  // namespace morvia
