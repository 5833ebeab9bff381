#pragma once
// The page of one record reached by its address ("/users/:id"): the record is read (the
// navigation may carry it already), then its own page takes this one's place. Meanwhile
// a title bar with "Cerrar" stands over a progress indicator; when nothing has that id
// the page says so with "Volver", and when the record could not be read it says why with
// "Reintentar".
#include "core/providers/future_steps.h"
#include "core/providers/on_ui.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace morvia {

class RecordRoutePage : public QWidget {
  Q_OBJECT
 public:
  struct Texts {
    QString title;     // "Usuario"
    QString notFound;  // "Usuario no encontrado."
    QString failed;    // "No se pudo cargar el usuario." (the failure's message follows)
  };

  // `load` gives the record, or none when nothing has that id (its steps may run on
  // `context`, which lives as long as the page); `build` makes its page (parented to
  // this one).
  template <class T>
  static RecordRoutePage* create(Texts texts, std::function<Future<std::optional<T>>(QObject* context)> load,
                                 std::function<QWidget*(const T& record, QWidget* parent)> build,
                                 QWidget* parent = nullptr) {
    auto* page = new RecordRoutePage(std::move(texts), parent);
    page->load_ = [page, load = std::move(load), build = std::move(build)] {
      onUi(
          attempt([&] { return load(page); }), page,
          [page, build](const std::optional<T>& record) {
            if (record)
              page->showRecord(build(*record, page));
            else
              page->showNotFound();
          },
          [page](const Failure& failure) { page->showFailure(failure); });
    };
    page->retry();
    return page;
  }

  // Reads the record again.
  void retry();
  // The record's page once it is shown.
  QWidget* record() const { return record_; }
  QLabel* message() const { return message_; }
  QPushButton* button() const { return button_; }

 Q_SIGNALS:
  // "Cerrar" or "Volver": whoever shows the page leaves it.
  void closeRequested();

 private:
  explicit RecordRoutePage(Texts texts, QWidget* parent);
  void showRecord(QWidget* record);
  void showNotFound();
  void showFailure(const Failure& failure);
  // A fresh body under the title bar: the progress indicator, or a message and a button.
  void showBody(const QString& text, const QString& buttonText, bool retry);

  Texts texts_;
  std::function<void()> load_;
  QVBoxLayout* column_ = nullptr;
  QPointer<QWidget> body_;
  QPointer<QWidget> record_;
  QLabel* message_ = nullptr;
  QPushButton* button_ = nullptr;
};

}  // namespace morvia
