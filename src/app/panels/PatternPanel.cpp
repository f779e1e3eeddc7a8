#include "app/panels/PatternPanel.h"

#include <QGroupBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/grid/PatternGrid.h"
#include "app/logic/PanelLayout.h"
#include "app/panels/PanelStyle.h"

TPatternPanel::TPatternPanel(QWidget* parent) : QFrame(parent) {
  setObjectName("RX_PatternPanel");
  StylePanel(*this);

  PatternListGroup = new QGroupBox("Pattern list", this);
  PatternListGroup->setObjectName("RX_PatternList_Group");
  PatternListGroup->setGeometry(8, 8, ListGroupWidth, ListGroupHeight);
  List = new QTableWidget(0, 0, PatternListGroup);
  List->setObjectName("PatternList");
  StyleStringGrid(*List);
  auto* listLayout = new QVBoxLayout(PatternListGroup);
  listLayout->setContentsMargins(4, 4, 4, 4);
  listLayout->addWidget(List);

  PatternPropertiesGroup = new QGroupBox("Pattern properties", this);
  PatternPropertiesGroup->setObjectName("RX_PatternProperties_Group");
  PatternPropertiesGroup->setGeometry(PatternListGroup->geometry().right() + 1 + 8, 8,
                                      PropertiesGroupWidth, PropertiesGroupHeight);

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
