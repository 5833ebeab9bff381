#pragma once
// The supplier register's list (one per process, so it outlives the page) and the save
// and delete of one supplier form (one per open form).
#include "core/providers/notifier.h"
#include "features/purchases/domain/supplier_entity.h"

#include <QtCore/QFuture>

#include <functional>
#include <memory>
#include <optional>

namespace morvia {

class SupplierGrpcDatasource;

// Told after every supplier write, so the lists that pickers keep are read again.
class SupplierWrites : public QObject {
  Q_OBJECT
 Q_SIGNALS:
  void written();
};

struct SupplierListState {
  enum class Kind { loading, loaded, failure };
  Kind kind = Kind::loading;
  QList<SupplierEntity> suppliers;
  int total = 0;
  QString search;
  QString message;

  static SupplierListState loading() { return {}; }
  static SupplierListState loaded(SupplierListResult r, QString search) {
    return {Kind::loaded, std::move(r.suppliers), r.total, std::move(search), {}};
  }
  static SupplierListState failure(QString message) { return {Kind::failure, {}, 0, {}, std::move(message)}; }
  friend bool operator==(const SupplierListState&, const SupplierListState&) = default;
};

class SupplierListNotifier : public Notifier<SupplierListState> {
 public:
  static constexpr int kPageSize = 50;
  static QString unexpectedMessage() { return QStringLiteral("Error inesperado al cargar los proveedores."); }

  explicit SupplierListNotifier(std::shared_ptr<SupplierGrpcDatasource> source)
      : Notifier(SupplierListState::loading()), source_(std::move(source)) {}

  // Shows the loading state, then fetches with an empty search.
  void load();
  // Fetches keeping the shown list until the answer; an answer overtaken by a newer
  // fetch is dropped, so the list always matches the latest search text.
  void fetch(const QString& search);
  // The loaded search, or empty when nothing is loaded.
  QString currentSearch() const { return state().kind == SupplierListState::Kind::loaded ? state().search : QString(); }

 private:
  std::shared_ptr<SupplierGrpcDatasource> source_;
  quint64 generation_ = 0;
};

struct SupplierFormState {
  enum class Kind { idle, loading, success, deleted, failure };
  Kind kind = Kind::idle;
  QString message;
  static SupplierFormState idle() { return {}; }
  static SupplierFormState loading() { return {Kind::loading, {}}; }
  static SupplierFormState success() { return {Kind::success, {}}; }
  static SupplierFormState deleted() { return {Kind::deleted, {}}; }
  static SupplierFormState failure(QString message) { return {Kind::failure, std::move(message)}; }
  friend bool operator==(const SupplierFormState&, const SupplierFormState&) = default;
};

class SupplierFormNotifier : public Notifier<SupplierFormState> {
 public:
  static QString unexpectedSaveMessage() { return QStringLiteral("Error inesperado. Intenta de nuevo."); }
  static QString unexpectedDeleteMessage() { return QStringLiteral("Error al eliminar el proveedor."); }

  SupplierFormNotifier(std::shared_ptr<SupplierGrpcDatasource> source, std::shared_ptr<SupplierWrites> writes)
      : source_(std::move(source)), writes_(std::move(writes)) {}

  // Creates the supplier without an id (the active flag is then not sent), else updates it.
  void save(const std::optional<QString>& id, const SupplierFields& fields, bool active);
  void remove(const QString& id);
  void reset() { setState(SupplierFormState::idle()); }

 private:
  template <class T>
  void follow(QFuture<T> call, SupplierFormState done, const QString& unexpected);

  std::shared_ptr<SupplierGrpcDatasource> source_;
  std::shared_ptr<SupplierWrites> writes_;
};

using SupplierFormNotifierFactory = std::function<std::shared_ptr<SupplierFormNotifier>()>;

}  // namespace morvia
