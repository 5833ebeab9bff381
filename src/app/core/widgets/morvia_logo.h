#pragma once
// The product logo: the wordmark for light backgrounds, or its inverse (light on dark)
// for the title bar and dark themes.
#include <QtWidgets/QWidget>

#include <optional>

namespace morvia {

class MorviaLogo : public QWidget {
  Q_OBJECT
 public:
  static constexpr const char* kPath = ":/images/morvia-horizontal.svg";
  static constexpr const char* kInversePath = ":/images/morvia-horizontal-inverse.svg";

  // `inverse` unset follows the theme: the inverse form on dark themes.
  explicit MorviaLogo(qreal height, std::optional<bool> inverse = std::nullopt, QWidget* parent = nullptr);

  // The image drawn now, following the theme when `inverse` was not given.
  QString imagePath() const;
  bool isInverse() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  qreal height_;
  std::optional<bool> inverse_;
};

}  // namespace morvia
