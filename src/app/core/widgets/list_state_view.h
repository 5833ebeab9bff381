#pragma once
// The body of every list page, driven by the list's `AsyncValue` (or the page's own
// state): a progress ring while the first load runs, the failure's text with
// "Reintentar", the empty view, or the loaded view. A reload that keeps the previous
// value keeps the loaded view (and its scroll) on screen until the answer arrives.
#include "core/providers/async_value.h"
#include "core/theme/app_theme.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace morvia {

// What the failure or the empty view says: an icon drawn in the theme's colours (at
// `size` px; redrawn after a theme switch), a title, the text, a muted note under it,
// and for the empty view a button of the page's own ("Limpiar búsqueda"). Every part
// may be left out. The failure view always ends with "Reintentar".
struct ListStateMessage {
  std::function<QPixmap(const AppTheme& theme, int size, qreal devicePixelRatio)> icon;
  QString title;
  QString text;
  QString note;
  QString actionText;
  std::function<void()> action;
};

// The centred message of a failure or an empty view, each part hidden while it has
// nothing to show. A failure's message ends with "Reintentar"; an empty one with the
// message's own button, when it has one. `ListStateView` shows one of each; a page that
// holds its states otherwise (a report that keeps its last figures faded while it asks
// again) shows this one where its state calls for it.
class StateMessageView : public QWidget {
  Q_OBJECT
 public:
  enum class Kind { failure, empty };
  // `onRetry` runs from "Reintentar" (a failure's).
  StateMessageView(Kind kind, std::function<void()> onRetry, QWidget* parent = nullptr);
  StateMessageView(Kind kind, const ListStateMessage& message, std::function<void()> onRetry,
                   QWidget* parent = nullptr);

  void setMessage(const ListStateMessage& message);

  QLabel* title() const { return title_; }
  // A failure's text shown alone is in the error colour, else muted.
  QLabel* text() const { return text_; }
  QLabel* note() const { return note_; }
  // "Reintentar", or the empty message's own button.
  QPushButton* button() const { return button_; }

 private:
  QLabel* centredLabel(const QString& name);
  void drawIcon();

  Kind kind_;
  QLabel* icon_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* text_ = nullptr;
  QLabel* note_ = nullptr;
  QPushButton* button_ = nullptr;
  std::function<QPixmap(const AppTheme&, int, qreal)> iconOf_;
  std::function<void()> action_;
};

// A message's icon drawn by a feature's own icon painter: muted, or in the error colour.
enum class StateIconTone { muted, error };
template <class Icon>
std::function<QPixmap(const AppTheme&, int, qreal)> stateIcon(QPixmap (*paint)(Icon, const QColor&, int, qreal), Icon icon,
                                                              StateIconTone tone = StateIconTone::muted) {
  return [paint, icon, tone](const AppTheme& theme, int size, qreal devicePixelRatio) {
    return paint(icon, tone == StateIconTone::error ? theme.colors.error : theme.colors.onSurfaceVariant, size,
                 devicePixelRatio);
  };
}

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
  // The failure's text alone, in the error colour.
  void showFailure(const QString& message);
  // A failure told with an icon and a title; its text (the server's words) is muted.
  void showFailure(const ListStateMessage& message);
  // The empty text given when built (or set since).
  void showEmpty();
  void showEmpty(const ListStateMessage& message);
  void showLoaded();
  Shown shown() const { return shown_; }

  void setEmptyText(const QString& text);

  QWidget* loadedView() const { return loaded_; }
  QLabel* failureTitle() const;
  QLabel* failureText() const;
  QLabel* failureNote() const;
  QPushButton* retryButton() const;
  QLabel* emptyTitle() const;
  QLabel* emptyLabel() const;
  // The empty view's own button; hidden unless its message has an action.
  QPushButton* emptyAction() const;

 private:
  QStackedWidget* stack_ = nullptr;
  QWidget* loading_ = nullptr;
  StateMessageView* failure_ = nullptr;
  StateMessageView* empty_ = nullptr;
  QWidget* loaded_ = nullptr;
  QString emptyText_;
  Shown shown_ = Shown::loading;
};

}  // namespace morvia
