#pragma once
// The body of every list page, driven by the list's `AsyncValue`: a progress ring while
// the first load runs, the failure's text with "Reintentar", the empty view, or the
// loaded view. A reload that keeps the previous value keeps the loaded view (and its
// scroll) on screen until the answer arrives.
#include "core/providers/async_value.h"

#include <QtWidgets/QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace morvia {

class ListStateView : public QWidget {
  Q_OBJECT
 public:
  enum class Shown { loading, failure, empty, loaded };

  // `loaded` is the view of the rows (a PagedRowList, a model view, a grid); `onRetry`
  // runs from "Reintentar".
  ListStateView(QWidget* loaded, const QString& emptyText, std::function<void()> onRetry, QWidget* parent = nullptr);

  // What `state` shows: loading without a value, its failure, or (data, or loading with
  // the previous value) empty or loaded as `isEmpty` says. The caller fills the loaded
  // view when this returns `Shown::loaded`.
  template <class T, class IsEmpty>
  Shown showState(const AsyncValue<T>& state, IsEmpty isEmpty) {
    if (state.hasError()) {
      showFailure(state.error().message());
    } else if (!state.hasValue()) {
      showLoading();
    } else if (isEmpty(state.value())) {
      showEmpty();
    } else {
      showLoaded();
    }
    return shown_;
  }
  template <class T>
  Shown showState(const AsyncValue<T>& state) {
    return showState(state, [](const T& value) { return value.isEmpty(); });
  }

  void showLoading();
  void showFailure(const QString& message);
  void showEmpty();
  void showLoaded();
  Shown shown() const { return shown_; }

  // The empty view: the text given, or a view of the page's own (a button to clear the
  // search, an icon) in its place.
  void setEmptyText(const QString& text);
  void setEmptyView(QWidget* view);

  QWidget* loadedView() const { return loaded_; }
  QLabel* failureText() const { return failureText_; }
  QPushButton* retryButton() const { return retry_; }
  QLabel* emptyLabel() const { return emptyLabel_; }

 private:
  QStackedWidget* stack_ = nullptr;
  QWidget* loading_ = nullptr;
  QWidget* failure_ = nullptr;
  QWidget* empty_ = nullptr;
  QLabel* emptyLabel_ = nullptr;
  QWidget* loaded_ = nullptr;
  QLabel* failureText_ = nullptr;
  QPushButton* retry_ = nullptr;
  Shown shown_ = Shown::loading;
};

}  // namespace morvia
