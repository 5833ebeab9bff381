#include "core/widgets/server_text.h"

#include "core/widgets/elided_text.h"
#include "core/widgets/plain_text.h"

#include <QtWidgets/QLabel>

namespace morvia {

namespace {

bool isBidiControl(char16_t c) { return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069); }

}  // namespace

QString serverText(const QString& text, int limit) {
  const qsizetype size = text.size();
  const bool tooLong = size > limit;
  qsizetype end = tooLong ? limit : size;
  // Never leave half of a character made of two code units.
  if (tooLong && end > 0 && text.at(end - 1).isHighSurrogate()) --end;
  QString out;
  bool clean = true;
  for (qsizetype i = 0; i < end; ++i) {
    if (isBidiControl(text.at(i).unicode())) {
      clean = false;
      break;
    }
  }
  if (clean) {
    if (!tooLong) return text;  // shared, not copied: the common case costs one scan
    out = text.left(end);
  } else {
    out.reserve(end);
    for (qsizetype i = 0; i < end; ++i)
      if (!isBidiControl(text.at(i).unicode())) out.append(text.at(i));
  }
  if (tooLong) out.append(QChar(0x2026));
  return out;
}

void setServerText(QLabel* label, const QString& text, int limit) {
  label->setTextFormat(Qt::PlainText);
  label->setText(serverText(text, limit));
}

QLabel* serverLabel(const QString& text, QWidget* parent, int limit) {
  auto* label = new QLabel(parent);
  setServerText(label, text, limit);
  return label;
}

namespace {

// A one-line label whose cut text keeps the whole in its tool tip.
class ServerLineLabel : public OneLineLabel {
 public:
  ServerLineLabel(const QString& text, QWidget* parent) : OneLineLabel(text, parent), full_(text) {
    setTextFormat(Qt::PlainText);
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    OneLineLabel::resizeEvent(event);
    setToolTip(text() == full_ ? QString() : plainToolTip(full_));
  }

 private:
  QString full_;
};

}  // namespace

QLabel* serverLine(const QString& text, QWidget* parent, int limit) {
  return new ServerLineLabel(serverText(text, limit), parent);
}

}  // namespace morvia
