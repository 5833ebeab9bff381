#pragma once
// A product's picture, with a coloured initials fallback (or an icon when there is no
// name), clipped to rounded corners and optionally dimmed.
#include "core/theme/app_tokens.h"
#include "core/widgets/app_icons.h"
#include "domain/lookup_sources.h"

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

namespace morvia {

// A hue in degrees (0..359) from the 31-bit hash of the name's UTF-16 units.
double productHue(const QString& name);
// One or two upper-case characters for a product name, or "?".
QString productInitials(const QString& name);

class ProductImage : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    QString imagePath{};
    std::optional<double> size{};  // width and height; none fills the space
    CornerRadii borderRadius = CornerRadii::all(12);
    double iconSize = 24;
    bool dimmed = false;
    AppIcon icon = AppIcon::inventory;
    QString name{};
  };
  enum class Shown { picture, icon, initials };

  // Without a source, a picture cannot load and the fallback with the name shows.
  explicit ProductImage(Options options, std::shared_ptr<ProductImageSource> source = nullptr,
                        QWidget* parent = nullptr);

  Shown shown() const;
  // The bucket asked of the source, if any.
  std::optional<int> requestedBucket() const { return requested_; }
  const Options& options() const { return options_; }
  // Another product's picture in the same frame (a tile shown again for another item):
  // the fallback until it loads.
  void setImagePath(const QString& path);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  enum class Load { none, loading, loaded, failed };
  void requestPicture();
  void paintFallback(QPainter& p, const QRectF& box, bool withName) const;

  Options options_;
  std::shared_ptr<ProductImageSource> source_;
  Load load_ = Load::none;
  QImage picture_;
  std::optional<int> requested_;
  int generation_ = 0;
};

}  // namespace morvia
