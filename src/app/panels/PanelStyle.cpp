#include "app/panels/PanelStyle.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableView>
#include <vector>

#include "app/logic/GridColumnSizing.h"
#include "app/logic/PanelLayout.h"

void StylePanel(QFrame& panel) {
  panel.setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel.setLineWidth(1);
  // The window's texture shows through.
  panel.setAutoFillBackground(false);
}

void StyleStringGrid(QTableView& grid) {
  grid.setSelectionBehavior(QAbstractItemView::SelectRows);
  grid.setSelectionMode(QAbstractItemView::SingleSelection);
  grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid.setShowGrid(true);
  grid.verticalHeader()->hide();
  grid.verticalHeader()->setDefaultSectionSize(18);
  grid.horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  grid.horizontalHeader()->setHighlightSections(false);
  grid.horizontalHeader()->setStretchLastSection(false);
  // A cell shows its text on one line; a text too long for its column is cut at the end.
  grid.setWordWrap(false);
  grid.setTextElideMode(Qt::ElideRight);
}

QItemSelectionModel::SelectionFlags KeepRowSelected(QItemSelectionModel::SelectionFlags flags,
                                                    const QModelIndex& index) {
  if (!index.isValid() || flags.testFlag(QItemSelectionModel::Deselect) ||
      flags.testFlag(QItemSelectionModel::Toggle))
    return QItemSelectionModel::NoUpdate;
  return flags;
}

void GrowColumnsToFit(QTableView& grid, int rowCount,
                      const std::function<QString(int row, int column)>& text) {
  QHeaderView& header = *grid.horizontalHeader();
  std::vector<int> widths;
  for (int column = 0; column < header.count(); ++column)
    widths.push_back(header.sectionSize(column));
  const QFontMetrics metrics(grid.font());
  // The style's margins around a cell's text, on both sides.
  const int margins =
      2 * (grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1);
  const std::vector<int> fitted = AutoSizeGridColumns(
      widths, rowCount, text,
      [&](const QString& cell) { return metrics.horizontalAdvance(cell) + margins; },
      grid.showGrid() ? 1 : 0);
  for (int column = 0; column < header.count(); ++column) {
    if (fitted[column] > widths[column]) header.resizeSection(column, fitted[column]);
  }
}

void FitCaption(QWidget& widget, int room) {
  // The room the style leaves the text of a check box or radio button `room` pixels wide, after
  // its box or circle and their gap.
  int textRoom = room;
  const bool check = qobject_cast<QCheckBox*>(&widget) != nullptr;
  if (check || qobject_cast<QRadioButton*>(&widget) != nullptr) {
    QStyleOptionButton option;
    option.initFrom(&widget);
    option.rect = QRect(0, 0, room, widget.height());
    textRoom =
        widget.style()
            ->subElementRect(check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents,
                             &option, &widget)
            .width();
  }
  const QString text = widget.property("text").toString();
  QFont font = widget.font();
  const int textWidth = QFontMetrics(font).horizontalAdvance(text);
  if (textWidth <= textRoom) return;
  // The stretched text measures a pixel or two off the proportion: narrower by steps until it
  // fits, or the narrowest stretch is reached.
  for (int stretch = CondensedStretch(textWidth, textRoom);; --stretch) {
    font.setStretch(stretch);
    if (QFontMetrics(font).horizontalAdvance(text) <= textRoom || stretch <= MinCaptionStretch)
      break;
  }
  widget.setFont(font);
  if (auto* label = qobject_cast<QLabel*>(&widget)) label->adjustSize();
}
