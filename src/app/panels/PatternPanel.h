#pragma once

#include <QFrame>

class QGroupBox;
class QTableWidget;
class TPatternGrid;

// The panel with the pattern list, the current pattern's properties and, below them, the
// pattern grid.
class TPatternPanel : public QFrame {
  Q_OBJECT
 public:
  static constexpr int ListGroupWidth = 242;
  static constexpr int ListGroupHeight = 199;
  static constexpr int PropertiesGroupWidth = 250;
  static constexpr int PropertiesGroupHeight = 199;

  explicit TPatternPanel(QWidget* parent = nullptr);

  QGroupBox* ListGroup() const { return PatternListGroup; }
  QGroupBox* PropertiesGroup() const { return PatternPropertiesGroup; }
  QTableWidget* PatternList() const { return List; }
  TPatternGrid* PatternGrid() const { return Grid; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QGroupBox* PatternListGroup;
  QGroupBox* PatternPropertiesGroup;
  QTableWidget* List;
  TPatternGrid* Grid;
};
