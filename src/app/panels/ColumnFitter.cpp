#include "app/panels/ColumnFitter.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <algorithm>
#include <numeric>
#include <utility>
#include <vector>

#include "app/panels/PanelStyle.h"

TColumnFitter::TColumnFitter(QTableView& grid, int stretchColumn, std::function<int()> rowCount,
                             std::function<QString(int row, int column)> text)
    : QObject(&grid),
      Grid(grid),
      GridViewport(grid.viewport()),
      HeaderViewport(grid.horizontalHeader()->viewport()),
      Stretch(stretchColumn),
      RowCount(std::move(rowCount)),
      Text(std::move(text)) {
  Grid.viewport()->installEventFilter(this);
  // Only a resize made with the mouse on the titles is the user's: the header resizes its
  // sections itself too, when the rows are rebuilt.
  Grid.horizontalHeader()->viewport()->installEventFilter(this);
  connect(Grid.horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
    if (!Fitting && HeaderPressed) UserSized = true;
  });
}

void TColumnFitter::Fit() {
  if (UserSized) {
    GrowColumnsToFit(Grid, RowCount(), Text);
    return;
  }
  QHeaderView& header = *Grid.horizontalHeader();
  const int count = header.count();
  if (count == 0) return;
  const QFontMetrics metrics(Grid.font());
  // The style's margins around a cell's text, on both sides.
  const int margins =
      2 * (Grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &Grid) + 1);
  const auto measure = [&](const QString& cell) {
    return metrics.horizontalAdvance(cell) + margins;
  };
  const int line = Grid.showGrid() ? 1 : 0;
  // Tighter than the grow-only rule's 5 spare pixels: at the window's default size the five
  // sequence columns fit only so, and the style's margins already keep the text off the lines.
  std::vector<int> widths(count, header.minimumSectionSize());
  const int rows = RowCount();
  for (int column = 0; column < count; ++column) {
    for (int row = 0; row < rows; ++row) {
      if (column == Stretch && row > 0) break;  // names may be cut short; the title may not
      widths[column] = std::max(widths[column], measure(Text(row, column)) + line);
    }
  }
  // The titles as the header itself draws them: in its own font, between the style's header
  // margins, which may be wider than a cell's (the Windows style's are). Only where the columns
  // still fit the list: a title cut at its ends hides less than a column pushed out of sight.
  std::vector<int> titled = widths;
  for (int column = 0; column < count; ++column)
    titled[column] = std::max(titled[column], header.sectionSizeHint(column));
  if (std::accumulate(titled.begin(), titled.end(), 0) <= Grid.viewport()->width()) widths = titled;
  if (Stretch >= 0 && Stretch < count) {
    const int others = std::accumulate(widths.begin(), widths.end(), 0) - widths[Stretch];
    widths[Stretch] = std::max(widths[Stretch], Grid.viewport()->width() - others);
  }
  Squeeze(widths, Grid.viewport()->width(), header.minimumSectionSize());
  Fitting = true;
  for (int column = 0; column < count; ++column) header.resizeSection(column, widths[column]);
  Fitting = false;
}

void TColumnFitter::Squeeze(std::vector<int>& widths, int room, int least) const {
  const int total = std::accumulate(widths.begin(), widths.end(), 0);
  if (total <= room) return;
  std::vector<int> columns;
  int needed = 0;
  for (int column : Squeezable) {
    if (column < 0 || column >= static_cast<int>(widths.size())) continue;
    columns.push_back(column);
    needed += widths[column];
  }
  const int share = room - (total - needed);
  // Too narrow even for the others: cutting would not spare the scroll bar.
  if (columns.empty() || share < least * static_cast<int>(columns.size())) return;
  int given = 0;
  for (std::size_t i = 0; i + 1 < columns.size(); ++i) {
    int& width = widths[columns[i]];
    width = std::max(least, static_cast<int>(static_cast<long long>(width) * share / needed));
    given += width;
  }
  widths[columns.back()] = std::max(least, share - given);
}

bool TColumnFitter::eventFilter(QObject* watched, QEvent* event) {
  if (watched == HeaderViewport) {
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
      HeaderPressed = true;
    else if (event->type() == QEvent::MouseButtonRelease)
      HeaderPressed = false;
  }
  if (watched == GridViewport && event->type() == QEvent::Resize && !UserSized) Fit();
  return QObject::eventFilter(watched, event);
}
