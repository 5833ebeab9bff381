#pragma once
// The left panel of the wide login page: a diagonal dark-green gradient, the inverse
// logo at the top left and a fixed pattern of faint squares behind it.
#include <QtWidgets/QWidget>

namespace morvia {

class BrandPanel : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kCell = 30;

  explicit BrandPanel(QWidget* parent = nullptr);

  // The square of one cell: its side (0: none) and its opacity, from a fixed hash of
  // the row and column, larger and more visible towards the bottom (`rows` in total).
  struct Square {
    int side = 0;
    double opacity = 0;
  };
  static Square squareAt(int row, int column, int rows);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace morvia
