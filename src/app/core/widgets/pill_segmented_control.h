#pragma once
// The pill-shaped segmented control: a track with one pill per item; the selected pill
// is white with a shadow and a bold label. Icons show only on windows at least 600
// wide. When the space is narrower than the control needs, the whole control is
// scaled down to fit (never up). Each pill is a button that accessibility reports
// with its checked (selected) state.
#include "core/theme/pill_segmented_theme.h"
#include "core/widgets/app_icons.h"

#include <QtCore/QVariant>
#include <QtWidgets/QAbstractButton>

#include <optional>

class QVariantAnimation;

namespace morvia {

struct PillItem {
  QVariant value;
  QString label;
  std::optional<AppIcon> icon;
};

class PillSegmentedControl;

class PillButton : public QAbstractButton {
  Q_OBJECT
 public:
  PillButton(PillSegmentedControl* control, int index);
  // 0 unselected .. 1 selected, animated between the two.
  void setSelection(double t) {
    selection_ = t;
    update();
  }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void nextCheckState() override {}  // the owner decides the selection

 private:
  PillSegmentedControl* control_;
  int index_;
  double selection_ = 0;
};

class PillSegmentedControl : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kIconsFromWidth = 600;
  static constexpr int kTrackPadding = 3;

  PillSegmentedControl(QList<PillItem> items, QVariant selected, QWidget* parent = nullptr);

  void setSelected(const QVariant& value);
  QVariant selected() const { return selected_; }
  const QList<PillItem>& items() const { return items_; }
  QList<PillButton*> pills() const { return pills_; }

  // The look in force: the theme's, or the dark values when the theme has none.
  PillSegmentedTheme pillTheme() const;
  bool showsIcons() const;
  double scale() const { return scale_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 Q_SIGNALS:
  // A newly chosen value (tapping the selected pill emits nothing).
  void changed(const QVariant& value);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  friend class PillButton;
  QSize pillSize(int index) const;  // at scale 1
  void relayout();
  void animateTo(int from, int to);

  QList<PillItem> items_;
  QVariant selected_;
  QList<PillButton*> pills_;
  double scale_ = 1;
  QVariantAnimation* animation_ = nullptr;
  QWidget* watchedWindow_ = nullptr;
};

}  // namespace morvia
