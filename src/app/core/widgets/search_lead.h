#pragma once
// A search field above a list of rows that open by keys (a picker's sheet) leads into
// the list as the search sheets' field does: Down gives the keyboard to the first row
// shown, Return or Enter picks it (the key goes to the row, which opens on it). A Return
// typed before the rows answer the text typed (a search that runs later, or keys at a
// barcode reader's pace) waits for them and picks then; a first row never answered the
// text is never picked. With no row shown the keys do what they did.
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>

class QLineEdit;

namespace morvia {

class PagedRowList;

class SearchLead : public QObject {
 public:
  // `settled`: whether the rows shown answer the text in the field now; none: they
  // always do (a search run as the text changes). `found`: which rows are results (a
  // row offering to create what was typed is none, unless no result is shown); none:
  // every row. Owned by `search`.
  SearchLead(QLineEdit* search, PagedRowList* list, std::function<bool()> settled = {},
             std::function<bool(const QWidget*)> found = {});

  // Called by the owner once new rows are shown: a Return that waited for them picks.
  void rowsShown();
  // The first result shown that takes the keyboard, else the first row that does (none
  // while the list shows none).
  QWidget* firstRow() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool settled() const { return !settled_ || settled_(); }
  void pick(QWidget* row, int key);

  QPointer<QLineEdit> search_;
  QPointer<PagedRowList> list_;
  std::function<bool()> settled_;
  std::function<bool(const QWidget*)> found_;
  int pendingKey_ = 0;
};

}  // namespace morvia
