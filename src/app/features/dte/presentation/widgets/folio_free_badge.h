#pragma once
// The free-folio badge: a label in a pill coloured by how many folios are left.
#include "features/dte/domain/sii_folio_figures.h"

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

namespace morvia {

struct FolioBadgeColors {
  QColor text;
  QColor background;
};

// `errorContainer` is the theme's, used behind the text of `none`.
FolioBadgeColors folioBadgeColors(FolioFreeLevel level, bool dark, const QColor& errorContainer);
// The bar of a range: red when exhausted, amber below a tenth free, else green.
QColor folioBarColor(const SiiFolioEntity& folio, bool dark);

class FolioFreeBadge : public QWidget {
  Q_OBJECT
 public:
  FolioFreeBadge(FolioFreeLevel level, QString label, QWidget* parent = nullptr);
  FolioFreeLevel level() const { return level_; }
  QString label() const { return label_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  FolioFreeLevel level_;
  QString label_;
};

// The used share of a range as a thin rounded bar.
class FolioUsageBar : public QWidget {
  Q_OBJECT
 public:
  explicit FolioUsageBar(const SiiFolioEntity& folio, QWidget* parent = nullptr);
  double share() const { return share_; }
  QColor barColor() const;
  QSize sizeHint() const override { return {120, 8}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  SiiFolioEntity folio_;
  double share_ = 0;
};

}  // namespace morvia
