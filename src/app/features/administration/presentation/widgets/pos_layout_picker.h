#pragma once
// The two counter layouts side by side, each with a miniature of its selling screen,
// its title and what it is for; and the switch of the preference rows.
#include "features/settings/domain/org_selling_settings.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

namespace morvia {

class LayoutOptionCard : public QAbstractButton {
  Q_OBJECT
 public:
  LayoutOptionCard(PosLayout layout, QWidget* parent = nullptr);
  PosLayout layout() const { return layout_; }
  void setSelected(bool selected);
  bool isSelected() const { return selected_; }
  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  PosLayout layout_;
  bool selected_ = false;
};

class PosLayoutPicker : public QWidget {
  Q_OBJECT
 public:
  explicit PosLayoutPicker(PosLayout selected, QWidget* parent = nullptr);
  void setSelected(PosLayout layout);
  LayoutOptionCard* option(PosLayout layout) const;

 Q_SIGNALS:
  void changed(morvia::PosLayout layout);

 private:
  LayoutOptionCard* cafe_ = nullptr;
  LayoutOptionCard* market_ = nullptr;
};

// A checkable on/off switch.
class AdminSwitch : public QAbstractButton {
  Q_OBJECT
 public:
  explicit AdminSwitch(QWidget* parent = nullptr);
  QSize sizeHint() const override { return {44, 24}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace morvia
