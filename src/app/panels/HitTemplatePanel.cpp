#include "app/panels/HitTemplatePanel.h"

#include <QGroupBox>

#include "app/logic/PanelLayout.h"
#include "app/panels/PanelStyle.h"

THitTemplatePanel::THitTemplatePanel(QWidget* parent) : QFrame(parent) {
  setObjectName("RX_HitTemplatePanel");
  StylePanel(*this);
  TemplateGroup = new QGroupBox("Hit template", this);
  TemplateGroup->setObjectName("RX_HitTemplate_Group");
  TemplateGroup->setGeometry(LayoutHitPanel(QSize(GroupWidth, GroupHeight)));
}
