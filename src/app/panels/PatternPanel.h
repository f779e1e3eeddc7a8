/*
 * Declares the pattern panel, the fixed pixel sizes of its two groups and list columns, and the
 * accessors the controller uses to reach the list, its model, the property editors and the grid.
 * The constructor creates every child with a Qt parent.
 */
#pragma once

#include <QFrame>

#include "app/panels/PatternListView.h"

class QGroupBox;
class TPatternGrid;
class TPatternListModel;
class TPatternProperties;

// The panel with the pattern list, the current pattern's properties and, below them, the
// pattern grid.
class TPatternPanel : public QFrame {
  Q_OBJECT
 public:
  static constexpr int ListGroupWidth = 242;
  static constexpr int ListGroupHeight = 199;
  static constexpr int PropertiesGroupWidth = 250;
  static constexpr int PropertiesGroupHeight = 199;
  static constexpr int ListColumnWidth = 180;

  explicit TPatternPanel(QWidget* parent = nullptr);

  QGroupBox* ListGroup() const { return PatternListGroup; }
  QGroupBox* PropertiesGroup() const { return PatternPropertiesGroup; }
  TPatternListView* PatternList() const { return List; }
  TPatternListModel* PatternListModel() const { return ListModel; }
  TPatternProperties* Properties() const { return PropertyEditors; }
  TPatternGrid* PatternGrid() const { return Grid; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QGroupBox* PatternListGroup;
  QGroupBox* PatternPropertiesGroup;
  TPatternListView* List;
  TPatternListModel* ListModel;
  TPatternProperties* PropertyEditors;
  TPatternGrid* Grid;
};
