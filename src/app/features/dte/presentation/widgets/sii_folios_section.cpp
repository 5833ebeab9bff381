/*
 * Draws a card of folio ranges from a notifier's state and starts the upload of a CAF file. A
 * change of the notifier runs render(), which empties the body and builds it again for the
 * loading, failed or loaded case, and sets the upload button's busy look from the same state. The
 * constructor connects that signal, draws the state as it stands and queues the first load; the
 * failure view's callback repeats the load for the same environment. uploadCaf() passes the
 * dialog's answer to the notifier and leaves the body alone, so what the upload changes shows
 * through the state.
 */
#include "features/dte/presentation/widgets/sii_folios_section.h"

#include "core/providers/core_providers.h"
#include "core/providers/on_ui.h"
#include "core/theme/app_theme.h"
#include "core/widgets/paged_rows.h"
#include "core/widgets/small_views.h"
#include "core/widgets/snack_bar.h"
#include "features/dte/domain/sii_folio_figures.h"
#include "features/dte/presentation/providers/sii_folio_notifier.h"
#include "features/dte/presentation/widgets/folio_free_badge.h"
#include "features/dte/presentation/widgets/sii_widgets_support.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <map>

namespace morvia {

namespace {

QWidget* folioGroupHeader(qint64 code, const QList<SiiFolioEntity>& ranges, QWidget* parent) {
  const AppTheme theme = AppTheme::of(parent);
  auto* row = new QWidget(parent);
  row->setObjectName(QStringLiteral("FolioGroupHeader"));
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(10);
  auto* tile = new QLabel(row);
  tile->setFixedSize(32, 32);
  tile->setAlignment(Qt::AlignCenter);
  tile->setPixmap(siiIconPixmap(SiiIcon::ticket, theme.colors.onPrimaryContainer, 18, row->devicePixelRatioF()));
  tile->setStyleSheet(QStringLiteral("QLabel { background-color: %1; border-radius: 8px; }")
                          .arg(theme.colors.primaryContainer.name()));
  h->addWidget(tile);
  auto* name = makeSiiLabel(dteDocumentLabel(code), AppTextStyles::productName(), row);
  name->setObjectName(QStringLiteral("FolioGroupLabel"));
  h->addWidget(name, 1);
  // The badge judges the document type as a whole, so both sums run over its ranges: sizes 100 and
  // 50 with 10 and 50 free give 60 of 150.
  qint64 free = 0;
  qint64 total = 0;
  for (const SiiFolioEntity& f : ranges) {
    free += folioFreeCount(f);
    total += folioRangeSize(f);
  }
  h->addWidget(new FolioFreeBadge(folioFreeLevel(free, total), folioFreeText(free, total), row));
  return row;
}

QWidget* folioRangeRow(const SiiFolioEntity& folio, QWidget* parent) {
  auto* row = new QWidget(parent);
  row->setObjectName(QStringLiteral("FolioRangeRow"));
  auto* v = new QVBoxLayout(row);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(6);
  auto* line = new QHBoxLayout;
  line->setSpacing(12);
  auto* text = makeSiiLabel(folioRangeText(folio), AppTextStyles::productSub().tabular(), row, true);
  text->setObjectName(QStringLiteral("FolioRangeText"));
  // The stretch gives the range text the spare width, which keeps the used count at the right
  // edge.
  line->addWidget(text, 1);
  auto* used = makeSiiLabel(folioUsedText(folio), AppTextStyles::productSub().tabular(), row, true);
  used->setObjectName(QStringLiteral("FolioRangeUsed"));
  line->addWidget(used);
  v->addLayout(line);
  v->addWidget(new FolioUsageBar(folio, row));
  return row;
}

QFrame* folioDivider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setProperty("divider", true);
  line->setFixedHeight(1);
  return line;
}

}  // namespace

SiiFoliosSection::SiiFoliosSection(Scope& scope, QString environment, QWidget* parent)
    : QFrame(parent),
      notifier_(makeSiiFolioNotifier(scope)),
      picker_(scope.read(siiFilePickerProvider)),
      clock_(scope.read(clockProvider)),
      environment_(std::move(environment)) {
  setObjectName(QStringLiteral("SiiFoliosSection"));
  setProperty("card", true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 20);
  column->setSpacing(16);
  auto* header = new QHBoxLayout;
  header->addWidget(new SectionLabel(QStringLiteral("FOLIOS")), 1);
  upload_ = new SiiBusyButton(QStringLiteral("Cargar CAF"), QStringLiteral("Procesando…"), "outlined", this);
  upload_->setObjectName(QStringLiteral("SiiUploadCafButton"));
  upload_->setIdleIcon(SiiIcon::upload, AppTheme::of(this).colors.primary);
  header->addWidget(upload_);
  column->addLayout(header);
  body_ = new SiiCardBody(this);
  column->addWidget(body_);
  connect(upload_, &QPushButton::clicked, this, &SiiFoliosSection::uploadCaf);
  // Connected before the load is queued, so the change to the loaded or failed state finds
  // render() listening.
  connect(notifier_.get(), &NotifierBase::changed, this, &SiiFoliosSection::render);
  render();
  // Loads after the first frame, like the rest of the page; load() never fails (its
  // outcome is the state).
  QTimer::singleShot(0, this, [this] { onNotifierAnswer(notifier_->load(environment_), this, [](const auto&...) {}); });
}

