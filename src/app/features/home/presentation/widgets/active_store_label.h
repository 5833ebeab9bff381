#pragma once
// The terminal's store on one line after a store icon: its name (or "—"), then " · "
// and its address when there is one; too long a line ends with an ellipsis.
#include <QtWidgets/QWidget>

namespace morvia {

class ActiveStoreLabel : public QWidget {
  Q_OBJECT
 public:
  ActiveStoreLabel(const QString& storeName, const QString& storeAddress, QWidget* parent = nullptr);

  static QString lineFor(const QString& storeName, const QString& storeAddress);
  const QString& line() const { return line_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString line_;
};

}  // namespace morvia
