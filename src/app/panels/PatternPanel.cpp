/*
 * Builds the pattern panel: a "Pattern list" group holding the list view and its model, a "Pattern
 * properties" group to its right holding the editors, and the pattern grid. The first geometries
 * are fixed pixels. On each resize, the panel size and both group sizes go to LayoutPatternPanel,
 * and the three rectangles it returns are applied.
 */
#include "app/panels/PatternPanel.h"

#include <QGroupBox>
#include <QVBoxLayout>

#include "app/grid/PatternGrid.h"
#include "app/logic/PanelLayout.h"
#include "app/panels/PanelStyle.h"
#include "app/panels/PatternListModel.h"
#include "app/panels/PatternListView.h"
#include "app/panels/PatternProperties.h"

TPatternPanel::TPatternPanel(QWidget* parent) : QFrame(parent) {
  setObjectName("RX_PatternPanel");
  StylePanel(*this);

  PatternListGroup = new QGroupBox("Pattern list", this);
  PatternListGroup->setObjectName("RX_PatternList_Group");
  PatternListGroup->setGeometry(8, 8, ListGroupWidth, ListGroupHeight);
  List = new TPatternListView(PatternListGroup);
  List->setObjectName("PatternList");
  StyleStringGrid(*List);
  ListModel = new TPatternListModel(this);
  // The model goes through TPatternListView::setModel so that the view's current-row connection is
  // made.
  List->setModel(ListModel);
  for (int column = 0; column < ListModel->columnCount(); ++column) {
    List->setColumnWidth(column, ListColumnWidth);
  }
  auto* listLayout = new QVBoxLayout(PatternListGroup);
  listLayout->setContentsMargins(4, 4, 4, 4);
  listLayout->addWidget(List);

  PatternPropertiesGroup = new QGroupBox("Pattern properties", this);
  PatternPropertiesGroup->setObjectName("RX_PatternProperties_Group");
  // right() is inclusive: the list group spans x 8..249, so +1 and an 8-pixel gap place this group
  // at x 258.
  PatternPropertiesGroup->setGeometry(PatternListGroup->geometry().right() + 1 + 8, 8,
                                      PropertiesGroupWidth, PropertiesGroupHeight);
  PropertyEditors = new TPatternProperties(PatternPropertiesGroup);
  auto* propertiesLayout = new QVBoxLayout(PatternPropertiesGroup);
  propertiesLayout->setContentsMargins(0, 0, 0, 0);
  propertiesLayout->addWidget(PropertyEditors);

  // The grid gets its geometry only from resizeEvent.
  Grid = new TPatternGrid(this);
}

void TPatternPanel::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  const TPatternPanelLayout placed =
      LayoutPatternPanel(size(), PatternListGroup->size(), PatternPropertiesGroup->size());
  PatternListGroup->setGeometry(placed.ListGroup);
  PatternPropertiesGroup->setGeometry(placed.PropertiesGroup);
  Grid->setGeometry(placed.Grid);
}