SiiFoliosSection::~SiiFoliosSection() = default;

QWidget* SiiFoliosSection::body() const { return body_; }

// The branches below just add widgets, so the body has to be cleared first or the previous state's
// rows would stay above the new ones.
void SiiFoliosSection::render() {
  body_->clear();
  const SiiFolioState& state = notifier_->state();
  const auto* loaded = std::get_if<SiiFolioLoaded>(&state);
  // Set ahead of the early returns, so a loading or failed state also ends the busy look. `loaded`
  // is null in those two states and is read without a check only after both have returned.
  upload_->setBusy(loaded && loaded->isUploading);

  if (std::holds_alternative<SiiFolioLoading>(state)) {
    body_->showLoading();
    return;
  }
  if (const auto* failure = std::get_if<SiiFolioFailure>(&state)) {
    body_->showFailure(failure->message, QStringLiteral("SiiFolios"), [this] {
      onNotifierAnswer(notifier_->load(environment_), this, [](const auto&...) {});
    });
    return;
  }
  if (loaded->folios.isEmpty()) {
    auto* empty = makeSiiLabel(QStringLiteral("No hay folios CAF activos."), AppTextStyles::bodyMedium(), body_, true);
    empty->setObjectName(QStringLiteral("SiiFoliosEmpty"));
    body_->column()->addWidget(empty);
  } else {
    // Shared, because the row builder below keeps using the groups and the rows after render() has
    // returned. The map also puts the document types in ascending order of code.
    auto groups = std::make_shared<std::map<qint64, QList<SiiFolioEntity>>>();
    for (const SiiFolioEntity& f : loaded->folios) (*groups)[f.dteCode].append(f);
    // A row per document type's header and per range, a page of them at a time.
    struct Row {
      qint64 code = 0;
      int range = -1;  // the header where none
      bool divided = false;
    };
    auto rows = std::make_shared<QList<Row>>();
    for (auto& [code, ranges] : *groups) {
      // Ranges go by first folio; those with the same start keep the order they have in the state.
      std::stable_sort(ranges.begin(), ranges.end(),
                       [](const SiiFolioEntity& a, const SiiFolioEntity& b) { return a.startNum < b.startNum; });
      // The divider goes above each header but the first, which is still added to an empty list.
      // Code 33 with two ranges and code 61 with one give five rows: header, range 0, range 1,
      // divided header, range 0.
      rows->append(Row{code, -1, !rows->isEmpty()});
      for (int i = 0; i < ranges.size(); ++i) rows->append(Row{code, i, false});
    }
    auto* list = new PagedRowList(body_);
    list->setObjectName(QStringLiteral("SiiFolioRows"));
    list->growWithRows();
    list->column()->setContentsMargins(0, 0, 0, 0);
    list->column()->setSpacing(body_->column()->spacing());
    // Called with a row's index, from which it finds the code and the position in that code's
    // sorted ranges. The ranges must not be reordered after the rows are made, since a row holds a
    // position and not the range itself.
    list->setRows(int(rows->size()), [list, groups, rows](int index) -> QWidget* {
      const Row& row = rows->at(index);
      const QList<SiiFolioEntity>& ranges = groups->at(row.code);
      QWidget* into = list->rowsWidget();
      if (row.range >= 0) return folioRangeRow(ranges.at(row.range), into);
      if (!row.divided) return folioGroupHeader(row.code, ranges, into);
      // One index has to yield one widget, so the divider and the header share a box, spaced like
      // the list's own rows.
      auto* box = new QWidget(into);
      auto* column = new QVBoxLayout(box);
      column->setContentsMargins(0, 0, 0, 0);
      column->setSpacing(list->column()->spacing());
      column->addWidget(folioDivider(box));
      column->addWidget(folioGroupHeader(row.code, ranges, box));
      return box;
    });
    list->finishBuilding();
    body_->column()->addWidget(list);
  }
  // A failed action leaves the ranges, or the empty text, on screen and adds its message below
  // them.
  if (loaded->actionError) {
    auto* error = makeSiiErrorLine(body_);
    error->setObjectName(QStringLiteral("SiiFoliosActionError"));
    setSiiErrorLine(error, loaded->actionError);
    body_->column()->addWidget(error);
  }
}

void SiiFoliosSection::uploadCaf() {
  // The dialog and the upload both answer later, when the section may already be gone; the pointer
  // turns null then and each callback checks it first.
  QPointer<SiiFoliosSection> self(this);
  onAnswer(
      UploadCafDialog::show(this, *picker_), this,
      [self](const std::optional<CafUploadInput>& input) {
        // Without input the dialog was left without submitting, and nothing is uploaded.
        if (!self || !input) return;
        onNotifierAnswer(
            self->notifier_->uploadCaf(input->bytes, self->environment_, input->fileName, input->initialFolio), self,
            [self](bool registered) {
              // A false answer shows nothing here; an error that the notifier puts in its state is
              // drawn by render().
              if (self && registered)
                SnackBar::show(self, QStringLiteral("CAF cargado correctamente"), std::nullopt, self->clock_.get());
            });
      });
}

}  // namespace morvia
