#include "app/panels/PanelStyle.h"

#include <QFrame>
#include <QHeaderView>
#include <QTableView>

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
}
